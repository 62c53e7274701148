/*
 * Fills the party result from the current match when the window is enabled, and turns one button
 * press into the way out: another match, the replay or the hall. The first known button sets
 * left_, which blocks later presses.
 */
#include "screens/UIPartyOver.h"

#include "engine/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayBase.h"

namespace {

void SetText(engine::Transform* t, const std::string& value) {
    if (t)
        if (auto* text = t->gameObject()->GetComponent<engine::Text>()) text->text = value;
}
}  // namespace

std::string UIPartyOver::SeatName(int seat, bool human) {
    return human ? Party::Name(seat) : std::to_string(seat + 1) + "号座电脑";
}

void UIPartyOver::OnEnable() {
    SmallWindow::OnEnable();
    GameLogic* match = GameLogic::Current();
    if (!match) return;
    // Humans are the first seats of a party.
    const int people = match->facts.party.people;
    // Seat indices in order of finish, the winner at the front.
    const std::vector<int> places = match->Places();
    if (!places.empty())
        SetText(transform()->Find("Panel/Title/Caption"), SeatName(places[0], places[0] < people) + " 获胜");
    for (int i = 0; i < 4; ++i) {
        engine::Transform* row = transform()->Find("Panel/Place" + std::to_string(i + 1));
        if (!row) continue;
        // With three places the fourth row is hidden, and its name and swatch are left alone.
        const bool shown = i < static_cast<int>(places.size());
        row->gameObject()->SetActive(shown);
        if (!shown) continue;
        const int seat = places[static_cast<size_t>(i)];
        SetText(row->Find("Name"), SeatName(seat, seat < people));
        engine::Color c;
        if (engine::Color::FromHex(Party::SeatColour(seat), c))
            if (engine::Transform* swatch = row->Find("Swatch"))
                if (auto* img = swatch->gameObject()->GetComponent<engine::Image>()) img->color = c;
    }
}

void UIPartyOver::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    GameMain* gm = GameMain::Ins;
    if (left_ || !gm) return;
    PlayClick();
    // Set before the window closes or the status changes, so a second press in between does
    // nothing. An unknown button clears it again at the end.
    left_ = true;
    if (buttonName == "AgainBtn") {
        // The hall is passed by: the same seats sit down again at once.
        gm->partyAgain = true;
        // partyAgain has to be up before this switch, which ends the old match; Play may follow
        // only after it.
        gm->SwitchToGameStatus(SBGameStatus::GameStatus::Over);
        Close();
        gm->SwitchToGameStatus(SBGameStatus::GameStatus::Play);
    } else if (buttonName == "ReplayBtn") {
        Close();
        gm->ReplayThisMatch();
    } else if (buttonName == "BackBtn") {
        // Back to the default party before the switch, so the hall does not inherit this one's
        // settings.
        gm->party = {};
        Close();
        gm->SwitchToGameStatus(SBGameStatus::GameStatus::Over);
    } else {
        left_ = false;
    }
}
