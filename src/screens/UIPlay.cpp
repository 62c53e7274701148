/*
 * Runs the HUD of a match: it passes joystick and prop input on to the game and draws the state of
 * the match over the scene. Start connects the window to the joystick, the match and the player.
 * Each frame Update first checks whether the match is decided, then redraws the delete marks, the
 * control countdown, the turn marker and the party labels from the current state. decided_ is
 * never cleared here and shuts input for good, while isControl is a passing lock, held while the
 * player picks a brick to delete.
 */
#include "screens/UIPlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/EventDispatch.h"
#include "core/JoysticksPanel.h"
#include "core/MonoBehavierExRoutines.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Time.h"
#include "engine/TweenShortcuts.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "game/Party.h"
#include "game/PlayerMovingRange.h"
#include "game/PolyObjectRes.h"
#include "platform/GameJumpIcon.h"
#include "screens/CrossPromotionIcon.h"
#include "screens/SmallWindow.h"
#include "screens/UIPause.h"
#include "screens/UI_Tip.h"

namespace {
int Stock(GameInfo info) {
    return UserData::Instance().Get(info);
}

// Prefers the rigid body's position, so marks and labels follow a competitor that physics has
// moved.
engine::Vector3 BodyOf(KovPlayBase* c) {
    return c->bodyRig ? c->bodyRig->position() : c->transform()->position();
}

// A template's copy under `parent`, or none when the template is missing.
engine::GameObject* PutIn(engine::Transform* parent, const char* path) {
    engine::GameObject* g = engine::Assets::Exists(path) ? engine::Assets::InstantiatePrefab(path) : nullptr;
    if (g) g->transform()->SetParent(parent, false);
    return g;
}

// Only the alpha changes, so each part of a mark keeps its own colour; inactive children are
// included.
void SetAlpha(engine::GameObject* g, float alpha) {
    for (engine::Graphic* graphic : g->GetComponentsInChildren<engine::Graphic>(true)) {
        engine::Color c = graphic->color;
        c.a = alpha;
        graphic->color = c;
    }
}
}  // namespace

GameLogic* UIPlay::Match() {
    return GameLogic::Current();
}

// In a party the person behind this pointer changes with the turn, so it is asked for anew at each
// use and not kept. It can be null, and callers have to check.
KovPlayer* UIPlay::Player() {
    GameLogic* match = Match();
    if (match && match->InParty()) return match->HumanWithTurn();
    return match ? match->LivePlayer() : nullptr;
}

// The panel has no field of its own: it is whatever holds textTips, so moving that text in the
// layout changes what gets hidden.
engine::GameObject* UIPlay::HintPanel() const {
    engine::Transform* parent = textTips ? textTips->transform()->parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}

void UIPlay::Tip(const char* text) {
    UI_Tip::Create(text, kTipSeconds);
}

// Turns a world point into this window's local coordinates. Without a camera, or for a point
// behind it (z <= 0), whose projection would land mirrored on the screen, it returns false before
// writing `local`; callers must not read the point then.
bool UIPlay::ToLocal(engine::Vector3 world, engine::Vector2& local) const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    engine::Vector3 screen = cam->WorldToScreenPoint(world);
    if (screen.z <= 0) return false;
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        engine::RectTransform::Of(gameObject()), {screen.x, screen.y}, nullptr, local);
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
    // A group acts on its whole subtree: this one lets LockWhenDecided shut off all HUD touches at
    // once, and the joystick's lets ShowControlLock dim the whole area.
    hudGroup_ = gameObject()->AddComponent<engine::CanvasGroup>();
    if (JoysticksPanel* joy = joysticksPanel.get())
        if (engine::Transform* area = joy->transform()->parent())
            joystickGroup_ = area->gameObject()->AddComponent<engine::CanvasGroup>();
    for (engine::GameObject* g :
         {deleteBanner.get(), playerOutBanner.get(), turnMarker ? turnMarker->gameObject() : nullptr,
          countdown ? countdown->gameObject() : nullptr})
        if (g) g->SetActive(false);
    // The marks' first children are templates.
    for (engine::RectTransform* marks : {deleteMarks.get(), outMarks.get()})
        if (marks && marks->childCount() > 0) marks->GetChild(0)->gameObject()->SetActive(false);
}

void UIPlay::Start() {
    if (JoysticksPanel* joy = joysticksPanel.get()) {
        joy->UpdateHorizontal = engine::Delegate<void(float)>::Bind(this, &UIPlay::OnJoystickHorizontal);
        joy->BeginJoysticks = engine::Delegate<void(bool)>::Bind(this, &UIPlay::OnJoystickBegin);
    }
    isControl = true;
    if (engine::Button* cancel = cancelDeleteBtn.get())
        cancel->onClick.Add(this, [this] {
            PlayClick();
            CancelDelete();
        });
    // Assigned, not added: this window is the only listener, which is why OnClose can clear the
    // event whole.
    if (GameLogic* match = Match())
        match->competitorOutEvent =
            engine::Delegate<void(KovPlayBase*)>::Bind(this, &UIPlay::OnCompetitorOut);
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
    SetUpParty();
}

// Runs once, from Start, and does nothing outside a party. It builds the ready banner and one name
// label for each human seat, which ShowParty then only fills, moves and hides. A missing template
// leaves out its own part and nothing else.
void UIPlay::SetUpParty() {
    GameLogic* match = Match();
    if (!match || !match->InParty()) return;
    // Friends' matches use none of the owner's props.
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true)) {
        const std::string& name = button->gameObject()->name();
        if (name == "deleBoxBtn" || name == "changeBoxBtn" || name == "chooseBoxBtn")
            button->gameObject()->SetActive(false);
    }
    if (lunLiu)
        if (engine::Transform* pill = lunLiu->transform()->parent()) pill->gameObject()->SetActive(true);
    if ((turnBanner_ = PutIn(transform(), TurnBannerPath))) turnBanner_->SetActive(false);
    if (engine::Transform* t = turnBanner_ ? turnBanner_->transform()->Find("ReadyBtn") : nullptr)
        if (auto* b = t->gameObject()->GetComponent<engine::Button>())
            b->onClick.Add(this, [this] {
                PlayClick();
                // The person is looked up at the press, not when the button is bound, because one
                // banner serves all the human seats in turn.
                if (KovPlayer* person = Player(); person && TakesInput()) person->Ready();
            });
    for (KovPlayBase* c : match->Competitors()) {
        engine::GameObject* g = c->IsPlayer() ? PutIn(transform(), SeatNamePath) : nullptr;
        if (!g) continue;
        if (engine::Transform* l = g->transform()->Find("Label"))
            if (auto* t = l->gameObject()->GetComponent<engine::Text>()) {
                t->text = Party::Name(c->Index());
                engine::Color::FromHex(Party::SeatColour(c->Index()), t->color);
            }
        // Kept as references that ShowParty tests each frame, since a competitor or its label may
        // be gone before this window.
        seatNames_.emplace_back(engine::Ref<KovPlayBase>(c),
                                engine::Ref<engine::RectTransform>(engine::RectTransform::Of(g)));
    }
}

void UIPlay::ShowParty() {
    GameLogic* match = Match();
    if (!match || !match->InParty()) return;
    // After the decision this is null, so `waiting` turns false and the banner goes away by
    // itself.
    KovPlayer* person = decided_ ? nullptr : match->HumanWithTurn();
    const bool waiting = person && person->waitingReady;
    if (engine::GameObject* banner = turnBanner_.get()) {
        // SetActive is called only on a change, as this runs every frame.
        if (banner->activeSelf() != waiting) banner->SetActive(waiting);
        if (waiting)
            if (engine::Transform* who = banner->transform()->Find("Who"))
                if (auto* t = who->gameObject()->GetComponent<engine::Text>()) {
                    t->text = "轮到" + Party::Name(person->Index());
                    engine::Color::FromHex(Party::SeatColour(person->Index()), t->color);
                }
    }
    // The turn label names whoever has the turn, in that seat's colour.
    if (lunLiu && !decided_) {
        KovPlayBase* active = nullptr;
        for (KovPlayBase* c : match->Competitors())
            if (c->HasTheTurn() && !c->eliminated) active = c;
        if (active) {
            // Seats count from zero inside and from one on screen: the bot with index 2 reads
            // "3号座电脑".
            lunLiu->text = active->IsPlayer() ? "轮到" + Party::Name(active->Index())
                                              : "轮到" + std::to_string(active->Index() + 1) + "号座电脑";
            engine::Color::FromHex(active->IsPlayer() ? Party::SeatColour(active->Index()) : "#4A3B6B",
                                   lunLiu->color);
        }
    }
    for (auto& [who, name] : seatNames_) {
        if (!name) continue;
        KovPlayBase* c = who.get();
        engine::Vector2 at;
        // The order of the tests matters: ToLocal comes last, so `shown` is true only when `at`
        // has been written, and `at` is read only then.
        const bool shown = c && !c->eliminated && ToLocal(BodyOf(c) + engine::Vector3(0, kNameRise, 0), at);
        if (name->gameObject()->activeSelf() != shown) name->gameObject()->SetActive(shown);
        if (shown) name->set_anchoredPosition(at);
    }
}

void UIPlay::OnClose() {
    KovUIBase::OnClose();
    if (GameMain::Ins)
        GameMain::Ins->CloseView.Remove(static_cast<KwBasic::UI::UIBase*>(this), &UIBase::Close);
    if (GameLogic* match = Match()) {
        match->competitorOutEvent.Clear();
        if (KovPlayer* player = match->Player.get()) {
            player->deleBoxEndEvent.Remove(this, &UIPlay::regain);
            player->userPropEvent.Remove(this, &UIPlay::Refresh);
        }
    }
    // The joystick may outlive this window, so its callbacks must not go on pointing here.
    if (JoysticksPanel* joy = joysticksPanel.get()) {
        joy->UpdateHorizontal.Clear();
        joy->BeginJoysticks.Clear();
    }
}

// Asks the match as well as decided_, because decided_ is set only in Update: a press that comes
// between the decision and the next frame is refused already.
bool UIPlay::TakesInput() const {
    if (decided_ || !GameMain::Ins || GameMain::Ins->GameStatus != SBGameStatus::GameStatus::Play)
        return false;
    GameLogic* match = Match();
    return match && !match->Decided();
}

// Does nothing outside delete mode, so the joystick, a player going out and the end of the match
// can all call it without asking first. Within the mode it also gives control back.
void UIPlay::CancelDelete() {
    KovPlayer* player = Player();
    if (!player || !player->isDes) return;
    player->CancelDelete();
    isControl = true;
    if (deleteBanner) deleteBanner->SetActive(false);
}

void UIPlay::OnJoystickHorizontal(float value) {
    if (isControl && TakesInput())
        EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal, value);
}

void UIPlay::OnJoystickBegin(bool pressed) {
    // A press on the joystick leaves delete mode and aims at once.
    if (pressed && TakesInput()) CancelDelete();
    // Tested after the cancel, which has just set isControl, so the press that leaves delete mode
    // also starts the aim.
    if (isControl && TakesInput()) EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, pressed);
}

void UIPlay::Refresh() {
    // Must match the order of the labels in propsNum: delete, change, choose.
    const GameInfo order[] = {GameInfo::deleBrick, GameInfo::changeBrick, GameInfo::chooseBrick};
    for (size_t i = 0; i < propsNum.size(); ++i)
        if (propsNum[i]) propsNum[i]->text = std::to_string(Stock(order[i]));
}

void UIPlay::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    if (!TakesInput()) return;
    PlayClick();
    if (buttonName == "deleBoxBtn")
        DeleteBoxRequest();
    else if (buttonName == "chooseBoxBtn")
        ChooseBoxRequest();
    else if (buttonName == "changeBoxBtn")
        ChangeBoxRequest();
}

// The tests run in a fixed order and the first that fails gives its tip and ends the request, so
// the player sees one reason at a time.
void UIPlay::DeleteBoxRequest() {
    if (!TakesInput()) return;
    GameLogic* match = Match();
    // The bricks in the competitors' hands count too.
    int active = match && match->FactoryMgr ? match->FactoryMgr->PolyResFactory.LiveCount() : 0;
    // Five live bricks are the least that will do: 4 gives the tip, 5 goes on.
    if (active <= 4) return Tip("还没有可消除砖块");
    KovPlayer* player = Player();
    if (!player) return;
    if (player->isDes) return Tip("道具正在使用");
    if (!GameMain::Ins || GameMain::Ins->deleNum == 0) return Tip("本局已达道具使用上限");
    if (Stock(GameInfo::deleBrick) <= 0) return Tip("道具用完了");
    // This only enters the mode. Neither the stock nor the match limit is lowered here.
    player->isDes = true;
    // Control comes back with the player's deleBoxEndEvent, or with "取消" or a joystick press.
    isControl = false;
    // Drawn at once, so the banner and the marks do not wait for the next Update.
    ShowDeleteMode(player);
}

void UIPlay::ChooseBoxRequest() {
    if (!TakesInput()) return;
    KovPlayer* player = Player();
    // Choosing and changing are tied to the player's turn; the delete request makes no such test.
    if (!player || player->status != PlayCtrStatus::TurnOn) return Tip("当前不是你的回合");
    if (!GameMain::Ins || GameMain::Ins->chooseNum == 0) return Tip("本回合已达道具使用上限");
    if (Stock(GameInfo::chooseBrick) <= 0) return Tip("道具用完了");
    // The brick choice window; until its template exists the request ends here.
    if (engine::Assets::Exists(ChooseBoxPath)) GameMain::Ins->UIMgr->OpenUI(ChooseBoxPath, true);
}

void UIPlay::ChangeBoxRequest() {
    if (!TakesInput()) return;
    KovPlayer* player = Player();
    if (!player || player->status != PlayCtrStatus::TurnOn) return Tip("当前不是你的回合");
    if (!GameMain::Ins || GameMain::Ins->changeNum == 0) return Tip("本回合已达道具使用上限");
    if (Stock(GameInfo::changeBrick) <= 0) return Tip("道具用完了");
    player->ChangeBox();
}

// Serves two hints. With isMove the text warns about the red lines, and isShow switches the lines
// together with the panel. Without it the text explains how to aim and drop, and the lines are
// left as they are. The hand in `tip` follows isMove alone.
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
    // A party's label is drawn every frame by ShowParty.
    if (GameLogic* match = Match(); match && match->InParty()) return;
    // Seasoned players lose the label for the rest of the match, its pill with it: the turn
    // marker over the seats still says whose turn it is.
    if (Stock(GameInfo::NumGames) > 3) {
        lunLiu->gameObject()->SetActive(false);
        // If the label sat directly under the window, its parent would be the window itself, and
        // hiding that would take the whole HUD away.
        if (engine::Transform* pill = lunLiu->transform()->parent())
            if (pill->gameObject() != gameObject()) pill->gameObject()->SetActive(false);
    }
    lunLiu->text = isMe ? "轮到你操作" : "轮到其他玩家操作";
}

// The sound, the cancel and the banner come first because they do not depend on where the
// competitor is. The floating label needs a template and a point in front of the camera, and is
// left out without them.
void UIPlay::OnCompetitorOut(KovPlayBase* competitor) {
    if (!competitor) return;
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("knockOut");
    if (competitor->IsPlayer()) {
        CancelDelete();
        if (playerOutBanner) playerOutBanner->SetActive(true);
    }
    engine::RectTransform* marks = outMarks.get();
    engine::Vector2 at;
    if (!marks || marks->childCount() == 0 || !ToLocal(BodyOf(competitor), at)) return;
    engine::GameObject* label = engine::Instantiate(marks->GetChild(0)->gameObject(), marks);
    // The template was switched off in Awake and its copy starts the same way, so it has to be
    // switched on.
    label->SetActive(true);
    engine::RectTransform::Of(label)->set_anchoredPosition(at);
    // It stays a moment over the empty seat, then fades out.
    engine::Ref<engine::GameObject> shown(label);
    for (engine::Graphic* g : label->GetComponentsInChildren<engine::Graphic>(true))
        engine::DOFade(g, 0.0f, 0.4f).SetDelay(kOutSeconds);
    // The fade begins after kOutSeconds and lasts 0.4 s, so destroying the label at 0.45 s leaves
    // it 0.05 s to finish. The reference is tested because the label may be gone by then.
    MonoBehavierExRoutines::Wait(this, kOutSeconds + 0.45f, [shown] {
        if (shown) engine::Destroy(shown.get());
    });
}

// Brings the banner and the marks in line with the player's isDes. It is called every frame, so
// when the mode ends in any way, the marks vanish without a separate event.
void UIPlay::ShowDeleteMode(KovPlayer* player) {
    const bool on = player && player->isDes && !decided_;
    if (deleteBanner && deleteBanner->activeSelf() != on) deleteBanner->SetActive(on);
    engine::RectTransform* marks = deleteMarks.get();
    if (!marks || marks->childCount() == 0) return;
    // Counts the marks handed out in this frame. Marks are kept and reused: with 3 in marks_ and 5
    // deletable bricks, two more are made; if 2 bricks are left later, marks 2 to 4 are hidden
    // below.
    size_t used = 0;
    GameLogic* match = Match();
    if (on && match && match->FactoryMgr) {
        engine::GameObject* mark = marks->GetChild(0)->gameObject();
        // A slow pulse, so the marks read as "tap one" and not as part of the pile.
        const float alpha = 0.6f + 0.35f * std::sin(static_cast<float>(engine::Time::time) * 5.0f);
        for (auto& entry : match->FactoryMgr->PolyResFactory.ActiveList) {
            PolyObjectRes* brick = entry.get();
            engine::Vector2 at;
            // A brick that may not be deleted, or that lies behind the camera, uses up no mark.
            if (!KovPlayer::Deletable(brick) || !ToLocal(brick->transform()->position(), at)) continue;
            if (used == marks_.size())
                marks_.emplace_back(engine::RectTransform::Of(engine::Instantiate(mark, marks)));
            engine::RectTransform* r = marks_[used++].get();
            if (!r) continue;
            r->gameObject()->SetActive(true);
            r->set_anchoredPosition(at);
            // The alpha swings between 0.25 and 0.95 (0.6 plus or minus 0.35), one pulse in about
            // 1.26 s. All marks share the value and so pulse together.
            SetAlpha(r->gameObject(), alpha);
        }
    }
    // With the mode off `used` is still 0, so this hides every mark.
    for (size_t i = used; i < marks_.size(); ++i)
        if (marks_[i]) marks_[i]->gameObject()->SetActive(false);
}

void UIPlay::ShowControlLock(KovPlayer* player) {
    const double now = engine::Time::time;
    // Both conditions are needed: control must be off and its return must lie ahead. A player
    // without control but with no unlock time to come gets no countdown.
    const bool locked = player && !player->isContral && player->controlUnlockAt > now;
    if (engine::Text* count = countdown.get()) {
        if (count->gameObject()->activeSelf() != locked) count->gameObject()->SetActive(locked);
        // Rounded up, so 2.3 s left reads 3. Taking off 1e-6 keeps a rounding error from adding a
        // second: 2.0000001 reads 2, not 3.
        if (locked)
            count->text = std::to_string(static_cast<int>(std::ceil(player->controlUnlockAt - now - 1e-6)));
    }
    // Only the look changes here; the input itself is refused elsewhere. After the decision the
    // joystick stays dimmed.
    if (joystickGroup_) joystickGroup_->alpha = locked || decided_ ? kLockedJoystickAlpha : 1.0f;
}

void UIPlay::ShowTurnMarker() {
    engine::RectTransform* marker = turnMarker.get();
    if (!marker) return;
    // Stays null once the match is decided or when nobody still in has the turn, and the marker is
    // then hidden.
    KovPlayBase* active = nullptr;
    if (GameLogic* match = Match(); match && !decided_)
        for (KovPlayBase* c : match->Competitors())
            if (c->HasTheTurn() && !c->eliminated) active = c;
    engine::Vector2 at;
    const bool shown = active && ToLocal(BodyOf(active) + engine::Vector3(0, kMarkerRise, 0), at);
    if (marker->gameObject()->activeSelf() != shown) marker->gameObject()->SetActive(shown);
    if (!shown) return;
    // A small bob over the head.
    at.y += 8.0f * std::sin(static_cast<float>(engine::Time::time) * 4.0f);
    // The bob moves the marker up to 8 units either way, about once in 1.57 s. It is added to a
    // position worked out afresh each frame, so it does not build up.
    marker->set_anchoredPosition(at);
}

// Goes one way only. The first frame with no match, a decided match or a status other than Play
// sets decided_, and later calls return at once.
void UIPlay::LockWhenDecided() {
    if (decided_) return;
    GameLogic* match = Match();
    const bool playing = GameMain::Ins && GameMain::Ins->GameStatus == SBGameStatus::GameStatus::Play;
    if (match && !match->Decided() && playing) return;
    decided_ = true;
    CancelDelete();
    // Has to follow CancelDelete, which sets isControl to true when it leaves delete mode.
    isControl = false;
    if (tip) tip->SetActive(false);
    if (engine::GameObject* panel = HintPanel()) panel->SetActive(false);
    // Nobody's turn counts any more.
    if (lunLiu)
        if (engine::Transform* pill = lunLiu->transform()->parent())
            if (pill->gameObject() != gameObject()) pill->gameObject()->SetActive(false);
    // Two switches: the first disables the buttons, the second lets touches pass through the HUD
    // to whatever lies under it.
    if (hudGroup_) {
        hudGroup_->interactable = false;
        hudGroup_->blocksRaycasts = false;
    }
}

void UIPlay::Update() {
    // Comes first because the steps below read decided_: in the very frame of the decision they
    // already hide the marks, the turn marker and the banner.
    LockWhenDecided();
    KovPlayer* player = Player();
    ShowDeleteMode(player);
    ShowControlLock(player);
    ShowTurnMarker();
    ShowParty();
    CrossPromotionIcon::Update(games, showOtherGame.get(), iconTimer);
}

// Appends to `out`, without clearing it, the screen boxes of what matters in the current turn: the
// active competitor's body, the rope and the brick it holds. With no camera or match nothing is
// added.
void UIPlay::KeepInSight(std::vector<engine::Rect>& out) const {
    engine::Camera* cam = engine::Camera::main();
    ::GameLogic* match = ::GameLogic::Current();
    if (!cam || !match) return;
    // The screen box around world point c, half size (hx, hy).
    auto box = [cam](engine::Vector3 c, float hx, float hy) {
        // Starts inside out, so the first corner sets both ends. The corners are taken in the
        // plane of c's own z: for c at (1, 2) with half size (0.6, 0.65), x is 0.4 and 1.6, y is
        // 1.35 and 2.65. All four are projected, so the box still holds them under a tilted
        // camera.
        engine::Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
        for (float dx : {-hx, hx})
            for (float dy : {-hy, hy}) {
                engine::Vector3 s = cam->WorldToScreenPoint(c + engine::Vector3(dx, dy, 0));
                mn = {std::min(mn.x, s.x), std::min(mn.y, s.y)};
                mx = {std::max(mx.x, s.x), std::max(mx.y, s.y)};
            }
        return engine::Rect::MinMax(mn, mx);
    };
    for (KovPlayBase* c : match->Competitors()) {
        if (c->status != PlayCtrStatus::TurnOn || !c->bodyRig) continue;
        const engine::Vector3 body = c->bodyRig->position();
        out.push_back(box(body, 0.6f, 0.65f));
        if (c->throwPoint) {
            // Two small boxes, at the body and at the throw point, are joined into one that spans
            // the straight line between them, however far apart the ends are.
            engine::Rect rope = box(body, 0.05f, 0.05f);
            engine::Rect end = box(c->throwPoint->position(), 0.05f, 0.05f);
            out.push_back(
                engine::Rect::MinMax({std::min(rope.x, end.x), std::min(rope.y, end.y)},
                                     {std::max(rope.xMax(), end.xMax()), std::max(rope.yMax(), end.yMax())}));
        }
        // The hand may be empty, and then only the body and the rope are reported.
        if (PolyObjectRes* held = c->throwPolyObject.get())
            out.push_back(box(held->transform()->position(), 0.75f, 0.75f));
    }
}
