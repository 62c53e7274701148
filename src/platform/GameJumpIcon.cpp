#include "platform/GameJumpIcon.h"

#include "core/GameServices.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"
#include "platform/OppoSDK.h"

namespace {
// One result handler for every icon: the outcome goes to the platform log.
const OppoResult& JumpResultLog() {
    static const OppoResult log = [](const std::string& error) {
        engine::Debug::Log("JumpToGame result:" + error);
    };
    return log;
}
}  // namespace

void GameJumpIcon::Awake() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.Add(this, &GameJumpIcon::OnClick);
}

void GameJumpIcon::OnClick() {
    if (pkgname.empty() || !OppoSDK::Platform() || !OppoSDK::Platform()->CanJumpToGame()) {
        // Nothing to open: say so instead of a tap that does nothing.
        if (ITipService* tips = IGameRoot::Root ? IGameRoot::Root->TipService() : nullptr)
            tips->ShowTip(kNoPromotionTip, kTipSeconds);
        engine::Debug::Log("JumpToGame: no promotion for '" + pkgname + "'");
        return;
    }
    OppoSDK::Ins()->JumpToGame(pkgname, JumpResultLog());
}
