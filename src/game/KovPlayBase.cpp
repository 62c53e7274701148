/*
 * Runs a competitor's cycle between seat and centre, driven by tween completions. TurnOn() starts
 * the ride in, and its end sets the status that allows aiming; ThrowObJ() then drops the brick and
 * calls TurnOff(), which widens the view and starts the ride back, and arriving at the seat hangs
 * the next brick. The brick is kinematic and without a collider for as long as it hangs. A fallen
 * brick ends the cycle through OnBeDestory(), which acts once per competitor. The camera widening
 * is shared by all competitors.
 */
#include "game/KovPlayBase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/DevKeys.h"
#include "core/GameBgControl.h"
#include "data/UserData.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RuntimeLocal.h"
#include "engine/TweenShortcuts.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/PolyObjectRes.h"

using engine::Vector3;
using Status = SBGameStatus::GameStatus;

const char* ToString(PlayCtrStatus status) {
    switch (status) {
        case PlayCtrStatus::None:
            return "None";
        case PlayCtrStatus::TurnOn:
            return "TurnOn";
        case PlayCtrStatus::TurnOning:
            return "TurnOning";
        case PlayCtrStatus::TurnOff:
            return "TurnOff";
        case PlayCtrStatus::Dead:
            return "Dead";
    }
    return "?";
}

namespace {
// The widening under way: turn-offs close together (the seating) each add
// their step to it instead of all aiming at the same end.
struct Widening {
    engine::Tween fov, rig;
    // The end values count only while their tween is active; otherwise the next widening starts
    // from the camera itself.
    float fovEnd = 0;
    Vector3 rigEnd;
};
engine::RuntimeLocal<Widening> g_widening;

void WidenView(engine::Camera* cam) {
    Widening& w = g_widening.Get();
    engine::Transform* rig = cam->transform()->parent();
    // Starting from the planned end keeps the steps whole: from a view of 60, three turn-offs in
    // quick succession aim at 60.8, 61.6 and 62.4, however far the tween has got.
    float fovFrom = w.fov.IsActive() ? w.fovEnd : cam->fieldOfView;
    w.fov.Kill();
    w.fovEnd = fovFrom + KovPlayBase::kWidenFieldOfView;
    if (rig) {
        Vector3 rigFrom = w.rig.IsActive() ? w.rigEnd : rig->position();
        w.rig.Kill();
        w.rigEnd = rigFrom + Vector3::up() * KovPlayBase::kWidenRise;
        w.rig = engine::DOMove(rig, w.rigEnd, KovPlayBase::kWidenSeconds);
    }
    w.fov = engine::DOFieldOfView(cam, w.fovEnd, KovPlayBase::kWidenSeconds).OnComplete([] {
        if (GameMain::Ins && GameMain::Ins->gbc) GameMain::Ins->gbc->isUpdate = false;
    });
    // Set after the old tween is killed and the new one made, so the flag stays on until the last
    // widening completes.
    if (GameMain::Ins && GameMain::Ins->gbc) GameMain::Ins->gbc->isUpdate = true;
}

const PlayerCfg* Cfg() {
    return GameMain::Ins ? GameMain::Ins->playerCfg.get() : nullptr;
}
FactoryMgr* Factory() {
    GameLogic* logic = GameLogic::Current();
    return logic ? logic->FactoryMgr.get() : nullptr;
}
}  // namespace

void KovPlayBase::Awake() {
    throwPos = {0, 4, 0};
    if (bodyRig) joint = engine::Ref<engine::HingeJoint>(bodyRig->GetComponent<engine::HingeJoint>());
    if (engine::HingeJoint* j = joint.get()) {
        // This is a local copy, so nothing reaches the hinge until set_limits() hands it back.
        // Without a config the hinge swings from -30 to 30.
        engine::JointLimits limits = j->limits();
        const PlayerCfg* cfg = Cfg();
        limits.min = cfg ? cfg->jointAngleLimit.x : -30.0f;
        limits.max = cfg ? cfg->jointAngleLimit.y : 30.0f;
        // Bounce minimum speed and contact distance are 0 in our joint already.
        limits.bounciness = 0;
        j->set_limits(limits);
    }
}

void KovPlayBase::Update() {
    // Development aid: one brick of every shape (a cheat outside development).
    if (DevKeys::Enabled() && engine::Input::GetKeyDown("n"))
        if (FactoryMgr* f = Factory()) f->test();
}

void KovPlayBase::SetMaterials(int colorMaterials) {
    materialIndex_ = colorMaterials;
    std::shared_ptr<engine::Material> m =
        GameMain::Ins ? GameMain::Ins->LoadMaterialByNumber("Cabines", colorMaterials) : nullptr;
    for (auto& r : meshRenderers)
        if (r) r->set_sharedMaterial(m);
}

// Hangs a new brick from the throw point, unless one is already in hand. Kinematic and with its
// collider off, it neither drops nor pushes the pile until ThrowObJ() reverses both.
void KovPlayBase::SpawnPoly(int index) {
    if (throwPolyObject) return;
    FactoryMgr* f = Factory();
    if (!f) return;
    PolyObjectRes* p = f->CreatCurrentPoly(this, index);
    throwPolyObject = p;
    if (!p) return;
    if (p->m_rigidbody2D) p->m_rigidbody2D->set_isKinematic(true);
    p->transform()->SetParent(throwPoint.get(), false);
    p->transform()->set_localPosition({0, 0, 0});
    p->transform()->set_localRotation(engine::Quaternion::identity());
    if (p->Collider2D) p->Collider2D->set_enabled(false);
}

void KovPlayBase::ThrowObJ() {
    // A release still pending when the competitor went out does not happen.
    if (eliminated) return;
    GameLogic* logic = GameLogic::Current();
    if (PolyObjectRes* p = throwPolyObject.get()) {
        engine::Transform* t = p->transform();
        // Unparenting keeps the world position; the depth is then set to 0, because from here on
        // the brick moves by 2D physics alone.
        t->SetParent(nullptr, true);
        Vector3 pos = t->position();
        pos.z = 0;
        t->set_position(pos);
        if (engine::Rigidbody2D* rb = p->m_rigidbody2D.get()) {
            rb->set_isKinematic(false);
            // A hanging brick has no speed of its own: it drops from rest.
            rb->set_velocity({0, 0});
            rb->set_angularVelocity(0);
            const PlayerCfg* cfg = Cfg();
            rb->set_mass(cfg ? cfg->rigMass : 1.0f);
        }
        TurnOff(Index());
        // With no parent and its collider on, the brick is no longer refused as one in a hand by
        // KovPlayer::Deletable().
        if (p->Collider2D) p->Collider2D->set_enabled(true);
        // The hand must be empty before the body reaches its seat, since SpawnPoly() does nothing
        // while a brick is held.
        throwPolyObject.reset();
        if (logic) ++logic->releasedCount;
        FactoryMgr* f = logic ? logic->FactoryMgr.get() : nullptr;
        Vector3 at = throwPoint ? throwPoint->position() : transform()->position();
        if (!f || !f->SpawnEffect(FactoryMgr::DropEffect, at)) engine::Debug::Log("特效为空了");
    }
    // Reached with an empty hand too, so the match hears of the release either way.
    if (logic) logic->StartTimeTurn();
}

// Gives 4 while fewer than six bricks are active, and after that five units above the highest
// brick that is not falling: a top brick at height 3 gives 8.
float KovPlayBase::CentreHeight() {
    FactoryMgr* f = Factory();
    if (!f) return 4;
    const auto& list = f->PolyResFactory.ActiveList;
    if (list.size() < 6) return 4;
    std::vector<float> key(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        PolyObjectRes* b = list[i].get();
        // Falling and vanished bricks sort to the back but stay in the list. If every brick is
        // falling, the first one in list order that still exists sets the height.
        key[i] = (b && b->polyObjectStatus != PolyObjectStatus::OnFalling) ? b->transform()->position().y
                                                                           : -100.0f;
    }
    std::vector<size_t> order(list.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key[a] > key[b]; });
    // The first brick in that order; if it is gone (it was in the hand of an
    // eliminated competitor) the next one that still exists.
    for (size_t i : order)
        if (PolyObjectRes* b = list[i].get()) return b->transform()->position().y + 5;
    return 4;
}

float KovPlayBase::SeatOffset(int index) {
    static constexpr float kSeats[] = {-1.15f, -0.62f, 0.62f, 1.15f};
    // Continues the 0.53 spacing of the outer seats: index 4 gives 1.68 and index 5 gives 2.21.
    if (index >= 0 && index < 4) return kSeats[index];
    // More seats than the row was laid out for: on along the right.
    return 1.15f + 0.53f * static_cast<float>(index - 3);
}

void KovPlayBase::TurnOn() {
    if (lunLiuEvent) lunLiuEvent(true);
    FactoryMgr* f = Factory();
    // With fewer than two competitors left no turn begins, and the status stays as it was.
    if (!f || f->CompetitorCount() < 2) return;
    status = PlayCtrStatus::TurnOning;
    GameLogic* logic = GameLogic::Current();
    waitingReady = IsPlayer() && logic && logic->InParty();
    throwPos = {0, CentreHeight(), 0};
    if (!bodyRig) return;
    // The status is TurnOning for the whole ride. HasTheTurn() is already true then, but the
    // player's aiming and release wait for TurnOn.
    engine::DOMove(bodyRig.get(), throwPos, kMoveToCentreSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { OnTurnOnCompelet(); });
}

void KovPlayBase::OnTurnOnCompelet() {
    status = PlayCtrStatus::TurnOn;
    if (engine::Rigidbody* rope = ropeRig.get()) {
        const PlayerCfg* cfg = Cfg();
        // Replaces the heavy drag of the seat with the configured one and stops the rope, so speed
        // gained on the ride does not carry over into the aim.
        rope->set_drag(cfg ? cfg->rigDrag : 1.0f);
        rope->set_velocity({0, 0, 0});
        rope->set_angularVelocity({0, 0, 0});
    }
}

void KovPlayBase::TurnOff(int index) {
    if (lunLiuEvent) lunLiuEvent(false);
    GameMain* gm = GameMain::Ins;
    if (IsPlayer() && gm && gm->playerCfg) {
        // Refills what the player may choose and change per turn; deleNum is not refilled here.
        gm->chooseNum = gm->playerCfg->chooseNum;
        gm->changeNum = gm->playerCfg->changeNum;
    }
    status = PlayCtrStatus::TurnOff;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    if (cam->fieldOfView <= 200) WidenView(cam);
    // Half the height of the view 20 units ahead. At a field of view of 60 and an aspect of 0.5, h
    // is about 11.5 and w about 5.8, which puts seat 2 about 3.6 to the right of the middle.
    float h = std::tan(cam->fieldOfView * 0.5f * engine::Mathf::Deg2Rad) * 20.0f;
    float w = h * cam->aspect();
    Vector3 seat = cam->transform()->TransformPoint({w * SeatOffset(index), h * 0.5f, 0});
    seat.z = 15;
    targetPos = seat;
    if (!bodyRig) return;
    engine::DOMove(bodyRig.get(), targetPos, kMoveToSeatSeconds).OnComplete([this] { OnTurnOffCompelet(); });
}

// Ends the ride back: the body and rope are stopped, the next brick is hung, and the high drag
// keeps the rope from swinging at the seat.
void KovPlayBase::OnTurnOffCompelet() {
    if (bodyRig) bodyRig->set_velocity({0, 0, 0});
    if (engine::Rigidbody* rope = ropeRig.get()) {
        rope->set_velocity({0, 0, 0});
        rope->set_angularVelocity({0, 0, 0});
    }
    SpawnPoly(-1);
    if (ropeRig) ropeRig->set_drag(kSeatRopeDrag);
}

void KovPlayBase::OnBeDestory() {
    if (eliminated) return;
    eliminated = true;
    GameLogic* match = GameLogic::Current();
    // Listeners run before the competitor is added to outOrder or removed from the match.
    if (match && match->competitorOutEvent) match->competitorOutEvent(this);
    GameMain* gm = GameMain::Ins;
    GameLogic* logic = GameLogic::Current();
    if (logic) logic->outOrder.push_back(Index());
    // A person out of a party only leaves the turn order: the rest play on.
    if (IsPlayer() && !(logic && logic->InParty())) {
        engine::PlayerPrefs::Transaction together;  // the result and the streak land together
        if (gm) gm->SwitchToGameStatus(Status::OverLoading);
        engine::Debug::Log("失败");
        // A replayed loss leaves the saved streak as it is.
        if (!(logic && logic->facts.replay)) UserData::Instance().SeveInfo(GameInfo::winNum, 0, false);
    }
    // The seats are updated only after this competitor has been taken out, and its object is
    // destroyed last.
    if (logic && logic->FactoryMgr) logic->FactoryMgr->RemoveBot(this);
    if (logic) logic->UpdatyeSeatWhenPlayersDead();
    engine::Destroy(gameObject());
}
