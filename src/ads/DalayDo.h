#pragma once
// Delayed actions of one ad unit: after a number of frames or seconds of engine
// time, run from the unit's per-frame update.
#include <functional>
#include <vector>

namespace KwBasic::AD {

class DalayDo {
  public:
    struct DoItem {
        int type = 0;  // 0 after frames, 1 after seconds
        std::function<void()> OnDo;
        float float0 = 0;  // due engine time
        int int0 = 0;      // frames counted
        int int1 = 0;      // frames to wait
    };
    std::vector<DoItem> items;

    void DoFrame(int frames, std::function<void()> action);
    void DoSecond(float seconds, std::function<void()> action);
    // Runs the items that are due; items added meanwhile are seen in the same walk.
    void OnUpdata();
};

}  // namespace KwBasic::AD
