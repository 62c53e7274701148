/*
 * Tests a dispatcher that keeps handlers under an integer id and a value type and calls the
 * matching ones with a value. Most tests share one pattern: probes or lambdas are registered, a
 * value is dispatched, and the log they append to is compared with an expected list, so both the
 * calls and their order are checked. Later tests drive the same rules through the static
 * EventDispatch facade, whose state sits in one process-wide dispatcher instead of the fixture.
 * The last test covers values made on first read and shared from then on.
 */
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "core/EventDispatch.h"
#include "support/runtime_test.h"

namespace {

// Records every call as "<name>:<value>".
struct Probe {
    // Not owned. The handlers dereference it without a check, so a probe with a null log may be
    // bound and compared but not called.
    std::vector<std::string>* log;
    std::string name;
    // std::to_string prints six decimals, so 1.5f on probe "a" logs "a:1.500000"; the expected
    // lists rely on that format.
    void OnFloat(float v) { log->push_back(name + ":" + std::to_string(v)); }
    void OnBool(bool v) { log->push_back(name + ":" + (v ? "true" : "false")); }
    // Same signature as OnFloat, so a handler on the same probe differs by method alone. The
    // "-other" suffix shows in the log which of the two ran.
    void OnOtherFloat(float v) { log->push_back(name + "-other:" + std::to_string(v)); }
};

// A free function has no object to carry a log pointer, so it writes here. The list outlives a
// single test, so a test that uses it clears it first.
std::vector<std::string> g_freeCalls;
void FreeFloat(float v) {
    g_freeCalls.push_back("free:" + std::to_string(v));
}

using FloatHandler = engine::Delegate<void(float)>;
using BoolHandler = engine::Delegate<void(bool)>;

constexpr int kId = 42;

// GoogleTest builds a new fixture for each test, so the dispatcher and the log start empty. Probes
// and Step handlers point back into the fixture and must not be called after it is gone.
class DispatcherTest : public testsupport::RuntimeTest {
  protected:
    Dispatcher d;
    std::vector<std::string> calls;
    Probe a{&calls, "a"}, b{&calls, "b"}, c{&calls, "c"}, e{&calls, "e"};

    // A float handler that records its name and then runs `then`.
    template <class F>
    FloatHandler Step(const void* token, std::string name, F then) {
        // The token, not the lambda, is the handler's identity: two Steps with the same token
        // count as the same receiver. The name is logged before `then` runs, so whatever `then`
        // triggers appears after it. `then` is copied, but what it captured by reference must
        // still exist at dispatch.
        return FloatHandler::Bind(token, [this, name, then](float) {
            calls.push_back(name);
            then();
        });
    }
    FloatHandler Step(const void* token, std::string name) {
        return Step(token, std::move(name), [] {});
    }
};

TEST_F(DispatcherTest, SameHandlerTwiceIsRefusedAndCalledOnce) {
    EXPECT_TRUE(d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat));
    EXPECT_FALSE(d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat));
    // A ready-made delegate equals the one built from object and method, so the duplicate check
    // depends on the target and not on how the handler was passed.
    EXPECT_FALSE(d.RegisterReceiver<float>(kId, FloatHandler::Bind(&a, &Probe::OnFloat)));
    d.Dispatch<float>(kId, 1.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1.500000"}));
}

TEST_F(DispatcherTest, HandlersEqualOnlyWithSameObjectAndMethod) {
    EXPECT_TRUE(d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat));
    EXPECT_TRUE(d.RegisterReceiver<float>(kId, &b, &Probe::OnFloat));       // other object
    EXPECT_TRUE(d.RegisterReceiver<float>(kId, &a, &Probe::OnOtherFloat));  // other method
    d.UnRegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.Dispatch<float>(kId, 2.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2.000000", "a-other:2.000000"}));
}

// A refused registration must leave no trace: neither a recorded type nor an empty list under the
// id.
TEST_F(DispatcherTest, MissingHandlerIsRefusedAndRecordsNoType) {
    EXPECT_FALSE(d.RegisterReceiver<float>(kId, FloatHandler{}));
    // The casts give the nulls a type, so the call can resolve to the function form here and to
    // the object form on the next line.
    EXPECT_FALSE(d.RegisterReceiver<float>(kId, static_cast<void (*)(float)>(nullptr)));
    EXPECT_FALSE(d.RegisterReceiver<float>(kId, static_cast<Probe*>(nullptr), &Probe::OnFloat));
    EXPECT_FALSE(d.GetType(kId).has_value());
    EXPECT_FALSE(d.mReceiverDic.contains(kId));
}

TEST_F(DispatcherTest, TwoTypesOnOneIdKeepFirstTypeAndDispatchByExactType) {
    EXPECT_TRUE(d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat));
    EXPECT_TRUE(d.RegisterReceiver<bool>(kId, &b, &Probe::OnBool));
    ASSERT_TRUE(d.GetType(kId).has_value());
    EXPECT_EQ(d.GetType(kId), std::type_index(typeid(float)));

    d.Dispatch<bool>(kId, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:true"}));
    calls.clear();
    d.Dispatch<float>(kId, 0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:0.250000"}));
    calls.clear();
    // 0.25 would convert to float without loss, yet matching is by exact type and no conversion is
    // tried.
    d.Dispatch<double>(kId, 0.25);  // no receiver of double: nobody is called
    EXPECT_TRUE(calls.empty());
}

TEST_F(DispatcherTest, SameTokenForTwoTypesIsTwoReceivers) {
    int token = 0;
    EXPECT_TRUE(d.RegisterReceiver<float>(kId, &token, [this](float) { calls.push_back("f"); }));
    EXPECT_TRUE(d.RegisterReceiver<bool>(kId, &token, [this](bool) { calls.push_back("b"); }));
    // Refused although the lambda is a different one: token and type together form the identity,
    // and `&token` is already taken for bool. "b2" therefore never reaches the log.
    EXPECT_FALSE(d.RegisterReceiver<bool>(kId, &token, [this](bool) { calls.push_back("b2"); }));
    d.Dispatch<bool>(kId, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
    // Removes the bool receiver only. The float one under the same token stays, which is why the
    // two dispatches below log just "f".
    d.UnRegisterReceiver<bool>(kId, &token);
    calls.clear();
    d.Dispatch<bool>(kId, false);
    d.Dispatch<float>(kId, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"f"}));
}

TEST_F(DispatcherTest, NeverRegisteredIdDoesNothing) {
    d.Dispatch<float>(7, 1.0f);
    d.Dispatch(7, std::any(1.0f), typeid(float));
    d.UnRegisterReceiver<float>(7, &a, &Probe::OnFloat);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(d.GetType(7).has_value());
    EXPECT_FALSE(d.mReceiverDic.contains(7));  // unregistration makes no list
}

TEST_F(DispatcherTest, AllReceiversRemovedKeepsEmptyListAndForgetsType) {
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.RegisterReceiver<float>(kId, &b, &Probe::OnFloat);
    d.UnRegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    EXPECT_TRUE(d.GetType(kId).has_value());  // b still listens
    d.UnRegisterReceiver<float>(kId, &b, &Probe::OnFloat);

    d.Dispatch<float>(kId, 1.0f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(d.GetType(kId).has_value());
    // The id keeps its list even when empty, unlike an id that was never registered. An entry in
    // mReceiverDic therefore does not mean that someone listens; GetType tells the two apart.
    ASSERT_TRUE(d.mReceiverDic.contains(kId));
    EXPECT_TRUE(d.mReceiverDic.at(kId)->empty());
}

// Each removal misses the registered receiver in a different way: object, method, value type, no
// handler, or a free function. Neither the receiver nor the recorded type may change.
TEST_F(DispatcherTest, UnregisteringUnknownHandlerChangesNothing) {
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.UnRegisterReceiver<float>(kId, &b, &Probe::OnFloat);       // other object
    d.UnRegisterReceiver<float>(kId, &a, &Probe::OnOtherFloat);  // other method
    d.UnRegisterReceiver<bool>(kId, BoolHandler::Bind(&a, &Probe::OnBool));
    d.UnRegisterReceiver<float>(kId, FloatHandler{});
    d.UnRegisterReceiver<float>(kId, &FreeFloat);
    ASSERT_TRUE(d.GetType(kId).has_value());
    EXPECT_EQ(d.GetType(kId), std::type_index(typeid(float)));
    d.Dispatch<float>(kId, 3.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3.000000"}));
}

TEST_F(DispatcherTest, EmptiedIdRecordsTheNextType) {
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.UnRegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    // Removing the last receiver dropped the float record, so this registration counts as the
    // first again and sets bool.
    EXPECT_TRUE(d.RegisterReceiver<bool>(kId, &a, &Probe::OnBool));
    ASSERT_TRUE(d.GetType(kId).has_value());
    EXPECT_EQ(d.GetType(kId), std::type_index(typeid(bool)));
}

TEST_F(DispatcherTest, TypeStaysWhileOtherTypeRemains) {
    // The recorded type follows the first registration, not who is left.
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.RegisterReceiver<bool>(kId, &b, &Probe::OnBool);
    // Only b's bool receiver is left now, yet the id still reports float. GetType therefore cannot
    // be used to find out which types are still listening.
    d.UnRegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    EXPECT_EQ(d.GetType(kId), std::type_index(typeid(float)));
}

TEST_F(DispatcherTest, CallsInRegistrationOrderForEveryHandlerForm) {
    g_freeCalls.clear();
    int token = 0;
    d.RegisterReceiver<float>(kId, &b, &Probe::OnFloat);
    d.RegisterReceiver<float>(kId, &FreeFloat);
    d.RegisterReceiver<float>(kId, &token,
                              [this](float v) { calls.push_back("lambda:" + std::to_string(v)); });
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.Dispatch<float>(kId, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1.000000", "lambda:1.000000", "a:1.000000"}));
    // FreeFloat writes to its own list, so `calls` shows the order of the other three and this
    // line shows that it ran exactly once.
    EXPECT_EQ(g_freeCalls, (std::vector<std::string>{"free:1.000000"}));

    // A free function is its own identity: the same pointer is refused a second time and is enough
    // to remove it, with no token.
    EXPECT_FALSE(d.RegisterReceiver<float>(kId, &FreeFloat));
    d.UnRegisterReceiver<float>(kId, &FreeFloat);
    // The token alone finds the lambda, so the caller need not keep the lambda to remove it.
    d.UnRegisterReceiver<float>(kId, &token);
    calls.clear();
    g_freeCalls.clear();
    d.Dispatch<float>(kId, 2.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2.000000", "a:2.000000"}));
    EXPECT_TRUE(g_freeCalls.empty());
}

TEST_F(DispatcherTest, DestroyedObjectIsNotCalled) {
    struct Listener : engine::Object {
        int hits = 0;
        void On(float) { ++hits; }
        // Marks the object dead without ending its C++ lifetime, so `hits` can still be read
        // afterwards. The receiver is not unregistered; the second dispatch has to skip it because
        // of the mark.
        void Kill() { MarkDead(); }
    };
    Listener listener;
    d.RegisterReceiver<float>(kId, &listener, &Listener::On);
    d.Dispatch<float>(kId, 1.0f);
    listener.Kill();
    d.Dispatch<float>(kId, 1.0f);
    EXPECT_EQ(listener.hits, 1);
}

// Re-entrancy: the walk reads the live list at every step.

TEST_F(DispatcherTest, ReceiverAddedDuringDispatchIsCalledInThatDispatch) {
    int t1 = 0, t2 = 0;
    d.RegisterReceiver<float>(kId,
                              Step(&t1, "first", [&] { d.RegisterReceiver<float>(kId, Step(&t2, "late")); }));
    // The walk starts with one receiver. "first" appends "late", the list now has two, and the
    // next step finds it in this same dispatch. In the second dispatch "first" tries again with
    // token &t2, which is refused, so "late" still runs once and not twice.
    d.Dispatch<float>(kId, 0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    calls.clear();
    d.Dispatch<float>(kId, 0.0f);  // the second registration of "late" was refused
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(DispatcherTest, RemovalDuringDispatchSkipsTheReceiverThatMovesIn) {
    struct Case {
        const char* what;
        int removerIndex;  // which receiver removes
        int removedIndex;  // which receiver it removes
        std::vector<std::string> expected;
    };
    // The position advances after each call even if the list shrank. First row: r0 runs at 0, r1
    // at 1 removes itself, the list becomes r0, r2, r3, and position 2 now holds r3, so r2 is
    // missed. A removal behind or at the current position costs one call; a removal ahead of it
    // costs only the removed receiver.
    const std::vector<Case> cases = {
        {"removes itself", 1, 1, {"r0", "r1", "r3"}},          // r2 moves into slot 1 and is skipped
        {"removes an earlier one", 2, 0, {"r0", "r1", "r2"}},  // r3 moves into slot 2 and is skipped
        {"removes a later one", 0, 2, {"r0", "r1", "r3"}},     // r2 is simply gone
        {"removes the last one", 1, 3, {"r0", "r1", "r2"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A new dispatcher per case keeps earlier receivers out. `calls` belongs to the fixture
        // and has to be cleared by hand.
        Dispatcher local;
        calls.clear();
        // Only the four distinct addresses matter; the values are not read.
        int tokens[4] = {};
        std::vector<FloatHandler> handlers;
        for (int i = 0; i < 4; ++i) handlers.push_back(Step(&tokens[i], "r" + std::to_string(i)));
        // Swaps in the remover before anything is registered, with the same token and name, so
        // position and identity stay as in the plain set. The captured references all outlive the
        // dispatch, which ends within this iteration.
        handlers[tc.removerIndex] =
            Step(&tokens[tc.removerIndex], "r" + std::to_string(tc.removerIndex),
                 [&] { local.UnRegisterReceiver<float>(kId, &tokens[tc.removedIndex]); });
        for (auto& h : handlers) ASSERT_TRUE(local.RegisterReceiver<float>(kId, h));
        local.Dispatch<float>(kId, 0.0f);
        EXPECT_EQ(calls, tc.expected);
    }
}

TEST_F(DispatcherTest, ReceiverRemovingItselfDuringDispatchIsSafe) {
    int t = 0;
    // The handler removes its own receiver while it is still running. The list is empty when the
    // walk goes on, so the walk ends, the second dispatch finds nobody and the type is forgotten.
    d.RegisterReceiver<float>(kId, Step(&t, "once", [&] { d.UnRegisterReceiver<float>(kId, &t); }));
    d.Dispatch<float>(kId, 0.0f);
    d.Dispatch<float>(kId, 0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"once"}));
    EXPECT_FALSE(d.GetType(kId).has_value());
}

TEST_F(DispatcherTest, NestedDispatchRunsInside) {
    int t1 = 0, t2 = 0;
    int depth = 0;
    d.RegisterReceiver<float>(kId, Step(&t1, "outer", [&] {
                                  // The nested dispatch goes to a different id, 43, and completes
                                  // before the outer walk moves on, so "inner" lands between
                                  // "outer" and a's entry. The depth check lets only the first
                                  // outer call nest.
                                  if (depth++ == 0) d.Dispatch<bool>(kId + 1, true);
                              }));
    d.RegisterReceiver<bool>(kId + 1, &t2, [this](bool) { calls.push_back("inner"); });
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.Dispatch<float>(kId, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "a:1.000000"}));
}

TEST_F(DispatcherTest, HandlerExceptionEndsDispatchAndReachesCaller) {
    int t = 0;
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    // Stands between a and b so that the log shows where the walk stopped: a ran before the throw,
    // and b is not reached.
    d.RegisterReceiver<float>(kId, &t, [](float) { throw std::runtime_error("boom"); });
    d.RegisterReceiver<float>(kId, &b, &Probe::OnFloat);
    EXPECT_THROW(d.Dispatch<float>(kId, 1.0f), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1.000000"}));
    // The dispatcher is intact afterwards.
    EXPECT_TRUE(d.RegisterReceiver<float>(kId, &c, &Probe::OnFloat));
    // Refusal is the expected proof here: b was not called, but it is still registered after the
    // exception.
    EXPECT_FALSE(d.RegisterReceiver<float>(kId, &b, &Probe::OnFloat));
}

TEST_F(DispatcherTest, ClearDuringDispatchFinishesTheWalk) {
    int t = 0;
    // Clear differs from removing receivers one by one: a receiver unregistered ahead of the walk
    // is not called, while one dropped by Clear during the walk still is.
    d.RegisterReceiver<float>(kId, Step(&t, "clearer", [&] { d.Clear(); }));
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    d.Dispatch<float>(kId, 1.0f);
    // The walk held its list, so the receiver after the clearer still ran.
    EXPECT_EQ(calls, (std::vector<std::string>{"clearer", "a:1.000000"}));
    EXPECT_TRUE(d.mReceiverDic.empty());
    EXPECT_FALSE(d.GetType(kId).has_value());
    calls.clear();
    d.Dispatch<float>(kId, 1.0f);
    EXPECT_TRUE(calls.empty());
}

// Untyped dispatch.

TEST_F(DispatcherTest, UntypedDispatchCallsMatchingReceiversAndSkipsOthers) {
    d.RegisterReceiver<float>(kId, &a, &Probe::OnFloat);
    // Placed between two float receivers to show that a receiver of another type is passed over
    // and does not end the walk.
    d.RegisterReceiver<bool>(kId, &b, &Probe::OnBool);
    d.RegisterReceiver<float>(kId, &c, &Probe::OnFloat);
    // The type argument is not consulted: the data decides.
    d.Dispatch(kId, std::any(0.5f), typeid(int));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:0.500000", "c:0.500000"}));
    calls.clear();
    d.Dispatch(kId, std::any(true), typeid(bool));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:true"}));
    calls.clear();
    // The literal has no suffix, so the any holds a double, which is not converted for the float
    // receivers.
    d.Dispatch(kId, std::any(0.5), typeid(double));  // double: nobody takes it
    // An empty any matches nobody, even though the type argument names a registered type.
    d.Dispatch(kId, std::any(), typeid(float));      // nothing at all
    EXPECT_TRUE(calls.empty());
}

TEST_F(DispatcherTest, UntypedDispatchToReferenceHandlers) {
    Dispatcher local;
    int t1 = 0, t2 = 0;
    std::string seen;
    local.RegisterReceiver<const std::string&>(kId, &t1, [&](const std::string& s) { seen += s; });
    // Gets a string it may modify although `data` is const, so it has to work on a copy. The first
    // handler adds "hi", this one adds "hi!", which gives "hihi!".
    local.RegisterReceiver<std::string&>(kId, &t2, [&](std::string& s) {
        s += "!";
        seen += s;
    });
    const std::any data = std::string("hi");
    local.Dispatch(kId, data, typeid(std::string));
    EXPECT_EQ(seen, "hihi!");
    EXPECT_EQ(std::any_cast<std::string>(data), "hi");  // the sender's value is untouched
}

TEST(ReceiverTest, IsTypeAndEquals) {
    // The null logs are fine because these probes are only bound and compared; calling a handler
    // on them would dereference null.
    Probe p{nullptr, "p"}, q{nullptr, "q"};
    Dispatcher::Receiver<float> r(FloatHandler::Bind(&p, &Probe::OnFloat));
    EXPECT_TRUE(r.IsType(typeid(float)));
    EXPECT_FALSE(r.IsType(typeid(double)));
    EXPECT_FALSE(r.IsType(typeid(bool)));

    Dispatcher::Receiver<float> same(FloatHandler::Bind(&p, &Probe::OnFloat));
    Dispatcher::Receiver<float> other(FloatHandler::Bind(&q, &Probe::OnFloat));
    Dispatcher::Receiver<bool> otherType(BoolHandler::Bind(&p, &Probe::OnBool));
    // The cast selects the overload that compares two receivers, as opposed to the one below that
    // takes a delegate.
    EXPECT_TRUE(r.Equals(static_cast<const Dispatcher::IReceiver&>(same)));
    EXPECT_FALSE(r.Equals(static_cast<const Dispatcher::IReceiver&>(other)));
    EXPECT_FALSE(r.Equals(static_cast<const Dispatcher::IReceiver&>(otherType)));
    EXPECT_TRUE(r.Equals(FloatHandler::Bind(&p, &Probe::OnFloat)));
    EXPECT_FALSE(r.Equals(FloatHandler::Bind(&p, &Probe::OnOtherFloat)));

    Dispatcher::Receiver<float> unset(FloatHandler{});
    unset.Invoke(1.0f);  // no handler: nothing to call, nothing to fail
    unset.Invoke(std::any(1.0f));
}

// The process-wide facade, used the way a competitor uses it.

class Competitor {
  public:
    float offset = 0;
    int presses = 0;
    void OnEnable() {
        EventDispatch::RegisterReceiver<float>(EventConst::UpdateJoySticksHorizontal, this,
                                               &Competitor::OnHorizontal);
        EventDispatch::RegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this, &Competitor::OnBegin);
    }
    // Repeats the id, type, object and method of each registration, because a removal that differs
    // in any of them changes nothing.
    void OnDisable() {
        EventDispatch::UnRegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this, &Competitor::OnBegin);
        EventDispatch::UnRegisterReceiver<float>(EventConst::UpdateJoySticksHorizontal, this,
                                                 &Competitor::OnHorizontal);
    }
    void OnHorizontal(float v) { offset = v; }
    // Counts presses only: true adds 1, and a release (false) adds 0.
    void OnBegin(bool down) { presses += down ? 1 : 0; }
};

// Has no dispatcher of its own: what these tests register lives in the process-wide one.
class EventDispatchTest : public testsupport::RuntimeTest {
  protected:
};

TEST_F(EventDispatchTest, FacadeForwardsToOneSharedDispatcher) {
    Competitor player;
    player.OnEnable();
    // Uses the plain numbers 102 and 103 to show that the named ids and the integers address the
    // same entries.
    EXPECT_EQ(EventDispatch::GetType(102), std::type_index(typeid(float)));
    EXPECT_EQ(EventDispatch::GetType(103), std::type_index(typeid(bool)));
    EXPECT_EQ(&EventDispatch::Instance(), &EventDispatch::Instance());

    EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal, -0.75f);
    // The value type is deduced from the argument, here bool, so it reaches the same receiver as
    // an explicit Dispatch<bool>.
    EventDispatch::Dispatch(EventConst::UpdateJoySticksBegin, true);
    EXPECT_FLOAT_EQ(player.offset, -0.75f);
    EXPECT_EQ(player.presses, 1);

    player.OnDisable();
    EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal, 0.5f);
    EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, true);
    // Still the value from before OnDisable: neither the 0.5 nor the second press arrived.
    EXPECT_FLOAT_EQ(player.offset, -0.75f);
    EXPECT_EQ(player.presses, 1);
    EXPECT_FALSE(EventDispatch::GetType(102).has_value());

    // Active again: registers anew.
    player.OnEnable();
    EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal, 0.5f);
    EXPECT_FLOAT_EQ(player.offset, 0.5f);
}

TEST_F(EventDispatchTest, ClearForgetsEverything) {
    Competitor player;
    player.OnEnable();
    // Called without OnDisable, so both receivers of `player` are still registered and Clear alone
    // has to drop them.
    EventDispatch::Clear();
    EXPECT_TRUE(EventDispatch::Instance().mReceiverDic.empty());
    EXPECT_FALSE(EventDispatch::GetType(103).has_value());
    EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, true);
    EXPECT_EQ(player.presses, 0);
}

// Pins the numbers, which other tests also use directly. They are not consecutive: the last one is
// 1020, not 104.
TEST(EventConstTest, Ids) {
    EXPECT_EQ(EventConst::UpGameStatus, 100);
    EXPECT_EQ(EventConst::UpdateJoySticksVertical, 101);
    EXPECT_EQ(EventConst::UpdateJoySticksHorizontal, 102);
    EXPECT_EQ(EventConst::UpdateJoySticksBegin, 103);
    EXPECT_EQ(EventConst::UpdateJoySticksAngel, 1020);
}

// Shared values.

template <int N>
struct Counted : EventData<Counted<N>> {
    // Each N is a separate class with its own counter, so reading Counted<0> cannot affect the
    // count of Counted<1>.
    static inline int made = 0;
    int value = 7;
    Counted() { ++made; }
    void Clear() override { value = 0; }
};

TEST(SharedValueTest, OneInstanceMadeOnFirstRead) {
    using Read = Counted<0>;
    using NeverRead = Counted<1>;
    // The shared instance lasts as long as the process, so it may already exist if the test runs
    // again in the same process. The starting value 7 is therefore checked only when nothing was
    // made yet; a repeat would find the 0 left by Clear.
    const int before = Read::made;
    EXPECT_LE(before, 1);
    Read& first = Read::sData();
    EXPECT_EQ(Read::made, 1);
    if (before == 0) {
        EXPECT_EQ(first.value, 7);  // freshly made with its default constructor
    }
    // 9 differs from both the initial 7 and the cleared 0, so reading it back shows that the
    // second sData call returned the same object and did not make or reset one.
    first.value = 9;
    EXPECT_EQ(&Read::sData(), &first);
    EXPECT_EQ(Read::sData().value, 9);
    EXPECT_EQ(Read::made, 1);
    EXPECT_EQ(NeverRead::made, 0);  // nothing is made before it is read

    EventData<Read>& asBase = Read::sData();
    asBase.Clear();  // virtual: reaches the derived Clear
    EXPECT_EQ(Read::sData().value, 0);
}

}  // namespace
