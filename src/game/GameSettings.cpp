/*
 * Translates each switch into its record key and an inverted number, so callers deal only in on
 * and off.
 */
#include "game/GameSettings.h"

#include "data/UserData.h"

namespace {
GameInfo KeyOf(GameSwitch which) {
    switch (which) {
        case GameSwitch::Sound:
            return GameInfo::Sound;
        case GameSwitch::Music:
            return GameInfo::Music;
        case GameSwitch::Vibration:
            break;
    }
    return GameInfo::Shake;
}
}  // namespace

namespace GameSettings {

bool IsOn(GameSwitch which) {
    return UserData::Instance().Get(KeyOf(which)) == 0;
}

void Set(GameSwitch which, bool on) {
    UserData& ud = UserData::Instance();
    const int value = on ? 0 : 1;
    // Set(Sound, true) on a fresh record finds 0 already there and writes nothing.
    if (ud.Get(KeyOf(which)) != value) ud.SeveInfo(KeyOf(which), value, false);
}

}  // namespace GameSettings
