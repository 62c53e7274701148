/*
 * Keeps three switch rows in step with GameSettings, which holds the real state; a row stores only
 * how far its pill has slid. OnEnable snaps the pills to the settings, a button press changes a
 * setting, and Update then slides the pill after it.
 */
#include "screens/UISettings.h"

#include <algorithm>

#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"

namespace {
const engine::Color kOn{1.0f, 0x8A / 255.0f, 0x3D / 255.0f, 1};
const engine::Color kOff{0xB9 / 255.0f, 0xB4 / 255.0f, 0xC7 / 255.0f, 1};
}  // namespace

UISettings* UISettings::Open() {
    return OpenWindow<UISettings>(Path);
}

void UISettings::OnEnable() {
    SmallWindow::OnEnable();
    for (Row& row : rows_) {
        row.shown = GameSettings::IsOn(row.which) ? 1.0f : 0.0f;
        Draw(row);
    }
}

void UISettings::Update() {
    SmallWindow::Update();
    // Unscaled time keeps the pills sliding even while the game's time scale is 0.
    const float step = engine::Time::unscaledDeltaTime / kSlideSeconds;
    for (Row& row : rows_) {
        const float want = GameSettings::IsOn(row.which) ? 1.0f : 0.0f;
        if (row.shown == want) continue;
        // The clamp lands exactly on 0 or 1, which the equality test above needs to stop the
        // slide. A frame of 0.05 s moves a pill by 0.05 / 0.2 = 0.25.
        row.shown = want > row.shown ? std::min(want, row.shown + step) : std::max(want, row.shown - step);
        Draw(row);
    }
}

void UISettings::Draw(const Row& row) {
    DrawSwitch(transform()->Find(std::string("Panel/") + row.name + "/Track"), row.shown);
}

void UISettings::DrawSwitch(engine::Transform* track, float shown) {
    if (!track) return;
    const float t = shown;
    // Fast at first, then slowing: a shown value of 0.5 gives 0.75, which puts the knob at 50 *
    // 0.5 = 25.
    const float eased = 1 - (1 - t) * (1 - t);
    if (auto* img = track->gameObject()->GetComponent<engine::Image>())
        img->color = engine::Color::Lerp(kOff, kOn, eased);
    if (engine::Transform* knob = track->Find("Knob"))
        if (auto* r = engine::RectTransform::Of(knob->gameObject()))
            r->set_anchoredPosition({kKnobOffset * (2 * eased - 1), 0});
    if (engine::Transform* state = track->Find("State")) {
        // The word sits on the side the knob has left.
        if (auto* r = engine::RectTransform::Of(state->gameObject()))
            r->set_anchoredPosition({-42 * (2 * eased - 1), 0});
        // The word flips at half of the linear value, not of the eased one.
        if (auto* label = state->gameObject()->GetComponent<engine::Text>())
            label->text = t >= 0.5f ? "开" : "关";
    }
}

void UISettings::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    if (buttonName == "DoneBtn") {
        PlayClick();
        Close();
        return;
    }
    for (Row& row : rows_)
        if (buttonName == row.name) {
            const bool on = !GameSettings::IsOn(row.which);
            GameSettings::Set(row.which, on);
            // After the change: turning the sound on is heard, turning it off is not.
            PlayClick();
            if (on && row.which == GameSwitch::Vibration && GameMain::Ins)
                GameMain::Ins->Shake(HapticTypes::LightImpact);
        }
}
