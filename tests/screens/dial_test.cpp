// The lucky dial opened from the real hall: the day counter, the free and the
// video spins, the limit, the spin's travel at a fixed frame time, the snaps
// and the award granted once.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hall_fixture.h"
#include "screens/UIDial.h"
#include "screens/UIgetAward.h"

namespace {

// A platform that counts the videos shown, each watched to the end.
class CountingVideoPlatform : public ImmediateOppoPlatform {
  public:
    // The pointer is not owned, so the counter must outlive the platform it is given to.
    explicit CountingVideoPlatform(int* shown) : shown_(shown) {}
    void ShowVideo(OppoSDK& sdk, const std::string& id, OppoResult done) override {
        ++*shown_;
        ImmediateOppoPlatform::ShowVideo(sdk, id, std::move(done));
    }

  private:
    int* shown_;
};

// A tm counts years from 1900 and months from 0, so 2026/3/7 becomes 126, 2, 7. Noon by default
// keeps the date well away from midnight, and -1 leaves daylight saving to mktime.
std::time_t Day(int year, int month, int day, int hour = 12) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

float Angle(const UIDial* dial) {
    return dial->pan->transform()->localEulerAngles().z;
}

class DialTest : public HallFixture {
  protected:
    void SetUp() override {
        HallFixture::SetUp();
        // Tests that rebuild the hall by calling HallFixture::SetUp directly skip this line, so
        // those that depend on the date set the clock again themselves.
        Progression::Now = [] { return Day(2026, 3, 7); };
    }
    UIDial* Dial() const { return dynamic_cast<UIDial*>(Mgr()->GetUIByPath(UIDial::Path)); }
    UIDial* Open() {
        Frames(1);
        HallButton("dial")->Press();
        UIDial* dial = Dial();
        EXPECT_TRUE(dial) << "the hall's dial button opens the dial";
        Frames(1);
        return dial;
    }
    void Turn(UIDial* dial) {
        for (auto& b : dial->M_Buttons)
            if (b->gameObject()->name() == "turn") return b->Press();
        FAIL() << "no turn button";
    }
    // Spins from exactly `angle` so that the dial stops one frame later a
    // fifth of a degree further on.
    void StopAt(UIDial* dial, float angle) {
        dial->pan->transform()->set_localEulerAngles({0, 0, angle});
        // Speed 11 moves the dial by 11/60, about 0.18 degrees, in the first frame and then drops
        // by 2 to 9. The spin ends at 10 or less, so one frame is enough.
        dial->Spin(11);
        Frames(1);
        ASSERT_FALSE(dial->isTurn);
    }
};

TEST_F(DialTest, ANewDayShowsNoneUsedAndAFreeSpinThatNeedsNoVideo) {
    // The stored day is yesterday's with all three spins used, so opening the dial must both
    // replace the date and clear the count. Months and days are stored without leading zeros.
    Record().SeveInfoStr(GameInfoStr::todayData, "2026/3/6");
    Set(GameInfo::todayTurnPanNum, 3);
    int videos = 0;
    OppoSDK::Platform() = std::make_unique<CountingVideoPlatform>(&videos);
    UIDial* dial = Open();
    EXPECT_EQ(Record().GetStr(GameInfoStr::todayData), "2026/3/7");
    EXPECT_EQ(Record().Get(GameInfo::todayTurnPanNum), 0);
    EXPECT_EQ(dial->turnNum->text, "0/3");
    EXPECT_TRUE(dial->showFree->activeSelf());
    EXPECT_FALSE(dial->showAD->activeSelf());
    Turn(dial);
    EXPECT_TRUE(dial->isTurn);
    EXPECT_EQ(videos, 0) << "the first spin is free";
    EXPECT_EQ(Record().Get(GameInfo::todayTurnPanNum), 1) << "counted from its start";
    EXPECT_GE(dial->speed, 400);
    EXPECT_LE(dial->speed, 599);
    EXPECT_EQ(dial->speed, std::floor(dial->speed));
    for (auto& b : dial->M_Buttons) EXPECT_FALSE(b->interactable);
    Turn(dial);
    EXPECT_EQ(Record().Get(GameInfo::todayTurnPanNum), 1) << "ignored while spinning";
}

TEST_F(DialTest, LaterSpinsCostAVideoAndTheFourthIsRefused) {
    Record().SeveInfoStr(GameInfoStr::todayData, "2026/3/7");
    Set(GameInfo::todayTurnPanNum, 1);
    int videos = 0;
    OppoSDK::Platform() = std::make_unique<CountingVideoPlatform>(&videos);
    UIDial* dial = Open();
    EXPECT_EQ(dial->turnNum->text, "1/3");
    EXPECT_FALSE(dial->showFree->activeSelf());
    EXPECT_TRUE(dial->showAD->activeSelf());
    Turn(dial);
    EXPECT_EQ(videos, 1);
    EXPECT_TRUE(dial->isTurn);
    EXPECT_EQ(Record().Get(GameInfo::todayTurnPanNum), 2);

    // The new runtime replaces the hall, the record and the dial, so the clock, date, count and
    // platform are set up again. The old dial pointer must not be used until Open renews it.
    FreshRuntime();
    HallFixture::SetUp();
    Progression::Now = [] { return Day(2026, 3, 7); };
    Record().SeveInfoStr(GameInfoStr::todayData, "2026/3/7");
    Set(GameInfo::todayTurnPanNum, 3);
    videos = 0;
    OppoSDK::Platform() = std::make_unique<CountingVideoPlatform>(&videos);
    dial = Open();
    EXPECT_EQ(dial->turnNum->text, "3/3");
    Turn(dial);
    EXPECT_EQ(Tip(), std::optional<std::string>("次数达到上限，明天再来"));
    EXPECT_FALSE(dial->isTurn);
    EXPECT_EQ(videos, 0);
    EXPECT_EQ(Record().Get(GameInfo::todayTurnPanNum), 3);
}

// What the button offers is what a press does: the spent state before the
// press, and the count moving as soon as a spin is counted.
TEST_F(DialTest, TheButtonShowsTodaysStateBeforeThePressAndTheCountFollowsEachSpin) {
    struct Case {
        int used;
        const char* shown;  // the one mark on the button
    };
    // The cases cover both sides of each change: 0 is free, 1 and 2 cost a video, 3 is the limit,
    // and 7 shows that a stored count beyond the limit still counts as spent.
    for (const Case& c :
         {Case{0, "Free"}, Case{1, "AD"}, Case{2, "AD"}, Case{3, "Spent"}, Case{7, "Spent"}}) {
        SCOPED_TRACE(std::to_string(c.used) + " used");
        FreshRuntime();
        HallFixture::SetUp();
        Progression::Now = [] { return Day(2026, 3, 7); };
        Record().SeveInfoStr(GameInfoStr::todayData, "2026/3/7");
        Set(GameInfo::todayTurnPanNum, c.used);
        UIDial* dial = Open();
        ASSERT_TRUE(dial->showSpent);
        EXPECT_EQ(dial->showFree->activeSelf(), std::string(c.shown) == "Free");
        EXPECT_EQ(dial->showAD->activeSelf(), std::string(c.shown) == "AD");
        EXPECT_EQ(dial->showSpent->activeSelf(), std::string(c.shown) == "Spent");
        auto* face = dial->showFree->transform()->parent()->gameObject()->GetComponent<engine::Image>();
        ASSERT_TRUE(face);
        const bool grey = std::abs(face->color.r - face->color.g) < 0.05f;
        EXPECT_EQ(grey, std::string(c.shown) == "Spent") << "greyed exactly when spent";
        if (std::string(c.shown) == "Spent") {
            auto* label = dial->showSpent->GetComponentInChildren<engine::Text>(true);
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text, "次数达到上限，明天再来");
            continue;
        }
        Turn(dial);
        ASSERT_TRUE(dial->isTurn);
        const std::string counted = std::to_string(c.used + 1) + "/3";
        EXPECT_EQ(dial->turnNum->text, counted) << "the count moves with the spin, not after it";
        // Even the slowest spin, from speed 400, lasts 195 frames or 3.25 seconds, so after 2
        // seconds the dial is still turning.
        Run(2);
        EXPECT_EQ(dial->turnNum->text, counted) << "and stays through the spin";
    }
}

TEST_F(DialTest, AFailedVideoShowsItsReasonAndDoesNotSpin) {
    Record().SeveInfoStr(GameInfoStr::todayData, "2026/3/7");
    // With two used the spin needs a video, and a failed one must leave the count alone: 2 stays
    // 2.
    Set(GameInfo::todayTurnPanNum, 2);
    OppoSDK::Platform() = std::make_unique<FailingVideoPlatform>();
    UIDial* dial = Open();
    Turn(dial);
    EXPECT_EQ(Tip(), std::optional<std::string>("广告还没准备好"));
    EXPECT_FALSE(dial->isTurn);
    EXPECT_EQ(Record().Get(GameInfo::todayTurnPanNum), 2);
}

TEST_F(DialTest, TheTravelAtSixtyFramesASecondFollowsTheStartSpeed) {
    // Each frame moves the dial by speed/60 and then takes 2 off, until the speed is 10 or less.
    // From 400 that is 195 frames: 400 + 398 + ... + 12 = 40170, and 40170 / 60 = 669.5 degrees.
    // From 599 it is 295 frames with a sum of 89975, a little over four turns.
    const struct {
        int speed;
        int frames;
        double degrees;
    } cases[] = {{599, 295, 89975.0 / 60}, {400, 195, 669.5}};
    for (const auto& c : cases) {
        FreshRuntime();
        HallFixture::SetUp();
        UIDial* dial = Open();
        dial->Spin(c.speed);
        double travel = 0;
        float last = Angle(dial);
        int frames = 0;
        while (dial->isTurn && frames < 1000) {
            Frames(1);
            ++frames;
            // The frame that stops it starts the snap too: its end is where the spin stopped.
            float now = dial->isTurn ? Angle(dial) : dial->stopAngle;
            // Angles wrap at 360, so a step from 355 to 3 is counted as 3 - 355 + 360 = 8. A frame
            // turns the dial by at most 599/60, about 10 degrees, so a step cannot hide a whole
            // turn.
            travel += std::fmod(now - last + 360.0f, 360.0f);
            last = now;
        }
        EXPECT_EQ(frames, c.frames) << c.speed;
        EXPECT_NEAR(travel, c.degrees, 0.5) << c.speed;
        EXPECT_FLOAT_EQ(dial->turnSpeed, static_cast<float>(c.speed - 2 * c.frames)) << "2 a frame";
    }
}

TEST_F(DialTest, TheEffectFollowsTheSpeedAndTheWindowCannotBeClosedUntilTheAwardIsPaid) {
    UIDial* dial = Open();
    EXPECT_FALSE(dial->zhuanPanEffect->activeSelf());
    EXPECT_FALSE(dial->anniuEffect->activeSelf());
    ASSERT_TRUE(dial->effectSpeed) << "the particle system of the effect's first child";
    Turn(dial);
    EXPECT_TRUE(dial->zhuanPanEffect->activeSelf());
    EXPECT_TRUE(dial->anniuEffect->activeSelf()) << "the press effect restarts";
    Frames(1);
    EXPECT_FLOAT_EQ(dial->effectSpeed->rotationOverLifetime.zMultiplier, dial->turnSpeed / 10);
    // Closing mid-spin would lose a spin already counted.
    EXPECT_FALSE(dial->M_CloseButton->interactable);
    // A press on a button that is not interactable must do nothing, so the window is looked up
    // again afterwards instead of relying on the old pointer.
    dial->M_CloseButton->Press();
    Frames(1);
    EXPECT_TRUE(Dial());
    ASSERT_TRUE(Until([&] { return !dial->isTurn; }, 6));
    EXPECT_FALSE(dial->zhuanPanEffect->activeSelf());
    EXPECT_FALSE(dial->M_CloseButton->interactable) << "nor while the award shows";
    ASSERT_TRUE(Until([&] { return !Dial(); }, 4)) << "it closes itself once paid";

    FreshRuntime();
    HallFixture::SetUp();
    dial = Open();
    dial->M_CloseButton->Press();
    Frames(1);
    EXPECT_FALSE(Dial()) << "idle, the close button closes it";
}

// The face as drawn: turned to k x 60 degrees, sector k's picture is under the
// pointer, and each caption names its sector's award.
TEST_F(DialTest, EachSectorIsUnderThePointerAtItsAngleAndNamesItsAward) {
    UIDial* dial = Open();
    // In sector order from 0 to 5. Sectors 0 and 2 share a caption, so the position check below is
    // what tells them apart.
    const char* captions[] = {"道具", "200金币", "道具", "500金币", "收益翻倍", "稀有皮肤"};
    const engine::Vector3 centre = dial->pan->transform()->position();
    for (int k = 0; k < UIDial::kSectors; ++k) {
        EXPECT_NE(dial->awardTexts[static_cast<size_t>(k)]->text.find(captions[k]), std::string::npos) << k;
        EXPECT_TRUE(dial->awardImages[static_cast<size_t>(k)]->sprite) << k;
        dial->pan->transform()->set_localEulerAngles({0, 0, k * 60.0f});
        // The pictures turn with the face, so their positions are read again after each turn.
        const engine::Vector3 at = dial->awardImages[static_cast<size_t>(k)]->transform()->position();
        EXPECT_NEAR(at.x, centre.x, 1.0f) << "sector " << k << " straight above the centre";
        EXPECT_GT(at.y, centre.y) << "sector " << k;
        for (int other = 0; other < UIDial::kSectors; ++other) {
            if (other == k) continue;
            EXPECT_LT(dial->awardImages[static_cast<size_t>(other)]->transform()->position().y, at.y)
                << k << " over " << other;
        }
    }
}

TEST_F(DialTest, SnapRules) {
    // The angle goes to the nearest multiple of 60, halves upward: 30 gives 60 and 345 gives 360.
    // Below the 10 games passed as the last argument, the table turns stops away from 300: 285 /
    // 60 = 4.75 would round to 5, yet with no games the end is 240, and 315 ends at 0. Exactly 270
    // and 300 still give 300. With 10 games, 285 and 315 both end at 300.
    const struct {
        float angle;
        int numGames;
        float end;
    } cases[] = {
        {285, 0, 240}, {315, 0, 0},   {285, 10, 300}, {315, 10, 300},     {270, 0, 300},
        {300, 0, 300}, {345, 0, 360}, {29.9f, 0, 0},  {30, 10, 60},       {271, 9, 240},
        {299, 9, 240}, {329, 9, 0},   {330, 9, 360},  {359.99f, 10, 360},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UIDial::SnapAngle(c.angle, c.numGames, 10), c.end) << c.angle << " after " << c.numGames;
    }
    // A full turn is sector 0 again, so an end of 360 and an end of 0 name the same award.
    EXPECT_EQ(UIDial::SectorOf(360), 0);
    EXPECT_EQ(UIDial::SectorOf(300), 5);
}

// Stops of the real dial: where it snaps, what it shows and what it pays, once.
TEST_F(DialTest, AStopSnapsShowsTheAwardForTwoSecondsThenGrantsItOnceAndCloses) {
    // The snap rules seen on the real dial: 75 / 60 = 1.25 gives sector 1, and 170 / 60 = 2.83
    // gives sector 3. StopAt leaves the dial about 0.18 degrees beyond the angle listed.
    const struct {
        float angle;
        int numGames;
        int sector;
    } cases[] = {{285, 0, 4}, {315, 0, 0}, {285, 10, 5}, {270, 0, 5}, {345, 0, 0}, {75, 0, 1}, {170, 0, 3}};
    for (const auto& c : cases) {
        FreshRuntime();
        HallFixture::SetUp();
        Set(GameInfo::NumGames, c.numGames);
        Set(GameInfo::Gold, 50);
        // The kind of prop won is not known beforehand, so the three kinds are added up and
        // compared as one total.
        const int props = Progression::PropCount(0) + Progression::PropCount(1) + Progression::PropCount(2);
        UIDial* dial = Open();
        StopAt(dial, c.angle);
        Run(UIDial::kSnapSeconds + kFrame);
        EXPECT_EQ(dial->shownSector, c.sector) << c.angle;
        // Both sides are reduced by 360 because sector 0 can be reached at 0 or at 360.
        EXPECT_NEAR(std::fmod(Angle(dial), 360.0f), std::fmod(c.sector * 60.0f, 360.0f), 0.01f) << c.angle;
        ASSERT_TRUE(dial->showTransform->gameObject()->activeSelf());
        auto* caption = dial->showTransform->GetChild(1)->gameObject()->GetComponent<engine::Text>();
        EXPECT_EQ(caption->text, dial->awardTexts[static_cast<size_t>(c.sector)]->text);
        EXPECT_EQ(Record().Get(GameInfo::Gold), 50) << "nothing paid while it shows";
        // Stopping 0.1 seconds short of the end and then running 0.2 puts the two checks on either
        // side of the moment the dial pays and closes.
        Run(UIDial::kShowSeconds - 0.1f);
        EXPECT_TRUE(Dial()) << "open for the 2 s";
        Run(0.2f);
        EXPECT_FALSE(Dial()) << "closed after granting";
        Run(2);  // a prop flight lands
        const int gold = Record().Get(GameInfo::Gold);
        const int propsNow =
            Progression::PropCount(0) + Progression::PropCount(1) + Progression::PropCount(2);
        switch (c.sector) {
            case 0:
                EXPECT_GE(propsNow - props, 1);
                EXPECT_LE(propsNow - props, 3);
                EXPECT_EQ(gold, 50);
                break;
            case 1:
            case 3:
                EXPECT_EQ(gold, 50 + (c.sector == 1 ? 200 : 500));
                EXPECT_EQ(Hall()->gold->text, std::to_string(gold)) << "the hall shows it";
                break;
            case 4:
                // The total is kept as text. The runtime is fresh, so 600 is a single grant; a
                // second one would show as 1200.
                EXPECT_EQ(Record().GetStr(GameInfoStr::doubleGoldAllTime), "600") << "added once";
                EXPECT_TRUE(gm->isCountDown);
                EXPECT_TRUE(Hall()->countDownShow->transform()->parent()->gameObject()->activeSelf());
                break;
            case 5: {
                auto it = Record().MySkin.find("1005");
                EXPECT_TRUE(it != Record().MySkin.end() && it->second) << "the first rare skin";
                EXPECT_TRUE(Mgr()->GetUIByPath(UIgetAward::Path)) << "shown as a new skin";
                break;
            }
        }
        if (c.sector != 0) {
            EXPECT_EQ(propsNow, props) << c.angle;
        }
    }
}

}  // namespace
