/*
 * Rotates one visible icon through a pool of candidates. The caller gathers the pool once with
 * Collect, then passes it to Update together with a timer it owns. Update hides the corner during
 * ads and otherwise calls ShowRandom when the timer is due.
 */
#include "screens/CrossPromoIcons.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "game/GameMain.h"
#include "platform/GameJumpIcon.h"

std::vector<engine::Ref<GameJumpIcon>> CrossPromoIcons::Collect(engine::GameObject* moregame) {
    std::vector<engine::Ref<GameJumpIcon>> games;
    if (moregame)
        for (GameJumpIcon* icon : moregame->GetComponentsInChildren<GameJumpIcon>(true))
            games.emplace_back(icon);
    return games;
}

void CrossPromoIcons::ShowRandom(const std::vector<engine::Ref<GameJumpIcon>>& games,
                                 engine::GameObject* showOtherGame) {
    if (games.empty() || !showOtherGame) return;
    // The index must stay below size(), so this relies on Range leaving out its upper bound.
    GameJumpIcon* from =
        games[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(games.size())))].get();
    GameJumpIcon* shown = showOtherGame->GetComponentInChildren<GameJumpIcon>(true);
    // The shown icon may itself be in the pool; copying it onto itself would change nothing.
    if (!from || !shown || from == shown) return;
    auto* src = from->GetComponent<engine::Image>();
    auto* dst = shown->GetComponent<engine::Image>();
    if (src && dst) {
        dst->sprite = src->sprite;
        dst->color = src->color;
    }
    shown->pkgname = from->pkgname;
}

void CrossPromoIcons::Update(const std::vector<engine::Ref<GameJumpIcon>>& games,
                             engine::GameObject* showOtherGame, float& iconTimer) {
    if (GameMain::Ins && GameMain::Ins->isShowAD) {
        if (showOtherGame) showOtherGame->SetActive(false);
        return;
    }
    if (engine::Time::time >= iconTimer) {
        ShowRandom(games, showOtherGame);
        // Counts from now, not from the old deadline: a swap at 12.3 sets 17.3, so a long pause
        // causes one swap, not several.
        iconTimer = static_cast<float>(engine::Time::time) + kIconSeconds;
    }
}
