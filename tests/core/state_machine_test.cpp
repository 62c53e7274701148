/*
 * Drives a StateMachine by hand and checks the order of the calls it makes on its states, which
 * states it holds and what it logs. Recording states append their calls to one shared journal, so
 * a single vector comparison proves both the calls and their order. Log checks open one Tracelet
 * channel at a time while an error handler collects the lines. The closing tests build machines of
 * their own to check lifetimes and enum ids.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/StateMachine.h"
#include "core/Tracelet.h"
#include "engine/Log.h"
#include "support/quiet_console.h"
#include "support/runtime_test.h"

namespace {

// Writes every call into a shared journal as "<id>.<event>".
template <class TKey>
class JournalState : public StateBase<TKey> {
  public:
    JournalState(TKey id, std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {
        this->Id = id;
    }
    void OnEnter() override { journal_.push_back(name_ + ".enter"); }
    void OnUpdate() override { journal_.push_back(name_ + ".update"); }
    void OnEnd() override { journal_.push_back(name_ + ".end"); }

  private:
    // Held by reference: the vector must outlive the state, and states sharing it record one
    // common order of events.
    std::vector<std::string>& journal_;
    std::string name_;
};

class StateMachineTest : public testsupport::RuntimeTest {
  protected:
    std::shared_ptr<JournalState<int>> Make(int id) {
        return std::make_shared<JournalState<int>>(id, journal, std::to_string(id));
    }
    // Declared before sm, so it is destroyed after the machine and the states that write to it.
    std::vector<std::string> journal;
    StateMachine<int> sm;
};

// Captures what the keyed channels print while the test opens them.
class LogCapture {
  public:
    // Remembers the channel mask on entry so a test may change it freely; the destructor puts it
    // back for the tests that follow.
    LogCapture() {
        mask_ = Tracelet::LogActive();
        token_ = engine::Debug::AddLogHandler(
            [this](const std::string& line, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Error) errors.push_back(line);
            });
    }
    // The handler holds this, so it must be unregistered before errors is destroyed.
    ~LogCapture() {
        engine::Debug::RemoveLogHandler(token_);
        Tracelet::SetLogActive(mask_);
    }
    std::vector<std::string> errors;

  private:
    testsupport::QuietConsole quiet_;
    int token_ = 0;
    uint32_t mask_ = 0;
};

// With no state entered, StateId falls back to the key type's default value, such as 0 for int.
TEST_F(StateMachineTest, EmptyMachineHasDefaultIdAndIgnoresUpdate) {
    EXPECT_EQ(sm.StateId(), 0);
    EXPECT_EQ(sm.CurState(), nullptr);
    sm.OnUpdate();
    EXPECT_TRUE(journal.empty());

    StateMachine<std::string> named;
    EXPECT_EQ(named.StateId(), "");
}

TEST_F(StateMachineTest, AddStateSetsMachineAndIgnoresNone) {
    auto a = Make(1);
    sm.AddState(a);
    sm.AddState(nullptr);
    EXPECT_EQ(a->Machine, &sm);
    EXPECT_EQ(sm.stateDic.size(), 1u);
}

TEST_F(StateMachineTest, GoStateEndsOldThenEntersNew) {
    sm.AddState(Make(1));
    sm.AddState(Make(2));
    sm.GoState(1);
    sm.OnUpdate();
    sm.GoState(2);
    sm.OnUpdate();
    EXPECT_EQ(journal, (std::vector<std::string>{"1.enter", "1.update", "1.end", "2.enter", "2.update"}));
    EXPECT_EQ(sm.StateId(), 2);
}

TEST_F(StateMachineTest, GoStateToCurrentIdDoesNothing) {
    sm.AddState(Make(1));
    sm.GoState(1);
    journal.clear();
    sm.GoState(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(sm.StateId(), 1);
}

TEST_F(StateMachineTest, GoStateToUnknownIdStaysAndLogsOnKeyOne) {
    sm.AddState(Make(1));
    sm.GoState(1);
    journal.clear();

    LogCapture capture;
    Tracelet::SetLogActive(0);
    sm.GoState(9);
    EXPECT_TRUE(capture.errors.empty()) << "channels are silent by default";

    // With the channel open, the refused change to 7 must give exactly one line; the earlier one
    // for 9 was not kept back for later.
    Tracelet::SetLogActive(LogHelper::TMO);
    sm.GoState(7);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("]StateMachine no state:7"), std::string::npos) << capture.errors[0];

    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(sm.StateId(), 1);
}

TEST_F(StateMachineTest, DuplicateIdKeepsFirstStateAndLogsOnSys) {
    auto first = Make(3);
    std::vector<std::string> other;
    // Writes to a journal of its own under the same id 3, so a call reaching the refused duplicate
    // would show up in other.
    auto second = std::make_shared<JournalState<int>>(3, other, "dup");
    sm.AddState(first);

    LogCapture capture;
    Tracelet::SetLogActive(LogHelper::TMO);  // the wrong channel stays silent
    sm.AddState(second);
    EXPECT_TRUE(capture.errors.empty());
    Tracelet::SetLogActive(LogHelper::SYS);
    sm.AddState(second);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("]StateMachine Contains State:3"), std::string::npos)
        << capture.errors[0];

    EXPECT_EQ(sm.GetState(3), first);
    // A refused state must not be bound to the machine, or it would point at one that does not
    // hold it.
    EXPECT_EQ(second->Machine, nullptr);
    sm.GoState(3);
    EXPECT_EQ(journal, std::vector<std::string>{"3.enter"});
    EXPECT_TRUE(other.empty());
}

TEST_F(StateMachineTest, RemovingCurrentStateLeavesNoneWithoutEnding) {
    auto a = Make(1);
    sm.AddState(a);
    sm.AddState(Make(2));
    sm.GoState(1);
    journal.clear();

    // Removal drops the current state without calling OnEnd, so the journal stays empty until 2 is
    // entered.
    sm.RemoveState(1);
    EXPECT_EQ(sm.StateId(), 0);
    EXPECT_EQ(sm.CurState(), nullptr);
    EXPECT_FALSE(sm.HasState(1));
    sm.OnUpdate();
    sm.GoState(2);  // nothing to end
    EXPECT_EQ(journal, std::vector<std::string>{"2.enter"});

    sm.RemoveState(a);  // already gone: no effect
    sm.RemoveState(a.get());
    EXPECT_EQ(sm.StateId(), 2);
}

TEST_F(StateMachineTest, RemovingAnotherStateKeepsCurrent) {
    auto b = Make(2);
    sm.AddState(Make(1));
    sm.AddState(b);
    sm.GoState(1);
    sm.RemoveState(b);
    EXPECT_EQ(sm.StateId(), 1);
    EXPECT_FALSE(sm.HasState(2));
}

TEST_F(StateMachineTest, ResetStateForgetsCurrentSoItCanBeEnteredAgain) {
    sm.AddState(Make(1));
    sm.GoState(1);
    // No OnEnd here either, which is why the journal shows two enters with no end between them.
    sm.ResetState();
    EXPECT_EQ(sm.CurState(), nullptr);
    sm.GoState(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"1.enter", "1.enter"}));
}

TEST_F(StateMachineTest, ClearDropsEveryState) {
    sm.AddState(Make(1));
    sm.AddState(Make(2));
    sm.GoState(2);
    sm.Clear();
    EXPECT_TRUE(sm.stateDic.empty());
    EXPECT_EQ(sm.StateId(), 0);
    journal.clear();
    sm.GoState(1);
    EXPECT_TRUE(journal.empty());
}

// A state that takes itself out of the machine from its own update must
// survive until that update returns.
class SelfRemovingState : public StateBase<int> {
  public:
    explicit SelfRemovingState(int id) { Id = id; }
    void OnUpdate() override {
        StateMachine<int>* machine = Machine;
        machine->RemoveState(Id);
        updatedAfterRemoval = Id;  // touches this after the machine let go
    }
    int updatedAfterRemoval = -1;
};

TEST(StateMachineLifetime, StateRemovingItselfDuringUpdateStaysValid) {
    StateMachine<int> sm;
    std::weak_ptr<SelfRemovingState> watch;
    {
        // Only this block holds a strong reference outside the machine, so after it the machine is
        // the sole owner.
        auto s = std::make_shared<SelfRemovingState>(4);
        watch = s;
        sm.AddState(s);
    }
    sm.GoState(4);
    sm.OnUpdate();
    // Whatever kept the state alive during its update must let go once the update returns, or the
    // state would leak.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(sm.StateId(), 0);
}

TEST(StateMachineLifetime, StatesKeptByCallerForgetADestroyedMachine) {
    std::vector<std::string> journal;
    auto s = std::make_shared<JournalState<std::string>>("menu", journal, "menu");
    {
        StateMachine<std::string> sm;
        sm.AddState(s);
        sm.GoState("menu");
        EXPECT_EQ(sm.StateId(), "menu");
        EXPECT_EQ(s->Machine, &sm);
    }
    // The caller's s outlives the machine, so its Machine pointer must be cleared or it would
    // dangle.
    EXPECT_EQ(s->Machine, nullptr);
}

// Idle is 0, the value an empty machine reports; Fly is 5 rather than its position 1, so the log
// shows the underlying value.
enum class Phase { Idle = 0, Fly = 5 };

TEST(StateMachineKeys, EnumIdsAreLoggedAsNumbers) {
    StateMachine<Phase> sm;
    LogCapture capture;
    Tracelet::SetLogActive(LogHelper::TMO);
    sm.GoState(Phase::Fly);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("StateMachine no state:5"), std::string::npos) << capture.errors[0];
    EXPECT_EQ(sm.StateId(), Phase::Idle);
}

}  // namespace
