#include "screens/UI_Tip.h"

#include "core/MonoBehavierExRoutines.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"
#include "ui/UIBase.h"

UI_Tip* UI_Tip::Create(const std::string& str, float time) {
    if (!GameMain::Ins || !GameMain::Ins->UIMgr) return nullptr;
    engine::GameObject* window = GameMain::Ins->UIMgr->OpenUI(Path, true);
    UI_Tip* tip = window ? window->GetComponent<UI_Tip>() : nullptr;
    if (!tip) return nullptr;
    // An open tip keeps showing its first text: the new values are only stored.
    tip->TipContent = str;
    tip->keepTime = time;
    return tip;
}

namespace {
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// The window on top of the others (below the tips' own layer): the one the player looks at.
const KwBasic::UI::UIBase* TopWindow() {
    if (!GameMain::Ins || !GameMain::Ins->UIMgr) return nullptr;
    const KwBasic::UI::UIBase* top = nullptr;
    auto order = [](const KwBasic::UI::UIBase* w) {
        return std::make_pair(static_cast<int>(w->UIType()), w->transform()->GetSiblingIndex());
    };
    for (engine::GameObject* window : GameMain::Ins->UIMgr->OpenWindows()) {
        const auto* w = window->GetComponent<KwBasic::UI::UIBase>();
        if (!w || !window->activeInHierarchy() || w->UIType() >= KwBasic::UI::UIType::TopUI) continue;
        if (!top || order(w) > order(top)) top = w;
    }
    return top;
}

// What a tip must leave visible on that window: buttons, titles and the result's medal.
std::vector<engine::Rect> Guarded() {
    std::vector<engine::Rect> out;
    const KwBasic::UI::UIBase* top = TopWindow();
    if (!top) return out;
    top->KeepInSight(out);
    const engine::GameObject* window = top->gameObject();
    auto keep = [&](engine::GameObject* g) {
        engine::Rect r = engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(g));
        if (r.width > 1 && r.height > 1) out.push_back(r);
    };
    // One walk down the window for all three (it runs every frame a tip is up); only
    // whether anything overlaps counts, so the order kept does not matter.
    for (engine::Component* c : window->GetComponentsInChildren<engine::Component>(false)) {
        if (auto* s = dynamic_cast<engine::Selectable*>(c); s && s->enabled()) keep(s->gameObject());
        auto* g = dynamic_cast<engine::Graphic*>(c);
        if (!g || !g->enabled()) continue;
        auto* t = dynamic_cast<engine::Text*>(g);
        if (t && t->fontSize >= UI_Tip::kTitleFontSize && !t->text.empty() && t->color.a > 0.05f)
            keep(g->gameObject());
        if (g->gameObject()->name() == "Medal") keep(g->gameObject());
    }
    return out;
}
}  // namespace

float UI_Tip::ClearBand() {
    engine::RectTransform* bubble = moveTarget.get();
    engine::Transform* laneT = bubble ? bubble->transform()->parent() : nullptr;
    engine::RectTransform* lane = laneT ? engine::RectTransform::Of(laneT->gameObject()) : nullptr;
    if (!lane) return 0;
    const std::vector<engine::Rect> guarded = Guarded();
    const engine::Vector2 home = lane->anchoredPosition();
    const float bottom = static_cast<float>(engine::Screen::height());
    // The bubble's whole way: from the lane up to its risen place.
    auto way = [&] {
        engine::Rect at = engine::RectTransformUtility::ScreenRect(lane);
        float risePixels = at.height * kRise / std::max(lane->sizeDelta().y, 1.0f);
        return engine::Rect(at.x, at.y - risePixels, at.width, at.height + risePixels);
    };
    // The nearest clear place, down or up from the template's (down first: the top holds the
    // windows' titles); a way off the screen on one side ends the search that side.
    bool downOpen = true, upOpen = true;
    for (float step = 0; downOpen || upOpen; step += kLaneStep) {
        for (float drop : {step, -step}) {
            bool& open = drop >= 0 ? downOpen : upOpen;
            if (!open || (step == 0 && drop < 0)) continue;
            lane->set_anchoredPosition({home.x, home.y - drop});
            engine::Rect r = way();
            if (r.yMax() > bottom || r.y < 0) {
                open = false;
                continue;
            }
            bool clear = true;
            for (const engine::Rect& g : guarded)
                if (Overlap(r, g)) clear = false;
            if (clear) return drop;
        }
    }
    // Nowhere clear on this screen: the template's place.
    lane->set_anchoredPosition(home);
    return 0;
}

void UI_Tip::Start() {
    if (auto* label = gameObject()->GetComponentInChildren<engine::Text>(true)) label->text = TipContent;
    ClearBand();
    engine::RectTransform* target = moveTarget.get();
    if (!target) {
        // Nothing to animate: keep the timing all the same.
        MonoBehavierExRoutines::Wait(this, 1.0f + keepTime, [this] { Close(); });
        return;
    }
    target->set_localScale({0, 0, 0});
    engine::DOScale(target, engine::Vector3{1, 1, 1}, 0.5f);
    engine::Ref<engine::RectTransform> rect(target);
    engine::To([rect] { return rect ? rect->anchoredPosition().y : 0.0f; },
               [rect](float y) {
                   if (!rect) return;
                   engine::Vector2 p = rect->anchoredPosition();
                   p.y = y;
                   rect->set_anchoredPosition(p);
               },
               100.0f, 1.0f)
        .SetTarget(target)
        .SetSnapping(false)
        .OnComplete([this] { MonoBehavierExRoutines::Wait(this, keepTime, [this] { Close(); }); });
}
