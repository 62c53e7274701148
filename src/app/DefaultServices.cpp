/*
 * Gives each service slot of the game root that is still empty a default, so whatever the caller
 * set beforehand is kept.
 */
#include "app/DefaultServices.h"

#include <memory>

#include "core/AudioMgr.h"
#include "core/Timer.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "platform/OppoBridge.h"
#include "screens/UI_Tip.h"
#include "ui/UIMgr.h"

void InstallDefaultServices(GameMain& gm) {
    // In this order the objects they make come into the scene as they always have.
    if (!gm.UIMgr) gm.UIMgr = std::make_unique<KwBasic::UI::UIMgr>();
    if (!gm.Tips) gm.Tips = std::make_unique<UITipService>();
    if (!gm.Bridge) gm.Bridge = std::make_unique<OppoPlatformBridge>();
    if (!gm.SoundPlayer) {
        using namespace KwBasic::Common;
        // Made once here and captured, so every sound goes through the same manager; timers and
        // matches are instead fetched when their functions are called.
        engine::Ref<AudioMgr> audio(AudioMgr::Create(AudioMgr::EngineAssets()));
        gm.SoundPlayer = [audio](const std::string& path) {
            if (audio) audio->Play(path, false, PlayType::OnlyOne, AudioType::effect);
        };
    }
    if (!gm.TimersCleared) gm.TimersCleared = [] { TimerCountDown::TimerManager::Creat()->ClearAllTimer(); };
    if (!gm.MatchFactory) gm.MatchFactory = [] { return static_cast<IMatchLogic*>(GameLogic::Creat()); };
}
