/*
 * Turns game events into analytics calls: each operation logs a description under one shared key,
 * then sends a fixed or banded event to all services. The manager pointer is borrowed and may be
 * null, in which case events are logged but not sent.
 */
#include "analytics/StatisticsManager.h"

#include "core/Tracelet.h"
#include "engine/Log.h"

using InformationCollection::IcSdkEnum;

namespace {
// The default log key (the top bit, no registered name): silent unless opened.
constexpr uint32_t kDefaultKey = 2147483648u;
}  // namespace

void StatisticsManager::Key(const char* description, const std::string& key) {
    Tracelet::Log(description, kDefaultKey);
    if (iCMgr) iCMgr->SendEvent(key, IcSdkEnum::All);
}

void StatisticsManager::OnStatisPlay() {
    Key("每次点击游戏开始按钮", "play");
}

void StatisticsManager::OnStatisChangeName() {
    Key("点击修改昵称编辑框", "button_name");
}

void StatisticsManager::OnStatisContinue() {
    Key("每次点击继续按钮", "button_continue");
}

void StatisticsManager::OnStatisRank(int rank) {
    // Band 0 marks a rank outside 1 to 10: rank 4 sends "rank2", while 0 or 11 logs an error.
    int band = rank == 1 ? 1 : (rank >= 2 && rank <= 5) ? 2 : (rank >= 6 && rank <= 10) ? 3 : 0;
    Tracelet::Log("玩家获得名次的次数", kDefaultKey);
    if (band == 0) {
        engine::Debug::LogError("What Fuck! rank==" + std::to_string(rank));
        return;
    }
    if (iCMgr) iCMgr->SendEvent("rank" + std::to_string(band), IcSdkEnum::All);
}

void StatisticsManager::OnStatisDie(int num) {
    Tracelet::Log("玩家死亡的次数", kDefaultKey);
    if (num < 0) {
        engine::Debug::LogError("What Fuck! num==" + std::to_string(num));
        return;
    }
    // Negatives have already returned, so upper bounds are enough: 2 gives "dead2", 6 gives
    // "dead4".
    int band = num == 0 ? 1 : num <= 2 ? 2 : num <= 5 ? 3 : 4;
    if (iCMgr) iCMgr->SendEvent("dead" + std::to_string(band), IcSdkEnum::All);
}

void StatisticsManager::OnStatisGameOver(const StatisticsGameOver& obj) {
    Tracelet::Log("一局游戏结束", kDefaultKey);
    // The seconds travel as text because EventDict holds strings.
    if (iCMgr) iCMgr->SendEvent("gameover", {{"PlayTime", std::to_string(obj.timerRecored)}}, IcSdkEnum::All);
}
