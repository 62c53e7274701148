/*
 * Tests delayed calls and second-by-second countdowns that run as coroutines on a host component,
 * with the game clock stepped by hand. A test starts a routine on the host, drives the scene frame
 * by frame, then compares what the callbacks recorded with the moment they were due. Callbacks
 * write into locals or fixture members by reference, so those must outlive the stepping. The same
 * setup shows what keeps a routine from finishing: a lost or disabled host, a stopped id, or a
 * refused start, which is reported as id 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/MonoBehavierExRoutines.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/quiet_console.h"
#include "support/runtime_test.h"

namespace {

constexpr float kFrame = 1 / 60.f;

class Host : public engine::Component {};

void Advance(float seconds) {
    // Rounds instead of truncating, because a float quotient can fall just under a whole number:
    // 0.5 s must give 30 steps, not 29.
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine::Scene::Current().Step(kFrame);
}

class WaitTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        go = engine::GameObject::Create("Host");
        host = go->AddComponent<Host>();
    }
    engine::GameObject* go = nullptr;
    Host* host = nullptr;
};

// ---- Wait ----------------------------------------------------------------------

class WaitScaled : public WaitTest, public ::testing::WithParamInterface<float> {};

TEST_P(WaitScaled, CallsOnceAfterTheDelayInScaledTime) {
    const float scale = GetParam();
    engine::Time::timeScale = scale;
    std::vector<double> calls;
    int id = MonoBehavierExRoutines::Wait(host, 1.5f, [&] { calls.push_back(engine::Time::unscaledTime); });
    EXPECT_GT(id, 0);

    // Steps count unscaled seconds, so the wait lasts 1.5 / scale. At 0.5 that is 3 s or 180
    // frames, checked silent at 178 and done by 181; at 2 it is 45 frames, checked at 43 and 46.
    Advance(1.5f / scale - 2 * kFrame);
    EXPECT_TRUE(calls.empty());
    Advance(3 * kFrame);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 1.5 / scale, 1.5 * kFrame);
    Advance(3);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(host->RunningCoroutineCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(MonoBehavierEx, WaitScaled, ::testing::Values(1.0f, 0.5f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& i) {
                             // Test names cannot hold a decimal point, so the scale becomes a
                             // whole percentage: 0.5 gives Scale50.
                             return "Scale" + std::to_string(static_cast<int>(i.param * 100));
                         });

TEST_F(WaitTest, WaitStandsStillWhileTimeScaleIsZero) {
    int calls = 0;
    engine::Time::timeScale = 0;
    MonoBehavierExRoutines::Wait(host, 0.5f, [&] { ++calls; });
    Advance(2);
    EXPECT_EQ(calls, 0);
    engine::Time::timeScale = 1;
    // 36 frames cover the 30 that the delay needs, so the wait runs on normally once the scale is
    // back.
    Advance(0.6f);
    EXPECT_EQ(calls, 1);
}

enum class Loss { DestroyObject, DestroyHost, Deactivate, Disable };

class WaitHostLost : public WaitTest, public ::testing::WithParamInterface<Loss> {};

TEST_P(WaitHostLost, NeverCalls) {
    int calls = 0;
    MonoBehavierExRoutines::Wait(host, 1, [&] { ++calls; });
    Advance(0.5f);
    switch (GetParam()) {
        case Loss::DestroyObject:
            engine::Destroy(go);
            break;
        case Loss::DestroyHost:
            engine::Destroy(host);
            break;
        case Loss::Deactivate:
            go->SetActive(false);
            break;
        case Loss::Disable:
            host->set_enabled(false);
            break;
    }
    // Brings the total to 0.75 s of the 1 s delay. The call is not yet due when the host comes
    // back, so a routine that was merely paused would still fire later and be caught.
    Advance(0.25f);
    // Coming back does not revive the routine.
    if (GetParam() == Loss::Deactivate) go->SetActive(true);
    if (GetParam() == Loss::Disable) host->set_enabled(true);
    Advance(2);
    EXPECT_EQ(calls, 0);
}

const char* Name(Loss loss) {
    switch (loss) {
        case Loss::DestroyObject:
            return "DestroyObject";
        case Loss::DestroyHost:
            return "DestroyHost";
        case Loss::Deactivate:
            return "Deactivate";
        case Loss::Disable:
            return "Disable";
    }
    return "Unknown";
}
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Loss for failures to print the name.
void PrintTo(Loss loss, std::ostream* os) {
    *os << Name(loss);
}
std::string LossName(const ::testing::TestParamInfo<Loss>& i) {
    return Name(i.param);
}

INSTANTIATE_TEST_SUITE_P(MonoBehavierEx, WaitHostLost,
                         ::testing::Values(Loss::DestroyObject, Loss::DestroyHost, Loss::Deactivate,
                                           Loss::Disable),
                         LossName);

TEST_F(WaitTest, WaitIdStopsTheCall) {
    int calls = 0;
    int id = MonoBehavierExRoutines::Wait(host, 1, [&] { ++calls; });
    ASSERT_GT(id, 0);
    host->StopCoroutine(id);
    Advance(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(WaitTest, WaitWithoutAHostOrOnAnInactiveOneDoesNotStart) {
    int calls = 0;
    EXPECT_EQ(MonoBehavierExRoutines::Wait(nullptr, 0.1f, [&] { ++calls; }), 0);
    go->SetActive(false);
    {
        testsupport::QuietConsole quiet;  // the engine warns about the inactive host
        EXPECT_EQ(MonoBehavierExRoutines::Wait(host, 0.1f, [&] { ++calls; }), 0);
    }
    // A refused start is not queued: reactivating the host and running ten times the delay still
    // calls nothing.
    go->SetActive(true);
    Advance(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(WaitTest, WaitWithoutAFunctionJustEnds) {
    int id = MonoBehavierExRoutines::Wait(host, 0.2f, nullptr);
    EXPECT_GT(id, 0);
    // A null function does not refuse the start: the routine occupies the host for its 0.2 s and
    // then ends without a call.
    EXPECT_EQ(host->RunningCoroutineCount(), 1);
    Advance(0.5f);
    EXPECT_EQ(host->RunningCoroutineCount(), 0);
}

struct Counter : engine::Component {
    int hits = 0;
    void Hit() { ++hits; }
};

TEST_F(WaitTest, WaitTakesAnAction) {
    auto* counter = go->AddComponent<Counter>();
    MonoBehavierExRoutines::Wait(host, 0.2f, engine::Action::Bind(counter, &Counter::Hit));
    Advance(0.5f);
    EXPECT_EQ(counter->hits, 1);
}

TEST_F(WaitTest, WaitPassesOverAHandlerWhoseObjectIsGone) {
    int calls = 0;
    // The counter sits on another object, so losing it leaves the host, and with it the routine,
    // running.
    auto* counter = engine::GameObject::Create("Other")->AddComponent<Counter>();
    MonoBehavierExRoutines::Wait(
        host, 0.2f,
        engine::Action::Bind(counter, &Counter::Hit) + engine::Action::Bind(&calls, [&calls] { ++calls; }));
    engine::DestroyImmediate(counter);
    Advance(0.5f);
    EXPECT_EQ(calls, 1);  // the live handler still runs
}

// ---- CountDown -----------------------------------------------------------------

class CountDownTest : public WaitTest {
  protected:
    void SetUp() override {
        WaitTest::SetUp();
        // The handler captures this fixture, so TearDown has to remove it by its token before the
        // fixture is destroyed.
        logToken = engine::Debug::AddLogHandler(
            [this](const std::string& line, const std::string&, engine::LogType) { logged.push_back(line); });
    }
    void TearDown() override {
        engine::Debug::RemoveLogHandler(logToken);
        WaitTest::TearDown();
    }
    std::vector<std::string> texts;
    std::vector<double> times;
    std::vector<std::string> logged;
    int logToken = 0;

    MonoBehavierExRoutines::TextFunc Recorder() {
        return [this](const std::string& t) {
            texts.push_back(t);
            times.push_back(engine::Time::time);
        };
    }
};

TEST_F(CountDownTest, ThreeReportsEverySecondDownToOne) {
    int id = MonoBehavierExRoutines::CountDown(host, 3, Recorder());
    EXPECT_GT(id, 0);
    Advance(4);
    ASSERT_EQ(texts, (std::vector<std::string>{"00:03", "00:02", "00:01"}));
    // The first report comes after one second rather than at once, yet carries the full count:
    // 00:03 near 1 s, 00:02 near 2 s, 00:01 near 3 s. Zero is not reported.
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], i + 1.0, 1.5 * kFrame) << i;
    EXPECT_EQ(logged, texts);
    EXPECT_EQ(host->RunningCoroutineCount(), 0);
}

TEST_F(CountDownTest, LongCountFormatsMinutes) {
    MonoBehavierExRoutines::CountDown(host, 61, Recorder());
    Advance(2);
    EXPECT_EQ(texts, (std::vector<std::string>{"01:01", "01:00"}));
}

TEST_F(CountDownTest, NothingToCountReportsNothing) {
    for (int n : {0, -3}) {
        EXPECT_EQ(MonoBehavierExRoutines::CountDown(host, n, Recorder()), 0) << n;
    }
    Advance(3);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(CountDownTest, StopsWithItsHost) {
    MonoBehavierExRoutines::CountDown(host, 3, Recorder());
    // The report at 1 s has been made and the one due at 2 s is still pending when the object
    // goes.
    Advance(1.5f);
    engine::Destroy(go);
    Advance(3);
    EXPECT_EQ(texts, (std::vector<std::string>{"00:03"}));
}

TEST_F(CountDownTest, TakesADelegate) {
    std::vector<std::string> got;
    MonoBehavierExRoutines::CountDown(
        host, 2,
        MonoBehavierExRoutines::TextDelegate::Bind(&got, [&got](const std::string& t) { got.push_back(t); }));
    Advance(2.5f);
    EXPECT_EQ(got, (std::vector<std::string>{"00:02", "00:01"}));
}

}  // namespace
