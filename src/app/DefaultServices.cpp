/*
 * Fills the game root's empty service slots in one pass. A slot that is already set is left alone,
 * so a caller can put its own object in first. The settings read midway supply both the message
 * channel's address and the ad rule addresses. BackKey::Create and that read run on every call,
 * whatever is already set.
 */
#include "app/DefaultServices.h"

#include <memory>

#include "ads/ADCenter.h"
#include "analytics/GameAnalytics.h"
#include "analytics/ICMgr.h"
#include "core/AudioMgr.h"
#include "core/Timer.h"
#include "game/BackgroundMusic.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "net/NetMgr.h"
#include "net/NetSettings.h"
#include "platform/OppoBridge.h"
#include "screens/BackKey.h"
#include "screens/UIOver.h"
#include "screens/UI_Tip.h"
#include "ui/UIMgr.h"

void InstallDefaultServices(GameMain& gm) {
    // In this order the objects they make come into the scene as they always have.
    if (!gm.UIMgr) gm.UIMgr = std::make_unique<KwBasic::UI::UIMgr>();
    if (!gm.Tips) gm.Tips = std::make_unique<UITipService>();
    if (!gm.Bridge) gm.Bridge = std::make_unique<OppoPlatformBridge>();
    if (!gm.SoundPlayer) {
        using namespace KwBasic::Common;
        engine::Ref<AudioMgr> audio(AudioMgr::Create(AudioMgr::EngineAssets()));
        engine::Ref<BackgroundMusic> music(BackgroundMusic::Create());
        // The closure keeps a reference to both objects, so they stay referenced for as long as
        // SoundPlayer holds it. Either may be null and is then skipped.
        gm.SoundPlayer = [audio, music](const std::string& path) {
            if (music) music->Duck();
            if (audio) audio->Play(path, false, PlayType::OnlyOne, AudioType::effect);
        };
    }
    BackKey::Create();
    // The manager is fetched when the timers are cleared, not while the services are installed.
    if (!gm.TimersCleared) gm.TimersCleared = [] { TimerCountDown::TimerManager::Creat()->ClearAllTimer(); };
    if (!gm.SettleResult) gm.SettleResult = [] { UIOver::SettleMatch(); };
    NetSettings settings = NetSettings::Read(NetSettings::SettingsPath());
    if (!gm.NetMgr) {
        // Moving the unique_ptr into gm leaves the object where it is, so the pointer bound to the
        // listener stays good.
        auto net = std::make_unique<KwGame::Base::NetMgr>(settings.MessageBaseUrl());
        // Nothing listens for the channel's failures but this: one log line per kind.
        net->ResisterErrorListener(KwGame::Base::NetMgr::ErrorListener::Bind(
            net.get(), [](const std::string& error) { LogFailureOnce("message channel", error); }));
        gm.NetMgr = std::move(net);
    }
    if (!gm.ICMgr) gm.ICMgr = std::make_unique<GameAnalytics>(InformationCollection::ICMgr::Creat());
    if (!gm.ADCenter) {
        // With no rule host the built-in rules serve; the download is only tried with one.
        std::vector<std::string> urls = settings.ADRuleUrls();
        gm.ADCenter = std::make_unique<KwBasic::AD::ADCenter>(
            urls.empty() ? std::nullopt : std::optional<std::vector<std::string>>(urls),
            InformationCollection::ICMgr::Creat());
    }
    if (!gm.MatchFactory) gm.MatchFactory = [] { return GameLogic::Creat(); };
}
