// The player record over the preference store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "data/UserData.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using engine::PlayerPrefs;

namespace {

class UserDataTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        // The first row of each list is free and becomes the default selection. Keys 8, 9 and 4
        // are locked, so their ownership has to come from the store.
        skins->playerSkin = {Skin(7, false), Skin(8, true), Skin(9, true)};
        bricks->brickSkin = {Brick(3, false), Brick(4, true)};
        PolyStruct a, b;
        a.key = "cube_1";
        b.key = "cross_1";
        b.isNeedGet = true;
        polys->polyStructs = {a, b};
        // Has to happen before the first Instance call, which loads the record against these rows.
        // The references kept there are weak, so the fixture's shared pointers are what holds the
        // rows alive during a test.
        UserData::Configs() = {skins, bricks, polys};
    }
    static PlayerSkin Skin(int key, bool locked) {
        PlayerSkin s;
        s.key = key;
        s.isNeedUnLock = locked;
        return s;
    }
    static BirckSkin Brick(int key, bool locked) {
        BirckSkin s;
        s.key = key;
        s.isNeedUnLock = locked;
        return s;
    }
    std::shared_ptr<PlayerSkinCfg> skins = std::make_shared<PlayerSkinCfg>();
    std::shared_ptr<BrickSkinCfg> bricks = std::make_shared<BrickSkinCfg>();
    std::shared_ptr<PolyPathCfg> polys = std::make_shared<PolyPathCfg>();
};

TEST_F(UserDataTest, FirstStartSelectsTheFirstSkinsAndOwnsOnlyFreeRows) {
    UserData& ud = UserData::Instance();
    for (int i = 0; i < static_cast<int>(GameInfo::Count); ++i) {
        auto info = static_cast<GameInfo>(i);
        int expected = info == GameInfo::choosePlayerSkin ? 7 : info == GameInfo::chooseBrickSkin ? 3 : 0;
        EXPECT_EQ(ud.Get(info), expected) << KeyName(info);
    }
    for (int i = 0; i < static_cast<int>(GameInfoStr::Count); ++i)
        EXPECT_EQ(ud.GetStr(static_cast<GameInfoStr>(i)), "");
    EXPECT_EQ(PlayerPrefs::Keys(), (std::vector<std::string>{"chooseBrickSkin", "choosePlayerSkin"}))
        << "a first start writes exactly the two selections";
    EXPECT_EQ(PlayerPrefs::GetInt("choosePlayerSkin"), 7);
    EXPECT_EQ(ud.MySkin, (std::map<std::string, bool>{{"7", true}, {"8", false}, {"9", false}}));
    EXPECT_EQ(ud.ownBrickSkin, (std::map<std::string, bool>{{"3", true}, {"4", false}}));
    EXPECT_EQ(ud.ownBox, (std::map<std::string, bool>{{"cube_1", true}, {"cross_1", false}}));
}

TEST_F(UserDataTest, KeyNamesAreTheEnumerationNames) {
    struct Case {
        GameInfo info;
        const char* name;
    } cases[] = {{GameInfo::IsAgainGame, "IsAgainGame"},
                 {GameInfo::Gold, "Gold"},
                 {GameInfo::winNum, "winNum"},
                 {GameInfo::skinUnLockIndex, "skinUnLockIndex"},
                 {GameInfo::choosePlayerSkin, "choosePlayerSkin"}};
    // These names double as store keys, as Gold is saved under "Gold". Changing one would cut
    // players off from the value they have saved.
    for (auto& c : cases) EXPECT_STREQ(KeyName(c.info), c.name);
    EXPECT_STREQ(KeyName(GameInfoStr::toUnLockBrickSkin), "toUnLockBrickSkin");
    EXPECT_STREQ(KeyName(GameInfoStr::StartDoubleGoldTime), "StartDoubleGoldTime");
}

TEST_F(UserDataTest, FirstRowWithKeyZeroIsRewrittenEveryStart) {
    // An unset selection also reads as 0, so a first row with this key cannot be told from no
    // selection, and the default is written again at each start.
    skins->playerSkin[0].key = 0;
    UserData::Instance();
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("choosePlayerSkin", -1), 0);
    PlayerPrefs::DeleteKey("choosePlayerSkin");
    // Drops the loaded record, so the next Instance call loads from the store again as a new start
    // would.
    UserData::ResetInstance();
    EXPECT_EQ(UserData::Instance().Get(GameInfo::choosePlayerSkin), 0);
    EXPECT_TRUE(PlayerPrefs::HasKey("choosePlayerSkin"));
}

TEST_F(UserDataTest, OwnershipCountsOnlyTheValueOne) {
    // A value is present but is not 1, so skin 8 stays locked.
    PlayerPrefs::SetInt("ZelmoraPlayerSkin8", 2);
    PlayerPrefs::SetInt("ZelmoraPlayerSkin9", 1);
    PlayerPrefs::SetInt("ZelmoraPlayerBoxcross_1", 1);
    PlayerPrefs::SetInt("ZelmoraBrickSkin3", 0);  // free rows ignore the store
    UserData& ud = UserData::Instance();
    EXPECT_FALSE(ud.MySkin.at("8"));
    EXPECT_TRUE(ud.MySkin.at("9"));
    EXPECT_TRUE(ud.ownBox.at("cross_1"));
    EXPECT_TRUE(ud.ownBrickSkin.at("3"));
}

TEST_F(UserDataTest, SavesWriteThroughAndEditorSavesTouchOnlyTheStore) {
    UserData& ud = UserData::Instance();
    ud.SeveInfo(GameInfo::Gold, 250);
    EXPECT_EQ(ud.Get(GameInfo::Gold), 250);
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 250);
    // The third argument limits the save to the store, so record and store differ, 250 against
    // 999, until Reload reads the store again.
    ud.SeveInfo(GameInfo::Gold, 999, true);
    EXPECT_EQ(ud.Get(GameInfo::Gold), 250) << "editor saves leave the record alone";
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 999);
    ud.Reload();
    EXPECT_EQ(ud.Get(GameInfo::Gold), 999);

    ud.SeveInfoStr(GameInfoStr::toUnLockBrickSkin, "4");
    EXPECT_EQ(PlayerPrefs::GetString("toUnLockBrickSkin"), "4");
    ud.SeveSkin("8");
    // An editor save again: the store gets 1 for skin 4 while the loaded map keeps false.
    ud.SeveBrickSkin("4", true);
    ud.SeveBox("cross_1");
    EXPECT_TRUE(ud.MySkin.at("8"));
    EXPECT_FALSE(ud.ownBrickSkin.at("4"));
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraBrickSkin4"), 1);
    EXPECT_TRUE(ud.ownBox.at("cross_1"));
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraPlayerBoxcross_1"), 1);
}

TEST_F(UserDataTest, ClearingBrickSkinsKeepsTheSelection) {
    UserData& ud = UserData::Instance();
    ud.SeveBrickSkin("4");
    // Selects the very skin that is about to be cleared. The selection survives, so a selected
    // skin is not necessarily an owned one.
    ud.SeveInfo(GameInfo::chooseBrickSkin, 4);
    ud.ClearAllBrickSkinInfo();
    EXPECT_FALSE(ud.ownBrickSkin.at("4"));
    EXPECT_TRUE(ud.ownBrickSkin.at("3")) << "free rows stay owned";
    EXPECT_EQ(ud.Get(GameInfo::chooseBrickSkin), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraBrickSkin4"), 0);
}

TEST_F(UserDataTest, KeysFromOutsideTheConfigurationAreMissing) {
    UserData& ud = UserData::Instance();
    // at() throws on an unknown key, whereas operator[] would quietly add it as not owned.
    EXPECT_THROW(ud.MySkin.at("12345"), std::out_of_range);
    EXPECT_THROW(ud.Get(GameInfo::Count), std::out_of_range);
}

TEST_F(UserDataTest, InstanceInsideInitIsTheSameObject) {
    // The record is stored before it loads, so reentry sees it rather than a second one.
    UserData* a = &UserData::Instance();
    EXPECT_EQ(a, &UserData::Instance());
}

// A record over a store on disk that another process may lock (`sqlite3 prefs.db 'begin exclusive'`).
class LockedStoreTest : public UserDataTest {
  protected:
    void SetUp() override {
        UserDataTest::SetUp();
        ASSERT_FALSE(dir_.empty()) << "no scratch folder";
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
        PlayerPrefs::SetInt("NumGames", 40);
        PlayerPrefs::SetInt("choosePlayerSkin", 9);
        PlayerPrefs::SetInt("ZelmoraPlayerSkin9", 1);
        PlayerPrefs::SetString("MyNickName", "kai");
        // With waits of 20 ms a locked access gives up quickly. This comes after the seeding
        // above, which needs no lock handling.
        PlayerPrefs::SetOptions({.busyTimeoutMs = 20, .startWaitMs = 20});
    }
    void TearDown() override {
        // TearDown runs even when an assertion ended the test early, so the second connection's
        // lock is released in that case too.
        Unlock();
        UserDataTest::TearDown();
    }
    void Lock() {
        ASSERT_EQ(sqlite3_open((dir_ + "/prefs.db").c_str(), &other_), SQLITE_OK);
        // An exclusive transaction keeps other connections from writing and, outside WAL mode,
        // from reading as well.
        ASSERT_EQ(sqlite3_exec(other_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Unlock() {
        // Lets TearDown call this again after a test has already unlocked.
        if (!other_) return;
        sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other_);
        other_ = nullptr;
    }
    // What is on disk, read by a connection of its own.
    int Stored(const char* key) {
        // A separate connection sees only what is committed, not values PlayerPrefs still holds
        // back.
        sqlite3* db = nullptr;
        sqlite3_open((dir_ + "/prefs.db").c_str(), &db);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &q, nullptr);
        // SQLITE_STATIC means SQLite keeps the pointer without copying, so key has to stay valid
        // until the statement is finalized.
        sqlite3_bind_text(q, 1, key, -1, SQLITE_STATIC);
        // A missing row gives -1, which keeps it apart from a stored 0.
        int v = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : -1;
        // The statement goes first, since sqlite3_close refuses a connection that still has one
        // open.
        sqlite3_finalize(q);
        sqlite3_close(db);
        return v;
    }
    testsupport::ScratchDir scratch_{"user-data-lock"};
    // Initialised from scratch_, so it has to be declared after it.
    const std::string dir_ = scratch_.path().string();
    sqlite3* other_ = nullptr;
};

TEST_F(LockedStoreTest, ReloadWhileLockedKeepsTheLoadedRecordAndSavesCatchUp) {
    UserData& ud = UserData::Instance();
    ASSERT_EQ(ud.Get(GameInfo::NumGames), 40);
    Lock();
    ud.Reload();
    EXPECT_EQ(ud.Get(GameInfo::NumGames), 40);
    EXPECT_EQ(ud.Get(GameInfo::choosePlayerSkin), 9);
    EXPECT_TRUE(ud.MySkin.at("9"));
    EXPECT_EQ(ud.GetStr(GameInfoStr::MyNickName), "kai");
    // The loaded record moves to 41 at once, although the locked store cannot take the value.
    ud.SeveInfo(GameInfo::NumGames, ud.Get(GameInfo::NumGames) + 1);
    EXPECT_EQ(ud.Get(GameInfo::NumGames), 41);
    Unlock();
    EXPECT_EQ(Stored("NumGames"), 40) << "the lock refused the save";
    // The disk still says 40 at this point, but the held-back 41 wins. Otherwise a reload would
    // undo the player's last save.
    ud.Reload();
    EXPECT_EQ(ud.Get(GameInfo::NumGames), 41) << "the refused save is kept";
    // By the time Close returns, the held-back value is on disk.
    PlayerPrefs::Close();
    EXPECT_EQ(Stored("NumGames"), 41);
    EXPECT_EQ(Stored("choosePlayerSkin"), 9);
}

TEST_F(LockedStoreTest, RecordFirstLoadedWhileLockedNeverWritesItsDefaults) {
    Lock();
    // The first load finds the store locked, so the record starts from defaults: 0 games instead
    // of 40. Saves built on that, such as 0 + 1 below, must not reach the store.
    UserData& ud = UserData::Instance();
    EXPECT_EQ(ud.Get(GameInfo::NumGames), 0) << "plays on defaults";
    ud.SeveInfo(GameInfo::NumGames, ud.Get(GameInfo::NumGames) + 1);
    ud.SeveSkin("8");
    EXPECT_EQ(ud.Get(GameInfo::NumGames), 1);
    Unlock();
    // With the lock gone, closing could write, so this is where a value built on defaults would
    // replace the real 40. Skin 8, saved under the lock, leaves no row either, hence the -1.
    PlayerPrefs::Close();
    EXPECT_EQ(Stored("NumGames"), 40);
    EXPECT_EQ(Stored("choosePlayerSkin"), 9);
    EXPECT_EQ(Stored("ZelmoraPlayerSkin8"), -1);

    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    // Replaces the count of 1 built on defaults with the stored 40, and brings back the stored
    // selection 9.
    ud.Reload();
    EXPECT_EQ(ud.Get(GameInfo::NumGames), 40) << "the store's values come back once it reads";
    EXPECT_EQ(ud.Get(GameInfo::choosePlayerSkin), 9);
}

}  // namespace
