/*
 * Plays a short opening animation on a window and offers static helpers that open windows by path
 * and add prefab buttons to a screen. OnEnable rewinds the clock intro_ and Update advances it;
 * both go through ApplyIntro, which derives the veil's alpha and the panel's scale from that one
 * value.
 */
#include "screens/SmallWindow.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"

engine::GameObject* SmallWindow::OpenPath(const char* path) {
    if (!GameMain::Ins || !GameMain::Ins->UIMgr || !engine::Assets::Exists(path)) return nullptr;
    return GameMain::Ins->UIMgr->OpenUI(path, true);
}

engine::Button* SmallWindow::AddButton(engine::Transform* screen, const char* path,
                                       std::function<void()> onClick) {
    if (!screen || !engine::Assets::Exists(path)) return nullptr;
    engine::GameObject* g = engine::Assets::InstantiatePrefab(path);
    if (!g) return nullptr;
    g->transform()->SetParent(screen, false);
    auto* b = g->GetComponent<engine::Button>();
    if (b) b->onClick.Add(g, std::move(onClick));
    return b;
}

void SmallWindow::SetCaption(engine::Transform* button, const std::string& caption) {
    if (engine::Transform* label = button ? button->Find("Label") : nullptr)
        if (auto* t = label->gameObject()->GetComponent<engine::Text>()) t->text = caption;
}

void SmallWindow::OnEnable() {
    intro_ = 0;
    ApplyIntro();
}

void SmallWindow::Update() {
    if (intro_ >= kIntroSeconds) return;
    intro_ = std::min(kIntroSeconds, intro_ + engine::Time::unscaledDeltaTime);
    ApplyIntro();
}

void SmallWindow::ApplyIntro() {
    const float t = intro_ / kIntroSeconds;
    const float eased = 1 - (1 - t) * (1 - t) * (1 - t);  // ease-out cubic
    // The veil darkens in as the panel grows.
    if (auto* veil = gameObject()->GetComponent<engine::Image>()) {
        // A negative value means not taken yet. Reading the alpha again on a later showing would
        // pick up one already scaled below.
        if (veilAlpha_ < 0) veilAlpha_ = veil->color.a;
        veil->color.a = veilAlpha_ * eased;
    }
    engine::Transform* panel = transform()->Find("Panel");
    if (!panel) return;
    // Halfway through, eased is 1 - 0.125 = 0.875 and the scale 0.85 + 0.15 * 0.875, about 0.98.
    const float s = kIntroStartScale + (1 - kIntroStartScale) * eased;
    panel->set_localScale({s, s, 1});
}
