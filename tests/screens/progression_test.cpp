// The economy rules on the real game root and its configuration records, with
// the clock and the dice fixed; every value is read back from the store too.
#include "screens/Progression.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/UserData.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "game/GameMain.h"
#include "screens/UI_Tip.h"
#include "support/start_scene.h"
#include "ui/UIMgr.h"

using engine::PlayerPrefs;

namespace {

// Takes the place of the tip service and keeps text and duration in call order, so a test can
// check the exact sequence of tips or that none came.
struct RecordingTips : ITipService {
    std::vector<std::pair<std::string, float>> shown;
    void ShowTip(const std::string& text, float seconds) override { shown.emplace_back(text, seconds); }
};

// A local wall-clock moment.
std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
    // `tm` counts years from 1900 and months from 0, hence the two subtractions: March 2024
    // becomes 124 and 2.
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets `mktime` work out whether daylight saving applies on that date. A fixed 0 would move
    // summer moments by an hour in zones that use it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Fixture for the economy rules. `SetUp` builds a fresh start scene and points the clock and the
// dice of `Progression` at members of the fixture. The lambdas read those members at the moment of
// the call, so a test moves time by changing `now` and decides draws by filling `dice`.
class ProgressionTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
        auto t = std::make_unique<RecordingTips>();
        // The raw pointer is taken before the move, because afterwards `gm->Tips` owns the
        // recorder. `tips` is valid for as long as that recorder stays installed; a test that puts
        // another service into `gm->Tips` must not use it again.
        tips = t.get();
        gm->Tips = std::move(t);
        // A test may change the task's numbers: the record is loaded afresh for every test.
        task = gm->taskCfg;
        now = Local(2024, 3, 7, 14, 5, 9);
        Progression::Now = [this] { return now; };
        // The planned value is returned without a check against lo..hi, so a test has to supply
        // values that fit. The bounds go into `draws` before the empty check, which means that an
        // unplanned draw is recorded too.
        Progression::RandomRange = [this](int lo, int hi) {
            draws.emplace_back(lo, hi);
            if (dice.empty()) {
                // A non-fatal failure: the test is marked failed, yet the rule under test still
                // receives a valid number, the lower bound, and runs to its end.
                ADD_FAILURE() << "unexpected draw " << lo << ".." << hi;
                return lo;
            }
            int v = dice.front();
            dice.pop_front();
            return v;
        };
    }
    // Fetches the instance anew for each access, so that reads after `UserData::ResetInstance()`
    // reach the current object and not an earlier one.
    UserData& ud() { return UserData::Instance(); }
    int Get(GameInfo info) { return ud().Get(info); }
    void Set(GameInfo info, int v) { ud().SeveInfo(info, v); }
    const std::string& GetStr(GameInfoStr info) { return ud().GetStr(info); }
    // Drops the durations, so that whole lists of tips can be compared by text; tests that care
    // about the seconds read `tips->shown`.
    std::vector<std::string> TipTexts() const {
        std::vector<std::string> out;
        for (auto& [text, seconds] : tips->shown) out.push_back(text);
        return out;
    }

    GameMain* gm = nullptr;
    RecordingTips* tips = nullptr;
    // Shares the record with `gm->taskCfg`: numbers written here are the ones the rules under test
    // then read.
    std::shared_ptr<TaskCfg> task;
    std::time_t now = 0;
    // Results for the coming draws, front first. Their order must match the order in which the
    // rule draws.
    std::deque<int> dice;
    // The bounds asked for, one pair per draw, in order. Tests use them to check the range as well
    // as the number of draws.
    std::vector<std::pair<int, int>> draws;
};

// ---- Experience and grade -------------------------------------------------------

struct ExperienceCase {
    // Also becomes the suffix of the generated test name, so GoogleTest needs it unique within the
    // suite and made of letters, digits and underscores.
    const char* name;
    // Entry g is the experience needed to leave grade g. The length of the table is therefore the
    // end grade: with two entries, grade 2 is the end.
    std::vector<int> table;
    int grade, experience, gain;
    int wantGrade, wantExperience;
};
// GoogleTest finds `PrintTo` by argument-dependent lookup, so it has to stay in the namespace of
// its type. Without it the parameter would be printed as raw bytes.
void PrintTo(const ExperienceCase& c, std::ostream* os) {
    *os << c.name;  // readable test lines
}

class ExperienceAward : public ProgressionTest, public ::testing::WithParamInterface<ExperienceCase> {};

// Each row runs on a fresh fixture. The award is checked in three places: the values in memory,
// the stored values, and `lastGrade` and `lastExperience`, which must hold the state from before
// the award.
TEST_P(ExperienceAward, AtMostOneGradePerAwardAndAFullBarAtTheEnd) {
    const ExperienceCase& c = GetParam();
    task->LevelsExperience = c.table;
    Set(GameInfo::Grade, c.grade);
    Set(GameInfo::Experience, c.experience);
    Progression::AwardExperience(c.gain);
    EXPECT_EQ(Get(GameInfo::Grade), c.wantGrade);
    EXPECT_EQ(Get(GameInfo::Experience), c.wantExperience);
    EXPECT_EQ(PlayerPrefs::GetInt("Grade"), c.wantGrade) << "written through";
    EXPECT_EQ(PlayerPrefs::GetInt("Experience"), c.wantExperience);
    EXPECT_EQ(gm->lastGrade, c.grade) << "the values before the award";
    EXPECT_EQ(gm->lastExperience, c.experience);
}

// A grade is gained when the sum is above the need, not equal to it: 90 + 30 = 120 passes 100 and
// leaves 20 at grade 1, while 90 + 10 = 100 stays at grade 0. In the second row 220 - 100 = 120 is
// already above the next need of 50 but waits for another award. At the end grade the sum is
// capped at the last need: 150 + 500 becomes 200, while 150 + 20 = 170 fits.
INSTANTIATE_TEST_SUITE_P(
    Table, ExperienceAward,
    ::testing::Values(ExperienceCase{"GradeUpKeepsTheRest", {100, 200, 300}, 0, 90, 30, 1, 20},
                      ExperienceCase{"NoSecondGradeInOneAward", {100, 50, 300}, 0, 90, 130, 1, 120},
                      ExperienceCase{"ExactlyTheNeedStaysBelow", {100, 200}, 0, 90, 10, 0, 100},
                      ExperienceCase{"LastRowGradesUpToTheEnd", {100, 200}, 1, 150, 80, 2, 30},
                      ExperienceCase{"AtTheEndTheBarStaysFull", {100, 200}, 2, 150, 500, 2, 200},
                      ExperienceCase{"AtTheEndBelowTheNeedAdds", {100, 200}, 2, 150, 20, 2, 170}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag alone stops the award, even at grade 0. It stops before the previous values are noted,
// so `lastGrade` and `lastExperience` keep their initial -1.
TEST_F(ProgressionTest, MaxGradeTakesNoExperienceAndKeepsTheLastValues) {
    Set(GameInfo::isMaxGrade, 1);
    Set(GameInfo::Experience, 5);
    Progression::AwardExperience(1000);
    EXPECT_EQ(Get(GameInfo::Experience), 5);
    EXPECT_EQ(Get(GameInfo::Grade), 0);
    EXPECT_EQ(gm->lastGrade, -1);
    EXPECT_EQ(gm->lastExperience, -1);
}

// Grades below the table length read as numbers and the length itself as "MAX". Needs past the end
// fall back to the last entry, so a caller gets a usable number for a grade without a row of its
// own.
TEST_F(ProgressionTest, GradeTextNeedsAndTheShippedTable) {
    int len = Progression::GradeTableLength();
    ASSERT_EQ(len, static_cast<int>(task->LevelsExperience.size()));
    ASSERT_GT(len, 1);
    EXPECT_EQ(Progression::GradeText(), "0");
    EXPECT_EQ(Progression::CurrentNeed(), task->LevelsExperience[0]);
    EXPECT_EQ(Progression::NeedOf(1), task->LevelsExperience[1]);
    EXPECT_EQ(Progression::GradeText(len - 1), std::to_string(len - 1));
    EXPECT_EQ(Progression::GradeText(len), "MAX");
    EXPECT_EQ(Progression::NeedOf(len), task->LevelsExperience.back()) << "the last need at the end";
    Set(GameInfo::Grade, len + 3);  // a stored grade past a shortened table reads as its end
    EXPECT_EQ(Progression::GradeText(), "MAX");
    EXPECT_EQ(Progression::CurrentNeed(), task->LevelsExperience.back());
    // Empties the live record, the case in which there is no last entry to fall back on. The need
    // must then be 0.
    task->LevelsExperience.clear();
    EXPECT_EQ(Progression::CurrentNeed(), 0);
    Progression::AwardExperience(10);  // no table: nothing to award against
    EXPECT_EQ(Get(GameInfo::Experience), 0);
}

// ---- Boxes --------------------------------------------------------------------

TEST_F(ProgressionTest, GradeUpUnlocksTheBoxesOfItsGradeAndTheNextOneIsInLevelOrder) {
    // The shipped shapes: triangle_2 at grade 1; cross_1 and polygon_2 at 2; round_1 (row 3)
    // and round_2, semicircle_2 (rows 9, 10) at 3.
    const auto& rows = gm->polyPathCfg->polyStructs;
    // Looks up the unlock level by key. -1 for a missing key makes the assertions below fail with
    // a clear value if the shipped records change.
    auto level = [&](const std::string& key) {
        for (auto& r : rows)
            if (r.key == key) return r.unLockLevel;
        return -1;
    };
    // Preconditions on the shipped data. The grades reached further down are chosen for these
    // levels, so a changed record stops the test here and not at a misleading later check.
    ASSERT_EQ(level("triangle_2"), 1);
    ASSERT_EQ(level("cross_1"), 2);
    ASSERT_EQ(level("round_1"), 3);
    EXPECT_EQ(Progression::NextBoxToUnlock(), "triangle_2");

    // Equal needs make the steps easy to follow: 50 stays at grade 0, then 50 + 60 = 110 gives
    // grade 1 with 10 left. Each further 100 makes 110 again, which gains one grade and leaves 10.
    task->LevelsExperience = {100, 100, 100, 100};
    Progression::AwardExperience(50);  // no grade: nothing unlocks
    EXPECT_FALSE(ud().ownBox.at("triangle_2"));
    Progression::AwardExperience(60);
    EXPECT_EQ(Get(GameInfo::Grade), 1);
    EXPECT_TRUE(ud().ownBox.at("triangle_2"));
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraPlayerBoxtriangle_2"), 1);
    EXPECT_FALSE(ud().ownBox.at("cross_1"));
    EXPECT_EQ(Progression::NextBoxToUnlock(), "cross_1") << "first of level 2 in row order";

    Progression::AwardExperience(100);
    Progression::AwardExperience(100);
    EXPECT_EQ(Get(GameInfo::Grade), 3);
    EXPECT_TRUE(ud().ownBox.at("polygon_2"));
    EXPECT_TRUE(ud().ownBox.at("round_2"));
    EXPECT_FALSE(ud().ownBox.at("triangle_3"));
    EXPECT_EQ(Progression::NextBoxToUnlock(), "triangle_3");
    // Checks the whole table, so a box unlocked too early shows up as well. Rows without
    // `isNeedGet` are owned whatever their level; the others are owned up to level 3, the grade
    // reached.
    for (auto& r : rows) EXPECT_EQ(ud().ownBox.at(r.key), !r.isNeedGet || r.unLockLevel <= 3) << r.key;
}

// Grade 2 is the end of a table with two entries and the bar is already full at 20, so the award
// changes neither. It must still unlock by grade, which restores boxes missing from the record,
// here after `ClearAllBoxInfo`.
TEST_F(ProgressionTest, AtTheTableEndAnAwardUnlocksTheBoxesAgain) {
    task->LevelsExperience = {10, 20};
    Set(GameInfo::Grade, 2);
    Set(GameInfo::Experience, 20);
    ud().ClearAllBoxInfo();
    ASSERT_FALSE(ud().ownBox.at("triangle_2"));
    Progression::AwardExperience(5);
    EXPECT_EQ(Get(GameInfo::Experience), 20);
    EXPECT_TRUE(ud().ownBox.at("triangle_2"));
    EXPECT_TRUE(ud().ownBox.at("cross_1"));
    EXPECT_FALSE(ud().ownBox.at("round_1")) << "grade 2 reaches level 2 only";
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraPlayerBoxcross_1"), 1);
}

// With nothing left to unlock the result is an empty key, which callers have to handle before
// looking up a row.
TEST_F(ProgressionTest, EveryBoxOwnedLeavesNoNextBox) {
    for (auto& r : gm->polyPathCfg->polyStructs) ud().SeveBox(r.key);
    EXPECT_EQ(Progression::NextBoxToUnlock(), "");
}

// ---- Match reward -------------------------------------------------------------

struct RewardCase {
    const char* name;
    bool won;
    bool doubled;
    int wantGold;
    int wantExperience;
};
void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.name;  // readable test lines
}

class MatchRewardGold : public ProgressionTest, public ::testing::WithParamInterface<RewardCase> {};

// Gold is doubled while `isCountDown` is set, experience is not: a win pays 100 or 200 gold with
// 30 experience, a loss 30 or 60 with 10. `goldNum` holds the gold of this match, while the stock
// grows from 7.
TEST_P(MatchRewardGold, WinOrLossConfigDoubledInDoubleGold) {
    const RewardCase& c = GetParam();
    task->winCfg = {100, 30, 30};
    task->fileCfg = {30, 10, 10};
    // A need far above the 30 or 10 awarded, so that no grade is gained and the experience can be
    // read back as paid.
    task->LevelsExperience = {1000};
    gm->isCountDown = c.doubled;
    Set(GameInfo::Gold, 7);
    dice = {99};  // the prop chance misses
    Progression::MatchReward r = Progression::PayMatchReward(c.won);
    EXPECT_EQ(r.gold, c.wantGold);
    EXPECT_EQ(r.propPicture, -1);
    EXPECT_EQ(gm->goldNum, c.wantGold);
    EXPECT_EQ(Get(GameInfo::Gold), 7 + c.wantGold);
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 7 + c.wantGold);
    EXPECT_EQ(Get(GameInfo::Experience), c.wantExperience) << "experience is never doubled";
    // One draw in total: a missed chance must not go on to draw which prop to give.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], std::make_pair(0, 99));
}

INSTANTIATE_TEST_SUITE_P(Table, MatchRewardGold,
                         ::testing::Values(RewardCase{"Win", true, false, 100, 30},
                                           RewardCase{"WinDoubled", true, true, 200, 30},
                                           RewardCase{"Loss", false, false, 30, 10},
                                           RewardCase{"LossDoubled", false, true, 60, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PropCase {
    const char* name;
    float chance;
    int r;
    // Serves as the second die and as the expected `propPicture`, since both use the same index
    // and a miss reports -1.
    int k;  // -1: no second draw
    GameInfo stock;
};
void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.name;  // readable test lines
}

class MatchRewardProp : public ProgressionTest, public ::testing::WithParamInterface<PropCase> {};

// The prop is won when the chance is at least the draw, so a draw of 0 wins even at chance 0. The
// second draw picks the prop: 0 change, 1 choose, 2 delete.
TEST_P(MatchRewardProp, ChanceIsAtLeastTheDrawAndThePictureOrderPicksTheProp) {
    const PropCase& c = GetParam();
    task->winCfg.P_prop = c.chance;
    dice = {c.r};
    // Queued just for rows that should win. An unexpected win then fails on the empty queue, and
    // an unexpected miss leaves a die behind for the check below.
    if (c.k >= 0) dice.push_back(c.k);
    Progression::MatchReward r = Progression::PayMatchReward(true);
    EXPECT_EQ(r.propPicture, c.k);
    EXPECT_TRUE(dice.empty()) << "every planned draw taken";
    // Looks at all three stocks, so a prop credited to the wrong one fails twice: once where it is
    // missing and once where it landed.
    for (GameInfo s : {GameInfo::changeBrick, GameInfo::chooseBrick, GameInfo::deleBrick}) {
        int want = (c.k >= 0 && s == c.stock) ? 1 : 0;
        EXPECT_EQ(Get(s), want) << KeyName(s);
        EXPECT_EQ(PlayerPrefs::GetInt(KeyName(s)), want) << KeyName(s);
    }
    if (c.k >= 0) {
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[1], std::make_pair(0, 2));
    }
}

// The chance is compared as a fraction: 29.9 misses a draw of 30, though rounding it first would
// give a hit. 99 is certain because it is also the highest draw.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchRewardProp,
    ::testing::Values(PropCase{"EqualHitsGivesChange", 30, 30, 0, GameInfo::changeBrick},
                      PropCase{"AboveMisses", 30, 31, -1, GameInfo::Count},
                      PropCase{"FractionalChanceGivesChoose", 30.5f, 30, 1, GameInfo::chooseBrick},
                      PropCase{"ZeroChanceStillHitsZeroGivesDelete", 0, 0, 2, GameInfo::deleBrick},
                      PropCase{"ZeroChanceMissesOne", 0, 1, -1, GameInfo::Count},
                      PropCase{"NinetyNineIsCertain", 99, 99, 1, GameInfo::chooseBrick},
                      PropCase{"JustBelowMisses", 29.9f, 30, -1, GameInfo::Count}),
    [](const auto& info) { return std::string(info.param.name); });

// The win pays 20 x 2 = 40. The bonus works from that paid amount and brings it to 400, so the
// stock receives the difference of 360 and not another 400.
TEST_F(ProgressionTest, ResultVideoMakesTheDoubledWinTenFold) {
    task->winCfg = {20, 0, 0};
    gm->isCountDown = true;
    dice = {50};
    Progression::PayMatchReward(true);
    ASSERT_EQ(gm->goldNum, 40);
    Progression::PayResultVideoBonus();
    EXPECT_EQ(gm->goldNum, 400);
    EXPECT_EQ(Get(GameInfo::Gold), 400) << "360 more";
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 400);
}

// A record at the int limit stays there: gold, experience and grade never wrap negative.
TEST_F(ProgressionTest, RewardsAtTheIntLimitSaturate) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // Doubling this gold, adding it to a nearly full stock and adding the experience would each
    // overflow an `int`; the tenfold bonus below would overflow once more.
    task->winCfg = {kMax, kMax, 0};
    gm->isCountDown = true;
    Set(GameInfo::Gold, kMax - 5);
    Set(GameInfo::Experience, kMax - 1);
    dice = {50};
    auto reward = Progression::PayMatchReward(true);
    EXPECT_EQ(reward.gold, kMax);
    EXPECT_EQ(Get(GameInfo::Gold), kMax);
    // No exact value here, because the result depends on the shipped grade table. What matters is
    // that neither number turns negative.
    EXPECT_GE(Get(GameInfo::Experience), 0);
    EXPECT_GE(Get(GameInfo::Grade), 0);
    Progression::PayResultVideoBonus();
    EXPECT_EQ(gm->goldNum, kMax);
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), kMax);
}

// -1 in `goldNum` means that no match has been paid yet. The bonus adds nine times the paid gold,
// so taking -1 as an amount would cost the player 9 gold.
TEST_F(ProgressionTest, ResultVideoBeforeAnyResultPaysNothing) {
    ASSERT_EQ(gm->goldNum, -1);
    Progression::PayResultVideoBonus();
    EXPECT_EQ(Get(GameInfo::Gold), 0);
    EXPECT_EQ(gm->goldNum, -1);
}

// Shows that match experience follows the same rule as a direct award: 90 + 130 = 220 passes 100
// and leaves 120 at grade 1, with no second grade although the next need is 50.
TEST_F(ProgressionTest, RewardExperienceGoesThroughTheGradeRule) {
    task->fileCfg = {30, 130, 0};
    task->LevelsExperience = {100, 50};
    Set(GameInfo::Experience, 90);
    dice = {99};
    Progression::PayMatchReward(false);
    EXPECT_EQ(Get(GameInfo::Grade), 1);
    EXPECT_EQ(Get(GameInfo::Experience), 120);
    EXPECT_EQ(gm->lastExperience, 90);
}

// ---- Win-unlock at the result ------------------------------------------------------

struct UnlockCase {
    const char* name;
    bool won;
    std::string offered;  // UnLockNewSkin
    int isShowTip;
    std::string running;  // toUnLockBrickSkin
    // Wins counted since the attempt began. -1 marks an attempt ended by a loss; its skin key
    // stays stored beside it.
    int progress;
    std::string wantRunning;
    int wantProgress;
    int wantShowTip;
    std::vector<std::string> wantTips;
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << c.name;  // readable test lines
}

class WinUnlockResult : public ProgressionTest, public ::testing::WithParamInterface<UnlockCase> {};

// Puts the offer of this match, the stored attempt and the tip flag in place, then applies one
// result. Comparing the full list of tips also catches a tip too many.
TEST_P(WinUnlockResult, Steps) {
    const UnlockCase& c = GetParam();
    gm->UnLockNewSkin = c.offered;
    Set(GameInfo::isShowTip, c.isShowTip);
    ud().SeveInfoStr(GameInfoStr::toUnLockBrickSkin, c.running);
    Set(GameInfo::unlockProgress, c.progress);
    Progression::WinUnlockOnResult(c.won);
    EXPECT_EQ(GetStr(GameInfoStr::toUnLockBrickSkin), c.wantRunning);
    EXPECT_EQ(PlayerPrefs::GetString("toUnLockBrickSkin"), c.wantRunning);
    EXPECT_EQ(Get(GameInfo::unlockProgress), c.wantProgress);
    EXPECT_EQ(PlayerPrefs::GetInt("unlockProgress"), c.wantProgress);
    EXPECT_EQ(Get(GameInfo::isShowTip), c.wantShowTip);
    EXPECT_EQ(TipTexts(), c.wantTips);
    for (auto& [text, seconds] : tips->shown) EXPECT_FLOAT_EQ(seconds, 2);
}

// A win starts the offered attempt at 0 if none is running, or if the stored one ended at -1. A
// running attempt goes first: it grows from 1 to 2 and the new offer is ignored. A loss sets a
// running attempt to -1, and with an offer present it also shows the failure tip. The tip flag is
// cleared by starting an attempt, while a lost offer leaves it at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, WinUnlockResult,
    ::testing::Values(
        UnlockCase{"OfferWonStartsTheAttempt", true, "2004", 1, "", 0, "2004", 0, 0, {"连胜3局获得新皮肤"}},
        UnlockCase{"OfferWonRestartsOverAnEndedOne",
                   true,
                   "2006",
                   1,
                   "2004",
                   -1,
                   "2006",
                   0,
                   0,
                   {"连胜3局获得新皮肤"}},
        UnlockCase{"RunningAttemptGrowsTheOfferIsIgnored", true, "2006", 0, "2004", 1, "2004", 2, 0, {}},
        UnlockCase{"RunningAttemptGrowsWithoutOffer", true, "", 0, "2004", 2, "2004", 3, 0, {}},
        UnlockCase{"WinWithNothingChangesNothing", true, "", 0, "", 0, "", 0, 0, {}},
        UnlockCase{"LossOfTheOfferMatch", false, "2004", 1, "", 0, "", 0, 1, {"皮肤解锁开启失败"}},
        UnlockCase{"LossEndsTheAttempt", false, "", 0, "2004", 2, "2004", -1, 0, {}},
        UnlockCase{"LossInAnOfferMatchDuringAnAttempt",
                   false,
                   "2006",
                   0,
                   "2004",
                   1,
                   "2004",
                   -1,
                   0,
                   {"皮肤解锁开启失败"}},
        UnlockCase{"LossWithNothingChangesNothing", false, "", 0, "", 0, "", 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The win that accepts the offer sets progress to 0 and does not count itself, so four wins are
// needed to reach 3.
TEST_F(ProgressionTest, TheStartingWinAndThreeMoreReachThree) {
    gm->UnLockNewSkin = "2004";
    Set(GameInfo::isShowTip, 1);
    Progression::WinUnlockOnResult(true);
    gm->UnLockNewSkin.clear();  // cleared with every new match
    for (int i = 0; i < 3; ++i) Progression::WinUnlockOnResult(true);
    EXPECT_EQ(Get(GameInfo::unlockProgress), 3);
    EXPECT_EQ(GetStr(GameInfoStr::toUnLockBrickSkin), "2004");
}

// ---- Double gold --------------------------------------------------------------

TEST_F(ProgressionTest, DateTimeTextRoundTripsAndRefusesWhatItDidNotWrite) {
    // Month, day and hour are written without a leading zero, minutes and seconds with two digits.
    // Stored periods are read back from this text, so writer and parser must change together.
    EXPECT_EQ(Progression::FormatDateTime(now), "2024/3/7 14:05:09");
    EXPECT_EQ(Progression::FormatDateTime(Local(2025, 12, 31, 9, 0, 0)), "2025/12/31 9:00:00");
    std::time_t t = 0;
    ASSERT_TRUE(Progression::ParseDateTime("2024/3/7 14:05:09", t));
    EXPECT_EQ(t, now);
    // Includes fields that `mktime` would silently carry over, such as 2024/2/31, which would
    // become 2 March, and valid text with something left behind it. The parser has to refuse both
    // kinds.
    for (const char* bad : {"", "garbage", "2024-03-07 14:05:09", "2024/2/31 1:00:00", "2024/3/7 25:00:00",
                            "2024/3/7 14:05:09 PM", "2024/13/1 1:00:00", "3/7/2024 14:05:09"})
        EXPECT_FALSE(Progression::ParseDateTime(bad, t)) << bad;
}

// The remaining time is the stored total minus the time since the first start. After 100 seconds
// 600 leaves 500; adding 600 makes the total 1200, and at 200 seconds 1000 remain. Moving the
// start on the second add as well would count the first 100 seconds twice in the player's favour.
TEST_F(ProgressionTest, DoubleGoldAddedWhileRunningCountsFromTheFirstStart) {
    Progression::AddDoubleGold(600);
    EXPECT_TRUE(gm->isCountDown);
    EXPECT_EQ(PlayerPrefs::GetString("StartDoubleGoldTime"), "2024/3/7 14:05:09");
    EXPECT_EQ(PlayerPrefs::GetString("doubleGoldAllTime"), "600");
    now += 100;
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 500);
    Progression::AddDoubleGold(600);
    EXPECT_EQ(PlayerPrefs::GetString("doubleGoldAllTime"), "1200");
    EXPECT_EQ(PlayerPrefs::GetString("StartDoubleGoldTime"), "2024/3/7 14:05:09") << "the start stays";
    now += 100;
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 1000);
    EXPECT_TRUE(gm->isCountDown);
    now += 999;
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 1);
    // The second at which the total is used up already counts as over: 1200 - 1200 = 0 clears the
    // flag.
    now += 1;
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 0);
    EXPECT_FALSE(gm->isCountDown);

    // After the end a new period starts afresh.
    Progression::AddDoubleGold(600);
    EXPECT_TRUE(gm->isCountDown);
    EXPECT_EQ(PlayerPrefs::GetString("doubleGoldAllTime"), "600");
    EXPECT_EQ(PlayerPrefs::GetString("StartDoubleGoldTime"), Progression::FormatDateTime(now));
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 600);
}

TEST_F(ProgressionTest, DoubleGoldSurvivesARestartThroughTheStore) {
    Progression::AddDoubleGold(600);
    now += 250;
    // Drops the user data held in memory, so the 350 seconds left, 600 - 250, have to come from
    // the stored start and length.
    UserData::ResetInstance();
    gm->isCountDown = false;  // a fresh program: nothing in memory
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 350);
    EXPECT_TRUE(gm->isCountDown);
}

// The flag is derived from the stored period. A stale true must be cleared by the recompute, or
// matches would go on paying double.
TEST_F(ProgressionTest, NoPeriodStoredMeansNoDoubleGold) {
    gm->isCountDown = true;
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 0);
    EXPECT_FALSE(gm->isCountDown);
}

TEST_F(ProgressionTest, AnUnreadableStartIsNoPeriodLoggedOnce) {
    int warnings = 0;
    // The handler refers to the local `warnings`, so it has to be removed before the test returns.
    // The checks up to that point are non-fatal, so none of them can skip the removal.
    int token =
        engine::Debug::AddLogHandler([&](const std::string& text, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Warning && text.find("double gold") != std::string::npos) ++warnings;
        });
    ud().SeveInfoStr(GameInfoStr::doubleGoldAllTime, "600");
    ud().SeveInfoStr(GameInfoStr::StartDoubleGoldTime, "07.03.2024 14:05");
    gm->isCountDown = true;
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 0);
    EXPECT_FALSE(gm->isCountDown);
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 0);
    // Now the start is readable and the length is not. This is a different bad text and brings the
    // second warning; the repeated call above must not have added one.
    ud().SeveInfoStr(GameInfoStr::StartDoubleGoldTime, Progression::FormatDateTime(now));
    ud().SeveInfoStr(GameInfoStr::doubleGoldAllTime, "ten minutes");
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 0);
    engine::Debug::RemoveLogHandler(token);
    EXPECT_EQ(warnings, 2) << "one line per bad text, not per hall opening";
    // Adding over the unreadable texts starts a clean period.
    Progression::AddDoubleGold(600);
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 600);
}

// With the clock an hour back, the elapsed time is -3600 and plain subtraction would give 4200
// seconds. The result is held to the length of 600 and the start is rewritten to the present, so
// 60 seconds later 540 remain.
TEST_F(ProgressionTest, AStartInTheFutureGivesNoMoreThanTheLength) {
    Progression::AddDoubleGold(600);
    now -= 3600;  // the clock moved back an hour
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 600);
    EXPECT_EQ(PlayerPrefs::GetString("StartDoubleGoldTime"), Progression::FormatDateTime(now))
        << "counts from now on";
    now += 60;
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 540);
}

// ---- Dial ---------------------------------------------------------------------

TEST_F(ProgressionTest, TheDialOnANewDayStartsAtZero) {
    // The spin count belongs to the stored day. `DialSpinsToday` already gives 0 when that day
    // differs, before `RollDialDay` has stored the new day and the reset count.
    EXPECT_EQ(Progression::TodayKey(), "2024/3/7");
    ud().SeveInfoStr(GameInfoStr::todayData, "2024/3/6");
    Set(GameInfo::todayTurnPanNum, 3);
    EXPECT_EQ(Progression::DialSpinsToday(), 0) << "yesterday's spins do not count";
    Progression::RollDialDay();
    EXPECT_EQ(Get(GameInfo::todayTurnPanNum), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("todayTurnPanNum"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("todayData"), "2024/3/7");

    Set(GameInfo::todayTurnPanNum, 2);
    Progression::RollDialDay();  // the same day keeps its count
    EXPECT_EQ(Progression::DialSpinsToday(), 2);
    // One second past midnight on another date: what decides is the calendar day in local time.
    now = Local(2024, 11, 20, 0, 0, 1);
    EXPECT_EQ(Progression::TodayKey(), "2024/11/20");
    Progression::RollDialDay();
    EXPECT_EQ(Progression::DialSpinsToday(), 0);
}

struct DialCase {
    const char* name;
    int sector;
    std::vector<int> dice;
    int wantGold;
    // Kind -1 with count 0 stands for an award without props.
    int wantKind, wantCount;
    int wantDoubleGold;
    std::string wantTip;
};
void PrintTo(const DialCase& c, std::ostream* os) {
    *os << c.name;  // readable test lines
}

class DialAwards : public ProgressionTest, public ::testing::WithParamInterface<DialCase> {};

// Applies one sector and checks all parts of the award, including those that should stay empty.
// Gold and double gold take effect at once, while a prop award is just reported in the result and
// leaves the stocks at 0.
TEST_P(DialAwards, BySector) {
    const DialCase& c = GetParam();
    dice.assign(c.dice.begin(), c.dice.end());
    Set(GameInfo::Gold, 10);
    Progression::DialAward a = Progression::ApplyDialAward(c.sector);
    EXPECT_EQ(a.sector, c.sector);
    EXPECT_EQ(a.gold, c.wantGold);
    EXPECT_EQ(Get(GameInfo::Gold), 10 + c.wantGold);
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 10 + c.wantGold);
    EXPECT_EQ(a.propKind, c.wantKind);
    EXPECT_EQ(a.propCount, c.wantCount);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Progression::PropCount(k), 0) << "the hall's flight adds props";
    EXPECT_EQ(a.doubleGoldSeconds, c.wantDoubleGold);
    EXPECT_EQ(gm->isCountDown, c.wantDoubleGold > 0);
    // The clock has not moved since the award, so the full 600 seconds remain.
    EXPECT_EQ(Progression::RecomputeDoubleGold(), c.wantDoubleGold);
    EXPECT_EQ(a.tip, c.wantTip);
    ASSERT_EQ(tips->shown.size(), 1u) << "shown as well as returned";
    EXPECT_EQ(tips->shown[0].first, c.wantTip);
    EXPECT_FLOAT_EQ(tips->shown[0].second, 2);
    EXPECT_TRUE(a.playerSkin.empty());
}

// Sectors 0 and 2 give props, with the dice as kind and then count: {2, 3} means three of kind 2.
// Sectors 1 and 3 give fixed gold and take no draw. Sector 4 gives 600 seconds, the ten minutes
// named in its tip.
INSTANTIATE_TEST_SUITE_P(Table, DialAwards,
                         ::testing::Values(DialCase{"Props", 0, {2, 3}, 0, 2, 3, 0, "恭喜获得3个道具"},
                                           DialCase{"Gold200", 1, {}, 200, -1, 0, 0, "恭喜获得200金币"},
                                           DialCase{"PropsAgain", 2, {0, 1}, 0, 0, 1, 0, "恭喜获得1个道具"},
                                           DialCase{"Gold500", 3, {}, 500, -1, 0, 0, "恭喜获得500金币"},
                                           DialCase{
                                               "DoubleGold", 4, {}, 0, -1, 0, 600, "恭喜获得10分钟收益翻倍"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks order and ranges: kind from 0 to 2 first, then count from 1 to 3. Swapping the two draws
// would change what the same dice award.
TEST_F(ProgressionTest, DialPropDrawsKindThenCount) {
    dice = {1, 2};
    Progression::ApplyDialAward(0);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], std::make_pair(0, 2));
    EXPECT_EQ(draws[1], std::make_pair(1, 3));
}

TEST_F(ProgressionTest, DialRareSkinIsTheFirstUncommonRowNotOwned) {
    std::vector<std::string> rare;
    for (auto& row : gm->playerSkinCfg->playerSkin)
        if (row.skinQuality == SBGameStatus::SkinQuality::unCommon) rare.push_back(std::to_string(row.key));
    // Two rows are needed: the first is marked as owned, so that the award has to skip it and
    // reach the second.
    ASSERT_GE(rare.size(), 2u);
    ud().SeveSkin(rare[0]);
    Progression::DialAward a = Progression::ApplyDialAward(5);
    EXPECT_EQ(a.playerSkin, rare[1]);
    EXPECT_TRUE(ud().MySkin.at(rare[1]));
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraPlayerSkin" + rare[1]), 1);
    EXPECT_TRUE(a.tip.empty()) << "the award window shows it";
    EXPECT_TRUE(tips->shown.empty());
    EXPECT_EQ(Get(GameInfo::Gold), 0);

    for (auto& key : rare) ud().SeveSkin(key);
    // A copy, not a reference, so that the comparison at the end can notice a skin added by the
    // call.
    std::map<std::string, bool> before = ud().MySkin;
    a = Progression::ApplyDialAward(5);
    EXPECT_TRUE(a.playerSkin.empty());
    EXPECT_EQ(a.tip, "您已获得了所有的稀有皮肤");
    EXPECT_EQ(TipTexts(), std::vector<std::string>{"您已获得了所有的稀有皮肤"});
    EXPECT_EQ(ud().MySkin, before) << "no other skin given";
}

TEST_F(ProgressionTest, DialSectorOutsideTheFaceGrantsNothing) {
    // The nearest values on either side of the valid sectors 0 to 5. The refused award reports
    // sector -1 and not the number passed in.
    for (int s : {-1, 6}) {
        Progression::DialAward a = Progression::ApplyDialAward(s);
        EXPECT_EQ(a.sector, -1);
    }
    EXPECT_TRUE(tips->shown.empty());
    EXPECT_EQ(Get(GameInfo::Gold), 0);
}

// ---- Props and skins ------------------------------------------------------------

TEST_F(ProgressionTest, PropKindsAreTheHallsIndexOrder) {
    // Three different amounts, so that two stocks swapped by the index mapping would show. An
    // unknown kind is ignored when adding and counts as 0 when read.
    Progression::AddProp(Progression::Delete, 3);
    Progression::AddProp(Progression::Change, 2);
    Progression::AddProp(Progression::Choose, 1);
    Progression::AddProp(7, 5);  // no such prop
    EXPECT_EQ(Get(GameInfo::deleBrick), 3);
    EXPECT_EQ(Get(GameInfo::changeBrick), 2);
    EXPECT_EQ(Get(GameInfo::chooseBrick), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("deleBrick"), 3);
    EXPECT_EQ(Progression::PropCount(Progression::Change), 2);
    EXPECT_EQ(Progression::PropCount(7), 0);
}

TEST_F(ProgressionTest, ShortOfGoldShowsTheRealTipAndBuysNothing) {
    // This replaces and destroys the recorder, so the test looks at the tip window itself and
    // leaves `tips` alone from here on.
    gm->Tips = std::make_unique<UITipService>();  // the real tip window this time
    // One gold below the price of 300. The refusal must come before any change: ownership,
    // selection and gold are all compared with their earlier state.
    Set(GameInfo::Gold, 299);
    int selected = Get(GameInfo::choosePlayerSkin);
    EXPECT_FALSE(Progression::BuyPlayerSkinWithGold(1002, 300));
    EXPECT_FALSE(ud().MySkin.at("1002"));
    EXPECT_EQ(Get(GameInfo::Gold), 299);
    EXPECT_EQ(Get(GameInfo::choosePlayerSkin), selected);
    auto* mgr = dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get());
    ASSERT_TRUE(mgr);
    auto* tip = dynamic_cast<UI_Tip*>(mgr->GetUIByPath(UI_Tip::Path));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->TipContent, "没钱了");
    EXPECT_FLOAT_EQ(tip->keepTime, 2);
}

// A purchase marks the skin as owned, selects it and takes the price, in memory and in the store.
// 1000 - 300 for the player skin - 200 for the brick skin leaves 500.
TEST_F(ProgressionTest, BuyingWithGoldOwnsSelectsAndPays) {
    Set(GameInfo::Gold, 1000);
    EXPECT_TRUE(Progression::BuyPlayerSkinWithGold(1002, 300));
    EXPECT_TRUE(ud().MySkin.at("1002"));
    EXPECT_EQ(Get(GameInfo::choosePlayerSkin), 1002);
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraPlayerSkin1002"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("choosePlayerSkin"), 1002);
    EXPECT_TRUE(Progression::BuyBrickSkinWithGold(2002, 200));
    EXPECT_TRUE(ud().ownBrickSkin.at("2002"));
    EXPECT_EQ(Get(GameInfo::chooseBrickSkin), 2002);
    EXPECT_EQ(PlayerPrefs::GetInt("ZelmoraBrickSkin2002"), 1);
    EXPECT_EQ(Get(GameInfo::Gold), 500);
    EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 500);
    EXPECT_TRUE(tips->shown.empty());

    // Exactly the price is enough; an owned skin is selected again without a charge.
    Set(GameInfo::Gold, 300);
    EXPECT_TRUE(Progression::BuyPlayerSkinWithGold(1003, 300));
    EXPECT_EQ(Get(GameInfo::Gold), 0);
    // Succeeds with 0 gold because skin 1002 is already owned, so ownership has to be checked
    // before the price.
    EXPECT_TRUE(Progression::BuyPlayerSkinWithGold(1002, 300));
    EXPECT_EQ(Get(GameInfo::choosePlayerSkin), 1002);
    EXPECT_EQ(Get(GameInfo::Gold), 0);
}

// ---- Without a game root --------------------------------------------------------

TEST_F(ProgressionTest, WithoutTheGameRootTheRootsOperationsDoNothing) {
    // The root pointer is global, so it is kept and put back before the test ends. The checks in
    // between are non-fatal, which makes sure that the restoring line is reached.
    GameMain* keep = GameMain::Ins;
    GameMain::Ins = nullptr;
    Progression::MatchReward r = Progression::PayMatchReward(true);
    EXPECT_EQ(r.gold, 0);
    EXPECT_EQ(r.propPicture, -1);
    Progression::PayResultVideoBonus();
    Progression::AwardExperience(100);
    Progression::UnlockBoxesByGrade();
    Progression::WinUnlockOnResult(true);
    Progression::WinUnlockOnResult(false);
    Progression::AddDoubleGold(600);
    EXPECT_EQ(Progression::RecomputeDoubleGold(), 0);
    // Sector 1 would pay 200 gold with a root present. Without one it is refused in the same way
    // as a sector outside the face.
    EXPECT_EQ(Progression::ApplyDialAward(1).sector, -1);
    EXPECT_EQ(Progression::NextBoxToUnlock(), "");
    EXPECT_EQ(Progression::CurrentNeed(), 0);
    EXPECT_EQ(Progression::GradeText(), "0");
    GameMain::Ins = keep;
    // Read after the root is back, to show that the calls above left no gold, experience,
    // double-gold period or tip behind.
    EXPECT_EQ(Get(GameInfo::Gold), 0);
    EXPECT_EQ(Get(GameInfo::Experience), 0);
    EXPECT_EQ(PlayerPrefs::GetString("doubleGoldAllTime"), "");
    EXPECT_TRUE(tips->shown.empty());
}

}  // namespace
