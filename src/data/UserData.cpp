/*
 * Loads the player's numbers, texts and owned items from the preference store into maps, and sends
 * saves to both. Init takes one snapshot and hands it to the loaders, which fill the maps that Get
 * and GetStr read, so a load must come before either. The Seve methods first ask SaveTarget where
 * a value may go, and unread_ and lastTry_ steer that answer. Ownership also depends on the
 * configuration behind Configs, which has to be filled before a load; where it has expired, the
 * ownership map stays as it was.
 */
#include "data/UserData.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RuntimeLocal.h"

using engine::PlayerPrefs;

namespace {
// Indexed by the number of the GameInfo value, so the order must follow the enum. Changing a text
// here changes the store key, and values saved under the old key are no longer found.
constexpr std::array<const char*, 20> kInfoNames = {"IsAgainGame",
                                                    "Music",
                                                    "Sound",
                                                    "Shake",
                                                    "Gold",
                                                    "Grade",
                                                    "isMaxGrade",
                                                    "Experience",
                                                    "NumGames",
                                                    "winNum",
                                                    "deleBrick",
                                                    "changeBrick",
                                                    "chooseBrick",
                                                    "choosePlayerSkin",
                                                    "chooseBrickSkin",
                                                    "todayTurnPanNum",
                                                    "unlockProgress",
                                                    "isShowTip",
                                                    "skinUnLockIndex",
                                                    "PartyGames"};
// Same rule as kInfoNames, for GameInfoStr.
constexpr std::array<const char*, 8> kInfoStrNames = {
    "ownBoxs",   "ownSkin",          "MaxLevelPass", "MyNickName", "doubleGoldAllTime", "StartDoubleGoldTime",
    "todayData", "toUnLockBrickSkin"};

// The pattern arrives as a plain pointer, so fmt::runtime is needed to skip the compile-time
// format check. With skinName and key "3" the result is "ZelmoraPlayerSkin3".
std::string OwnKey(const char* pattern, const std::string& key) {
    return fmt::format(fmt::runtime(pattern), key);
}
}  // namespace

// A number outside the table, GameInfo::Count included, gives "Count" instead of reading past the
// array.
const char* KeyName(GameInfo info) {
    int i = static_cast<int>(info);
    return i >= 0 && i < static_cast<int>(kInfoNames.size()) ? kInfoNames[static_cast<size_t>(i)] : "Count";
}

const char* KeyName(GameInfoStr info) {
    int i = static_cast<int>(info);
    return i >= 0 && i < static_cast<int>(kInfoStrNames.size()) ? kInfoStrNames[static_cast<size_t>(i)]
                                                                : "Count";
}

namespace {
engine::RuntimeLocal<UserDataConfigs> g_configs;
}

UserDataConfigs& UserData::Configs() {
    return g_configs.Get();
}

// With isEditor set, the map is left alone and the value goes to the store only, so game code sees
// it after the next Reload.
void UserData::SeveInfo(GameInfo info, int a, bool isEditor) {
    // Ask before touching the map: SaveTarget may run Init, which refills it. If that load
    // succeeds the answer is Nothing, and the value passed in is dropped in favour of the stored
    // one.
    const SaveTo to = SaveTarget();
    if (!isEditor && to != SaveTo::Nothing) playerInfo_[info] = a;
    if (to == SaveTo::Both) PlayerPrefs::SetInt(KeyName(info), a);
}

void UserData::SeveInfoStr(GameInfoStr info, const std::string& str, bool isEditor) {
    const SaveTo to = SaveTarget();
    if (!isEditor && to != SaveTo::Nothing) PlayerInfoStr[info] = str;
    if (to == SaveTo::Both) PlayerPrefs::SetString(KeyName(info), str);
}

// Ownership is stored as 1 under the item's own key; LoadSkinOwnership counts any other number as
// not owned.
void UserData::SeveSkin(const std::string& key, bool isEditor) {
    const SaveTo to = SaveTarget();
    if (to == SaveTo::Both) PlayerPrefs::SetInt(OwnKey(skinName, key), 1);
    if (!isEditor && to != SaveTo::Nothing) MySkin[key] = true;
}

void UserData::SeveBrickSkin(const std::string& key, bool isEditor) {
    const SaveTo to = SaveTarget();
    if (to == SaveTo::Both) PlayerPrefs::SetInt(OwnKey(brickSkinName, key), 1);
    if (!isEditor && to != SaveTo::Nothing) ownBrickSkin[key] = true;
}

void UserData::SeveBox(const std::string& key, bool isEditor) {
    const SaveTo to = SaveTarget();
    if (to == SaveTo::Both) PlayerPrefs::SetInt(OwnKey(boxName, key), 1);
    if (!isEditor && to != SaveTo::Nothing) ownBox[key] = true;
}

// A record that was never read holds defaults, not the player's values: writing them would
// overwrite the progress in the store. Such saves stay in memory while the store is retried now
// and then; once it reads, its values win and the save made from defaults is dropped.
UserData::SaveTo UserData::SaveTarget() {
    // This test also serves the nested call: Init reaches SaveTarget again through SeveInfo when
    // it picks a default skin, and after a good read that choice is written through.
    if (!unread_) return SaveTo::Both;
    // At most one retry in five seconds. Init sets lastTry_ before it loads anything, so a save
    // made inside a failed first load stops here and does not call Init again.
    if (std::chrono::steady_clock::now() - lastTry_ < std::chrono::seconds(5)) return SaveTo::MemoryOnly;
    Init();
    return unread_ ? SaveTo::MemoryOnly : SaveTo::Nothing;
}

// Stores 0 for each key in MySkin, then reloads. Rows that need no unlocking come back as owned
// whatever is stored, and the chosen skin is not changed.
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

// The whole store is read in one go. A read that fails keeps the values already loaded; a record
// never loaded plays on defaults that are not written back (see SaveTarget).
void UserData::Init() {
    // Must come first: the loaders below can call SaveTarget, which compares against this time.
    lastTry_ = std::chrono::steady_clock::now();
    // The first read may wait for another process as the store's opening does; reloads only try.
    std::optional<engine::PrefsSnapshot> store = PlayerPrefs::ReadAll(playerInfo_.empty());
    if (!store) {
        // An empty map means that no load has filled the record yet, not even with defaults. After
        // the first failure the defaults are in it, so later failures return early and keep what
        // was played since.
        const bool never = playerInfo_.empty();
        if (never) unread_ = true;
        engine::Debug::LogError(
            unread_ ? "the player record cannot be read; playing on defaults and saving nothing until it can"
                    : "the player record cannot be read again; keeping the values loaded before");
        if (!never) return;
        store.emplace();  // defaults, so every value exists
    } else {
        // Cleared before the loaders run, so that a default skin chosen in LoadPlayerValues
        // reaches the store too.
        unread_ = false;
    }
    LoadPlayerValues(*store);
    LoadTextValues(*store);
    LoadPlayerSkins(*store);
    LoadBrickSkins(*store);
    LoadBoxes(*store);
}

void UserData::LoadPlayerValues(const engine::PrefsSnapshot& store) {
    auto skins = Configs().playerSkinCfg.lock();
    auto bricks = Configs().brickSkinCfg.lock();
    // Fills a value for each GameInfo, 0 where the store has none, so Get does not throw
    // afterwards. The skin defaults below rely on this.
    for (int i = 0; i < static_cast<int>(GameInfo::Count); ++i) {
        auto info = static_cast<GameInfo>(i);
        playerInfo_[info] = store.GetInt(KeyName(info), 0);
    }
    // 0 stands for no choice yet and is replaced by the key of the first configured skin. Without
    // the configuration it stays 0.
    if (Get(GameInfo::choosePlayerSkin) == 0 && skins && !skins->playerSkin.empty())
        SeveInfo(GameInfo::choosePlayerSkin, skins->playerSkin.front().key, false);
    if (Get(GameInfo::chooseBrickSkin) == 0 && bricks && !bricks->brickSkin.empty())
        SeveInfo(GameInfo::chooseBrickSkin, bricks->brickSkin.front().key, false);
}

void UserData::LoadTextValues(const engine::PrefsSnapshot& store) {
    for (int i = 0; i < static_cast<int>(GameInfoStr::Count); ++i) {
        auto info = static_cast<GameInfoStr>(i);
        // A missing text is read as empty, so GetStr finds an entry for each key.
        PlayerInfoStr[info] = store.GetString(KeyName(info), "");
    }
}

namespace {
// Rows that need no unlocking are always owned; the rest only with a stored 1.
template <class Row>
void LoadSkinOwnership(const engine::PrefsSnapshot& store, const std::vector<Row>& rows,
                       std::map<std::string, bool>& owned, const char* pattern) {
    // Unowned rows get an entry holding false rather than none. GameLogic::FindOfferRow depends on
    // that: it offers only skins that are present and false.
    for (auto& row : rows) {
        std::string key = std::to_string(row.key);
        owned[key] = !row.isNeedUnLock || store.GetInt(OwnKey(pattern, key), 0) == 1;
    }
}
}  // namespace

void UserData::LoadPlayerSkins(const engine::PrefsSnapshot& store) {
    if (auto cfg = Configs().playerSkinCfg.lock())
        LoadSkinOwnership(store, cfg->playerSkin, MySkin, skinName);
}

void UserData::LoadBrickSkins(const engine::PrefsSnapshot& store) {
    if (auto cfg = Configs().brickSkinCfg.lock())
        LoadSkinOwnership(store, cfg->brickSkin, ownBrickSkin, brickSkinName);
}

void UserData::LoadBoxes(const engine::PrefsSnapshot& store) {
    auto cfg = Configs().polyPathCfg.lock();
    if (!cfg) return;
    // Box keys are already text, unlike the numeric skin keys, so they go into the pattern
    // unchanged.
    for (auto& row : cfg->polyStructs)
        ownBox[row.key] = !row.isNeedGet || store.GetInt(OwnKey(boxName, row.key), 0) == 1;
}
