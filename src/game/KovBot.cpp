/*
 * Plays a computer competitor's turn: reaching the centre starts one random sideways slide, and a
 * delayed call then releases the brick through the base class, which sends the body back to its
 * seat.
 */
#include "game/KovBot.h"

#include "core/MonoBehavierExRoutines.h"
#include "engine/Random.h"
#include "engine/TweenShortcuts.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"

float KovBot::OffectFor(int activeBricks) {
    // Five active bricks still give 2, six give 1.5 and eleven give 0.5.
    float o = 2;
    if (activeBricks > 5) o = 1.5f;
    if (activeBricks > 10) o = 0.5f;
    return o;
}

void KovBot::OnTurnOnCompelet() {
    KovPlayBase::OnTurnOnCompelet();
    moveTarget();
}

void KovBot::moveTarget() {
    GameLogic* logic = GameLogic::Current();
    int c = logic && logic->FactoryMgr ? static_cast<int>(logic->FactoryMgr->PolyResFactory.ActiveList.size())
                                       : 0;
    offect = OffectFor(c);
    if (!bodyRig) return;
    engine::Vector3 target =
        bodyRig->position() + engine::Vector3(GameLogic::RandomRange(-offect, offect), 0, 0);
    float d = GameLogic::RandomRange(0.5f, 1.0f);
    engine::DOMove(bodyRig.get(), target, d);
    // The wait counts from the start of the slide: a 0.7 second slide releases at 1.7 seconds.
    MonoBehavierExRoutines::Wait(this, d + kHangSeconds, [this] { ThrowObJ(); });
}

void KovBot::OnBeDestory() {
    // Tested here as well as in the base, so a second fallen brick adds no second puff of smoke.
    if (eliminated) return;
    GameLogic* logic = GameLogic::Current();
    if (logic && logic->FactoryMgr && transform()->childCount() > 0)
        logic->FactoryMgr->SpawnEffect(FactoryMgr::SmokeEffect, transform()->GetChild(0)->position());
    KovPlayBase::OnBeDestory();
}
