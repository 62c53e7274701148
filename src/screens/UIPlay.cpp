#include "screens/UIPlay.h"

#include <string>

#include "core/EventDispatch.h"
#include "core/JoysticksPanel.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/render/LineRenderer.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "game/PlayerMovingRange.h"
#include "platform/GameJumpIcon.h"
#include "screens/CrossPromotionIcon.h"
#include "screens/UIPause.h"
#include "screens/UI_Tip.h"

namespace {
int Stock(GameInfo info) {
    return UserData::Instance().Get(info);
}
}  // namespace

GameLogic* UIPlay::Match() {
    return GameLogic::Current();
}

KovPlayer* UIPlay::Player() {
    GameLogic* match = Match();
    return match ? match->LivePlayer() : nullptr;
}

engine::GameObject* UIPlay::HintPanel() const {
    engine::Transform* parent = textTips ? textTips->transform()->parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}

void UIPlay::Tip(const char* text) {
    UI_Tip::Create(text, kTipSeconds);
}

void UIPlay::Awake() {
    KovUIBase::Awake();
    games = CrossPromotionIcon::Collect(moregame.get());
    CrossPromotionIcon::ShowRandom(games, showOtherGame.get());
    if (engine::GameObject* panel = HintPanel()) panel->SetActive(false);
    SmallWindow::AddButton(transform(), UIPause::ButtonPath, [] {
        PlayClick();
        UIPause::Open();
    });
}

void UIPlay::Start() {
    if (JoysticksPanel* joy = joysticksPanel.get()) {
        joy->UpdateHorizontal = engine::Delegate<void(float)>::Bind(this, &UIPlay::OnJoystickHorizontal);
        joy->BeginJoysticks = engine::Delegate<void(bool)>::Bind(this, &UIPlay::OnJoystickBegin);
    }
    isControl = true;
    if (GameMain::Ins) GameMain::Ins->CloseView.Add(static_cast<KwBasic::UI::UIBase*>(this), &UIBase::Close);
    if (KovPlayer* player = Player()) {
        player->deleBoxEndEvent.Add(this, &UIPlay::regain);
        player->userPropEvent.Add(this, &UIPlay::Refresh);
        player->ShowTipEvent = engine::Delegate<void(bool, bool)>::Bind(this, &UIPlay::OnContralerHandShow);
        player->lunLiuEvent = engine::Delegate<void(bool)>::Bind(this, &UIPlay::OnShowLunLiu);
        // The seating turned the first seat on before this window listened.
        if (lunLiu) lunLiu->text = player->HasTheTurn() ? "轮到你操作" : "轮到其他玩家操作";
        if (auto* range = player->gameObject()->GetComponentInChildren<PlayerMovingRange>(true))
            range->tipsEent = engine::Delegate<void(bool)>::Bind(this, &UIPlay::OnShowTips);
    }
    Refresh();
    if (tip) tip->SetActive(false);
}

void UIPlay::OnClose() {
    KovUIBase::OnClose();
    if (GameMain::Ins)
        GameMain::Ins->CloseView.Remove(static_cast<KwBasic::UI::UIBase*>(this), &UIBase::Close);
    if (GameLogic* match = Match())
        if (KovPlayer* player = match->Player.get()) {
            player->deleBoxEndEvent.Remove(this, &UIPlay::regain);
            player->userPropEvent.Remove(this, &UIPlay::Refresh);
        }
    if (JoysticksPanel* joy = joysticksPanel.get()) {
        joy->UpdateHorizontal.Clear();
        joy->BeginJoysticks.Clear();
    }
}

void UIPlay::OnJoystickHorizontal(float value) {
    if (isControl) EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal, value);
}

void UIPlay::OnJoystickBegin(bool pressed) {
    if (isControl) EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, pressed);
}

void UIPlay::Refresh() {
    const GameInfo order[] = {GameInfo::deleBrick, GameInfo::changeBrick, GameInfo::chooseBrick};
    for (size_t i = 0; i < propsNum.size(); ++i)
        if (propsNum[i]) propsNum[i]->text = std::to_string(Stock(order[i]));
}

void UIPlay::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName == "deleBoxBtn")
        DeleteBoxRequest();
    else if (buttonName == "chooseBoxBtn")
        ChooseBoxRequest();
    else if (buttonName == "changeBoxBtn")
        ChangeBoxRequest();
}

void UIPlay::DeleteBoxRequest() {
    GameLogic* match = Match();
    // The bricks in the competitors' hands count too.
    int active = match && match->FactoryMgr ? match->FactoryMgr->PolyResFactory.LiveCount() : 0;
    if (active <= 4) return Tip("还没有可消除砖块");
    KovPlayer* player = Player();
    if (!player) return;
    if (player->isDes) return Tip("道具正在使用");
    if (!GameMain::Ins || GameMain::Ins->deleNum == 0) return Tip("本局已达道具使用上限");
    if (Stock(GameInfo::deleBrick) <= 0) return Tip("道具用完了");
    Tip("点击砖块即可消除");
    player->isDes = true;
    // Control comes back with the player's deleBoxEndEvent.
    isControl = false;
}

void UIPlay::ChooseBoxRequest() {
    KovPlayer* player = Player();
    if (!player || player->status != PlayCtrStatus::TurnOn) return Tip("当前不是你的回合");
    if (!GameMain::Ins || GameMain::Ins->chooseNum == 0) return Tip("本回合已达道具使用上限");
    if (Stock(GameInfo::chooseBrick) <= 0) return Tip("道具用完了");
    // The brick choice window; until its template exists the request ends here.
    if (engine::Assets::Exists(ChooseBoxPath)) GameMain::Ins->UIMgr->OpenUI(ChooseBoxPath, true);
}

void UIPlay::ChangeBoxRequest() {
    KovPlayer* player = Player();
    if (!player || player->status != PlayCtrStatus::TurnOn) return Tip("当前不是你的回合");
    if (!GameMain::Ins || GameMain::Ins->changeNum == 0) return Tip("本回合已达道具使用上限");
    if (Stock(GameInfo::changeBrick) <= 0) return Tip("道具用完了");
    player->ChangeBox();
}

void UIPlay::OnContralerHandShow(bool isShow, bool isMove) {
    if (tip) tip->SetActive(!isMove);
    if (engine::GameObject* panel = HintPanel()) panel->SetActive(isShow);
    if (isMove) {
        GameLogic* match = Match();
        if (match && match->sceneObj) {
            // The arena's first two lines are its red boundary lines.
            auto lines = match->sceneObj->GetComponentsInChildren<engine::LineRenderer>(true);
            for (size_t i = 0; i < lines.size() && i < 2; ++i) lines[i]->set_enabled(isShow);
        }
        if (textTips) textTips->text = "移动到红线外容易使物体掉落";
    } else if (textTips) {
        textTips->text = "左右划动选择掉落点，松手后放下";
    }
}

void UIPlay::OnShowTips(bool isShow) {
    if (engine::GameObject* panel = HintPanel()) panel->SetActive(isShow);
    if (textTips) textTips->text = "移动到红线外容易使物体掉落,请谨慎放下";
}

void UIPlay::OnShowLunLiu(bool isMe) {
    if (!lunLiu) return;
    // Seasoned players lose the label for the rest of the match.
    if (Stock(GameInfo::NumGames) > 3) lunLiu->gameObject()->SetActive(false);
    lunLiu->text = isMe ? "轮到你操作" : "轮到其他玩家操作";
}

void UIPlay::Update() {
    CrossPromotionIcon::Update(games, showOtherGame.get(), iconTimer);
}
