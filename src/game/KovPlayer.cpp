/*
 * Turns joystick events and touches into the person's turn and carries out the three props. While
 * the component is enabled, a joystick press fixes the origin of the drag, horizontal events place
 * the body relative to it, and the release drops the brick through the base class. Update()
 * handles the idle hint of the first match and delete mode, where a touch highlights a brick and
 * lifting the finger deletes it. The props and Ready() are noted on the match's tape, and a replay
 * runs the same prop code without using up stock.
 */
#include "game/KovPlayer.h"

#include <array>

#include "core/EventDispatch.h"
#include "core/MonoBehavierExRoutines.h"
#include "data/UserData.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/ui/EventSystem.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/PolyObjectRes.h"

using Status = SBGameStatus::GameStatus;

namespace {
FactoryMgr* Factory() {
    GameLogic* logic = GameLogic::Current();
    return logic ? logic->FactoryMgr.get() : nullptr;
}
bool Playing() {
    return GameMain::Ins && GameMain::Ins->GameStatus == Status::Play;
}
// Matches played as the match saw it when it began (a replay sees the original's).
int NumGames() {
    GameLogic* logic = GameLogic::Current();
    return logic ? logic->facts.numGames : UserData::Instance().Get(GameInfo::NumGames);
}
bool Replaying() {
    GameLogic* logic = GameLogic::Current();
    return logic && logic->facts.replay;
}
void Record(MatchRecord::Kind kind, float value) {
    if (GameMain::Ins) GameMain::Ins->Tape.Record(kind, value);
}
void ShowTip(const std::string& text) {
    if (GameMain::Ins && GameMain::Ins->Tips) GameMain::Ins->Tips->ShowTip(text, 2.0f);
}
void UseStock(GameInfo stock) {
    // A replay shows the props again; it does not use them up again.
    if (Replaying()) return;
    UserData& ud = UserData::Instance();
    ud.SeveInfo(stock, ud.Get(stock) - 1, false);
}
}  // namespace

void KovPlayer::Start() {
    isDes = false;
    isContral = true;
    hint = engine::Ref<HintFollow>(GetComponent<HintFollow>());
    // 0 means the idle deadline is not set yet, -1 that the joystick has been used, and any other
    // value is the deadline in seconds.
    timer = 0;
    // The first match ever starts with the controls locked (released by
    // enumerator()).
    if (NumGames() == 0) isContral = false;
}

// The dispatcher is given this object itself, so OnDisable() has to take off the same two
// receivers with the same methods.
void KovPlayer::OnEnable() {
    EventDispatch::RegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this,
                                          &KovPlayer::OnUpdateJoySticksBegin);
    EventDispatch::RegisterReceiver<float>(EventConst::UpdateJoySticksHorizontal, this,
                                           &KovPlayer::OnUpdateJoySticksHorizontal);
}

void KovPlayer::OnDisable() {
    EventDispatch::UnRegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this,
                                            &KovPlayer::OnUpdateJoySticksBegin);
    EventDispatch::UnRegisterReceiver<float>(EventConst::UpdateJoySticksHorizontal, this,
                                             &KovPlayer::OnUpdateJoySticksHorizontal);
}

engine::Routine KovPlayer::enumerator() {
    // Set before the wait, so the end of the lock can be read while it still holds.
    controlUnlockAt = engine::Time::time + kControlLockSeconds;
    co_await engine::Wait(kControlLockSeconds);
    isContral = true;
}

// Leaves delete mode without using a prop and gives the highlighted brick its own material back.
void KovPlayer::CancelDelete() {
    isDes = false;
    if (engine::GameObject* old = oldObj.get())
        if (auto* p = old->GetComponent<PolyObjectRes>()) p->SetMaterials(oldMateriaNum);
    // Without this, PickBrick() would take the same brick for already highlighted the next time
    // and leave it unmarked.
    oldObj.reset();
}

bool KovPlayer::Deletable(const PolyObjectRes* brick) {
    if (!brick || !brick->gameObject()->activeInHierarchy()) return false;
    if (brick->polyObjectStatus == PolyObjectStatus::OnDead) return false;
    // A brick in a hand hangs under its throw point with its collider off.
    if (brick->transform()->parent() || !brick->Collider2D || !brick->Collider2D->enabled()) return false;
    return true;
}

// Swaps the skin model. An index of -1 puts on the saved skin; any other index is put on and saved
// as the new choice.
void KovPlayer::ChangeSkin(int index) {
    if (playerSkin) engine::Destroy(playerSkin.get());
    playerSkin.reset();
    FactoryMgr* f = Factory();
    if (!f) return;
    engine::GameObject* model = nullptr;
    if (index == -1) {
        model = f->CreatSkin(UserData::Instance().Get(GameInfo::choosePlayerSkin));
    } else {
        model = f->CreatSkin(index);
        UserData::Instance().SeveInfo(GameInfo::choosePlayerSkin, index, false);
    }
    if (!model) return;
    playerSkin = model;
    engine::Transform* t = model->transform();
    // The local placement is overwritten in full, so the model sits exactly on playerPos whatever
    // placement it was created with.
    t->SetParent(playerPos.get(), false);
    t->set_localPosition({0, 0, 0});
    t->set_localRotation(engine::Quaternion::identity());
    t->set_localScale({1, 1, 1});
}

bool KovPlayer::TakesJoystick() const {
    if (!isContral || waitingReady) return false;
    // In a party the joystick belongs to the person whose turn it is.
    GameLogic* logic = GameLogic::Current();
    // Outside a party the joystick is taken off-turn as well, so the handlers check the status
    // themselves before they aim or release.
    return !(logic && logic->InParty()) || HasTheTurn();
}

void KovPlayer::Ready() {
    // A repeated call ends here, so each wait puts one Ready on the tape.
    if (!waitingReady) return;
    waitingReady = false;
    Record(MatchRecord::Kind::Ready, 0);
}

// Handles both ends of a touch: obj is true for the press and false for the release.
void KovPlayer::OnUpdateJoySticksBegin(bool obj) {
    if (!TakesJoystick()) return;
    // During the ride to the centre the origin is left alone; OnTurnOnCompelet() sets it on
    // arrival.
    if (status != PlayCtrStatus::TurnOning) {
        // The tutorial cue follows the first press and release of the first match.
        if (aaa <= 1 && NumGames() == 0 && ShowTipEvent) ShowTipEvent(obj, true);
        timer = -1;
        ++aaa;
        if (bodyRig) orginPos = bodyRig->position();
    }
    // Only a release at the centre drops the brick; at the seat or on the way there it has no such
    // effect.
    if (!obj && status == PlayCtrStatus::TurnOn) {
        ThrowObJ();
        if (hint) hint->set_IsHintOn(false);
    }
}

void KovPlayer::OnUpdateJoySticksHorizontal(float obj) {
    // A timer of -1 shows that a press has been taken, so horizontal events before the first one
    // do not move the body.
    if (!TakesJoystick() || timer != -1 || status != PlayCtrStatus::TurnOn || !bodyRig) return;
    // Measured from the fixed origin and not from the current position, so repeating the same
    // value does not make the body drift.
    bodyRig->set_position(orginPos + engine::Vector3(obj * kAimScale, 0, 0));
}

// Looks up the hint width by the start of the brick's name, so anything after the listed part is
// ignored: a name beginning with triangle_3 gives 1.4, one beginning with triangle_1 gives 0.9.
// With no match it returns false and leaves width untouched.
bool KovPlayer::HintWidthFor(const std::string& name, float& width) {
    struct Group {
        std::vector<const char*> prefixes;
        float width;
    };
    static const std::array<Group, 4> groups = {{
        {{"cube_1", "cube_2", "polygon_3", "round_1", "round_2", "semicircle_1", "semicircle_3", "yuan3"},
         1.0f},
        {{"cross_1", "semicircle_2"}, 1.5f},
        {{"polygon_1", "polygon_2", "triangle_3"}, 1.4f},
        {{"triangle_1", "triangle_2"}, 0.9f},
    }};
    bool any = false;
    for (const Group& g : groups)
        for (const char* p : g.prefixes)
            if (name.rfind(p, 0) == 0) {
                // The break leaves only this group's prefixes, and the later groups are still
                // tried. No listed prefix begins with one from another group, so at most one group
                // sets the width.
                width = g.width;
                any = true;
                break;
            }
    return any;
}

void KovPlayer::OnTurnOnCompelet() {
    // The hint is switched on and sized before the base call below opens the turn for aiming.
    if (hint) hint->set_IsHintOn(true);
    if (engine::Transform* point = transform()->Find(ThrowPointPath))
        if (point->childCount() > 0) {
            float width = 0;
            if (hint && HintWidthFor(point->GetChild(0)->gameObject()->name(), width)) hint->SetHintX(width);
        }
    KovPlayBase::OnTurnOnCompelet();
    // Presses during the ride did not set the origin, so aiming starts from where the body has
    // stopped.
    if (bodyRig) orginPos = bodyRig->position();
}

// Finds the brick in two steps, because a 3D ray does not hit 2D colliders: the ray meets a
// surface on the 3DRay layer, and the x and y of that point are tested against the 2D colliders on
// the kuai layer. A miss in either step gives null.
engine::GameObject* KovPlayer::BrickUnderScreenPoint(engine::Vector2 screen) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    engine::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    engine::RaycastHit hit;
    if (!engine::Physics3D::Raycast(ray, hit, kRayLength, engine::LayerMask::GetMask({"3DRay"})))
        return nullptr;
    engine::Collider2D* c =
        engine::Physics2D::OverlapPoint({hit.point.x, hit.point.y}, engine::LayerMask::GetMask({"kuai"}));
    if (!c) return nullptr;
    // The collider may sit on a child object, so the brick component is looked for up the parents.
    PolyObjectRes* brick = c->gameObject()->GetComponentInParent<PolyObjectRes>();
    return brick ? brick->gameObject() : nullptr;
}

// Returns the brick under the first touch and moves the highlight to it. A touch beside all bricks
// returns null and keeps the last highlight.
engine::GameObject* KovPlayer::PickBrick() {
    engine::GameObject* brick = BrickUnderScreenPoint(engine::Input::GetTouch(0).position);
    if (brick && brick != oldObj.get()) {
        if (engine::GameObject* old = oldObj.get())
            if (auto* p = old->GetComponent<PolyObjectRes>()) p->SetMaterials(oldMateriaNum);
        oldObj = brick;
        auto* p = brick->GetComponent<PolyObjectRes>();
        // Read before the highlight material -1 goes on. Reading it afterwards, or again while the
        // finger rests on the same brick, would save the highlight as the brick's own material.
        oldMateriaNum = p->getMatrial();
        p->SetMaterials(-1);
    }
    return brick;
}

void KovPlayer::Update() {
    KovPlayBase::Update();
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    // Idle hint of the first match, every frame until the joystick is touched.
    if (timer != -1 && Playing() && status == PlayCtrStatus::TurnOn && NumGames() == 0) {
        float now = static_cast<float>(engine::Time::time);
        // Set in the first idle frame: at 12 seconds with a longTime of 5 the hint starts at 17.
        if (timer == 0) timer = now + static_cast<float>(gm->playerCfg ? gm->playerCfg->longTime : 5);
        if (now >= timer && ShowTipEvent) ShowTipEvent(true, false);
    }
    // Delete mode works with exactly one finger down, as the code below reads touch 0.
    if (!isDes || engine::Input::touchCount() != 1) return;
    // A touch on the HUD (delete mode's banner, a button) is for the HUD, not the brick behind it.
    if (!engine::UIRaycast(engine::Input::GetTouch(0).position).empty()) return;
    engine::GameObject* hit = PickBrick();
    // While the finger is down only the highlight moves. The brick under it when it lifts is the
    // one deleted.
    if (engine::Input::GetTouch(0).phase != engine::TouchPhase::Ended || !hit) return;
    engine::Debug::Log(hit->name());
    DeleteBrick(hit);
}

void KovPlayer::DeleteBrick(engine::GameObject* hit) {
    GameMain* gm = GameMain::Ins;
    if (!gm || !hit) return;
    // Taken before the brick is recycled, since the smoke is to appear where it lay.
    engine::Vector3 at = hit->transform()->position();
    FactoryMgr* f = Factory();
    if (f) {
        // Its place in the active list names it in the match's record; the replay deletes it a frame
        // later, as the HUD's tap comes after the frame's physics.
        const auto& list = f->PolyResFactory.ActiveList;
        // The index has to be found before Recycle() can change the active list.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() && list[i]->gameObject() == hit) {
                gm->Tape.Record(MatchRecord::Kind::Delete, static_cast<float>(i), 1);
                break;
            }
    }
    if (Playing() && f)
        if (auto* p = hit->GetComponent<PolyObjectRes>()) f->PolyResFactory.Recycle(p->ResPath, p);
    // The deleted brick leaves the highlight; it may come back from the pool as
    // another brick.
    oldObj.reset();
    if (f) f->SpawnEffect(FactoryMgr::SmokeEffect, at);
    isDes = false;
    gm->deleNum -= 1;
    UseStock(GameInfo::deleBrick);
    gm->PlaySoundByName("useProp");
    userPropEvent();
    // Delete mode itself is already over; only the event that announces its end comes later.
    MonoBehavierExRoutines::Wait(this, kDeleteEndSeconds, [this] { deleBoxEndEvent(); });
}

// Puts the held brick back into the pool and hangs one of the given row. The caller must make sure
// a brick is in hand, as both props do, because p is used unchecked.
void KovPlayer::SwapBrickInHand(int row, bool markDead) {
    PolyObjectRes* p = throwPolyObject.get();
    FactoryMgr* f = Factory();
    p->transform()->SetParent(nullptr, true);
    if (markDead) p->polyObjectStatus = PolyObjectStatus::OnDead;
    if (f) f->PolyResFactory.Recycle(p->ResPath, p);
    // SpawnPoly() returns at once while a brick is held, so the hand is emptied first.
    throwPolyObject.reset();
    SpawnPoly(row);
}

// Exchanges the brick in hand for a chosen row. The limit per turn is tested before the stock, and
// each refusal has its own tip; an empty hand or a match not in play is refused silently.
void KovPlayer::ChooseBox(int index) {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    // A replay repeats what the match allowed, whatever is in stock now.
    if (gm->chooseNum == 0 && !Replaying()) {
        ShowTip("本回合已达道具使用上限");
        return;
    }
    if (UserData::Instance().Get(GameInfo::chooseBrick) <= 0 && !Replaying()) {
        ShowTip("道具用完了");
        return;
    }
    if (!throwPolyObject || !Playing()) return;
    // Recorded after all the checks, so refused attempts never reach the tape.
    Record(MatchRecord::Kind::Choose, static_cast<float>(index));
    SwapBrickInHand(index, true);
    // Counts down the allowance that TurnOff() refills from the config.
    gm->chooseNum -= 1;
    UseStock(GameInfo::chooseBrick);
    gm->PlaySoundByName("useProp");
    userPropEvent();
}

void KovPlayer::ChangeBox() {
    // Stays -1 if any check below ends the call, so an old draw is not mistaken for a new one.
    randomIndex = -1;
    GameMain* gm = GameMain::Ins;
    FactoryMgr* f = Factory();
    if (!gm || !f || !throwPolyObject || !Playing()) return;
    // Uniform over the task's owned rows other than the shape in hand: the same
    // odds as drawing until one fits, but it always ends.
    std::vector<int> rows;
    int current = throwPolyObject->Index;
    GameLogic* logic = GameLogic::Current();
    // Rows outside the shape table are skipped, as is every row when there is no table.
    for (int row : f->polyIndexs) {
        if (row == current || !f->PolyPathCfg || row < 0 ||
            row >= static_cast<int>(f->PolyPathCfg->polyStructs.size()))
            continue;
        if (logic && logic->facts.Owns(row)) rows.push_back(row);
    }
    // No other owned shape in this arena: nothing to change to, and nothing is
    // used up.
    if (rows.empty()) return;
    // The tape notes that a change took place, not which row was drawn.
    Record(MatchRecord::Kind::Change, 0);
    randomIndex = rows[static_cast<size_t>(GameLogic::RandomRange(0, static_cast<int>(rows.size())))];
    // Unlike a chosen swap, the old brick goes back to the pool without being marked dead.
    SwapBrickInHand(randomIndex, false);
    gm->changeNum -= 1;
    UseStock(GameInfo::changeBrick);
    gm->PlaySoundByName("useProp");
    userPropEvent();
}
