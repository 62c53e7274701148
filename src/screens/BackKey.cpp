/*
 * Polls the two back-key names each frame and turns a press into one action: pressing the top
 * window's close cross, or failing that opening a dialog picked by the game status.
 */
#include "screens/BackKey.h"

#include <tuple>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Reflection.h"
#include "engine/ui/Selectable.h"
#include "game/GameMain.h"
#include "screens/UIPause.h"
#include "screens/UIQuit.h"
#include "ui/KovUIBase.h"

namespace {
// The topmost open window with a close cross showing, or none.
KovUIBase* TopClosable() {
    if (!GameMain::Ins || !GameMain::Ins->UIMgr) return nullptr;
    KovUIBase* top = nullptr;
    std::tuple<int, size_t> best{0, 0};
    const std::vector<engine::GameObject*> open = GameMain::Ins->UIMgr->OpenWindows();
    for (size_t i = 0; i < open.size(); ++i) {
        auto* w = open[i]->GetComponent<KovUIBase>();
        if (!w || !open[i]->activeInHierarchy()) continue;
        engine::Button* cross = w->M_CloseButton.get();
        if (!cross || !cross->gameObject()->activeInHierarchy()) continue;
        // Tuples compare depth first, then list index: of {5, 0}, {7, 1} and {7, 2}, the last
        // wins.
        std::tuple<int, size_t> rank{w->UIDepth(), i};  // the later opened of one depth is on top
        // The null test lets the first candidate in whatever its rank, since {0, 0} would not beat
        // the starting value.
        if (!top || rank > best) top = w, best = rank;
    }
    return top;
}
}  // namespace

BackKey* BackKey::Create() {
    return engine::GameObject::Create("BackKey")->AddComponent<BackKey>();
}

void BackKey::Update() {
    if (engine::Input::GetKeyDown("escape") || engine::Input::GetKeyDown("ac back")) Press();
}

void BackKey::Press() {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    // Returns even when the cross ignores the press, so no dialog opens over a window.
    if (KovUIBase* top = TopClosable()) {
        engine::Button* cross = top->M_CloseButton.get();
        cross->Press();  // nothing while the cross is off
        return;
    }
    using Status = SBGameStatus::GameStatus;
    if (gm->GameStatus == Status::Play)
        UIPause::Open();
    else if (gm->GameStatus == Status::Hall)
        UIQuit::Open();
}
