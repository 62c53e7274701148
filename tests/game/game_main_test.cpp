// The game root: start-up order, the status machine and the win-streak award.
#include <gtest/gtest.h>

#include "app/StartScene.h"
#include "core/EventDispatch.h"
#include "core/GameBgControl.h"
#include "core/StandIns.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "support/runtime_test.h"

using engine::PlayerPrefs;
using Status = SBGameStatus::GameStatus;

namespace {

struct Seen {
    StandInWindows* windows = nullptr;
    StandInTips* tips = nullptr;
    StandInAnalytics* analytics = nullptr;
    int timerClears = 0;
};
// At file scope, so the callbacks in Start() can reach it without capturing anything.
Seen g_seen;

class GameMainTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        // The pointers from the test before belong to a root of its own, so they are dropped
        // before a new one is built.
        g_seen = {};
        // Registered before Start(), because the root raises its first Hall event during start-up
        // and the tests expect to see it.
        EventDispatch::RegisterReceiver<Status>(EventConst::UpGameStatus, this,
                                                [this](Status s) { events.push_back(s); });
    }
    GameMain* Start() {
        StartSceneOptions o;
        o.configure = [](GameMain& gm) {
            auto w = std::make_unique<StandInWindows>();
            g_seen.windows = w.get();
            gm.UIMgr = std::move(w);
            auto t = std::make_unique<StandInTips>();
            g_seen.tips = t.get();
            gm.Tips = std::move(t);
            auto a = std::make_unique<StandInAnalytics>();
            g_seen.analytics = a.get();
            gm.ICMgr = std::move(a);
            gm.TimersCleared = [] { ++g_seen.timerClears; };
        };
        GameMain* gm = BuildStartScene(o);
        // A fatal ASSERT needs a function returning void, so this one records the failure and the
        // caller gets the null pointer.
        EXPECT_NE(gm, nullptr);
        return gm;
    }
    // Reads the second child of the competitor's first child, so both levels must exist. The hall
    // and the match pose this model differently.
    static engine::Vector3 ModelEuler(engine::Transform* competitor) {
        return competitor->GetChild(0)->GetChild(1)->localEulerAngles();
    }
    // One whole match: start, decide, leave the result screen.
    void PlayOneMatch(GameMain* gm) {
        // Over runs straight on into Hall, so three switches make a full round and the next match
        // can start at once. The step at the end lets the objects given up on the way be
        // destroyed.
        gm->SwitchToGameStatus(Status::Play);
        gm->SwitchToGameStatus(Status::OverLoading);
        gm->SwitchToGameStatus(Status::Over);
        engine::Scene::Current().Step(1 / 60.0f);
    }
    std::vector<Status> events;
};

TEST_F(GameMainTest, StartUpPreparesTheHall) {
    GameMain* gm = Start();
    ASSERT_TRUE(gm);
    EXPECT_EQ(GameMain::Ins, gm);
    EXPECT_EQ(gm->GameStatus, Status::Hall);
    EXPECT_EQ(events, std::vector<Status>{Status::Hall});
    EXPECT_EQ(g_seen.windows->openLog, (std::vector<std::string>{"Game/UI/UISimpleMsg", "Game/UI/UIHall"}));
    EXPECT_EQ(gm->awardName[2], "三选一");
    EXPECT_EQ(gm->lastGrade, -1);
    EXPECT_EQ(gm->goldNum, -1);
    EXPECT_EQ(gm->deleNum, gm->playerCfg->deleNum);
    EXPECT_EQ(gm->changeNum, gm->playerCfg->changeNum);
    ASSERT_TRUE(gm->GameLogic);
    EXPECT_EQ(gm->GameLogic->MatchObject()->transform()->parent()->gameObject()->name(), "GameScene");
    engine::Vector3 e = ModelEuler(gm->GameLogic->PlayerTransform());
    // The waiting player leans by 20 degrees around z in the hall; entering Play brings that angle
    // to 0 for all the competitors.
    EXPECT_NEAR(e.y, 270, 1e-3);
    EXPECT_NEAR(e.z, 20, 1e-3);
    EXPECT_EQ(PlayerPrefs::GetInt("choosePlayerSkin"), gm->playerSkinCfg->playerSkin[0].key);
    EXPECT_EQ(PlayerPrefs::GetInt("chooseBrickSkin"), gm->brickSkinCfg->brickSkin[0].key);
    EXPECT_TRUE(gm->gbc->isUpdate);
}

TEST_F(GameMainTest, HallTweensTheCameraHomeThenStopsBackgroundRefits) {
    GameMain* gm = Start();
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    gm->SwitchToGameStatus(Status::Play);
    gm->SwitchToGameStatus(Status::OverLoading);
    // Where a match left the camera, the seating's widenings still under way:
    // the hall takes over from them.
    cam->transform()->parent()->set_position({3, 2, 1});
    cam->fieldOfView = 45;
    gm->SwitchToGameStatus(Status::Over);
    EXPECT_TRUE(gm->gbc->isUpdate);
    // Six frames are 0.1 s, half of the tween, so the view must still be clearly wider than the 30
    // it is heading for.
    for (int i = 0; i < 6; ++i) engine::Scene::Current().Step(1 / 60.0f);
    EXPECT_GT(cam->fieldOfView, 30.5f) << "eases over 0.2 s, not a jump";
    EXPECT_TRUE(gm->gbc->isUpdate);
    // Sixteen frames in all are about 0.27 s, past the 0.2 s of the tween, so its completion has
    // run and cleared isUpdate.
    for (int i = 0; i < 10; ++i) engine::Scene::Current().Step(1 / 60.0f);
    EXPECT_NEAR(cam->fieldOfView, 30, 1e-4);
    EXPECT_NEAR(cam->transform()->parent()->position().x, 0, 1e-4);
    EXPECT_FALSE(gm->gbc->isUpdate) << "cleared when the field-of-view tween completes";
}

TEST_F(GameMainTest, SwitchingToTheCurrentStatusDoesNothing) {
    GameMain* gm = Start();
    gm->SwitchToGameStatus(Status::Hall);
    // The one event and the two windows are those of start-up; a second Hall adds to neither.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(g_seen.windows->openLog.size(), 2u);
}

TEST_F(GameMainTest, PlayOpensTheHudSeatsEverybodyAndSendsPlay) {
    GameMain* gm = Start();
    gm->SwitchToGameStatus(Status::Play);
    EXPECT_EQ(events, (std::vector<Status>{Status::Hall, Status::Play}));
    EXPECT_EQ(g_seen.analytics->events, std::vector<std::string>{"play"});
    EXPECT_TRUE(gm->playwindow);
    auto competitors = gm->GameLogic->CompetitorTransforms();
    // The player and three others, where the hall had the player alone.
    ASSERT_EQ(competitors.size(), 4u);
    for (auto* c : competitors) {
        engine::Vector3 e = ModelEuler(c);
        EXPECT_NEAR(e.y, 270, 1e-3);
        EXPECT_NEAR(e.z, 0, 1e-3);
    }
    EXPECT_TRUE(g_seen.tips->shown.empty()) << "no streak, no tip";
}

TEST_F(GameMainTest, OverLoadingCountsTheMatchAndSwapsHudForResult) {
    GameMain* gm = Start();
    gm->SwitchToGameStatus(Status::Play);
    // A Ref turns false once its object is destroyed, so the test can follow the HUD after the
    // root has let go of it. The root's own reference is empty at once, while the object goes by
    // the next step.
    engine::Ref<engine::GameObject> hud = gm->playwindow;
    gm->SwitchToGameStatus(Status::OverLoading);
    EXPECT_EQ(g_seen.timerClears, 1);
    EXPECT_EQ(UserData::Instance().Get(GameInfo::NumGames), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("NumGames"), 1);
    EXPECT_EQ(g_seen.windows->openLog.back(), "Game/UI/UIOver");
    EXPECT_FALSE(gm->playwindow);
    engine::Scene::Current().Step(1 / 60.0f);
    EXPECT_FALSE(hud) << "the HUD is closed";
}

TEST_F(GameMainTest, LeavingTheResultRaisesOverThenHallWithAFreshMatch) {
    GameMain* gm = Start();
    int closeViews = 0;
    int token = 0;
    // The address of token serves as the listener's identity.
    gm->CloseView.Add(&token, [&] { ++closeViews; });
    gm->SwitchToGameStatus(Status::Play);
    gm->SwitchToGameStatus(Status::OverLoading);
    engine::Ref<engine::GameObject> oldMatch(gm->GameLogic->MatchObject());
    events.clear();
    gm->SwitchToGameStatus(Status::Over);
    EXPECT_EQ(events, (std::vector<Status>{Status::Over, Status::Hall}));
    EXPECT_EQ(gm->GameStatus, Status::Hall);
    EXPECT_EQ(closeViews, 1);
    EXPECT_EQ(g_seen.analytics->events, (std::vector<std::string>{"play", "gameOver"}));
    ASSERT_TRUE(gm->GameLogic);
    // The new match is already in place while the old one still waits for the next step to be
    // destroyed, so the two can be compared.
    EXPECT_NE(gm->GameLogic->MatchObject(), oldMatch.get());
    engine::Scene::Current().Step(1 / 60.0f);
    EXPECT_FALSE(oldMatch) << "the old match is destroyed";
    EXPECT_EQ(gm->GameLogic->CompetitorTransforms().size(), 1u) << "only the player waits behind the hall";
}

TEST_F(GameMainTest, TaskAdvancesAfterEveryChangeScreenMatches) {
    GameMain* gm = Start();
    gm->taskCfg->changeScreen = 3;
    std::vector<int> indexes;
    for (int m = 0; m < 7; ++m) {
        PlayOneMatch(gm);
        indexes.push_back(gm->taskCfg->CurrentTaskIndex());
    }
    // With changeScreen at 3 the index goes up on finishing the third and the sixth match: 0, 0,
    // then 1 three times, then 2.
    EXPECT_EQ(indexes, (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
}

TEST_F(GameMainTest, ChangeScreenZeroNeverAdvances) {
    GameMain* gm = Start();
    // Zero turns the advance off rather than making it happen after each match.
    gm->taskCfg->changeScreen = 0;
    for (int m = 0; m < 4; ++m) PlayOneMatch(gm);
    EXPECT_EQ(gm->taskCfg->CurrentTaskIndex(), 0);
}

TEST_F(GameMainTest, FirstStartNeverAdvancesTheTask) {
    // Saved before Start(), so the root finds a task already under way. Entering Hall at start-up
    // must not count as a finished match and move it to 2.
    PlayerPrefs::SetInt("CurrentTaskIndex", 1);
    GameMain* gm = Start();
    EXPECT_EQ(gm->taskCfg->CurrentTaskIndex(), 1);
}

// One row of the award table: the streak and the three stocks before Play, then the tip and the
// stocks expected after it.
struct AwardCase {
    int winNum;
    int change, dele, choose;  // stocks before
    const char* tip;           // "" for none
    // The value passed along with the tip. It grows by a half for each further prop named: 2 for
    // one, 2.5 for two and 3 for three.
    float keep;
    int changeAfter, deleAfter, chooseAfter;
};
// Builds names such as streak7_stocks000. GoogleTest needs them unique and made of letters, digits
// and underscores, so two rows must not share the same streak and stocks.
std::string Name(const AwardCase& c) {
    return "streak" + std::to_string(c.winNum) + "_stocks" + std::to_string(c.change) +
           std::to_string(c.dele) + std::to_string(c.choose);
}
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of a row, so it must stay in the namespace of AwardCase.
void PrintTo(const AwardCase& c, std::ostream* os) {
    *os << Name(c);
}

class WinStreakTest : public GameMainTest, public ::testing::WithParamInterface<AwardCase> {};

TEST_P(WinStreakTest, AwardsMissingPropsWithOneTip) {
    const AwardCase& c = GetParam();
    GameMain* gm = Start();
    UserData& ud = UserData::Instance();
    ud.SeveInfo(GameInfo::changeBrick, c.change);
    ud.SeveInfo(GameInfo::deleBrick, c.dele);
    ud.SeveInfo(GameInfo::chooseBrick, c.choose);
    ud.SeveInfo(GameInfo::winNum, c.winNum);
    // The award is given on entering Play, so the stocks and the streak have to be written before
    // this switch.
    gm->SwitchToGameStatus(Status::Play);
    if (std::string(c.tip).empty()) {
        EXPECT_TRUE(g_seen.tips->shown.empty());
    } else {
        ASSERT_EQ(g_seen.tips->shown.size(), 1u);
        EXPECT_EQ(g_seen.tips->shown[0].first, c.tip);
        EXPECT_FLOAT_EQ(g_seen.tips->shown[0].second, c.keep);
    }
    EXPECT_EQ(ud.Get(GameInfo::changeBrick), c.changeAfter);
    EXPECT_EQ(ud.Get(GameInfo::deleBrick), c.deleAfter);
    EXPECT_EQ(ud.Get(GameInfo::chooseBrick), c.chooseAfter);
    // The stock must reach the saved preferences too, not just the object in memory.
    EXPECT_EQ(PlayerPrefs::GetInt("chooseBrick"), c.chooseAfter) << "saved";
}

// A streak of 3 offers the first prop, 5 adds the second and 7 the third, and a prop is given only
// when its stock is 0. So streak 5 with stocks 2, 0, 0 leaves the first at 2 and raises the second
// to 1, while streak 9 with 1, 1, 1 gives nothing and shows no tip. Streaks 2, 4 and 6 check the
// values just below each step.
INSTANTIATE_TEST_SUITE_P(
    Table, WinStreakTest,
    ::testing::Values(AwardCase{7, 0, 0, 0, "连胜奖励:更换砖块、消除砖块、三选一", 3.0f, 1, 1, 1},
                      AwardCase{5, 2, 0, 0, "连胜奖励:消除砖块", 2.0f, 2, 1, 0},
                      AwardCase{2, 0, 0, 0, "", 0, 0, 0, 0},
                      AwardCase{3, 0, 0, 0, "连胜奖励:更换砖块", 2.0f, 1, 0, 0},
                      AwardCase{6, 0, 0, 0, "连胜奖励:更换砖块、消除砖块", 2.5f, 1, 1, 0},
                      AwardCase{4, 0, 0, 0, "连胜奖励:更换砖块", 2.0f, 1, 0, 0},
                      AwardCase{9, 1, 1, 0, "连胜奖励:三选一", 2.0f, 1, 1, 1},
                      AwardCase{9, 1, 1, 1, "", 0, 1, 1, 1}),
    [](const ::testing::TestParamInfo<AwardCase>& info) { return Name(info.param); });

TEST_F(GameMainTest, StartUpRoutineEndsAfterSixtySeconds) {
    GameMain* gm = Start();
    EXPECT_EQ(gm->RunningCoroutineCount(), 1);
    // 3602 frames: the sixty seconds at 60 frames a second and two more as slack.
    for (int i = 0; i < 60 * 60 + 2; ++i) engine::Scene::Current().Step(1 / 60.0f);
    EXPECT_EQ(gm->RunningCoroutineCount(), 0);
    EXPECT_FALSE(gm->isShowAD);
}

TEST_F(GameMainTest, HelpersOfTheRoot) {
    GameMain* gm = Start();
    EXPECT_EQ(gm->LoadMaterialByNumber("ColorMaterial", 99), nullptr);
    // The size keeps its proportions: 1080 x 1920 is scaled by 0.6, 700 x 1000 by 0.8, and 500 x
    // 900 comes back as it is.
    EXPECT_EQ(gm->AutoResolution(1080, 1920), std::make_pair(648, 1152));
    GameMain fresh;
    EXPECT_EQ(fresh.AutoResolution(700, 1000), std::make_pair(560, 800));
    GameMain small;
    EXPECT_EQ(small.AutoResolution(500, 900), std::make_pair(500, 900));
    std::string played;
    gm->SoundPlayer = [&](const std::string& p) { played = p; };
    gm->PlaySoundByName("crash");
    EXPECT_EQ(played, "Assets/Resources/Game/Sound/crash");
    auto* extra = engine::GameObject::Create("extra");
    engine::Ref<engine::GameObject> r(extra);
    gm->StatusGameObjectList.push_back(r);
    // The list is empty at once, but the objects it held are destroyed by the next step, which is
    // why one runs before the Ref is checked.
    gm->ClearStatusGameObjectList();
    EXPECT_TRUE(gm->StatusGameObjectList.empty());
    engine::Scene::Current().Step(1 / 60.0f);
    EXPECT_FALSE(r);
}

}  // namespace
