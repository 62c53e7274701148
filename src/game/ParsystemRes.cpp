#include "game/ParsystemRes.h"

#include "core/MonoBehavierExRoutines.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"

void ParsystemRes::OnEnable() {
    StopAllCoroutines();
    MonoBehavierExRoutines::Wait(this, kLifeSeconds, [this] { Des(); });
}

void ParsystemRes::Des() {
    // While the match is being torn down the effect stays where it is; the clear
    // destroys it.
    if (GameMain::Ins && GameMain::Ins->GameStatus == SBGameStatus::GameStatus::Over) return;
    GameLogic* logic = GameLogic::Current();
    if (logic && logic->FactoryMgr) {
        logic->FactoryMgr->ParsystemResFactory.Recycle(ResPath, this);
    } else {
        gameObject()->SetActive(false);
    }
}
