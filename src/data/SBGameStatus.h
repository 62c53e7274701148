#pragma once
// Shared enumerations and constants of the game.
#include <string>
#include <vector>

class SBGameStatus {
  public:
    enum class GameStatus : int {
        None = 0,
        Hall = 1,
        Loading = 2,
        Play = 3,
        Guid = 4,
        OverLoading = 5,
        Over = 6
    };
    enum class UnlockTheWay : int { adUnLock = 0, goldUnLock = 1, winingUnLock = 2 };
    enum class SkinQuality : int { common = 0, unCommon = 1, epic = 2 };
};

const char* ToString(SBGameStatus::GameStatus status);

enum class PlatformID : int { Google = 1, AppStore = 2, TapTap = 3 };

class GameConst {
  public:
    static constexpr int GameKind = 19;
    static constexpr int Platfrom = 1;
    // Base addresses are settings: STACKGAME_GAMEDATA_URL and STACKGAME_ADRULE_URL in the
    // environment override the defaults.
    static std::string GameDataUrl();
    // Formatted once, in place, on the first read: ".../Config/19/1/ADRuleCfg_Android.json".
    static const std::vector<std::string>& ADCfgUrl();
};

class PolyInfoAttribute {
  public:
    explicit PolyInfoAttribute(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};
