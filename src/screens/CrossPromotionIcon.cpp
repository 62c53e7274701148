/*
 * Shows one promoted game at a time by copying a randomly picked icon's picture, tint and package
 * name onto a single visible icon. The caller owns both the collected list and the timer, passing
 * them to each per-frame call.
 */
#include "screens/CrossPromotionIcon.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "game/GameMain.h"
#include "platform/GameJumpIcon.h"
#include "ui/UITextureSprite.h"

namespace CrossPromotionIcon {

std::vector<engine::Ref<GameJumpIcon>> Collect(engine::GameObject* container) {
    std::vector<engine::Ref<GameJumpIcon>> games;
    if (container)
        for (GameJumpIcon* icon : container->GetComponentsInChildren<GameJumpIcon>(true))
            games.emplace_back(icon);
    return games;
}

void ShowRandom(const std::vector<engine::Ref<GameJumpIcon>>& games, engine::GameObject* shownObject) {
    if (games.empty() || !shownObject) return;
    GameJumpIcon* from =
        games[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(games.size())))].get();
    GameJumpIcon* shown = shownObject->GetComponentInChildren<GameJumpIcon>(true);
    // A reference may have gone empty since the icons were collected; that round is skipped and
    // the shown icon keeps its content.
    if (!from || !shown || from == shown) return;
    auto* src = from->GetComponent<engine::Image>();
    auto* dst = shown->GetComponent<engine::Image>();
    if (src && dst) {
        // The icons to pick from wait in a hidden container, where their
        // pictures were never put on their images: take the picture itself.
        auto* picture = from->GetComponent<UITextureSprite>();
        // The source image's own sprite is only the fallback, for an icon without a loaded
        // texture.
        dst->sprite = picture && picture->texture ? UITextureSprite::Of(picture->texture) : src->sprite;
        if (auto* shownPicture = shown->GetComponent<UITextureSprite>(); shownPicture && picture)
            shownPicture->texture = picture->texture;
        dst->color = src->color;
    }
    // Copied even when either image is absent.
    shown->pkgname = from->pkgname;
}

void Update(const std::vector<engine::Ref<GameJumpIcon>>& games, engine::GameObject* shown,
            float& iconTimer) {
    // The timer stands still here, so an overdue change happens on the first frame after the flag
    // clears.
    if (GameMain::Ins && GameMain::Ins->isShowAD) {
        if (shown) shown->SetActive(false);
        return;
    }
    if (engine::Time::time >= iconTimer) {
        ShowRandom(games, shown);
        // Counted from now, not from the missed deadline: due at 10 but reached at 12, the next
        // change is at 17.
        iconTimer = static_cast<float>(engine::Time::time) + kIconSeconds;
    }
}

}  // namespace CrossPromotionIcon
