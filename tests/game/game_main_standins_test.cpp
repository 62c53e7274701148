// The game root on its own, with none of the program's services installed:
// it wakes on its headless stand-ins and the real match and opens the hall.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/StartScene.h"
#include "core/CommonTool.h"
#include "core/StandIns.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "support/runtime_test.h"

namespace {

class GameMainStandInsTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        DefineGameLayers();
        RegisterGameComponents();
    }

    // A root under "GameMain" beside the match's "GameScene", woken with only its configuration.
    static GameMain* WakeRoot() {
        engine::GameObject::Create("GameScene");
        engine::GameObject* root = engine::GameObject::Create("GameMain");
        root->SetActive(false);
        auto* gm = root->AddComponent<GameMain>();
        gm->taskCfg = engine::Assets::Load<TaskCfg>("Assets/Resources/Game/Cfg/TaskCfg.asset");
        gm->polyPathCfg = engine::Assets::Load<PolyPathCfg>("Assets/Resources/Game/Cfg/PolyPathCfg.asset");
        gm->brickSkinCfg = engine::Assets::Load<BrickSkinCfg>("Assets/Resources/Game/Cfg/BrickSkinCfg.asset");
        root->SetActive(true);
        return gm;
    }
};

TEST_F(GameMainStandInsTest, WakesOnStandInsAndOpensTheHall) {
    GameMain* gm = WakeRoot();
    engine::GameObject* scene = engine::GameObject::Find("GameScene");
    ASSERT_TRUE(scene);

    EXPECT_EQ(GameMain::Ins, gm);
    EXPECT_EQ(gm->GameStatus, SBGameStatus::GameStatus::Hall);
    auto* windows = dynamic_cast<StandInWindows*>(gm->UIMgr.get());
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->openLog, (std::vector<std::string>{"Game/UI/UISimpleMsg", "Game/UI/UIHall"}));
    EXPECT_TRUE(dynamic_cast<StandInTips*>(gm->Tips.get()));
    auto* bridge = dynamic_cast<StandInBridge*>(gm->Bridge.get());
    ASSERT_TRUE(bridge);
    EXPECT_TRUE(bridge->initialised);
    EXPECT_TRUE(dynamic_cast<StandInAnalytics*>(gm->ICMgr.get()));
    EXPECT_TRUE(dynamic_cast<StandInChannel*>(gm->NetMgr.get()));
    // The real match, under the scene's GameScene.
    GameLogic* logic = gm->GameLogic.get();
    ASSERT_TRUE(logic);
    EXPECT_EQ(logic->transform()->parent(), scene->transform());
    const int firstMatch = logic->GetInstanceID();

    // With no sound player or timer hook a match still runs its whole course.
    gm->PlaySoundByName("click");
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::Play);
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::OverLoading);
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::Over);
    EXPECT_EQ(gm->GameStatus, SBGameStatus::GameStatus::Hall);
    EXPECT_EQ(UserData::Instance().Get(GameInfo::NumGames), 1);
    EXPECT_EQ(windows->openLog.back(), "Game/UI/UIOver");
    auto open = windows->OpenKeys();
    EXPECT_NE(std::find(open.begin(), open.end(), "Game/UI/UIHall"), open.end());
    // Back in the hall a new match waits.
    ASSERT_TRUE(gm->GameLogic);
    EXPECT_NE(gm->GameLogic->GetInstanceID(), firstMatch);
}

// The folders below the root reach it only through its view (IGameRoot): there while the root
// lives, gone with the root or with its runtime, never left pointing at an ended one.
TEST_F(GameMainStandInsTest, TheFoldersBelowSeeTheRootOnlyWhileItLives) {
    EXPECT_EQ(IGameRoot::Root, nullptr);
    GameMain* gm = WakeRoot();
    EXPECT_EQ(IGameRoot::Root, gm);
    EXPECT_EQ(IGameRoot::Root->TipService(), gm->Tips.get());
    EXPECT_EQ(KwBasic::Common::CommonTool::GetPhoneBrand(), "pc");  // the root asks the phone utility
    engine::DestroyImmediate(gm->gameObject());
    EXPECT_EQ(IGameRoot::Root, nullptr);
    EXPECT_EQ(KwBasic::Common::CommonTool::GetPhoneBrand(), "Unknown");

    WakeRoot();
    ASSERT_NE(IGameRoot::Root, nullptr);
    FreshRuntime();
    EXPECT_EQ(IGameRoot::Root, nullptr);
    EXPECT_EQ(GameMain::Ins, nullptr);
}

}  // namespace
