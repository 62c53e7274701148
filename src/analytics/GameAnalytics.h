#pragma once
// The game root's analytics: its key events and the statistics of each match go
// through the statistics manager to the analytics fan-out.
#include <memory>

#include "analytics/ICMgr.h"
#include "analytics/StatisticsManager.h"
#include "core/GameServices.h"
#include "engine/Component.h"

class GameAnalytics : public IAnalytics {
  public:
    explicit GameAnalytics(InformationCollection::ICMgr* icmgr);

    // "play" goes out as the statistics' play event (the same key, once).
    void SendKeyEvent(const std::string& key) override;
    // rank{band}; when the player is out also dead{band} of the player's earlier deaths in this run.
    void OnMatchDecided(int rank, bool playerOut) override;
    // button_continue, then gameover with the match's play time in whole seconds.
    void OnMatchLeft() override;

    std::unique_ptr<StatisticsManager> statistics;
    int deaths = 0;  // times the player was knocked out in this run

  private:
    engine::Ref<InformationCollection::ICMgr> icmgr_;
    InformationCollection::ICMgr* Live();
    double playStart_ = -1;
    int playSeconds_ = 0;
};
