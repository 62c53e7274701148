// The program shell on the real engine: whole runs through RunProgram (exit
// codes, what they leave behind on every way out) and the services the start
// scene installs around the real game root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ADCenter.h"
#include "analytics/GameAnalytics.h"
#include "app/Runners.h"
#include "app/StartScene.h"
#include "core/StandIns.h"
#include "core/Timer.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "net/NetMgr.h"
#include "platform/OppoBridge.h"
#include "screens/UIHall.h"
#include "screens/UI_Tip.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"
#include "ui/UIMgr.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

const ProgramPaths kPaths{"test_app", STACKGAME_ASSET_DIR, STACKGAME_GENERATED_DIR, "test"};

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        dir = scratch.path();
    }
    int Run(std::vector<std::string> args) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int rc = RunProgram(args, kPaths);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return rc;
    }
    // Nothing of the run is left: no scene object, no open store.
    void ExpectTornDown() {
        EXPECT_TRUE(engine::Scene::Current().roots().empty()) << engine::Scene::Current().roots().size();
        EXPECT_FALSE(engine::PlayerPrefs::IsOpen());
    }
    testsupport::ScratchDir scratch{"shell_test"};
    fs::path dir;
    std::string out, err;
};

TEST_F(ShellTest, HelpPrintsTheUsageAndRunsNothing) {
    EXPECT_EQ(Run({"--headless", "--help", "--bogus"}), 0);
    EXPECT_EQ(out, Usage());
    EXPECT_TRUE(err.empty()) << err;
    ExpectTornDown();
}

TEST_F(ShellTest, ARefusedCommandLineExitsTwoWithTheReasonAndTheUsage) {
    EXPECT_EQ(Run({"--headless", "--frames", "nope"}), 2);
    EXPECT_EQ(err, std::string("stackgame: --frames needs a whole number\n") + Usage());
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));
}

TEST_F(ShellTest, AnAssetRootWithoutResourcesExitsTwo) {
    EXPECT_EQ(Run({"--headless", "--frames", "1", "--assets", (dir / "none").string(), "--data-dir",
                   (dir / "d").string()}),
              2);
    EXPECT_THAT(err, HasSubstr("no Resources folder under the asset root"));
    EXPECT_FALSE(fs::exists(dir / "d" / "prefs.db"));
    ExpectTornDown();
}

TEST_F(ShellTest, HeadlessFramesStartTheGameAndTearItAllDown) {
    EXPECT_EQ(Run({"--headless", "--frames", "30", "--data-dir", dir.string(), "--quiet"}), 0);
    EXPECT_TRUE(out.empty()) << out;
    ExpectTornDown();
    EXPECT_EQ(GameMain::Ins, nullptr);
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(engine::PlayerPrefs::Keys(), (std::vector<std::string>{"chooseBrickSkin", "choosePlayerSkin"}));
}

TEST_F(ShellTest, MatchesPrintALineEachAndASummary) {
    EXPECT_EQ(Run({"--headless", "--matches", "1", "--seed", "3", "--data-dir", dir.string(), "--quiet"}), 0);
    EXPECT_THAT(out, testing::ContainsRegex("^match 1: "));
    EXPECT_THAT(out, HasSubstr("\nsummary: 1 matches, "));
    ExpectTornDown();
}

// A client waits for one answer per line it sends: blank and whitespace-only
// lines are answered with an error like any malformed line, and the run goes on.
TEST_F(ShellTest, EveryAutomationLineGetsOneAnswerBlankOnesAnError) {
    const std::vector<std::string> lines = {
        R"({"cmd":"frames","n":2})", "", "   ", "\t", " \r", R"({"cmd":"frames","n":1})",
        R"({"cmd":"quit"})"};
    std::string input;
    for (const std::string& l : lines) input += l + "\n";
    std::istringstream in(input);
    std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
    int rc = Run({"--headless", "--automation", "--data-dir", dir.string(), "--quiet"});
    std::cin.rdbuf(saved);
    EXPECT_EQ(rc, 0);
    std::vector<nlohmann::json> answers;
    std::istringstream outLines(out);
    for (std::string a; std::getline(outLines, a);)
        answers.push_back(nlohmann::json::parse(a, nullptr, false));
    ASSERT_EQ(answers.size(), lines.size()) << out;
    EXPECT_EQ(answers[0]["frame"], 2);
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(answers[i]["ok"], false) << i;
        EXPECT_EQ(answers[i]["error"], "empty line: a command is one JSON object per line") << i;
    }
    EXPECT_EQ(answers[5]["frame"], 3);
    EXPECT_EQ(answers[6]["ok"], true);
    ExpectTornDown();
}

// A root whose configuration cannot be read: the run fails with 1, and the
// half-built scene and the open store are still taken down.
TEST_F(ShellTest, ADamagedConfigurationFailsWithOneAndStillTearsDown) {
    fs::path assets = dir / "assets";
    fs::create_directories(assets / "Resources" / "Game" / "Cfg");
    std::ofstream(assets / "Resources" / "Game" / "Cfg" / "TaskCfg.asset") << "{ not json";
    EXPECT_EQ(Run({"--headless", "--frames", "1", "--assets", assets.string(), "--data-dir",
                   (dir / "d").string(), "--quiet"}),
              1);
    EXPECT_THAT(err, HasSubstr("stackgame: the game's configuration under " + assets.string() +
                               " is damaged: Game/Cfg/TaskCfg.asset: malformed JSON"));
    ExpectTornDown();
}

// ---- the services around the root ----------------------------------------------

// Each test runs on its own fresh runtime; nothing to reset by hand.
class ServicesTest : public testsupport::RuntimeTest {};

TEST_F(ServicesTest, TheStartSceneInstallsTheProgramsOwn) {
    GameMain* gm = BuildStartScene();
    ASSERT_TRUE(gm);
    auto* windows = dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get());
    ASSERT_TRUE(windows);
    EXPECT_TRUE(dynamic_cast<UITipService*>(gm->Tips.get()));
    EXPECT_TRUE(dynamic_cast<OppoPlatformBridge*>(gm->Bridge.get()));
    EXPECT_TRUE(dynamic_cast<GameAnalytics*>(gm->ICMgr.get()));
    EXPECT_TRUE(dynamic_cast<KwGame::Base::NetMgr*>(gm->NetMgr.get()));
    EXPECT_TRUE(dynamic_cast<KwBasic::AD::ADCenter*>(gm->ADCenter.get()));
    EXPECT_TRUE(gm->SoundPlayer);
    EXPECT_TRUE(gm->GameLogic);
    // The hall is a real window of the real manager.
    EXPECT_TRUE(dynamic_cast<UIHall*>(windows->GetUIByPath(UIHall::Path)));

    // A tip opens the real tip window.
    gm->Tips->ShowTip("道具用完了", 2);
    EXPECT_TRUE(dynamic_cast<UI_Tip*>(windows->GetUIByPath(" Assets/Resources/Game/UI/UI_Tip.prefab")));

    // A decided match clears the countdowns through the real timer manager.
    auto timer = std::make_shared<TimerCountDown::Timer>(5.0f, engine::Delegate<void(int)>(),
                                                         engine::Action(), true, 0);
    TimerCountDown::Timer::Resgistar(timer);
    ASSERT_TRUE(TimerCountDown::TimerManager::Instance());
    ASSERT_EQ(TimerCountDown::TimerManager::Instance()->TimerList.size(), 1u);
    ASSERT_TRUE(gm->TimersCleared);
    gm->TimersCleared();
    EXPECT_TRUE(TimerCountDown::TimerManager::Instance()->TimerList.empty());
}

// What the scene's configure hook installs stays; the program fills the rest.
TEST_F(ServicesTest, WhatTheConfigureHookInstallsIsKept) {
    static StandInWindows* windows;
    static StandInTips* tips;
    StartSceneOptions o;
    o.configure = [](GameMain& gm) {
        auto w = std::make_unique<StandInWindows>();
        windows = w.get();
        gm.UIMgr = std::move(w);
        auto t = std::make_unique<StandInTips>();
        tips = t.get();
        gm.Tips = std::move(t);
    };
    GameMain* gm = BuildStartScene(o);
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->UIMgr.get(), windows);
    EXPECT_EQ(gm->Tips.get(), tips);
    EXPECT_EQ(windows->openLog, (std::vector<std::string>{"Game/UI/UISimpleMsg", "Game/UI/UIHall"}));
    EXPECT_TRUE(dynamic_cast<OppoPlatformBridge*>(gm->Bridge.get()));
    EXPECT_TRUE(gm->GameLogic);
}

}  // namespace
