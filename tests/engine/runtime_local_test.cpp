// Objects kept per runtime: made on first use, gone with their runtime.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/RuntimeLocal.h"
#include "support/runtime_test.h"

namespace {

// Names of destroyed Tracked objects, in the order they died. The list is shared by the whole
// program, so a test that reads it clears it first: an object still alive at a test's last check,
// such as the "unnamed" one in the first test, is recorded only after that check.
std::vector<std::string> g_ended;

struct Tracked {
    std::string name = "unnamed";
    int value = 0;
    // Records the name held at the moment of death, so tests rename an object after Get() to tell
    // later which one went.
    ~Tracked() { g_ended.push_back(name); }
};

engine::RuntimeOptions Options() {
    return testsupport::TestRuntimeOptions();
}

TEST(RuntimeLocal, OneObjectPerRuntimeDestroyedWhenItEnds) {
    g_ended.clear();
    // Declared before the runtimes, so it is destroyed after them and the runtime's end is what
    // destroys the object.
    engine::RuntimeLocal<Tracked> local;
    {
        engine::Runtime rt(Options());
        EXPECT_EQ(local.Find(), nullptr);
        Tracked& a = local.Get();
        a.name = "first";
        a.value = 7;
        EXPECT_EQ(&local.Get(), &a);
        EXPECT_EQ(local.Find(), &a);
        EXPECT_TRUE(g_ended.empty());
    }
    EXPECT_EQ(g_ended, std::vector<std::string>{"first"});
    engine::Runtime next(Options());
    EXPECT_EQ(local.Find(), nullptr) << "a new runtime sees nothing of the last one's";
    // The first object was set to 7, so a 0 here means a newly made one.
    EXPECT_EQ(local.Get().value, 0);
}

TEST(RuntimeLocal, AnInnerRuntimeHasItsOwnAndTheOuterOneKeepsHis) {
    g_ended.clear();
    engine::RuntimeLocal<Tracked> local;
    engine::Runtime outer(Options());
    local.Get().name = "outer";
    {
        engine::Runtime inner(Options());
        EXPECT_EQ(local.Find(), nullptr);
        local.Get().name = "inner";
    }
    EXPECT_EQ(g_ended, std::vector<std::string>{"inner"});
    // An assertion, not an expectation, because the next line dereferences the result.
    ASSERT_NE(local.Find(), nullptr);
    EXPECT_EQ(local.Find()->name, "outer");
}

TEST(RuntimeLocal, SetAndResetReplaceOnlyTheCurrentRuntimesObject) {
    g_ended.clear();
    engine::RuntimeLocal<Tracked> local;
    engine::Runtime rt(Options());
    local.Get().name = "made";
    auto given = std::make_unique<Tracked>();
    given->name = "given";
    Tracked& set = local.Set(std::move(given));
    EXPECT_EQ(g_ended, std::vector<std::string>{"made"});
    EXPECT_EQ(local.Find(), &set);
    local.Reset();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(g_ended, (std::vector<std::string>{"made", "given"}));
    EXPECT_EQ(local.Find(), nullptr);
}

// An object whose teardown reaches another runtime-local (a service whose
// destructor asks for a second one): the second, made during the end, goes too.
engine::RuntimeLocal<Tracked> g_late;
struct AsksOnTheWayOut {
    // Runs while the runtime is already ending, so Get() makes a new object at that point. A
    // teardown that visited only the objects present at its start would miss it, and g_ended would
    // stay empty.
    ~AsksOnTheWayOut() { g_late.Get().name = "made while ending"; }
};

TEST(RuntimeLocal, OneMadeWhileItsRuntimeEndsIsDestroyedToo) {
    g_ended.clear();
    engine::RuntimeLocal<AsksOnTheWayOut> asking;
    {
        engine::Runtime rt(Options());
        asking.Get();
    }
    EXPECT_EQ(g_ended, std::vector<std::string>{"made while ending"});
}

TEST(RuntimeLocal, ALocalGoneBeforeItsRuntimeLeavesNothingBehind) {
    g_ended.clear();
    engine::Runtime rt(Options());
    {
        engine::RuntimeLocal<Tracked> brief;
        brief.Get().name = "brief";
    }
    EXPECT_EQ(g_ended, std::vector<std::string>{"brief"});
    // The runtime's end finds the local gone and does nothing.
}

TEST(RuntimeLocalValue, StartsAtItsInitialValueUnderEveryRuntime) {
    engine::RuntimeLocalValue<bool> flag{true};
    engine::RuntimeLocalValue<int*> pointer{nullptr};
    int target = 3;
    // Held in an optional so that the test can end this runtime and build another in the same
    // place, while flag and pointer live on.
    std::optional<engine::Runtime> rt(std::in_place, Options());
    EXPECT_TRUE(flag);
    flag = false;
    pointer = &target;
    EXPECT_FALSE(flag);
    EXPECT_EQ(pointer.get(), &target);
    {
        engine::Runtime inner(Options());
        EXPECT_TRUE(flag) << "the inner runtime starts at the initial value";
        EXPECT_EQ(pointer.get(), nullptr);
        flag = false;
    }
    EXPECT_FALSE(flag);
    rt.reset();
    rt.emplace(Options());
    EXPECT_TRUE(flag);
    EXPECT_EQ(pointer.get(), nullptr);
}

TEST(RuntimeLocalValue, AHookIsCalledWhereItIsKeptAndKeepsItsState) {
    engine::RuntimeLocalValue<std::function<int()>> hook{[] { return -1; }};
    engine::Runtime rt(Options());
    EXPECT_EQ(hook(), -1);
    // The counter n lives inside the stored lambda. If each call ran a copy of it, both calls
    // below would return 1.
    hook = [n = 0]() mutable { return ++n; };
    EXPECT_EQ(hook(), 1);
    EXPECT_EQ(hook(), 2) << "not a fresh copy each call";
}

}  // namespace
