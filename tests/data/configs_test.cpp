// The configuration records: loading the shipped assets, their lookups and the task index.
#include <gtest/gtest.h>

#include <set>

#include "data/GameConfigs.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "support/runtime_test.h"

using engine::PlayerPrefs;

namespace {

class ConfigsTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        engine::Assets::SetRoot(STACKGAME_ASSET_DIR);
        RegisterConfigRecords();
    }
    // Takes the bare asset name and adds folder and extension. The result is null when the asset
    // holds a record of another type, so callers check it before use.
    template <class T>
    std::shared_ptr<T> Load(const std::string& name) {
        return engine::Assets::Load<T>("Assets/Resources/Game/Cfg/" + name + ".asset");
    }
};

TEST_F(ConfigsTest, ShippedAssetsLoadAndHoldTogether) {
    auto player = Load<PlayerCfg>("PlayerCfg");
    auto task = Load<TaskCfg>("TaskCfg");
    auto polys = Load<PolyPathCfg>("PolyPathCfg");
    auto skins = Load<PlayerSkinCfg>("PlayerSkinCfg");
    auto bricks = Load<BrickSkinCfg>("BrickSkinCfg");
    auto ads = Load<oppoADCfg>("oppoADCfg");
    // Ends the test on a missing asset, since the checks below dereference the results.
    ASSERT_TRUE(player && task && polys && skins && bricks && ads);
    EXPECT_TRUE(ValidateConfigs(*task, *polys, *skins, *bricks).empty());
    EXPECT_GE(task->taskStructs.size(), 3u);
    EXPECT_GE(polys->polyStructs.size(), 12u);
    // Twelve cells fill the grid, so a thirteenth row is the least that makes it scroll.
    EXPECT_GE(skins->playerSkin.size(), 13u) << "enough to scroll a 3 x 4 grid";
    EXPECT_GE(bricks->brickSkin.size(), 13u);
    std::set<int> levels;
    for (auto& p : polys->polyStructs) levels.insert(p.unLockLevel);
    EXPECT_GE(levels.size(), 5u) << "unlocks spread over the grades";
    // Index 4 is read next, so a list shorter than five has to end the test here.
    ASSERT_GE(task->LevelsExperience.size(), 5u);
    EXPECT_LT(task->LevelsExperience[0], task->LevelsExperience[4]) << "first grades come quickly";
    EXPECT_FALSE(ads->jiLiID.empty());
}

TEST_F(ConfigsTest, ARecordOfAnotherTypeCountsAsNone) {
    EXPECT_EQ(engine::Assets::Load<PlayerSkinCfg>("Assets/Resources/Game/Cfg/PlayerCfg.asset"), nullptr);
}

TEST_F(ConfigsTest, ValidationFindsTasksWithNothingToDeal) {
    TaskCfg task;
    task.upLevel = 1;
    TaskStruct t;
    // Index 5 points past the one-row shape list, and index 0 leads to a shape that must be
    // unlocked first, so the task has nothing to deal at the start. The two problems are expected
    // in that order.
    t.polyIndexs = {0, 5};
    task.taskStructs = {t};
    PolyPathCfg polys;
    PolyStruct p;
    p.key = "x";
    p.isNeedGet = true;
    p.path = "Assets/Resources/Game/Prefabs/Poly/cube_1.prefab";
    polys.polyStructs = {p};
    PlayerSkinCfg skins;
    // One row in each skin list keeps them from being empty, so the two problems counted below
    // come from the shapes alone.
    skins.playerSkin.resize(1);
    BrickSkinCfg bricks;
    bricks.brickSkin.resize(1);
    auto problems = ValidateConfigs(task, polys, skins, bricks);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("index 5"), std::string::npos);
    EXPECT_NE(problems[1].find("no shape owned from the start"), std::string::npos);
}

TEST_F(ConfigsTest, TaskIndexLivesInTheStore) {
    TaskCfg cfg;
    cfg.taskStructs.resize(4);
    cfg.taskStructs[2].ScenePath = "third";
    EXPECT_EQ(cfg.CurrentTaskIndex(), 0);
    cfg.SetCurrentTaskIndex(2);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentTaskIndex"), 2);
    EXPECT_EQ(cfg.GetCurrentTaskCfg().ScenePath, "third");
    cfg.SetCurrentTaskIndex(3);
    EXPECT_EQ(cfg.CurrentTaskIndex(), 3) << "a plain advance reaches the last task";
}

TEST_F(ConfigsTest, PastTheLastTaskARandomEarlierTaskIsDrawn) {
    TaskCfg cfg;
    cfg.taskStructs.resize(4);
    std::set<int> seen;
    // A fixed seed makes the 200 draws repeatable, so the set of indices seen does not vary
    // between runs.
    engine::Random::InitState(5);
    for (int i = 0; i < 200; ++i) {
        // 4 equals the list size, one past the last index 3, and so asks for a draw from 0 to 2
        // instead of being stored as it is.
        cfg.SetCurrentTaskIndex(4);
        seen.insert(cfg.CurrentTaskIndex());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "never the last task";
    TaskCfg single;
    // A single task leaves no earlier one to draw from, so the index has to settle on 0.
    single.taskStructs.resize(1);
    single.SetCurrentTaskIndex(1);
    EXPECT_EQ(single.CurrentTaskIndex(), 0);
}

TEST_F(ConfigsTest, AStoredIndexOutsideTheListFallsBackToZero) {
    TaskCfg cfg;
    cfg.taskStructs.resize(2);
    // Writes the store directly, past the setter, to show that the reader checks the range itself:
    // with two tasks only 0 and 1 are valid.
    PlayerPrefs::SetInt("CurrentTaskIndex", 7);
    EXPECT_EQ(cfg.CurrentTaskIndex(), 0);
    PlayerPrefs::SetInt("CurrentTaskIndex", -3);
    EXPECT_EQ(cfg.CurrentTaskIndex(), 0);
}

TEST_F(ConfigsTest, BoxLookupIsExactAndFirstMatch) {
    PolyPathCfg cfg;
    PolyStruct a, b, c;
    a.key = "cube_1";
    a.name = "first";
    // Differs from the other two keys by case alone, so a lookup that ignored case would also
    // match CUBE_1 below.
    b.key = "Cube_1";
    c.key = "cube_1";
    c.name = "second";
    cfg.polyStructs = {a, b, c};
    ASSERT_NE(cfg.getBoxcfg("cube_1"), nullptr);
    EXPECT_EQ(cfg.getBoxcfg("cube_1")->name, "first");
    EXPECT_EQ(cfg.getBoxcfg("CUBE_1"), nullptr);
    EXPECT_EQ(cfg.getBoxcfg("nope"), nullptr);
}

TEST_F(ConfigsTest, SkinDictionariesAreBuiltOnceWithTheLaterRowWinning) {
    PlayerSkinCfg cfg;
    PlayerSkin a, b;
    a.key = 5;
    a.name = "early";
    b.key = 5;
    b.name = "late";
    cfg.playerSkin = {a, b};
    // The integer key 5 becomes the text "5". Both rows share it, and the second overwrites the
    // first.
    EXPECT_EQ(cfg.GetSkinInfo().at("5").name, "late");
    cfg.playerSkin.clear();
    EXPECT_EQ(cfg.GetSkinInfo().size(), 1u) << "cached after the first call";

    BrickSkinCfg bricks;
    BirckSkin x;
    x.key = 1;
    bricks.brickSkin = {x};
    EXPECT_EQ(bricks.GetBrickSkinInfo().count("1"), 1u);
    // This row arrives after the dictionary was built, so key 2 stays unknown: changes to the list
    // have to come before the first lookup.
    bricks.brickSkin.push_back(x);
    bricks.brickSkin.back().key = 2;
    EXPECT_EQ(bricks.GetBrickSkinInfo().count("2"), 0u);
}

TEST_F(ConfigsTest, AdRuleAddressIsFormattedOnce) {
    const auto& first = GameConst::ADCfgUrl();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find("/Config/19/1/ADRuleCfg_Android.json"), std::string::npos);
    const auto& again = GameConst::ADCfgUrl();
    // Comparing addresses shows that both calls hand out the same list, not two equal copies.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(GameConst::GameKind, 19);
    EXPECT_EQ(PolyInfoAttribute("a/b").Path(), "a/b");
}

}  // namespace
