#pragma once
// The game's statistics vocabulary over the analytics fan-out: one operation
// per game event, each with a fixed key and a description line for the log.
#include <string>

#include "analytics/ICMgr.h"

class StatisticsManager {
  public:
    struct StatisticsGameOver {
        int timerRecored = 0;  // play time of the match, seconds
    };

    explicit StatisticsManager(InformationCollection::ICMgr* icmgr) : iCMgr(icmgr) {}
    ~StatisticsManager() { iCMgr = nullptr; }

    InformationCollection::ICMgr* iCMgr = nullptr;

    void OnStatisPlay();
    void OnStatisChangeName();
    void OnStatisContinue();
    // 1 -> rank1, 2..5 -> rank2, 6..10 -> rank3; any other rank sends nothing.
    void OnStatisRank(int rank);
    // 0 -> dead1, 1..2 -> dead2, 3..5 -> dead3, more -> dead4; a negative count sends nothing.
    void OnStatisDie(int num);
    void OnStatisGameOver(const StatisticsGameOver& obj);

  private:
    void Key(const char* description, const std::string& key);
};
