#pragma once
// The cross-promotion corner shared by the hall and the play HUD: the icons
// to pick from lie under one container, one of them is copied onto the icon
// that is shown, a new one every few seconds, and the corner hides while the
// game root shows an ad.
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"

class GameJumpIcon;

struct CrossPromoIcons {
    static constexpr float kIconSeconds = 5;

    // The GameJumpIcon components under moregame, inactive ones included.
    static std::vector<engine::Ref<GameJumpIcon>> Collect(engine::GameObject* moregame);
    // Copies a random icon of games onto the one under showOtherGame.
    static void ShowRandom(const std::vector<engine::Ref<GameJumpIcon>>& games,
                           engine::GameObject* showOtherGame);
    // The per-frame rule: hidden while isShowAD, else a new icon once game
    // time reaches iconTimer (which moves kIconSeconds on).
    static void Update(const std::vector<engine::Ref<GameJumpIcon>>& games, engine::GameObject* showOtherGame,
                       float& iconTimer);
};
