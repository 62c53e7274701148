// The hall on the real start scene: its static display, the experience and
// grade-up animations, the next box, double gold, props, windows and keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "hall_fixture.h"
#include "screens/GetNewBox.h"
#include "screens/LevelItem.h"
#include "screens/MoveGold.h"
#include "screens/SkinItem.h"
#include "screens/UIPlay.h"
#include "support/scratch_dir.h"

using Status = SBGameStatus::GameStatus;

namespace {

// Drives the hall through its first frame and checks what it shows. A test first writes the stored
// record and the game root's lastGrade, lastExperience and goldNum, then runs one frame, in which
// the hall reads them and picks a static display or an animation. Values set after that frame
// would miss this choice. Later frames step the animations, while button presses, events and
// direct calls exercise the rest. The helpers read the hall's widgets afresh on each call.
class HallTest : public HallFixture {
  protected:
    engine::Slider* Bar() const { return Hall()->progress.get(); }
    std::string GradeText() const { return Hall()->grade->text; }
    float GradeScale() const { return Hall()->grade->transform()->localScale().x; }
    // The badge is the parent of the countdown text, so hiding it takes the text along.
    engine::GameObject* Badge() const { return Hall()->countDownShow->transform()->parent()->gameObject(); }
    // Coins of the current launch that are still alive.
    int CoinsAlive() const {
        int n = 0;
        for (auto& c : Hall()->moveGold->images)
            if (c) ++n;
        return n;
    }
    // Looks the icon up in the game's own box table, so the tests name boxes by key and hold no
    // picture paths.
    static std::string IconOf(const std::string& key) {
        return GameMain::Ins->polyPathCfg->getBoxcfg(key)->iconPoly;
    }
    // The texture the next-box image shows, for comparing pictures.
    const engine::Texture* NextBoxTexture() const {
        auto& s = Hall()->nextUnLockBrick->sprite;
        return s ? s->texture.get() : nullptr;
    }
    // Only the address is used, for comparison with the shown texture. This relies on the loader
    // handing out the same texture object for the same path.
    static const engine::Texture* TextureOf(const std::string& path) {
        return engine::Assets::Load<engine::Texture>(path).get();
    }
};

TEST_F(HallTest, OpensOnTheSceneLayerWithEveryButton) {
    EXPECT_EQ(Hall()->transform()->parent(), Mgr()->GetUIParent(KwBasic::UI::UIType::SceneUI));
    for (const char* name :
         {"StartBtn", "prop1Btn", "prop2Btn", "prop3Btn", "skin", "dial", "grade", "buff", "show"})
        EXPECT_TRUE(HallButton(name)) << name;
    // The checks wait one frame because the fixture leaves the hall open but not yet started.
    Frames(1);
    EXPECT_FALSE(Hall()->showUpgrade->activeSelf()) << "the grade-up burst waits for a grade-up";
    ASSERT_GE(Hall()->games.size(), 1u) << "cross-promotion icons to pick from";
    EXPECT_TRUE(Hall()->moveGold->item) << "the coin template is the flight's first child";
}

TEST_F(HallTest, BeforeAnyMatchShowsTheStoredValuesWithoutAnimationOrCoins) {
    Set(GameInfo::Grade, 2);
    Set(GameInfo::Experience, 33);
    Set(GameInfo::Gold, 1234);
    Set(GameInfo::deleBrick, 4);
    Set(GameInfo::changeBrick, 5);
    Set(GameInfo::chooseBrick, 6);
    // The value -1 in both fields marks that no match has been played. The asserts make sure the
    // fresh scene really starts from there.
    ASSERT_EQ(gm->lastGrade, -1);
    ASSERT_EQ(gm->goldNum, -1);
    Frames(1);
    EXPECT_EQ(GradeText(), "2");
    EXPECT_FLOAT_EQ(Bar()->maxValue, static_cast<float>(Progression::NeedOf(2)));
    EXPECT_FLOAT_EQ(Bar()->value(), 33) << "at once, not filling";
    EXPECT_EQ(Hall()->gold->text, "1234");
    EXPECT_EQ(Hall()->propsNum[0]->text, "4");
    EXPECT_EQ(Hall()->propsNum[1]->text, "5");
    EXPECT_EQ(Hall()->propsNum[2]->text, "6");
    // Two seconds is well beyond the 0.7 s coin delay and the fifty-frame fill, so an animation
    // that started late would be noticed.
    Run(2);
    EXPECT_FLOAT_EQ(Bar()->value(), 33);
    EXPECT_EQ(Hall()->moveGold->images.size(), 0u) << "no coins before the first result";
    EXPECT_EQ(Hall()->moveGold->transform()->childCount(), 1) << "only the coin template";
}

TEST_F(HallTest, AtTheTopGradeShowsMaxAndAFullBar) {
    int top = Progression::GradeTableLength();
    Set(GameInfo::Grade, top);
    Set(GameInfo::isMaxGrade, 1);
    Set(GameInfo::Experience, Progression::NeedOf(top));
    // One grade below the top would normally call for a grade-up animation; here the bar must be
    // full after the first frame all the same.
    gm->lastGrade = top - 1;  // an earlier award; the top grade animates no more
    gm->lastExperience = 0;
    Frames(1);
    EXPECT_EQ(GradeText(), "MAX");
    EXPECT_FLOAT_EQ(Bar()->value(), Bar()->maxValue);
}

TEST_F(HallTest, AfterAMatchWithoutGradeUpTheBarFillsInFiftyFrames) {
    Set(GameInfo::Grade, 1);
    Set(GameInfo::Experience, 30);
    gm->lastGrade = 1;
    gm->lastExperience = 10;
    Frames(1);
    EXPECT_EQ(GradeText(), "1");
    EXPECT_FLOAT_EQ(Bar()->maxValue, static_cast<float>(Progression::NeedOf(1)));
    EXPECT_NEAR(Bar()->value(), 10.4f, 1e-3) << "one step of (30 - 10) / 50 per frame";
    // With the first frame this makes 25 steps of 0.4: 10 + 25 * 0.4 = 20, halfway.
    Frames(24);
    EXPECT_NEAR(Bar()->value(), 20, 1e-3);
    // Now 49 steps have run and the bar stands at about 29.6, just short of its goal.
    Frames(24);
    EXPECT_LT(Bar()->value(), 30);
    // The 50th step reaches 30. The extra frame shows that the bar stops there and does not run on
    // to 30.4.
    Frames(2);
    EXPECT_FLOAT_EQ(Bar()->value(), 30);
    EXPECT_FALSE(Hall()->showUpgrade->activeSelf());
}

TEST_F(HallTest, AfterAGradeUpTheBarFillsTheOldGradeThenTheTextBouncesAndTheBarRefills) {
    // Grade 1 -> 2: 30 of 40 before, 5 of the next grade's need after.
    Set(GameInfo::Grade, 2);
    Set(GameInfo::Experience, 5);
    gm->lastGrade = 1;
    // The fill covers 40 - 30 = 10 in the old grade plus 5 in the new one. Spread over 50 steps,
    // that is 15 / 50 = 0.3 a frame.
    gm->lastExperience = 30;
    // The shown box is owned now, so the grade-up swaps the picture to the next one.
    gm->lastShowPolyKey = "triangle_2";
    // Ownership is recorded before the first frame, yet the old picture must still be shown until
    // the grade-up swaps it.
    Record().SeveBox("triangle_2");
    Frames(1);
    EXPECT_EQ(GradeText(), "1") << "the old grade first";
    EXPECT_FLOAT_EQ(Bar()->maxValue, 40);
    EXPECT_EQ(NextBoxTexture(), TextureOf(IconOf("triangle_2"))) << "the box shown before the match";
    float before = Bar()->value();
    EXPECT_GT(before, 30);
    // First phase: 10 of the 15 in all, 0.3 a frame: 34 steps to the old maximum.
    Frames(33);
    EXPECT_FLOAT_EQ(Bar()->maxValue, 40);
    EXPECT_GT(Bar()->value(), 39);
    // The 35th frame since the start switches the bar to the new maximum and sets off the burst;
    // the grade text animation is timed from about here.
    Frames(1);
    EXPECT_FLOAT_EQ(Bar()->maxValue, static_cast<float>(Progression::NeedOf(2))) << "the new grade's bar";
    EXPECT_LT(Bar()->value(), 1) << "refilling from 0";
    EXPECT_TRUE(Hall()->showUpgrade->activeSelf()) << "the burst plays";
    // The runs that follow sample one animation at about 0.25, 0.55, 1.0 and 1.6 s: shrinking,
    // small with the new text, overshooting, settled. Changing its timing means moving these
    // points too.
    Run(0.25f);
    EXPECT_LT(GradeScale(), 0.8f) << "the grade shrinks";
    EXPECT_EQ(GradeText(), "1");
    Run(0.3f);
    EXPECT_EQ(GradeText(), "2") << "changed when small";
    Run(0.45f);
    EXPECT_GT(GradeScale(), 1.05f) << "bounces past its size";
    Run(0.6f);
    EXPECT_NEAR(GradeScale(), 1, 1e-3);
    // The refill keeps the step of 0.3, so 5 is reached after about 17 frames, long before this
    // check.
    EXPECT_FLOAT_EQ(Bar()->value(), 5) << "the experience of the new grade";
    EXPECT_EQ(gm->lastShowPolyKey, "cross_1") << "the next box by unLockLevel";
    EXPECT_EQ(NextBoxTexture(), TextureOf(IconOf("cross_1")));
    EXPECT_NEAR(Hall()->nextUnLockBrick->transform()->localScale().x, 1, 1e-3);
}

// The burst's label is a text: it has to go with the pictures, not stay over
// the experience bar until the next start.
TEST_F(HallTest, TheGradeUpLabelIsReadThenFadesAndTheBurstGoes) {
    Set(GameInfo::Grade, 2);
    Set(GameInfo::Experience, 30);
    gm->lastGrade = 1;
    // 60 is already above the need of 40 at grade 1, so there is no old bar left to fill and the
    // burst starts on the very first frame.
    gm->lastExperience = 60;
    Frames(1);
    engine::GameObject* burst = Hall()->showUpgrade.get();
    ASSERT_TRUE(burst->activeSelf());
    engine::Text* label = nullptr;
    // The argument true also searches inactive children, so the label is found whatever its state.
    // It is picked by its text, so changing the wording in the scene means changing it here.
    for (engine::Text* t : burst->GetComponentsInChildren<engine::Text>(true))
        if (t->text == "等级提升！") label = t;
    ASSERT_TRUE(label) << "the burst carries the label";
    Run(0.5f);
    EXPECT_TRUE(label->gameObject()->activeInHierarchy());
    EXPECT_GT(label->color.a, 0.9f) << "readable at first";
    // About 2.5 s after the start the burst is inactive but not destroyed, which is why the
    // pointers to it and its label can still be read.
    Run(2.0f);
    EXPECT_FALSE(burst->activeSelf()) << "the burst is put away once faded";
    EXPECT_FALSE(label->gameObject()->activeInHierarchy());
    EXPECT_LT(label->color.a, 0.05f);
}

TEST_F(HallTest, GradeUpFromLeftoverBeyondTheOldNeedRefillsInFiftyFrames) {
    // 60 left over at grade 1 (need 40), then an award of 10: grade 2 with 30.
    Set(GameInfo::Grade, 2);
    Set(GameInfo::Experience, 30);
    gm->lastGrade = 1;
    // 60 + 10 - 40 = 30 is what remains for grade 2. The old bar cannot fill any further, so the
    // whole fifty steps go to the new grade.
    gm->lastExperience = 60;
    Frames(1);
    EXPECT_FLOAT_EQ(Bar()->maxValue, static_cast<float>(Progression::NeedOf(2)))
        << "the old bar was full already";
    EXPECT_TRUE(Hall()->showUpgrade->activeSelf());
    EXPECT_NEAR(Bar()->value(), 0.6f, 1e-3) << "30 over 50 steps from 0";
    // 49 steps of 0.6 make 29.4; the two frames after that reach 30 and must not pass it.
    Frames(48);
    EXPECT_NEAR(Bar()->value(), 29.4f, 1e-3);
    Frames(2);
    EXPECT_FLOAT_EQ(Bar()->value(), 30);
}

TEST_F(HallTest, NextBoxIsTheFirstLockedOneByLevelAndHiddenWhenAllAreOwned) {
    Frames(1);
    EXPECT_TRUE(Hall()->nextUnLockBrick->gameObject()->activeInHierarchy());
    EXPECT_EQ(gm->lastShowPolyKey, "triangle_2");
    EXPECT_EQ(NextBoxTexture(), TextureOf(IconOf("triangle_2")));

    // Only boxes marked isNeedGet can be locked, so recording those is enough to leave no next
    // box.
    for (const PolyStruct& p : gm->polyPathCfg->polyStructs)
        if (p.isNeedGet) Record().SeveBox(p.key);
    // The record alone does not change the display; the hall has already started and has to be
    // told to look again.
    Hall()->updateNextBrick(0);
    EXPECT_FALSE(Hall()->nextUnLockBrick->gameObject()->activeInHierarchy());
    EXPECT_FALSE(Hall()->nextBoxPanel->activeSelf()) << "its card goes with it";
    EXPECT_EQ(gm->lastShowPolyKey, "");
}

TEST_F(HallTest, NextBoxHiddenAtOpeningWhenEveryBoxIsOwned) {
    for (const PolyStruct& p : gm->polyPathCfg->polyStructs)
        if (p.isNeedGet) Record().SeveBox(p.key);
    // Here the boxes are owned before the hall starts, so its own opening must hide the picture
    // without a call to updateNextBrick.
    Frames(1);
    EXPECT_FALSE(Hall()->nextUnLockBrick->gameObject()->activeInHierarchy());
}

TEST_F(HallTest, DoubleGoldBadgeCountsDownFromTheStoredPeriod) {
    std::time_t now = 1'750'000'000;
    // The clock is pinned to a fixed moment and does not advance with the frames. It only decides
    // how much of the period is left at the start; from there the countdown runs on frame time.
    Progression::Now = [&now] { return now; };
    Record().SeveInfoStr(GameInfoStr::StartDoubleGoldTime, Progression::FormatDateTime(now - 100));
    Record().SeveInfoStr(GameInfoStr::doubleGoldAllTime, "600");
    Frames(1);
    EXPECT_TRUE(gm->isCountDown);
    EXPECT_TRUE(Badge()->activeSelf());
    // 600 s in all less the 100 s already gone leaves 500 s, which is 8 * 60 + 20 and reads 08:20.
    EXPECT_EQ(Hall()->allTime, 500);
    EXPECT_EQ(Hall()->countDownShow->text, "08:20");
    // Half a second must not change the text, as the countdown moves in whole seconds.
    Frames(30);
    EXPECT_EQ(Hall()->countDownShow->text, "08:20");
    // One second of frames (sixty 1/60 s steps may sum a hair under 1).
    Frames(31);
    EXPECT_EQ(Hall()->countDownShow->text, "08:19") << "the tick counts down before it shows";
    EXPECT_EQ(Hall()->allTime, 499);
}

TEST_F(HallTest, DoubleGoldEndsAtZeroAndHidesTheBadge) {
    std::time_t now = 1'750'000'000;
    Progression::Now = [&now] { return now; };
    // 598 of the 600 s have passed, which leaves two seconds to run out.
    Record().SeveInfoStr(GameInfoStr::StartDoubleGoldTime, Progression::FormatDateTime(now - 598));
    Record().SeveInfoStr(GameInfoStr::doubleGoldAllTime, "600");
    Frames(1);
    ASSERT_TRUE(Badge()->activeSelf());
    // Just over the two seconds left. The period ends first, and the badge gets another 0.3 s to
    // shrink before it is checked.
    Run(2.05f);
    EXPECT_FALSE(gm->isCountDown);
    Run(0.3f);
    EXPECT_FALSE(Badge()->activeSelf()) << "shrunk away";
    // The shrinking must be undone once the badge is hidden, or the next period would show it at
    // no size.
    EXPECT_FLOAT_EQ(Badge()->transform()->localScale().x, 1) << "ready for the next period";
}

TEST_F(HallTest, NoDoubleGoldHidesTheBadge) {
    Frames(1);
    EXPECT_FALSE(gm->isCountDown);
    EXPECT_FALSE(Badge()->activeSelf());
}

TEST_F(HallTest, PropButtonsGrantThreeAtOnceWithTheImmediateBridge) {
    Frames(1);
    const struct {
        const char* button;
        GameInfo stock;
        int label;
    } cases[] = {{"prop1Btn", GameInfo::deleBrick, 0},
                 {"prop2Btn", GameInfo::changeBrick, 1},
                 {"prop3Btn", GameInfo::chooseBrick, 2}};
    for (const auto& c : cases) {
        int before = Record().Get(c.stock);
        // No frame runs between the press and the checks: the bridge answers inside the call, so
        // the stock and its label are both updated when Press returns.
        HallButton(c.button)->Press();
        EXPECT_EQ(Record().Get(c.stock), before + 3) << c.button;
        EXPECT_EQ(Hall()->propsNum[static_cast<size_t>(c.label)]->text, std::to_string(before + 3))
            << c.button;
    }
}

TEST_F(HallTest, AFailedVideoShowsItsReasonAndGrantsNothing) {
    Frames(1);
    // Replaces the platform after the hall has started, so the press itself must look up the
    // current one.
    OppoSDK::Platform() = std::make_unique<FailingVideoPlatform>();
    int before = Record().Get(GameInfo::chooseBrick);
    HallButton("prop3Btn")->Press();
    EXPECT_EQ(Record().Get(GameInfo::chooseBrick), before);
    EXPECT_EQ(Hall()->propsNum[2]->text, std::to_string(before));
    EXPECT_EQ(Tip(), std::optional<std::string>("广告还没准备好"));
}

TEST_F(HallTest, WindowsMissingFromTheBuildAnswerWithATip) {
    Frames(1);
    // The game's assets without the three windows the side buttons open.
    testsupport::ScratchDir scratch("hall-missing");
    const std::filesystem::path& dir = scratch.path();
    ASSERT_FALSE(dir.empty()) << "no scratch folder";
    // Works on a full copy, so deleting the windows leaves the real assets alone and everything
    // else the hall loads is still there.
    std::filesystem::copy(engine::Assets::Root(), dir, std::filesystem::copy_options::recursive);
    for (const char* window : {"UISkin", "UIDial", "UILevel"})
        std::filesystem::remove(dir / "Resources/Game/UI" / (std::string(window) + ".prefab"));
    engine::Assets::SetRoot(dir.string());
    const struct {
        const char* button;
        const char* path;
    } cases[] = {{"skin", UIHall::SkinPath}, {"dial", UIHall::DialPath}, {"grade", UIHall::LevelPath}};
    for (const auto& c : cases) {
        // Guards the set-up: if a window could still be loaded, the press would open it and the
        // tip would not be tested.
        ASSERT_FALSE(engine::Assets::Exists(c.path)) << c.path;
        // The three buttons give the same message, so the text of an open tip is wiped first.
        // Otherwise the answer to the previous button would pass for this one.
        if (auto* open = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path))) open->TipContent.clear();
        HallButton(c.button)->Press();
        EXPECT_EQ(Tip(), std::optional<std::string>("敬请期待")) << c.button;
        EXPECT_FALSE(Mgr()->GetUIByPath(c.path)) << c.button;
    }
}

// A stand-in window at the shop's and the level screen's paths, in a root of its own.
class HallWindowsTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        ASSERT_FALSE(dir_.empty()) << "no scratch folder";
        std::filesystem::create_directories(dir_ / "Resources/Game/UI");
        for (const char* name : {"UISkin", "UILevel"}) {
            // The smallest prefab the tests need: a RectTransform with a UIBase component, named
            // after its file. The dial gets none, as no test here opens it.
            std::ofstream(dir_ / "Resources/Game/UI" / (std::string(name) + ".prefab"))
                << R"({"name": ")" << name
                << R"(", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "UIBase"}]})";
        }
        engine::Assets::AddRoot(dir_.string());
    }
    // Has to stay above dir_: members are initialised in the order they are declared, and dir_
    // takes its path from this one.
    testsupport::ScratchDir scratch_{"hall-windows"};
    const std::filesystem::path dir_ = scratch_.path();
};

TEST_F(HallWindowsTest, ShopAndLevelScreenGetTheHallsCallbacksUntilTheHallGoes) {
    Set(GameInfo::Gold, 300);
    Frames(1);
    // Registered under the test's own address before the shop opens. If opening the shop merely
    // added a handler, the Invoke below would reach this one and fail the test.
    SkinItem::changeGold.Add(this, [](int) { FAIL() << "an old handler is replaced"; });
    HallButton("skin")->Press();
    EXPECT_TRUE(Mgr()->GetUIByPath(UIHall::SkinPath)) << "the shop opens";
    // 300 - 200 = 100 appears in the hall's counter, which shows that the event reaches the hall.
    SkinItem::changeGold.Invoke(-200);
    EXPECT_EQ(Hall()->gold->text, "100");
    // The shop takes its own gold handler away when it closes.
    Mgr()->GetUIByPath(UIHall::SkinPath)->Close();

    HallButton("grade")->Press();
    EXPECT_TRUE(Mgr()->GetUIByPath(UIHall::LevelPath));
    // With every box owned, the refresh has a visible result: the next-box picture disappears.
    for (const PolyStruct& p : gm->polyPathCfg->polyStructs)
        if (p.isNeedGet) Record().SeveBox(p.key);
    LevelItem::GetBoxEvent.Invoke(0);
    EXPECT_FALSE(Hall()->nextUnLockBrick->gameObject()->activeInHierarchy())
        << "the hall's next box refreshed";
    // The level screen's own refresh goes with it.
    Mgr()->GetUIByPath(UIHall::LevelPath)->Close();
    Frames(1);

    // Starting a match closes the hall. Both events are static and outlive it, so a handler left
    // behind would call into a destroyed object.
    HallButton("StartBtn")->Press();
    Frames(1);
    EXPECT_TRUE(SkinItem::changeGold.empty()) << "nothing left pointing at the closed hall";
    EXPECT_TRUE(LevelItem::GetBoxEvent.empty());
}

TEST_F(HallTest, BuffAndShowButtonsExplainWithTips) {
    Frames(1);
    // Starts a ten-minute period first, so that the button has a running one to explain.
    Hall()->ChangeDoubleGold(600);
    HallButton("buff")->Press();
    EXPECT_EQ(Tip(), std::optional<std::string>("当前是双倍收益时间"));
    // Wiped so that the second check cannot be met by the first button's text.
    dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path))->TipContent.clear();
    Hall()->GetBox->Obj->SetActive(true);  // the panel of a running attempt
    HallButton("show")->Press();
    EXPECT_EQ(Tip(), std::optional<std::string>("连胜3场即可获得"));
}

TEST_F(HallTest, ButtonsPlayTheClickSound) {
    std::vector<std::string> played;
    gm->SoundPlayer = [&](const std::string& path) { played.push_back(path); };
    Frames(1);
    HallButton("prop1Btn")->Press();
    ASSERT_FALSE(played.empty());
    // Only the first sound is compared, so others that follow from the reward do not matter.
    EXPECT_EQ(played.front(), "Assets/Resources/Game/Sound/ClickMusic");
}

TEST_F(HallTest, StartButtonStartsAMatchAndClosesTheHallEachTime) {
    // The second round runs on the hall that was opened after the first match, proving that its
    // start button is wired up again.
    for (int match = 0; match < 2; ++match) {
        Frames(1);
        ASSERT_TRUE(Hall()) << "match " << match;
        HallButton("StartBtn")->Press();
        EXPECT_EQ(gm->GameStatus, Status::Play);
        // The status changes within the press, but the hall is only looked for again a frame
        // later.
        Frames(1);
        EXPECT_EQ(Hall(), nullptr);
        ASSERT_TRUE(gm->playwindow);
        EXPECT_TRUE(gm->playwindow->GetComponent<UIPlay>());
        gm->SwitchToGameStatus(Status::OverLoading);
        // Passing Over leads on to Hall within this call; no frame is needed in between.
        gm->SwitchToGameStatus(Status::Over);
        EXPECT_EQ(gm->GameStatus, Status::Hall);
    }
}

TEST_F(HallTest, CoinsFlyAfterAResultCountedByTwenties) {
    const struct {
        int goldNum;
        int coins;
    } cases[] = {{45, 2}, {10, 1}, {400, 20}};
    // One coin stands for twenty gold with the rest dropped: 45 gives 2 and 400 gives 20. For 10
    // the division gives 0, but one coin still flies.
    for (const auto& c : cases) {
        // Coins are launched only when a hall starts, so each case needs a new runtime and scene.
        // SetUp is called by hand because the test framework runs it once per test.
        FreshRuntime();
        SetUp();
        gm->goldNum = c.goldNum;
        Frames(1);
        Run(0.6f);
        EXPECT_EQ(Hall()->moveGold->images.size(), 0u) << "not before 0.7 s";
        // Brings the time to about 0.77 s, just past the launch.
        Run(0.15f);
        EXPECT_EQ(Hall()->moveGold->images.size(), static_cast<size_t>(c.coins)) << c.goldNum;
        EXPECT_EQ(Hall()->moveGold->gold.get(), Hall()->gold->transform()->GetChild(0))
            << "to the counter's coin";
    }
}

TEST_F(HallTest, ChangeGoldAddsToTheShownNumberOnly) {
    Set(GameInfo::Gold, 100);
    Frames(1);
    // Moves the label from 100 to 500 while the stored 100 stays, so whoever calls this has to
    // store the gold separately.
    Hall()->ChangeGold(400);
    EXPECT_EQ(Hall()->gold->text, "500");
    EXPECT_EQ(Record().Get(GameInfo::Gold), 100);
}

TEST_F(HallTest, PropFlightAddsThePrizeWhenItLands) {
    Frames(1);
    int before = Record().Get(GameInfo::changeBrick);
    // The first argument picks the prop, in the order of propsNum, and the second is the amount:
    // two of prop 1, which is changeBrick.
    Hall()->getProp(1, 2);
    EXPECT_TRUE(Hall()->propImage->gameObject()->activeSelf());
    Run(0.75f);
    EXPECT_EQ(Record().Get(GameInfo::changeBrick), before) << "still flying";
    // About 1.55 s after the launch. The stock, the label and the hidden picture are checked
    // together, as all three change on landing.
    Run(0.8f);
    EXPECT_EQ(Record().Get(GameInfo::changeBrick), before + 2);
    EXPECT_EQ(Hall()->propsNum[1]->text, std::to_string(before + 2));
    EXPECT_FALSE(Hall()->propImage->gameObject()->activeSelf());
}

TEST_F(HallTest, PropFlightCutShortByStartStillDeliversThePrize) {
    Frames(1);
    int before = Record().Get(GameInfo::deleBrick);
    Hall()->getProp(0, 3);
    // At 0.5 s the picture is still in the air, so the landing cannot have paid out yet. The prize
    // must be credited as the hall closes.
    Run(0.5f);
    HallButton("StartBtn")->Press();
    Frames(2);
    EXPECT_EQ(Record().Get(GameInfo::deleBrick), before + 3);
}

TEST_F(HallTest, DebugKeysWorkOnlyWithDevKeysOn) {
    DevKeys::Enabled() = false;
    Frames(1);
    engine::Input::QueueKey("q", true);
    engine::Input::QueueKey("a", true);
    // Queued keys are taken up by the next frame, so the checks have to come after it.
    Frames(1);
    EXPECT_FALSE(gm->isCountDown) << "Q ignored";
    EXPECT_FALSE(Badge()->activeSelf());
    EXPECT_EQ(Hall()->moveGold->images.size(), 0u) << "A ignored";
    // Both keys are let go and a frame is run, so the second half begins with new presses and not
    // with keys still held down.
    engine::Input::QueueKey("q", false);
    engine::Input::QueueKey("a", false);
    Frames(1);

    DevKeys::Enabled() = true;
    engine::Input::QueueKey("q", true);
    engine::Input::QueueKey("a", true);
    Frames(1);
    EXPECT_TRUE(gm->isCountDown);
    EXPECT_TRUE(Badge()->activeSelf());
    // Q starts a full 600 s period, and A launches its ten coins at once, without the delay used
    // after a match.
    EXPECT_EQ(Hall()->countDownShow->text, "10:00");
    EXPECT_EQ(Hall()->moveGold->images.size(), 10u);
}

}  // namespace
