/*
 * Edits the window's own copy of the party settings and hands it to the game only when the go
 * button is pressed in the hall. A press changes `setup`: the people pills are redrawn at once,
 * while the bots switch slides to its new state over the next frames. Open stores the start
 * callback, which the go button runs last.
 */
#include "screens/UIParty.h"

#include <algorithm>

#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"
#include "screens/UISettings.h"

namespace {

const engine::Color kChosen{1.0f, 0x8A / 255.0f, 0x3D / 255.0f, 1};
const engine::Color kOther{0xF4 / 255.0f, 0xF0 / 255.0f, 0xFA / 255.0f, 1};
const engine::Color kText{0x4A / 255.0f, 0x3B / 255.0f, 0x6B / 255.0f, 1};
}  // namespace

UIParty* UIParty::Open(std::function<void()> start) {
    UIParty* w = OpenWindow<UIParty>(Path);
    if (w) w->start_ = std::move(start);
    return w;
}

void UIParty::OnEnable() {
    SmallWindow::OnEnable();
    botsShown_ = setup.botsFill ? 1.0f : 0.0f;
    UISettings::DrawSwitch(transform()->Find("Panel/BotsSwitch/Track"), botsShown_);
    DrawPeople();
}

void UIParty::Update() {
    SmallWindow::Update();
    const float want = setup.botsFill ? 1.0f : 0.0f;
    if (botsShown_ == want) return;
    // A full slide takes kSlideSeconds of unscaled time, so a stopped game clock does not hold it
    // up. The step is clamped to `want`, which lets the equality test above end it.
    const float step = engine::Time::unscaledDeltaTime / UISettings::kSlideSeconds;
    botsShown_ = want > botsShown_ ? std::min(want, botsShown_ + step) : std::max(want, botsShown_ - step);
    UISettings::DrawSwitch(transform()->Find("Panel/BotsSwitch/Track"), botsShown_);
}

void UIParty::DrawPeople() {
    for (int n = PartySetup::kMinPeople; n <= PartySetup::kMaxPeople; ++n) {
        engine::Transform* pill = transform()->Find("Panel/People" + std::to_string(n));
        if (!pill) continue;
        const bool chosen = n == setup.people;
        if (auto* img = pill->gameObject()->GetComponent<engine::Image>())
            img->color = chosen ? kChosen : kOther;
        if (engine::Transform* l = pill->Find("Label"))
            if (auto* t = l->gameObject()->GetComponent<engine::Text>())
                t->color = chosen ? engine::Color::white() : kText;
    }
}

void UIParty::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName.rfind("People", 0) == 0) {
        // The last character is the digit, so "People3" gives '3' - '0' = 3; the clamp keeps any
        // other ending in range.
        setup.people = std::clamp(buttonName.back() - '0', PartySetup::kMinPeople, PartySetup::kMaxPeople);
        DrawPeople();
    } else if (buttonName == "BotsSwitch") {
        setup.botsFill = !setup.botsFill;
    } else if (buttonName == "GoBtn") {
        GameMain* gm = GameMain::Ins;
        if (!gm || gm->GameStatus != SBGameStatus::GameStatus::Hall) return;
        gm->party = setup;
        // A local copy, so that the call after Close does not touch this window's members.
        auto start = start_;
        Close();
        if (start) start();
    }
}
