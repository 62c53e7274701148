#pragma once
// The hall's win-unlock panel: the brick skin being won, the wins so far out
// of three, and a video button that completes it at once. Each hall opening
// settles the attempt from the stored progress: success, failure, or progress.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class GetNewBox : public engine::Component {
  public:
    static constexpr float kCloseDelay = 1.5f;
    static constexpr int kWinsNeeded = 3;

    engine::Ref<engine::GameObject> Obj;
    engine::Ref<engine::Image> info;
    std::vector<engine::Ref<engine::GameObject>> jinDu;
    engine::Ref<engine::Text> jinDuText;
    engine::Ref<engine::Button> adBtn;

    bool WantsUpdates() const override { return false; }

    void Init();
    void SetJindu(int jd);
    void CloseUnLock();

    template <class F>
    static void Reflect(F& f) {
        f.Field("Obj", &GetNewBox::Obj);
        f.Field("info", &GetNewBox::info);
        f.Field("jinDu", &GetNewBox::jinDu);
        f.Field("jinDuText", &GetNewBox::jinDuText);
        f.Field("adBtn", &GetNewBox::adBtn);
    }

  private:
    void OnAdClick();
};
