// The record outliving the game root that gave it its configuration.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "game/GameMain.h"
#include "support/start_scene.h"

namespace {

class UserDataLifetimeTest : public testsupport::RuntimeTest {};

TEST_F(UserDataLifetimeTest, ReloadAndClearsAfterTheRootIsGoneReadNoFreedRecords) {
    GameMain* gm = FreshStartScene();
    ASSERT_TRUE(gm);
    UserData& ud = UserData::Instance();
    ASSERT_FALSE(gm->polyPathCfg->polyStructs.empty());
    // Ends up as the last shape that must be unlocked. A free shape would not do, because it
    // counts as owned whatever the store says.
    std::string box;
    for (auto& row : gm->polyPathCfg->polyStructs)
        if (row.isNeedGet) box = row.key;
    ASSERT_FALSE(box.empty()) << "the shipped shapes have one to unlock";
    // Stores 1 under the shape's key, so the 0 read at the end shows the work of the clear.
    ud.SeveBox(box);
    size_t skins = ud.MySkin.size();

    // The root goes, and with it the last owners of its records.
    engine::DestroyImmediate(gm->gameObject());
    // The asset cache shares ownership of the records, so they are freed only when it is emptied
    // too. From the destroy above on, gm must not be used.
    engine::Assets::ClearCache();
    EXPECT_EQ(GameMain::Ins, nullptr);

    ud.Reload();
    ud.ClearAllBoxInfo();
    ud.ClearAllPlayerSkinInfo();
    ud.ClearAllBrickSkinInfo();
    // What was loaded stays; the clear still reached the store.
    EXPECT_EQ(ud.MySkin.size(), skins);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(fmt::format("ZelmoraPlayerBox{}", box)), 0);
}

TEST_F(UserDataLifetimeTest, ANewRootGivesTheRecordItsRecordsAgain) {
    GameMain* first = FreshStartScene();
    ASSERT_TRUE(first);
    engine::DestroyImmediate(first->gameObject());
    engine::Assets::ClearCache();
    // The configuration is held by weak reference, so it expires with the root and the cache
    // instead of keeping the rows alive.
    EXPECT_TRUE(UserData::Configs().polyPathCfg.expired());

    engine::Assets::SetRoot(STACKGAME_ASSET_DIR);
    GameMain* second = BuildStartScene();
    ASSERT_TRUE(second);
    EXPECT_EQ(UserData::Configs().polyPathCfg.lock(), second->polyPathCfg);
    // After the clear, a shape is owned exactly when the new configuration does not require
    // unlocking it.
    UserData::Instance().ClearAllBoxInfo();
    for (auto& row : second->polyPathCfg->polyStructs)
        EXPECT_EQ(UserData::Instance().ownBox.at(row.key), !row.isNeedGet) << row.key;
}

}  // namespace
