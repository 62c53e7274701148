// How the pile takes careful and careless drops. Bricks are released from
// rest where a rope holds them during a turn, the next one only once the
// last has settled, as a patient player would play.
#include <cstdio>
#include <random>

#include "match_fixture.h"

namespace match_test {
namespace {

class MatchPileTest : public MatchTest {
  protected:
    // A fresh match each time, so cases of one test do not share a pile.
    void SetUpPile() {
        dropped.clear();
        FreshRuntime();
        Start();
        Play();
        Seconds(1);
        Freeze();
    }
    int Row(const std::string& key) const {
        const auto& rows = Factory()->PolyPathCfg->polyStructs;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key == key) return static_cast<int>(i);
        ADD_FAILURE() << "no shape " << key;
        return 0;
    }
    // A brick of `host` let go from a still rope, `x` across the arena.
    PolyObjectRes* Release(KovPlayBase* host, const std::string& key, float x) {
        float y = KovPlayBase::CentreHeight() - kRopeReach;
        PolyObjectRes* b = Drop(host, Row(key), {x, y});
        dropped.emplace_back(b);
        return b;
    }
    PolyObjectRes* Release(const std::string& key, float x) { return Release(Player(), key, x); }
    bool Settle(PolyObjectRes* b, float timeout = 6) {
        engine::Ref<PolyObjectRes> r(b);
        return Until([&] { return !r || r->polyObjectStatus == PolyObjectStatus::OnGround; }, timeout);
    }
    // Dropped bricks that have gone below the arena's top.
    int Lost() const {
        int n = 0;
        for (auto& b : dropped)
            if (!b || b->polyObjectStatus == PolyObjectStatus::OnDead || b->transform()->position().y < -0.5f)
                ++n;
        return n;
    }
    float Top() const {
        float top = 0;
        for (auto& b : dropped)
            if (b) top = std::max(top, b->transform()->position().y);
        return top;
    }
    // Drops (up to `limit`) aimed at the middle with up to `error` either
    // side, until one brick is lost; returns how many went down first.
    int DropsUntilLoss(const std::vector<std::string>& shapes, float error, unsigned seed, int limit) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> aim(-error, error);
        for (int n = 0; n < limit; ++n) {
            std::string key = shapes[rng() % shapes.size()];
            Settle(Release(key, aim(rng)));
            if (Lost() > 0) return n;
        }
        return limit;
    }

    // From the body to the throw point under the rope.
    static constexpr float kRopeReach = 1.8f;
    std::vector<engine::Ref<PolyObjectRes>> dropped;
};

const std::vector<std::string> kStackable = {"cube_1", "cube_2", "polygon_1"};

struct CarefulCase {
    const char* name;
    std::vector<std::string> shapes;
    unsigned seed;
    float minTop;
};

TEST_F(MatchPileTest, CarefulDropsBuildATallPile) {
    const CarefulCase cases[] = {
        {"cubes", {"cube_1"}, 1, 14},
        {"hexagons", {"polygon_1"}, 2, 14},
        {"mixed", kStackable, 3, 9},
        {"mixed", kStackable, 4, 9},
    };
    for (const CarefulCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(c.seed));
        SetUpPile();
        // A tenth of a unit off the middle at most: the rope held still.
        EXPECT_EQ(DropsUntilLoss(c.shapes, 0.1f, c.seed, 16), 16);
        EXPECT_GE(Top(), c.minTop);
        for (auto& b : dropped) EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnGround);
    }
}

TEST_F(MatchPileTest, CarelessAimLosesBricksMuchSooner) {
    int careful = 0, careless = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SetUpPile();
        careful += DropsUntilLoss(kStackable, 0.1f, seed, 30);
        SetUpPile();
        careless += DropsUntilLoss(kStackable, 0.5f, seed, 30);
    }
    EXPECT_GE(careful, 2 * careless) << "careful " << careful << ", careless " << careless;
}

TEST_F(MatchPileTest, ADropOnAnOverhangTipsItOffAndOutOfTheArena) {
    SetUpPile();
    KovPlayBase* bot = Seat(1);
    ASSERT_NE(bot, nullptr);
    engine::Ref<KovPlayBase> botRef(bot);
    // A column near the right edge capped by a bar that rests balanced, its
    // end hanging out over the drop.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Settle(Release("cube_1", 1.5f)));
    PolyObjectRes* bar = Release(bot, "cube_2", 1.9f);
    ASSERT_TRUE(Settle(bar));
    engine::Ref<PolyObjectRes> barRef(bar);
    Seconds(1);
    ASSERT_TRUE(barRef);
    EXPECT_GT(barRef->transform()->position().y, 5) << "the bar stays up on its own";
    EXPECT_EQ(Lost(), 0);
    // The player's brick lands on the hanging end.
    Release("cube_1", 2.3f);
    Seconds(6);
    EXPECT_TRUE(!barRef || barRef->transform()->position().y < -0.5f) << "the bar went off the arena";
    EXPECT_TRUE(!botRef || botRef->eliminated) << "and took out the bot that dropped it";
    EXPECT_EQ(Seat(1), nullptr);
}

TEST_F(MatchPileTest, ABalancedBarTakesAHitOnItsEnd) {
    SetUpPile();
    // The same bar nearer its middle: the same hit on its end is not enough.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Settle(Release("cube_1", 1.3f)));
    PolyObjectRes* bar = Release("cube_2", 1.5f);
    ASSERT_TRUE(Settle(bar));
    Vector3 at = bar->transform()->position();
    Release("cube_1", 1.9f);
    Seconds(6);
    EXPECT_LT((bar->transform()->position() - at).magnitude(), 0.2f);
}

// A drop from the rope onto a pile of three has weight: it reaches the pile
// in about half a second of game time, hits without bouncing back up and,
// when it lands square, stops at once.
TEST_F(MatchPileTest, ADropFallsOntoThePileBrisklyAndStopsWhereItLands) {
    struct Case {
        const char* shape;
        float off;        // across from the pile's middle
        float maxMoving;  // seconds it may still move after landing
    };
    const Case cases[] = {
        {"cube_1", 0, 0.1f},    {"cube_1", 0.3f, 0.5f},    {"cube_2", 0, 0.1f},
        {"polygon_1", 0, 0.1f}, {"polygon_1", 0.3f, 0.5f}, {"round_1", 0.3f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " at " + std::to_string(c.off));
        SetUpPile();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Settle(Release("cube_1", 0)));
        Seconds(0.5f);
        PolyObjectRes* b = Release(c.shape, c.off);
        float fromY = b->transform()->position().y;
        double t0 = engine::Time::time;
        ASSERT_TRUE(Until([&] { return b->polyObjectStatus != PolyObjectStatus::OnFalling; }, 3));
        double fall = engine::Time::time - t0;
        Vector3 landed = b->transform()->position();
        // Still moving: faster than a crawl. Rise: back up above where it hit.
        double lastMoving = engine::Time::time;
        float rise = 0;
        for (int i = 0; i < 180; ++i) {
            Frames(1);
            if (b->Speed() > 0.1f) lastMoving = engine::Time::time;
            rise = std::max(rise, b->transform()->position().y - landed.y);
        }
        double moving = lastMoving - t0 - fall;
        std::printf("%-9s %.1f: falls %.3f s over %.2f units, moves %.3f s after landing, rises %.3f\n",
                    c.shape, static_cast<double>(c.off), fall, static_cast<double>(fromY - landed.y), moving,
                    static_cast<double>(rise));
        EXPECT_GT(fromY - landed.y, 2) << "a whole drop, not a nudge";
        EXPECT_NEAR(fall, 0.5, 0.07);
        EXPECT_LE(moving, c.maxMoving);
        EXPECT_LT(rise, 0.08f);
        EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnGround);
        EXPECT_EQ(Lost(), 0);
    }
}

// The rope swings behind a moving body: a brick let go at once is off the
// aim, one let go after the swing has died down is on it.
TEST_F(MatchPileTest, TheRopeSwingsBehindTheBodyAndSettles) {
    PlayersTurn();
    KovPlayer* p = Player();
    EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, true);
    float x0 = p->bodyRig->position().x;
    // A third of a second's drag, one unit to the right.
    for (int i = 1; i <= 20; ++i) {
        EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal,
                                       2.0f * static_cast<float>(i) / 20);
        Frames(1);
    }
    float aim = p->bodyRig->position().x;
    EXPECT_NEAR(aim - x0, 1, 1e-4);
    EXPECT_GT(std::fabs(p->throwPoint->position().x - aim), 0.3f) << "lagging behind at once";
    float overshoot = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        overshoot = std::max(overshoot, p->throwPoint->position().x - aim);
    }
    EXPECT_GT(overshoot, 0.05f) << "it swings past";
    EXPECT_LT(overshoot, 0.3f) << "but not far";
    Seconds(1);
    EXPECT_NEAR(p->throwPoint->position().x, aim, 0.05f) << "still after two seconds";
}

}  // namespace
}  // namespace match_test
