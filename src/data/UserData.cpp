#include "data/UserData.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Prefs.h"

using engine::PlayerPrefs;

namespace {
constexpr std::array<const char*, 19> kInfoNames = {
    "IsAgainGame", "Music",       "Sound",      "Shake",           "Gold",           "Grade",     "isMaxGrade",
    "Experience",  "NumGames",    "winNum",     "deleBrick",       "changeBrick",    "chooseBrick",
    "choosePlayerSkin", "chooseBrickSkin", "todayTurnPanNum", "unlockProgress", "isShowTip", "skinUnLockIndex"};
constexpr std::array<const char*, 8> kInfoStrNames = {"ownBoxs",    "ownSkin",           "MaxLevelPass",
                                                      "MyNickName", "doubleGoldAllTime", "StartDoubleGoldTime",
                                                      "todayData",  "toUnLockBrickSkin"};

std::string OwnKey(const char* pattern, const std::string& key) { return fmt::format(fmt::runtime(pattern), key); }
}  // namespace

const char* KeyName(GameInfo info) {
    int i = static_cast<int>(info);
    return i >= 0 && i < static_cast<int>(kInfoNames.size()) ? kInfoNames[static_cast<size_t>(i)] : "Count";
}

const char* KeyName(GameInfoStr info) {
    int i = static_cast<int>(info);
    return i >= 0 && i < static_cast<int>(kInfoStrNames.size()) ? kInfoStrNames[static_cast<size_t>(i)] : "Count";
}

UserDataConfigs& UserData::Configs() {
    static UserDataConfigs configs;
    return configs;
}

void UserData::SeveInfo(GameInfo info, int a, bool isEditor) {
    if (!isEditor) playerInfo_[info] = a;
    PlayerPrefs::SetInt(KeyName(info), a);
}

void UserData::SeveInfoStr(GameInfoStr info, const std::string& str, bool isEditor) {
    if (!isEditor) PlayerInfoStr[info] = str;
    PlayerPrefs::SetString(KeyName(info), str);
}

void UserData::SeveSkin(const std::string& key, bool isEditor) {
    PlayerPrefs::SetInt(OwnKey(skinName, key), 1);
    if (!isEditor) MySkin[key] = true;
}

void UserData::SeveBrickSkin(const std::string& key, bool isEditor) {
    PlayerPrefs::SetInt(OwnKey(brickSkinName, key), 1);
    if (!isEditor) ownBrickSkin[key] = true;
}

void UserData::SeveBox(const std::string& key, bool isEditor) {
    PlayerPrefs::SetInt(OwnKey(boxName, key), 1);
    if (!isEditor) ownBox[key] = true;
}

void UserData::ClearAllPlayerSkinInfo() {
    for (auto& [key, _] : MySkin) PlayerPrefs::SetInt(OwnKey(skinName, key), 0);
    engine::Debug::Log("成功");
    Init();
}

void UserData::ClearAllBrickSkinInfo() {
    for (auto& [key, _] : ownBrickSkin) PlayerPrefs::SetInt(OwnKey(brickSkinName, key), 0);
    engine::Debug::Log("成功");
    Init();
}

void UserData::ClearAllBoxInfo() {
    for (auto& [key, _] : ownBox) PlayerPrefs::SetInt(OwnKey(boxName, key), 0);
    engine::Debug::Log("成功");
    Init();
}

void UserData::Init() {
    LoadPlayerValues();
    LoadTextValues();
    LoadPlayerSkins();
    LoadBrickSkins();
    LoadBoxes();
}

void UserData::LoadPlayerValues() {
    auto skins = Configs().playerSkinCfg.lock();
    auto bricks = Configs().brickSkinCfg.lock();
    if (PlayerPrefs::GetInt(KeyName(GameInfo::choosePlayerSkin), 0) == 0 && skins && !skins->playerSkin.empty())
        SeveInfo(GameInfo::choosePlayerSkin, skins->playerSkin.front().key, false);
    if (PlayerPrefs::GetInt(KeyName(GameInfo::chooseBrickSkin), 0) == 0 && bricks && !bricks->brickSkin.empty())
        SeveInfo(GameInfo::chooseBrickSkin, bricks->brickSkin.front().key, false);
    for (int i = 0; i < static_cast<int>(GameInfo::Count); ++i) {
        auto info = static_cast<GameInfo>(i);
        playerInfo_[info] = PlayerPrefs::GetInt(KeyName(info), 0);
    }
}

void UserData::LoadTextValues() {
    for (int i = 0; i < static_cast<int>(GameInfoStr::Count); ++i) {
        auto info = static_cast<GameInfoStr>(i);
        PlayerInfoStr[info] = PlayerPrefs::GetString(KeyName(info), "");
    }
}

namespace {
// Rows that need no unlocking are always owned; the rest only with a stored 1.
template <class Row>
void LoadSkinOwnership(const std::vector<Row>& rows, std::map<std::string, bool>& owned, const char* pattern) {
    for (auto& row : rows) {
        std::string key = std::to_string(row.key);
        owned[key] = !row.isNeedUnLock || PlayerPrefs::GetInt(OwnKey(pattern, key), 0) == 1;
    }
}
}  // namespace

void UserData::LoadPlayerSkins() {
    if (auto cfg = Configs().playerSkinCfg.lock()) LoadSkinOwnership(cfg->playerSkin, MySkin, skinName);
}

void UserData::LoadBrickSkins() {
    if (auto cfg = Configs().brickSkinCfg.lock()) LoadSkinOwnership(cfg->brickSkin, ownBrickSkin, brickSkinName);
}

void UserData::LoadBoxes() {
    auto cfg = Configs().polyPathCfg.lock();
    if (!cfg) return;
    for (auto& row : cfg->polyStructs)
        ownBox[row.key] = !row.isNeedGet || PlayerPrefs::GetInt(OwnKey(boxName, row.key), 0) == 1;
}
