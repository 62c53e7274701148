// Coin flights: the phase sequencer on its own, and the start scene's FlyGold
// service flying pooled coins along its two phases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Tracelet.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "screens/FlyGold.h"
#include "screens/TransformGroup.h"
#include "support/start_scene.h"
#include "support/trace_channels.h"

using engine::Vector3;

namespace {

// Seconds are divided by this step and cast to int to get a frame count. The cast drops the
// fraction, so 0.92 s gives 55 frames, not 56.
constexpr float kFrame = 1 / 60.0f;

// A phase that runs for a number of updates and writes what happened.
class CountedPhase : public TransformData {
  public:
    // The log is held by reference and must outlive the phase; the name is moved in.
    CountedPhase(std::vector<std::string>& log, std::string name, int updates)
        : log_(log), name_(std::move(name)), left_(updates) {}
    void Init(engine::Transform*) override { log_.push_back(name_ + " init"); }
    // The step is logged before the count drops, and true asks for another update. With updates =
    // 2 the first call leaves 1 and returns true, the second leaves 0 and returns false. Even a
    // count of 0 logs one step.
    bool Handle(engine::Transform*) override {
        log_.push_back(name_ + " step");
        return --left_ > 0;
    }

  private:
    std::vector<std::string>& log_;
    std::string name_;
    int left_;
};

class CountedGroup : public TransformGroup {
  public:
    explicit CountedGroup(std::vector<std::string>& log) : log_(log) {}
    // Writes into the same vector as the phases, so the position of "over" in the log proves it
    // came after the last step.
    void OnOver() override { log_.push_back("over"); }

  private:
    std::vector<std::string>& log_;
};

TEST(TransformGroupTest, PhasesRunInOrderThenOnOverOnce) {
    std::vector<std::string> log;
    CountedGroup g(log);
    g.AddState(std::make_shared<TransformState>(std::make_shared<CountedPhase>(log, "a", 2)));
    g.AddState(std::make_shared<TransformState>(std::make_shared<CountedPhase>(log, "b", 1)));
    // AddState numbers the states in the order they are added, and cur stays at -1 until GoNext.
    EXPECT_EQ(g.itemCount, 2);
    EXPECT_EQ(g.cur, -1);
    EXPECT_EQ(g.m_SM.GetState(0)->Id, 0);
    EXPECT_EQ(g.m_SM.GetState(1)->Id, 1);
    g.GoNext();
    // The two phases need three steps in all, so five updates leave room for a second "over" or a
    // stray step to show up in the log.
    for (int i = 0; i < 5; ++i) g.OnUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"a init", "a step", "a step", "b init", "b step", "over"}));
    // One past the last state: cur equals itemCount once the sequence has ended.
    EXPECT_EQ(g.cur, 2);
}

class FlyGoldTest : public testsupport::RuntimeTest {
  protected:
    // Each test gets a newly built scene, so changes to the times or paths of the service start
    // from that scene's values. Both pointers are raw and belong to the scene.
    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
        fly = FlyGold::Ins;
        ASSERT_TRUE(fly) << "the start scene holds the service";
    }
    // Goes from the state machine to the state and then to its flight data, giving null if either
    // cast fails. Index 0 is the scatter, index 1 the flight to the target.
    static std::shared_ptr<FlyGold::TFData> Phase(const FlyGold::TFGroup& g, int i) {
        auto state = std::dynamic_pointer_cast<TransformState>(g.m_SM.GetState(i));
        return state ? std::dynamic_pointer_cast<FlyGold::TFData>(state->data) : nullptr;
    }
    GameMain* gm = nullptr;
    FlyGold* fly = nullptr;
    testsupport::TraceChannels channels_;
};

TEST_F(FlyGoldTest, ABurstOfFourLandsOneAfterAnother) {
    fly->time = 0.3f;
    fly->time1 = 0.5f;
    FlyGold::Play({100, 800, 0}, {480, 60, 0}, 4, FlyGold::ItemType::jin_gold, true);
    ASSERT_EQ(fly->items.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const FlyGold::TFGroup& g = *fly->items[i];
        ASSERT_EQ(g.itemCount, 2);
        EXPECT_EQ(g.cur, 0) << "phase 1 has begun";
        EXPECT_TRUE(g.isSound);
        EXPECT_FLOAT_EQ(Phase(g, 0)->time, 0.3f);
        // All four coins start together, and only the length of phase 2 sets them apart: 0.5,
        // 0.75, 1.0 and 1.25 s.
        EXPECT_FLOAT_EQ(Phase(g, 1)->time, 0.5f + 0.25f * static_cast<float>(i));
        // Phase 2 starts where phase 1 scattered to and ends at the target.
        EXPECT_EQ(Phase(g, 1)->beginPos, Phase(g, 0)->endPos);
        auto* coin = g.m_TF.get();
        ASSERT_TRUE(coin);
        EXPECT_EQ(coin->parent(), fly->transform());
        EXPECT_FLOAT_EQ(coin->localScale().x, fly->scaleFactor);
    }
    // Read before any frame runs, because a landed group leaves items and index 0 would then mean
    // another coin.
    const Vector3 target = Phase(*fly->items[0], 1)->endPos;
    // Screen (480, 60) from the top-left is UI world (480, 900) on 540 x 960.
    EXPECT_NEAR(target.x, 480, 1e-3);
    EXPECT_NEAR(target.y, 900, 1e-3);
    // Coins finish at 0.3 + 0.5, + 0.75, + 1.0, + 1.25 s and leave the next frame.
    std::vector<engine::Ref<engine::Transform>> coins;
    // The coins are kept apart from items for the same reason: the landed one is still examined
    // after its group has gone.
    for (auto& g : fly->items) coins.emplace_back(g->m_TF);
    // 55 frames are about 0.917 s, between the first landing at 0.8 s and the second at 1.05 s, so
    // exactly one coin is gone.
    Frames(static_cast<int>((0.3f + 0.5f + 0.12f) / kFrame));
    EXPECT_EQ(fly->items.size(), 3u);
    EXPECT_FALSE(coins[0]->gameObject()->activeSelf()) << "a landed coin goes back to the pool";
    EXPECT_EQ(coins[0]->position(), Vector3(0, 0, 1000));
    // Brings the total to about 1.65 s, past the last landing at 1.55 s.
    Frames(static_cast<int>(0.75f / kFrame));
    EXPECT_TRUE(fly->items.empty());
}

TEST_F(FlyGoldTest, ACoinTravelsTheArcAndEndsOnTheTarget) {
    fly->time = 0.2f;
    fly->time1 = 0.4f;
    FlyGold::Play({270, 480, 0}, {500, 40, 0}, 1, FlyGold::ItemType::jin_gold, false);
    ASSERT_EQ(fly->items.size(), 1u);
    engine::Transform* coin = fly->items[0]->m_TF.get();
    auto p2 = Phase(*fly->items[0], 1);
    // Just before the end of phase 2 the coin is near the counter.
    Frames(static_cast<int>((0.2f + 0.4f) / kFrame) - 1);
    ASSERT_EQ(fly->items.size(), 1u);
    EXPECT_LT(Vector3::Distance(coin->position(), p2->endPos), 40.0f);
    Frames(3);
    EXPECT_TRUE(fly->items.empty());
}

TEST_F(FlyGoldTest, CoinsArePooledAndReused) {
    FlyGold::Play({100, 100, 0}, {400, 60, 0}, 3, FlyGold::ItemType::jin_gold, false);
    std::vector<engine::GameObject*> first;
    for (auto& g : fly->items) first.push_back(g->m_TF->gameObject());
    // No frame has run since Play, so the coins are released in mid-flight and not by landing.
    FlyGold::ReleaseAll();
    EXPECT_TRUE(fly->items.empty());
    for (auto* c : first) EXPECT_FALSE(c->activeSelf());
    FlyGold::Play({100, 100, 0}, {400, 60, 0}, 3, FlyGold::ItemType::jin_gold, false);
    ASSERT_EQ(fly->items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Compares object addresses in launch order, so a pool that handed coins back last-in
        // first-out would fail here.
        EXPECT_EQ(fly->items[i]->m_TF->gameObject(), first[i]) << "the oldest idle coin first";
        EXPECT_TRUE(first[i]->activeSelf());
    }
    // The depth is worked out once.
    EXPECT_NE(fly->z, FlyGold::kUnsetZ);

    // A Ref turns false when its object is destroyed, which the raw pointers in first cannot show.
    engine::Ref<engine::GameObject> kept(first[0]);
    FlyGold::ClearPool();
    EXPECT_TRUE(fly->items.empty());
    // The destruction is checked after a frame has passed, not straight after ClearPool.
    Frames(1);
    EXPECT_FALSE(kept) << "clearing the pool destroys the idle coins";
    FlyGold::Play({100, 100, 0}, {400, 60, 0}, 1, FlyGold::ItemType::jin_gold, false);
    ASSERT_EQ(fly->items.size(), 1u);
    EXPECT_TRUE(fly->items[0]->m_TF) << "a fresh coin from the template";
}

TEST_F(FlyGoldTest, AMissingTemplateStopsTheBurstAndLogsBoth) {
    fly->path[FlyGold::ItemType::jin_gold] = "Game/NoSuchGold";
    LogHelper::Init();  // names the channels
    Tracelet::SetLogActive(LogHelper::TMO);
    std::vector<std::string> lines;
    // The handler writes into the local lines. It is removed before the assertions, because a
    // failing ASSERT returns at once and would leave it registered with a dead vector.
    int token = engine::Debug::AddLogHandler(
        [&](const std::string& c, const std::string&, engine::LogType) { lines.push_back(c); });
    FlyGold::Play({100, 100, 0}, {400, 60, 0}, 4, FlyGold::ItemType::jin_gold, false);
    engine::Debug::RemoveLogHandler(token);
    EXPECT_TRUE(fly->items.empty());
    // Trying all four coins would have logged eight lines.
    ASSERT_EQ(lines.size(), 2u) << "one try, two messages: the burst stops at the first coin";
    const std::string channel = "[" + Tracelet::Key2Name(LogHelper::TMO) + "]";
    EXPECT_EQ(lines[0], channel + "FlyGold no type:jin_gold");
    EXPECT_EQ(lines[1], channel + "No FlyGold:jin_gold");
}

TEST_F(FlyGoldTest, StaticCallsWithoutAnInstanceDoNothing) {
    engine::Destroy(fly->gameObject());
    // After this frame fly no longer points at a live object, so only static calls follow. They
    // carry no expectations; returning normally is the test.
    Frames(1);
    EXPECT_EQ(FlyGold::Ins, nullptr);
    FlyGold::Play({0, 0, 0}, {1, 1, 0}, 2, FlyGold::ItemType::jin_gold, true);
    FlyGold::Play_Random({0, 0, 0}, {1, 1, 0}, 2, {FlyGold::ItemType::jin_gold});
    FlyGold::ReleaseAll();
    FlyGold::ClearPool();
}

TEST_F(FlyGoldTest, RandomPlayAddsOneCoinPerDraw) {
    // No sound flag is passed, yet every coin comes out with isSound set. An ordinary burst of
    // three would stretch the third coin's phase 2 by 0.5 s.
    FlyGold::Play_Random({100, 100, 0}, {400, 60, 0}, 3, {FlyGold::ItemType::jin_gold});
    ASSERT_EQ(fly->items.size(), 3u);
    for (auto& g : fly->items) {
        EXPECT_TRUE(g->isSound);
        // Each draw is a burst of one: phase 2 lasts time1.
        EXPECT_FLOAT_EQ(Phase(*g, 1)->time, fly->time1);
    }
}

}  // namespace
