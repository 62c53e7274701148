/*
 * Turns the moments of a match into statistics events. The "play" key starts the clock,
 * OnMatchDecided stops it and OnMatchLeft reports the stored seconds. Each entry point calls Live
 * first, so that the statistics do not use a manager that is gone.
 */
#include "analytics/GameAnalytics.h"

#include <cmath>

#include "engine/Time.h"

using InformationCollection::IcSdkEnum;

GameAnalytics::GameAnalytics(InformationCollection::ICMgr* icmgr)
    : statistics(std::make_unique<StatisticsManager>(icmgr)), icmgr_(icmgr) {}

InformationCollection::ICMgr* GameAnalytics::Live() {
    // The manager's object may be gone (a scene torn down); events then reach no one.
    InformationCollection::ICMgr* m = icmgr_.get();
    statistics->iCMgr = m;
    return m;
}

void GameAnalytics::SendKeyEvent(const std::string& key) {
    InformationCollection::ICMgr* m = Live();
    if (key == "play") {
        playStart_ = engine::Time::time;
        playSeconds_ = 0;
        statistics->OnStatisPlay();
        return;
    }
    if (m) m->SendEvent(key, IcSdkEnum::All);
}

void GameAnalytics::OnMatchDecided(int rank, bool playerOut) {
    Live();
    // Start 10.0 and end 72.6 give 63. A start of -1 means no running match, and the earlier
    // seconds are kept.
    if (playStart_ >= 0) playSeconds_ = static_cast<int>(std::lround(engine::Time::time - playStart_));
    playStart_ = -1;
    statistics->OnStatisRank(rank);
    // The count before this knock-out is sent: 0 the first time, 1 the second.
    if (playerOut) statistics->OnStatisDie(deaths++);
}

void GameAnalytics::OnMatchLeft() {
    Live();
    statistics->OnStatisContinue();
    StatisticsManager::StatisticsGameOver over;
    over.timerRecored = playSeconds_;
    statistics->OnStatisGameOver(over);
}
