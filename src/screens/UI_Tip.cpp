/*
 * Opens a tip window, animates it in and closes it after its keep time. Create stores the text and
 * time on the window, and Start reads the text once and starts the animation, so the values must
 * be stored before Start runs.
 */
#include "screens/UI_Tip.h"

#include "core/MonoBehavierExRoutines.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"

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

void UI_Tip::Start() {
    if (auto* label = gameObject()->GetComponentInChildren<engine::Text>(true)) label->text = TipContent;
    engine::RectTransform* target = moveTarget.get();
    if (!target) {
        // Nothing to animate: keep the timing all the same.
        MonoBehavierExRoutines::Wait(this, 1.0f + keepTime, [this] { Close(); });
        return;
    }
    target->set_localScale({0, 0, 0});
    // The scaling ends halfway through the one-second rise.
    engine::DOScale(target, engine::Vector3{1, 1, 1}, 0.5f);
    // The tween holds a reference that it tests on every access, so a target destroyed midway is
    // skipped.
    engine::Ref<engine::RectTransform> rect(target);
    engine::To([rect] { return rect ? rect->anchoredPosition().y : 0.0f; },
               [rect](float y) {
                   // Only y is replaced; x keeps its current value.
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
