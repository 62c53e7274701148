/*
 * Stops game time while the window is open and puts back the scale it found, whether the window is
 * closed or destroyed. It opens only in Play with a live player.
 */
#include "screens/UIPause.h"

#include "engine/Reflection.h"
#include "engine/Time.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "screens/UISettings.h"

namespace {
KovPlayer* LivePlayer() {
    GameMain* gm = GameMain::Ins;
    if (!gm || gm->GameStatus != SBGameStatus::GameStatus::Play) return nullptr;
    GameLogic* match = GameLogic::Current();
    return match ? match->LivePlayer() : nullptr;
}
}  // namespace

UIPause* UIPause::Open() {
    if (!LivePlayer()) return nullptr;
    return OpenWindow<UIPause>(Path);
}

void UIPause::OnEnable() {
    SmallWindow::OnEnable();
    Hold();
}

void UIPause::OnClose() {
    SmallWindow::OnClose();
    Release();
}

void UIPause::OnDestroy() {
    // Torn down without a close (the scene cleared): time must not stay stopped.
    Release();
}

void UIPause::Hold() {
    // A second enable must not store the stopped scale of 0 as the one to restore.
    if (holding_) return;
    holding_ = true;
    heldScale_ = engine::Time::timeScale;
    engine::Time::timeScale = 0;
}

void UIPause::Release() {
    // Close and destroy both end here; only the first restores, so a scale set later is not
    // overwritten.
    if (!holding_) return;
    holding_ = false;
    engine::Time::timeScale = heldScale_;
}

void UIPause::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName == "ResumeBtn")
        Close();
    else if (buttonName == "SettingsBtn")
        UISettings::Open();
    else if (buttonName == "LeaveBtn")
        LeaveMatch();
}

void UIPause::LeaveMatch() {
    // Closed first so that time runs again, then the player is looked up afresh and may be gone.
    Close();
    KovPlayer* player = LivePlayer();
    if (!player) return;
    if (GameMain::Ins) GameMain::Ins->playerGaveUp = true;
    player->OnBeDestory();
}
