/*
 * Drives the replay bar from the state in GameMain's Tape: the speed button flips Tape.speed
 * between 1 and 2, and the end notice is polled in Update. Start also ties the window to
 * GameMain's CloseView, and OnClose removes that same handler.
 */
#include "screens/UIReplay.h"

#include "engine/Reflection.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"

void UIReplay::Start() {
    if (GameMain::Ins) GameMain::Ins->CloseView.Add(static_cast<KwBasic::UI::UIBase*>(this), &UIBase::Close);
    ShowSpeed();
}

void UIReplay::OnClose() {
    KovUIBase::OnClose();
    if (GameMain::Ins)
        GameMain::Ins->CloseView.Remove(static_cast<KwBasic::UI::UIBase*>(this), &UIBase::Close);
}

void UIReplay::ShowSpeed() {
    GameMain* gm = GameMain::Ins;
    // The label names the speed a press would switch to, so at speed 2 it reads "1×".
    if (engine::Transform* label = transform()->Find("Bar/SpeedBtn/Label"))
        if (auto* t = label->gameObject()->GetComponent<engine::Text>())
            t->text = gm && gm->Tape.speed == 2 ? "1×" : "2×";
}

void UIReplay::Update() {
    GameMain* gm = GameMain::Ins;
    const bool ended = gm && gm->Tape.ReplayEnded();
    if (engine::Transform* e = transform()->Find("Ended"))
        if (e->gameObject()->activeSelf() != ended) e->gameObject()->SetActive(ended);
}

void UIReplay::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    PlayClick();
    if (buttonName == "SpeedBtn") {
        gm->Tape.speed = gm->Tape.speed == 2 ? 1 : 2;
        ShowSpeed();
    } else if (buttonName == "ExitBtn") {
        gm->ExitReplay();
    }
}
