#pragma once
// The player's three switches: effect sounds, music and vibration. They live
// in the player record's keys Sound, Music and Shake, stored as 0 = on and
// 1 = off, so a fresh record (every key 0) plays with all three on. Any other
// value reads as off: only 0 is the untouched default.
enum class GameSwitch { Sound, Music, Vibration };

namespace GameSettings {

bool IsOn(GameSwitch which);
// Writes the record at once, so the choice survives a restart.
void Set(GameSwitch which, bool on);

}  // namespace GameSettings
