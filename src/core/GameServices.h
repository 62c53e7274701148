#pragma once
// What the game root calls on the parts around it: windows, tips, the platform
// bridge, analytics, ads and the message channel; and the little the parts below
// the root read of it (IGameRoot). The root talks to them only through these
// interfaces; StandIns.h gives working headless versions that the window and
// platform modules replace.
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

class IWindowManager {
  public:
    virtual ~IWindowManager() = default;
    // Opens the window at `path`; with onlyOne an open window of that path is reused.
    virtual engine::GameObject* OpenUI(const std::string& path, bool onlyOne) = 0;
    virtual void CloseUI(engine::GameObject* window) = 0;
    // Makes ahead what the first open of `path` would make (pictures, their
    // uploads), without opening it; a manager may do nothing.
    virtual void Prewarm(const std::string& /*path*/) {}
    // The windows open now, the one opened first first (screens read which is on top).
    virtual std::vector<engine::GameObject*> OpenWindows() const = 0;
};

class ITipService {
  public:
    virtual ~ITipService() = default;
    virtual void ShowTip(const std::string& text, float seconds) = 0;
};

class IPlatformBridge {
  public:
    virtual ~IPlatformBridge() = default;
    virtual void Init() = 0;
    virtual void Shake() = 0;
};

class IAnalytics {
  public:
    virtual ~IAnalytics() = default;
    virtual void SendKeyEvent(const std::string& key) = 0;
    // The match is decided: the player's place (1 for a win) and whether the player is out.
    virtual void OnMatchDecided(int /*rank*/, bool /*playerOut*/) {}
    // The result screen was left (continue).
    virtual void OnMatchLeft() {}
};

// The ad center, polled once per frame like the message channel.
class IAdCenter {
  public:
    virtual ~IAdCenter() = default;
    virtual void Poll() = 0;
};

class IMessageChannel {
  public:
    virtual ~IMessageChannel() = default;
    virtual void Poll() = 0;
};

// What the folders below the game root read of it, so none of them reaches up to the root's own
// header. The root sets Root while it lives, beside its own pointer.
class IGameRoot {
  public:
    static inline IGameRoot* Root = nullptr;

    virtual ~IGameRoot() = default;
    // The effect sound of that name, when sound is on.
    virtual void PlaySoundByName(const std::string& name) = 0;
    // The root's tips, or null while it has none.
    virtual ITipService* TipService() = 0;
    // The flag that hides the cross-promotion icons and keeps the native banner refreshing.
    virtual bool ShowingAD() const = 0;
    // The scene's root canvas object, or null.
    virtual engine::GameObject* RootCanvas() const = 0;
    // The rewarded-video slot of the ad configuration; none without the configuration.
    virtual std::optional<std::string> RewardedVideoId() const = 0;
    // The phone-side utility's answers (the platform below the root gives them).
    virtual std::string PhoneBrand() const = 0;
    virtual std::string Operators() const = 0;
};
