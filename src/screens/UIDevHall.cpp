/*
 * Sends the Space key and StartBtn to StartPlay, which acts only while the status is Hall,
 * switches it to Play and then closes this screen.
 */
#include "screens/UIDevHall.h"

#include "engine/Input.h"
#include "game/GameMain.h"

void UIDevHall::Update() {
    if (engine::Input::GetKeyDown("space")) StartPlay();
}

void UIDevHall::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName == "StartBtn") StartPlay();
}

void UIDevHall::StartPlay() {
    GameMain* gm = GameMain::Ins;
    if (!gm || gm->GameStatus != SBGameStatus::GameStatus::Hall) return;
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::Play);
    Close();
}
