// Bots: the aim range, the timing of the release, and their elimination.
#include <cmath>

#include "match_fixture.h"

namespace match_test {
namespace {

// Checks how bots aim, when they let go of a brick and what happens when they are eliminated.
// Tests start a match, freeze it so that nobody acts unasked, then drive a single bot by hand and
// let time pass with Seconds or Until. The size of the pile sets the width of the aim, so
// FillBricks pads the count with bricks far above the arena.
class MatchBotTest : public MatchTest {
  protected:
    // Brings the active-brick count to n with bricks parked out of the way.
    void FillBricks(int n) {
        // Each placed brick raises ActiveBricks, which both ends the loop and moves the next one
        // 1.2 to the right. A count already at n adds none.
        while (ActiveBricks() < n)
            Place(Player(), 0, {-10.0f + ActiveBricks() * 1.2f, 40}, PolyObjectStatus::OnFalling);
    }
    // Where a bot's slide ends: from the centre, over its slide time.
    float SlideFromCentre(KovBot* bot) {
        bot->bodyRig->set_position({0, 6, 0});
        bot->moveTarget();
        // A slide takes at most 1 s and the release comes a second after it, so at 1.05 s the body
        // has stopped and still holds its brick.
        Seconds(1.05f);
        float x = bot->bodyRig->position().x;
        // Cancel the pending release; the next trial starts afresh.
        bot->StopAllCoroutines();
        engine::Tweens::Kill(bot->bodyRig.get());
        return x;
    }
};

TEST_F(MatchBotTest, AimHalfWidthShrinksWithThePile) {
    // Pairs on both sides of each step: 5 and 6, then 10 and 11.
    const std::pair<int, float> cases[] = {{0, 2}, {5, 2}, {6, 1.5f}, {10, 1.5f}, {11, 0.5f}, {40, 0.5f}};
    for (auto [bricks, offect] : cases) EXPECT_FLOAT_EQ(KovBot::OffectFor(bricks), offect) << bricks;
}

TEST_F(MatchBotTest, SlidesStayWithinTheRangeOfTheirPileSize) {
    struct Case {
        int bricks;
        float offect;
    };
    for (Case c : {Case{3, 2}, Case{8, 1.5f}, Case{12, 0.5f}}) {
        SCOPED_TRACE(c.bricks);
        FreshRuntime();
        Start(2);
        Play();
        Freeze();
        FillBricks(c.bricks);
        auto* bot = dynamic_cast<KovBot*>(Seat(1));
        ASSERT_TRUE(bot);
        float widest = 0;
        for (int i = 0; i < 30; ++i) {
            float x = SlideFromCentre(bot);
            EXPECT_FLOAT_EQ(bot->offect, c.offect);
            EXPECT_LE(std::fabs(x), c.offect + 1e-4f);
            widest = std::max(widest, std::fabs(x));
        }
        // Thirty slides make it very unlikely that all of them stay near the middle by chance.
        EXPECT_GT(widest, c.offect * 0.6f) << "the range is used, not just its middle";
    }
}

TEST_F(MatchBotTest, ReleaseComesOneSecondAfterTheSlide) {
    Start(2);
    Play();
    Freeze();
    auto* bot = dynamic_cast<KovBot*>(Seat(1));
    bot->SpawnPoly(0);
    Logic()->turnIndex = 1;
    int drops = Logic()->releasedCount;
    bot->TurnOn();
    // 0.6 s to the centre, 0.5..1 s to slide, 1 s hanging still.
    Seconds(2.05f);
    // The earliest release is at 0.6 + 0.5 + 1 = 2.1 s and the latest at 2.6 s, so nothing has
    // dropped at 2.05 s and the further 0.6 s below covers the rest.
    EXPECT_EQ(Logic()->releasedCount, drops);
    EXPECT_TRUE(bot->throwPolyObject);
    ASSERT_TRUE(Until([&] { return Logic()->releasedCount == drops + 1; }, 0.6f));
    EXPECT_FALSE(bot->throwPolyObject);
    EXPECT_EQ(bot->status, PlayCtrStatus::TurnOff);
    EXPECT_EQ(Logic()->turnIndex, 2);
}

TEST_F(MatchBotTest, APendingReleaseDiesWithTheBot) {
    Start(2);
    Play();
    Freeze();
    auto* bot = dynamic_cast<KovBot*>(Seat(1));
    Logic()->turnIndex = 1;
    bot->SpawnPoly(0);
    bot->TurnOn();
    Seconds(0.8f);
    ASSERT_EQ(bot->status, PlayCtrStatus::TurnOn);
    int drops = Logic()->releasedCount;
    bot->OnBeDestory();
    Freeze();  // the turn it handed on
    // Together with the 0.8 s before, this passes the latest moment at which the release could
    // have come.
    Seconds(3);
    EXPECT_EQ(Logic()->releasedCount, drops);
}

TEST_F(MatchBotTest, AnEliminatedBotLeavesSmokeWhereItsBodyWas) {
    Start(2);
    Play();
    Seconds(1.2f);
    Freeze();
    KovPlayBase* bot = Seat(3);
    // Read before the elimination, since the bot is gone a frame later.
    Vector3 body = bot->transform()->GetChild(0)->position();
    bot->OnBeDestory();
    ASSERT_EQ(EffectsOf(FactoryMgr::SmokeEffect), 1);
    for (auto& e : Factory()->ParsystemResFactory.ActiveList) {
        if (e && e->ResPath == FactoryMgr::SmokeEffect) {
            EXPECT_EQ(e->transform()->position(), body);
        }
    }
    Frames(1);
    EXPECT_FALSE(Seat(3));
    Player()->OnBeDestory();
    EXPECT_EQ(EffectsOf(FactoryMgr::SmokeEffect), 1) << "the player leaves no smoke";
}

}  // namespace
}  // namespace match_test
