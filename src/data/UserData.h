#pragma once
// The player's persistent record. Every value lives in an in-memory dictionary
// that game code reads, and in the preference store, written through on every
// save. The store's key names are the record's format.
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "core/Singletion.h"
#include "data/GameConfigs.h"
#include "engine/Prefs.h"

enum class GameInfo : int {
    IsAgainGame = 0,
    Music = 1,
    Sound = 2,
    Shake = 3,
    Gold = 4,
    Grade = 5,
    isMaxGrade = 6,
    Experience = 7,
    NumGames = 8,
    winNum = 9,
    deleBrick = 10,
    changeBrick = 11,
    chooseBrick = 12,
    choosePlayerSkin = 13,
    chooseBrickSkin = 14,
    todayTurnPanNum = 15,
    unlockProgress = 16,
    isShowTip = 17,
    skinUnLockIndex = 18,
    PartyGames = 19,  // party matches played on this phone; nothing else counts them
    Count = 20,
};

enum class GameInfoStr : int {
    ownBoxs = 0,
    ownSkin = 1,
    MaxLevelPass = 2,
    MyNickName = 3,
    doubleGoldAllTime = 4,
    StartDoubleGoldTime = 5,
    todayData = 6,
    toUnLockBrickSkin = 7,
    Count = 8,
};

// The store key of each value is its name exactly as written.
const char* KeyName(GameInfo info);
const char* KeyName(GameInfoStr info);

// The configuration the record loads against, one per engine runtime; the
// game root fills it before the first use of the record. The record only
// watches the records: once they are gone a reload loads the values alone.
struct UserDataConfigs {
    std::weak_ptr<PlayerSkinCfg> playerSkinCfg;
    std::weak_ptr<BrickSkinCfg> brickSkinCfg;
    std::weak_ptr<PolyPathCfg> polyPathCfg;
};

class UserData : public Singletion<UserData> {
  public:
    static constexpr const char* skinName = "ZelmoraPlayerSkin{0}";
    static constexpr const char* brickSkinName = "ZelmoraBrickSkin{0}";
    static constexpr const char* boxName = "ZelmoraPlayerBox{0}";

    static UserDataConfigs& Configs();

    const std::map<GameInfo, int>& PlayerInfo() const { return playerInfo_; }
    std::map<GameInfoStr, std::string> PlayerInfoStr;
    std::map<std::string, bool> MySkin;
    bool IsHaveAllLotteryCars = false;
    std::map<std::string, bool> ownBrickSkin;
    std::map<std::string, bool> ownBox;

    // Reading a key the loaders did not fill is a missing-key error (throws std::out_of_range).
    int Get(GameInfo info) const { return playerInfo_.at(info); }
    const std::string& GetStr(GameInfoStr info) const { return PlayerInfoStr.at(info); }

    void SeveInfo(GameInfo info, int a, bool isEditor = false);
    void SeveInfoStr(GameInfoStr info, const std::string& str, bool isEditor = false);
    void SeveSkin(const std::string& key, bool isEditor = false);
    void SeveBrickSkin(const std::string& key, bool isEditor = false);
    void SeveBox(const std::string& key, bool isEditor = false);

    void ClearAllPlayerSkinInfo();
    void ClearAllBrickSkinInfo();
    void ClearAllBoxInfo();

    // Runs the loaders again (also what the automation's prefs "set" uses).
    void Reload() { Init(); }

  protected:
    friend class Singletion<UserData>;
    UserData() = default;
    void Init() override;

  private:
    void LoadPlayerValues(const engine::PrefsSnapshot& store);
    void LoadTextValues(const engine::PrefsSnapshot& store);
    void LoadPlayerSkins(const engine::PrefsSnapshot& store);
    void LoadBrickSkins(const engine::PrefsSnapshot& store);
    void LoadBoxes(const engine::PrefsSnapshot& store);
    enum class SaveTo { Both, MemoryOnly, Nothing };
    SaveTo SaveTarget();
    std::map<GameInfo, int> playerInfo_;
    bool unread_ = false;  // no load has succeeded: the values are defaults, not the player's
    std::chrono::steady_clock::time_point lastTry_{};
};
