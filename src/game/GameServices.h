#pragma once
// What the game root calls on the parts around it: windows, the match, tips,
// the platform bridge, analytics and the message channel. The game root talks
// to them only through these interfaces; StandIns.h gives working headless
// versions that the window, match and platform modules replace.
#include <string>
#include <vector>

#include "data/GameConfigs.h"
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
};

// One match: arena, competitors, turns.
class IMatchLogic {
  public:
    virtual ~IMatchLogic() = default;
    virtual engine::GameObject* MatchObject() = 0;
    virtual void OnEnter(const TaskStruct& task) = 0;
    virtual void OnExit() = 0;
    virtual void CreatPlayer() = 0;
    virtual void CreatTask() = 0;
    virtual void CreatBots() = 0;
    virtual void SetAllPlayerSeat() = 0;
    // Competitor transforms in seat order; the player's is first while it lives.
    virtual std::vector<engine::Transform*> CompetitorTransforms() = 0;
    virtual engine::Transform* PlayerTransform() = 0;
    virtual void DisablePlayerAnimation() = 0;
    // The player's competitor has been knocked out of this match.
    virtual bool PlayerOut() const { return false; }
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
