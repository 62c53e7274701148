/*
 * Steps the scene by fixed frames and checks when timers and cooldowns report, finish and leave
 * their managers. Timers are registered with TimerManager, which updates its list once per frame
 * in scaled time; CDMgr keeps cooldowns by key and runs them in unscaled time. Callbacks write
 * into local logs that the tests compare afterwards. Much of the care goes to callbacks that
 * change the list or the cooldowns while the manager is still going through them.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CDMgr.h"
#include "core/CoreComponents.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/runtime_test.h"

using KwBasic::Common::CD;
using KwBasic::Common::CDMgr;
using TimerCountDown::Timer;
using TimerCountDown::TimerManager;

namespace {

constexpr float kFrame = 1 / 60.f;
constexpr float kQuarter = 0.25f;  // exact in binary: counters land on whole seconds

// Runs the scene for the given time in fixed steps. The quotient is rounded because float division
// may land just under a whole number: 0.6 s at 1/60 s must give 36 frames, not 35.
void Advance(float seconds, float dt) {
    int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine::Scene::Current().Step(dt);
}

class TimerTest : public testsupport::RuntimeTest {};

// What a timer reported, with the scaled time of each call.
struct Log {
    std::vector<int> seconds;
    std::vector<double> reportTimes;
    std::vector<double> completeTimes;
};

// Both callbacks write to log by reference, so log must outlive every step the timer still takes
// part in.
std::shared_ptr<Timer> MakeTimer(float durtion, Log& log, bool isAutoDestroy, int isLoop) {
    auto onUpdate = engine::Delegate<void(int)>::Bind(&log, [&log](int s) {
        log.seconds.push_back(s);
        log.reportTimes.push_back(engine::Time::time);
    });
    auto onComplete = engine::Action::Bind(&log, [&log] { log.completeTimes.push_back(engine::Time::time); });
    return std::make_shared<Timer>(durtion, onUpdate, onComplete, isAutoDestroy, isLoop);
}

// A timer nobody listens to, to watch its counters.
std::shared_ptr<Timer> Quiet(float durtion = 100) {
    // 100 s is longer than any test here advances, so such a timer does not complete on its own.
    return std::make_shared<Timer>(durtion, nullptr, nullptr, true, 0);
}

bool Listed(const std::shared_ptr<Timer>& t) {
    TimerManager* m = TimerManager::Instance();
    return m && std::find(m->TimerList.begin(), m->TimerList.end(), t) != m->TimerList.end();
}

// ---- timers --------------------------------------------------------------------

struct OneRunCase {
    bool isAutoDestroy;
    int isLoop;
    bool removedAtCompletion;  // else at the next update
};
std::string Name(const OneRunCase& c) {
    return std::string(c.isAutoDestroy ? "AutoDestroy" : "Kept") + "Loop" + std::to_string(c.isLoop);
}
void PrintTo(const OneRunCase& c, std::ostream* os) {
    *os << Name(c);
}

class OneRunTimer : public TimerTest, public ::testing::WithParamInterface<OneRunCase> {};

// A 2.5 s timer reports 1 and 2 as those seconds pass, then reports 2 once more with its
// completion, so the list reads 1, 2, 2. isLoop 1 gives a single run just as 0 does, and differs
// only in when an auto-destroy timer leaves the list.
TEST_P(OneRunTimer, ReportsEachSecondThenTheLastTogetherWithCompletion) {
    const OneRunCase c = GetParam();
    Log log;
    auto t = MakeTimer(2.5f, log, c.isAutoDestroy, c.isLoop);
    Timer::Resgistar(t);

    while (log.completeTimes.empty() && engine::Time::time < 5) engine::Scene::Current().Step(kFrame);

    // The remainder above each whole second is dropped, so reports may slip by a frame per second.
    ASSERT_EQ(log.seconds, (std::vector<int>{1, 2, 2}));
    EXPECT_NEAR(log.reportTimes[0], 1.0, kFrame + 1e-4);
    // Two frames of slack here, because the slip at the first second carries over into the second.
    EXPECT_NEAR(log.reportTimes[1], 2.0, 2 * kFrame + 1e-4);
    ASSERT_EQ(log.completeTimes.size(), 1u);
    EXPECT_NEAR(log.completeTimes[0], 2.5, kFrame + 1e-4);
    EXPECT_EQ(log.reportTimes[2], log.completeTimes[0]);  // same frame
    EXPECT_TRUE(t->isComplete);

    EXPECT_EQ(Listed(t), !c.removedAtCompletion);
    engine::Scene::Current().Step(kFrame);
    EXPECT_FALSE(Listed(t));
    EXPECT_TRUE(t->OnUpdate.empty());
    EXPECT_TRUE(t->OnComplete.empty());

    Advance(5, kFrame);
    EXPECT_EQ(log.seconds.size(), 3u);
    EXPECT_EQ(log.completeTimes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Timer, OneRunTimer,
                         ::testing::Values(OneRunCase{true, 0, true}, OneRunCase{false, 0, false},
                                           OneRunCase{true, 1, false}, OneRunCase{false, 1, false}),
                         [](const ::testing::TestParamInfo<OneRunCase>& i) { return Name(i.param); });

// Eight quarter-second frames make one 2 s run. Each completion lowers isLoop, 3 to 2 to 1 to 0,
// and the counter restarts at 0 while runs remain; after the last it stays at 2. Second 2 and the
// completion fall in the same frame, so each run reports 1, 2, 2.
TEST_F(TimerTest, LoopingTimerRunsThreeTimesThenUnregisters) {
    Log log;
    auto t = MakeTimer(2.0f, log, true, 3);
    Timer::Resgistar(t);

    Advance(2, kQuarter);
    ASSERT_EQ(log.completeTimes, (std::vector<double>{2.0}));
    EXPECT_TRUE(t->isComplete);
    EXPECT_EQ(t->isLoop, 2);
    EXPECT_EQ(t->currentDurtion, 0.0f);  // next run starts from 0

    Advance(2, kQuarter);
    ASSERT_EQ(log.completeTimes, (std::vector<double>{2.0, 4.0}));
    EXPECT_TRUE(t->isComplete);  // stays set across runs
    EXPECT_EQ(t->currentDurtion, 0.0f);

    Advance(2, kQuarter);
    ASSERT_EQ(log.completeTimes, (std::vector<double>{2.0, 4.0, 6.0}));
    EXPECT_EQ(t->isLoop, 0);
    EXPECT_EQ(t->currentDurtion, 2.0f);  // no fourth run
    EXPECT_TRUE(Listed(t));              // the last run had isLoop 1: removed at the next update

    engine::Scene::Current().Step(kQuarter);
    EXPECT_FALSE(Listed(t));
    EXPECT_TRUE(t->OnUpdate.empty());
    EXPECT_TRUE(t->OnComplete.empty());
    EXPECT_EQ(log.seconds, (std::vector<int>{1, 2, 2, 1, 2, 2, 1, 2, 2}));

    Advance(4, kQuarter);
    EXPECT_EQ(log.completeTimes.size(), 3u);
}

TEST_F(TimerTest, RegisteringTwiceKeepsOneEntryUpdatedOncePerFrame) {
    auto t = Quiet();
    Timer::Resgistar(t);
    Timer::Resgistar(t);
    ASSERT_NE(TimerManager::Instance(), nullptr);
    EXPECT_EQ(TimerManager::Instance()->TimerList.size(), 1u);

    // Two entries would advance it twice per frame and leave it at 2 instead of 1.
    Advance(1, kQuarter);
    EXPECT_EQ(t->currentDurtion, 1.0f);
}

TEST_F(TimerTest, NullAndUnlistedTimersAreIgnored) {
    TimerManager* m = TimerManager::Creat();
    m->AddTimer(nullptr);
    m->RemoveTimer(static_cast<const Timer*>(nullptr));
    EXPECT_TRUE(m->TimerList.empty());

    Log log;
    auto stranger = MakeTimer(1, log, true, 0);
    m->RemoveTimer(stranger);
    EXPECT_FALSE(stranger->OnUpdate.empty());  // not ours: callbacks untouched
    EXPECT_FALSE(stranger->OnComplete.empty());

    Timer::UnResgistar(nullptr);
    EXPECT_TRUE(m->TimerList.empty());
}

TEST_F(TimerTest, TimersStandStillWhileTimeScaleIsZero) {
    Log log;
    auto t = MakeTimer(1, log, true, 0);
    Timer::Resgistar(t);
    // Frames still run but the scaled step is 0, so after three seconds of frames the timer still
    // needs its whole second.
    engine::Time::timeScale = 0;
    Advance(3, kQuarter);
    EXPECT_EQ(t->currentDurtion, 0.0f);
    EXPECT_TRUE(log.seconds.empty());

    engine::Time::timeScale = 1;
    Advance(1, kQuarter);
    EXPECT_EQ(log.completeTimes.size(), 1u);
}

// A callback of one timer changes the list during the pass; every timer still
// registered must still have been updated in every frame.
enum class Change { RemoveOther, RemoveSelf, ReAddOther, AddNew };
struct PassCase {
    const char* name;
    int trigger;  // the timer whose one-second report makes the change
    Change change;
    // Only RemoveOther and ReAddOther act on it, but it is used as an index in every case, so it
    // must stay within 0 to 3.
    int target;
};
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangeDuringPass : public TimerTest, public ::testing::WithParamInterface<PassCase> {};

// Four silent timers share the list, and the trigger's first report changes it in mid-pass. After
// eight frames of 0.25 s a listed timer must read exactly 2.0: one skipped once would read 1.75,
// one updated twice in a frame 2.25.
TEST_P(ChangeDuringPass, RemainingTimersKeepTheirUpdate) {
    const PassCase c = GetParam();
    std::vector<std::shared_ptr<Timer>> timers;
    for (int i = 0; i < 4; ++i) timers.push_back(Quiet());
    auto fresh = Quiet();
    bool done = false;
    timers[static_cast<size_t>(c.trigger)]->OnUpdate = engine::Delegate<void(int)>::Bind(&done, [&](int) {
        // The trigger reports again at 2 s; the change must happen once only.
        if (done) return;
        done = true;
        auto& target = timers[static_cast<size_t>(c.target)];
        switch (c.change) {
            case Change::RemoveOther:
                Timer::UnResgistar(target.get());
                break;
            case Change::RemoveSelf:
                // Unregistering empties the callbacks, so this clears the very delegate that is
                // running.
                Timer::UnResgistar(timers[static_cast<size_t>(c.trigger)].get());
                break;
            case Change::ReAddOther:
                Timer::UnResgistar(target.get());
                // Timer 0 already had its update when timer 2 makes this change, so coming back to
                // the list in the same pass must not give it a second one.
                Timer::Resgistar(target);
                break;
            case Change::AddNew:
                Timer::Resgistar(fresh);
                break;
        }
    });
    // Registration order is update order, which is why a lower index means updated earlier in the
    // frame.
    for (auto& t : timers) Timer::Resgistar(t);

    Advance(1, kQuarter);  // the report comes in the fourth frame
    ASSERT_TRUE(done);
    Advance(1, kQuarter);

    for (size_t i = 0; i < timers.size(); ++i) {
        SCOPED_TRACE("timer " + std::to_string(i));
        if (Listed(timers[i])) {
            EXPECT_EQ(timers[i]->currentDurtion, 2.0f);  // once per frame, no frame missed
            continue;
        }
        // Gone: it got the change frame's update only if it came before the change.
        int removed = c.change == Change::RemoveSelf ? c.trigger : c.target;
        ASSERT_EQ(static_cast<int>(i), removed);
        // With trigger 2 and target 0 the removed timer had its fourth update and reads 1.0; with
        // trigger 0 and target 2 it was still waiting and stays at three updates, 0.75. A timer
        // removing itself was counted up before its callback, so it reads 1.0.
        EXPECT_EQ(timers[i]->currentDurtion, removed <= c.trigger ? 1.0f : 0.75f);
    }
    if (c.change == Change::AddNew) {
        // Registered during the pass: updated in that same pass.
        EXPECT_TRUE(Listed(fresh));
        // One update of 0.25 in the change frame plus four in the next second make 1.25.
        EXPECT_EQ(fresh->currentDurtion, 1.25f);
    }
}

INSTANTIATE_TEST_SUITE_P(Timer, ChangeDuringPass,
                         ::testing::Values(PassCase{"EarlierRemovedByLater", 2, Change::RemoveOther, 0},
                                           PassCase{"FirstRemovedBySecond", 1, Change::RemoveOther, 0},
                                           PassCase{"LaterRemovedByEarlier", 0, Change::RemoveOther, 2},
                                           PassCase{"RemovesItself", 1, Change::RemoveSelf, 1},
                                           PassCase{"LastRemovesItself", 3, Change::RemoveSelf, 3},
                                           PassCase{"EarlierRemovedAndAddedAgain", 2, Change::ReAddOther, 0},
                                           PassCase{"NewTimerAdded", 1, Change::AddNew, 0}),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TimerTest, CompletionRemovalLetsTheNextTimerUpdate) {
    Log log;
    auto shortOne = MakeTimer(1, log, true, 0);  // removes itself in its own update at 1 s
    auto after = Quiet();
    Timer::Resgistar(shortOne);
    Timer::Resgistar(after);
    Advance(2, kQuarter);
    EXPECT_EQ(log.completeTimes.size(), 1u);
    EXPECT_FALSE(Listed(shortOne));
    EXPECT_EQ(after->currentDurtion, 2.0f);
}

TEST_F(TimerTest, ClearAllTimerDropsEveryTimerAndItsCallbacks) {
    Log a, b;
    auto ta = MakeTimer(3, a, true, 0);
    auto tb = MakeTimer(3, b, false, 2);
    Timer::Resgistar(ta);
    Timer::Resgistar(tb);
    Advance(1, kQuarter);
    ASSERT_EQ(a.seconds.size(), 1u);

    TimerManager::Creat()->ClearAllTimer();
    EXPECT_TRUE(TimerManager::Instance()->TimerList.empty());
    for (auto& t : {ta, tb}) {
        EXPECT_TRUE(t->OnUpdate.empty());
        EXPECT_TRUE(t->OnComplete.empty());
    }
    float frozen = ta->currentDurtion;
    Advance(5, kQuarter);
    EXPECT_EQ(ta->currentDurtion, frozen);
    EXPECT_EQ(a.seconds.size(), 1u);
    EXPECT_TRUE(a.completeTimes.empty());
    EXPECT_TRUE(b.completeTimes.empty());
}

TEST_F(TimerTest, ClearAllTimerFromACallbackEndsThePass) {
    auto first = Quiet();
    auto second = Quiet();
    // Clears the list while the manager is still walking it, and empties this very callback while
    // it runs. second comes after first, so it misses the fourth frame.
    first->OnUpdate =
        engine::Delegate<void(int)>::Bind(&first, [](int) { TimerManager::Creat()->ClearAllTimer(); });
    Timer::Resgistar(first);
    Timer::Resgistar(second);
    Advance(1, kQuarter);
    EXPECT_TRUE(TimerManager::Instance()->TimerList.empty());
    EXPECT_EQ(second->currentDurtion, 0.75f);  // not updated after the clear
    Advance(1, kQuarter);
    EXPECT_EQ(first->currentDurtion, 1.0f);
}

TEST_F(TimerTest, CreatMakesOneNamedManager) {
    RegisterCoreComponents();
    TimerManager* m = TimerManager::Creat();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name(), "TimerManager");
    EXPECT_EQ(TimerManager::Creat(), m);
    EXPECT_EQ(TimerManager::Instance(), m);
    EXPECT_EQ(engine::FindObjectsOfType<TimerManager>(true).size(), 1u);
    EXPECT_EQ(m->TypeName(), "TimerManager");
}

TEST_F(TimerTest, CreatAdoptsAPlacedManagerAndRecreatesAfterDestruction) {
    engine::GameObject* systems = engine::GameObject::Create("Systems");
    auto* placed = systems->AddComponent<TimerManager>();

    EXPECT_EQ(TimerManager::Creat(), placed);
    // Creat took the placed component: had it made its own, an object with this name would exist.
    EXPECT_EQ(engine::GameObject::Find("TimerManager"), nullptr);
    auto t = Quiet();
    Timer::Resgistar(t);
    EXPECT_EQ(placed->TimerList.size(), 1u);

    engine::DestroyImmediate(systems);
    EXPECT_EQ(TimerManager::Instance(), nullptr);
    // The static handle must test false once its manager is destroyed, or the next Resgistar would
    // add to a dead object.
    EXPECT_FALSE(Timer::m_TimerManager);

    auto t2 = Quiet();
    Timer::Resgistar(t2);
    TimerManager* fresh = TimerManager::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_EQ(fresh->gameObject()->name(), "TimerManager");
    EXPECT_EQ(fresh->TimerList.size(), 1u);
    EXPECT_EQ(Timer::m_TimerManager.get(), fresh);
    Advance(1, kQuarter);
    EXPECT_EQ(t2->currentDurtion, 1.0f);
}

TEST_F(TimerTest, CreatFindsAManagerOnAnInactiveObject) {
    engine::GameObject* systems = engine::GameObject::Create("Systems");
    auto* placed = systems->AddComponent<TimerManager>();
    systems->SetActive(false);
    // Being inactive must not hide the placed manager, or Creat would make a second one.
    EXPECT_EQ(TimerManager::Creat(), placed);
}

// ---- cooldowns -----------------------------------------------------------------

class Cooldowns : public TimerTest {
  protected:
    void SetUp() override {
        TimerTest::SetUp();
        // Plain assignment replaces whatever was bound. Tests that need a second handler add it
        // with +=, and it runs after this one, so over is already filled when theirs looks.
        CDMgr::Instance()->OnCDOver = engine::Delegate<void(const std::string&)>::Bind(
            this, [this](const std::string& k) { over.push_back(k); });
    }
    std::vector<std::string> over;
};

// Percent is the share still left: after 1 s of 2 it reads 0.5. At the end the key leaves cdDic,
// so later queries answer 0 and false as for a key never set.
TEST_F(Cooldowns, RunsOutOnceAndIsGoneAfterwards) {
    CDMgr::SetCD("skill", 2, 0);
    EXPECT_TRUE(CDMgr::HaveCD("skill"));
    EXPECT_FLOAT_EQ(CDMgr::LeftTime("skill"), 2);
    EXPECT_FLOAT_EQ(CDMgr::Percent("skill"), 1);

    Advance(1, kQuarter);
    EXPECT_FLOAT_EQ(CDMgr::LeftTime("skill"), 1);
    EXPECT_FLOAT_EQ(CDMgr::Percent("skill"), 0.5f);
    EXPECT_TRUE(over.empty());

    Advance(1, kQuarter);
    EXPECT_EQ(over, (std::vector<std::string>{"skill"}));
    EXPECT_FALSE(CDMgr::HaveCD("skill"));
    EXPECT_EQ(CDMgr::LeftTime("skill"), 0);
    EXPECT_EQ(CDMgr::Percent("skill"), 0);
    EXPECT_TRUE(CDMgr::Instance()->cdDic.empty());
    EXPECT_TRUE(CDMgr::Instance()->removeCD.empty());

    Advance(2, kQuarter);
    EXPECT_EQ(over.size(), 1u);
}

TEST_F(Cooldowns, ZeroTimeCancelsARunningCooldownAtOnce) {
    CDMgr::SetCD("skill", 5, 0);
    Advance(1, kQuarter);
    // A length of 0 cancels: the key is gone before the next frame, and the six seconds that
    // follow, longer than the old 5 s, must bring no second call.
    CDMgr::SetCD("skill", 0, 0);
    EXPECT_EQ(over, (std::vector<std::string>{"skill"}));  // raised at once
    EXPECT_FALSE(CDMgr::HaveCD("skill"));
    EXPECT_EQ(CDMgr::Instance()->cdDic.count("skill"), 0u);
    Advance(6, kQuarter);
    EXPECT_EQ(over.size(), 1u);
}

TEST_F(Cooldowns, ZeroTimeOnAnAbsentKeyDoesNothing) {
    CDMgr::SetCD("never", 0, 0);
    EXPECT_TRUE(over.empty());
    EXPECT_TRUE(CDMgr::Instance()->cdDic.empty());
    EXPECT_EQ(CDMgr::LeftTime("never"), 0);
    EXPECT_EQ(CDMgr::Percent("never"), 0);
    EXPECT_FALSE(CDMgr::HaveCD("never"));
}

// Cooldowns run on unscaled time: 30 frames leave 0.5 s, and 36 more pass the end by 0.1 s, so
// rounding in 1/60 cannot decide the result.
TEST_F(Cooldowns, RunInRealTimeWhileTheGameIsPaused) {
    engine::Time::timeScale = 0;
    CDMgr::SetCD("revive", 1, 0);
    Advance(0.5f, kFrame);
    EXPECT_NEAR(CDMgr::LeftTime("revive"), 0.5f, 1e-3);
    Advance(0.6f, kFrame);
    EXPECT_EQ(over, (std::vector<std::string>{"revive"}));
    EXPECT_FALSE(CDMgr::HaveCD("revive"));
    EXPECT_EQ(engine::Time::time, 0.0);  // scaled time never moved
}

TEST_F(Cooldowns, SettingARunningCooldownRestartsItWithTheNewLength) {
    CDMgr::SetCD("skill", 2, 0);
    Advance(1.5f, kQuarter);
    // Only 0.5 s was left of the first length, so the 2.5 s advanced below would have ended it;
    // the new one still has 0.5 s to go.
    CDMgr::SetCD("skill", 3, 0);
    EXPECT_FLOAT_EQ(CDMgr::LeftTime("skill"), 3);
    Advance(2.5f, kQuarter);
    EXPECT_TRUE(CDMgr::HaveCD("skill"));
    EXPECT_TRUE(over.empty());
    Advance(0.5f, kQuarter);
    EXPECT_EQ(over.size(), 1u);
    EXPECT_EQ(CDMgr::Instance()->cdDic.size(), 0u);
}

TEST_F(Cooldowns, RestartingFromTheExpiryCallbackKeepsTheCooldown) {
    CDMgr::Instance()->OnCDOver +=
        engine::Delegate<void(const std::string&)>::Bind(&over, [this](const std::string& k) {
            // The size test relies on the recorder from SetUp having run first: it is 1 at the
            // first expiry, so the cooldown restarts, and 2 at the second, so it ends.
            if (k == "auto" && over.size() == 1) CDMgr::SetCD("auto", 1, 0);
        });
    CDMgr::SetCD("auto", 1, 0);
    Advance(1, kQuarter);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_TRUE(CDMgr::HaveCD("auto"));
    // The pass that ended it must neither remove the restarted entry nor charge it for that
    // frame's time.
    EXPECT_FLOAT_EQ(CDMgr::LeftTime("auto"), 1);

    Advance(1, kQuarter);
    EXPECT_EQ(over.size(), 2u);
    EXPECT_FALSE(CDMgr::HaveCD("auto"));
    EXPECT_TRUE(CDMgr::Instance()->cdDic.empty());
}

TEST_F(Cooldowns, CancellingAnotherFromTheExpiryCallbackIsSafe) {
    CDMgr::Instance()->OnCDOver +=
        engine::Delegate<void(const std::string&)>::Bind(&over, [](const std::string& k) {
            if (k == "a") {
                // Raises OnCDOver again inside the running call, this time with b, which fails the
                // test above and so goes no deeper. The pass must then skip b, though it was due.
                CDMgr::SetCD("b", 0, 0);    // due in the same pass
                CDMgr::SetCD("new", 5, 0);  // added mid-pass
            }
        });
    CDMgr::SetCD("a", 1, 0);
    CDMgr::SetCD("b", 1, 0);
    CDMgr::SetCD("c", 1, 0);
    Advance(1, kQuarter);
    // "b" is reported once, by its cancellation; "c" still expires in the same pass.
    EXPECT_EQ(over, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(CDMgr::Instance()->cdDic.size(), 1u);
    EXPECT_TRUE(CDMgr::HaveCD("new"));
}

TEST_F(Cooldowns, ManagerIsASceneObjectNamedCDMgr) {
    RegisterCoreComponents();
    CDMgr* mgr = CDMgr::Instance();
    EXPECT_EQ(mgr->gameObject()->name(), "CDMgr");
    EXPECT_EQ(mgr->TypeName(), "CDMgr");
    EXPECT_EQ(CDMgr::Instance(), mgr);
}

// Uses a CD directly, without the manager. Nothing calls Update while the 1.5 s pass, so LeftTime
// has to come from the clock: 1 - 1.5 = -0.5, which is also -0.5 as a share of length 1. The first
// Update raises the callback; the second must stay quiet.
TEST_F(TimerTest, CDRecordCountsBelowZeroAndRaisesOnce) {
    CD cd;
    int raised = 0;
    cd.OnCDOver = engine::Action::Bind(&raised, [&raised] { ++raised; });
    cd.SetDate(1, 0);
    EXPECT_FALSE(cd.isOver);
    Advance(1.5f, kQuarter);
    EXPECT_FLOAT_EQ(cd.LeftTime(), -0.5f);
    EXPECT_FLOAT_EQ(cd.Percent(), -0.5f);
    cd.Update();
    cd.Update();
    EXPECT_TRUE(cd.isOver);
    EXPECT_EQ(raised, 1);

    CD zero;
    // No length was ever set, so this must give 0 rather than the result of dividing by 0.
    EXPECT_EQ(zero.Percent(), 0);
}

}  // namespace
