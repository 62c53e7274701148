/*
 * Closes a window through its manager, or directly when it has none, and gives it separate canvas
 * sorting where its depth differs from its layer.
 */
#include "ui/UIBase.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "ui/UIMgr.h"

namespace KwBasic::UI {

void UIBase::OnClose() {
    if (OnCloseCall) OnCloseCall();
}

void UIBase::Close() {
    if (mgr) {
        mgr->Close(GUID, false);
        return;
    }
    OnClose();
    // OnClose may already have destroyed the object.
    if (IsAlive()) engine::Destroy(gameObject());
}

void UIBase::SetChangeDepth() {
    if (UIDepth() == static_cast<int>(UIType())) return;
    auto* canvas = GetComponent<engine::Canvas>();
    if (!canvas) canvas = gameObject()->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = UIDepth();
}

}  // namespace KwBasic::UI
