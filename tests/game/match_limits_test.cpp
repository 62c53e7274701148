// Record counters stored at the int limit: a match adds to them without wrapping.
#include <climits>

#include "core/Saturating.h"
#include "match_fixture.h"

namespace match_test {
namespace {

// Runs a won match with the stored counters already at INT_MAX and checks that they stay there,
// after testing the clamped addition by itself. Start fills the store before the scene is built,
// so the match begins from those values.
class MatchLimitsTest : public MatchTest {};

TEST(SaturatingAdd, StopsAtTheLimitsInsteadOfWrapping) {
    struct Case {
        int a, b, sum;
    };
    // INT_MIN + INT_MAX is -1, which fits and must not be clamped.
    for (const Case& c : {Case{1, 2, 3}, Case{INT_MAX, 1, INT_MAX}, Case{INT_MAX - 1, 1, INT_MAX},
                          Case{INT_MAX, INT_MAX, INT_MAX}, Case{INT_MIN, -1, INT_MIN},
                          Case{INT_MIN, INT_MAX, -1}, Case{-5, 3, -2}}) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    }
}

TEST_F(MatchLimitsTest, AWonMatchAtTheIntLimitKeepsEveryCounterThere) {
    Start(INT_MAX, [] {
        engine::PlayerPrefs::SetInt("winNum", INT_MAX);
        engine::PlayerPrefs::SetInt("Grade", INT_MAX);
    });
    Play();
    Freeze();
    for (int seat = 1; seat <= 3; ++seat) {
        EXPECT_FALSE(Factory()->QualifyingRows(*Seat(seat)).empty()) << "a bot's shapes still qualify";
    }
    // With all three bots out the player wins, which adds to winNum and NumGames.
    Seat(1)->OnBeDestory();
    Seat(2)->OnBeDestory();
    Seat(3)->OnBeDestory();
    ASSERT_TRUE(Until([&] { return gm->GameStatus == Status::OverLoading; }, 10));
    EXPECT_EQ(Stored(GameInfo::winNum), INT_MAX);
    EXPECT_EQ(Stored(GameInfo::NumGames), INT_MAX);
    // The saved values are checked besides those UserData returns.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("winNum"), INT_MAX);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NumGames"), INT_MAX);
}

}  // namespace
}  // namespace match_test
