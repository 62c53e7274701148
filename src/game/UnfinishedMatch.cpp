#include "game/UnfinishedMatch.h"

#include "core/Saturating.h"
#include "data/UserData.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace UnfinishedMatch {

void Begin() {
    engine::PlayerPrefs::SetInt(kKey, UserData::Instance().Get(GameInfo::NumGames));
}

void End() {
    if (engine::PlayerPrefs::HasKey(kKey)) engine::PlayerPrefs::DeleteKey(kKey);
}

bool Settle() {
    if (!engine::PlayerPrefs::HasKey(kKey)) return false;
    const int startedAt = engine::PlayerPrefs::GetInt(kKey, -1);
    UserData& ud = UserData::Instance();
    // Steps that repeat harmlessly, in this order: a kill between them settles
    // the rest at the next start, and never counts the match twice.
    const bool counted = ud.Get(GameInfo::NumGames) != startedAt;
    if (!counted) {
        ud.SeveInfo(GameInfo::winNum, 0, false);
        ud.SeveInfo(GameInfo::NumGames, SaturatingAdd(startedAt, 1), false);
        engine::Debug::Log("an unfinished match counts as a loss");
    }
    engine::PlayerPrefs::DeleteKey(kKey);
    return !counted;
}

}  // namespace UnfinishedMatch
