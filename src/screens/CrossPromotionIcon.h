#pragma once
// The cross-promotion icon that the hall, play and result screens show: the
// icons to pick from lie under one container, one shown copy sits in another.
// Hidden while the game root's isShowAD is set; otherwise a random icon every
// few seconds.
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"

class GameJumpIcon;

namespace CrossPromotionIcon {

constexpr float kIconSeconds = 5;

// Every icon under `container`, inactive ones too.
std::vector<engine::Ref<GameJumpIcon>> Collect(engine::GameObject* container);
// Copies a random icon of `games` onto the one under `shown`.
void ShowRandom(const std::vector<engine::Ref<GameJumpIcon>>& games, engine::GameObject* shown);
// The per-frame rule; `iconTimer` is the game time of the next change.
void Update(const std::vector<engine::Ref<GameJumpIcon>>& games, engine::GameObject* shown, float& iconTimer);

}  // namespace CrossPromotionIcon
