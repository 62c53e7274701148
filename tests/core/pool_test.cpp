/*
 * Exercises ObjectPool and PoolManager mostly with plain ints, so that a number tells where an
 * object came from and 0 stands for "got nothing". The recorders supply factories and destroyers
 * that note their calls, and a test compares those notes with what Get, Count and the callbacks
 * return. A factory either answers before it returns or has its callback stored until the test
 * calls it, which separates a synchronous Get from a late answer. The supplied lambdas capture
 * their recorder by pointer, so it must outlive any call made through them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ObjectPool.h"
#include "core/PoolManager.h"

using KwBasic::Common::ObjectPool;
using KwBasic::Common::PoolManager;

namespace {

using Answer = std::function<void(int)>;

// Factories and destroyers that write down what they were asked to do.
struct Recorder {
    // Starts at 100 so that factory objects differ from the small numbers added by hand and from
    // the empty value 0.
    int next = 100;
    int created = 0;
    std::vector<int> destroyed;
    std::vector<Answer> pending;  // answers of a factory that replies later

    // The callback runs before the factory returns, which is what lets a synchronous Get hand back
    // the new object.
    ObjectPool<int>::CreatObjectFun SyncFactory() {
        return [this](Answer cb) {
            ++created;
            cb(next++);
        };
    }
    // Counts the request at once but picks no number yet; the object's value is drawn from next
    // when AnswerPending runs.
    ObjectPool<int>::CreatObjectFun LateFactory() {
        return [this](Answer cb) {
            ++created;
            pending.push_back(std::move(cb));
        };
    }
    ObjectPool<int>::DestroyObjectFun Destroyer() {
        return [this](int v) { destroyed.push_back(v); };
    }
    void AnswerPending() {
        // The callbacks run from a local list because an answer may lead to a new request, and
        // growing pending while looping over it would invalidate the loop. Such a request waits
        // for the next call.
        auto answers = std::move(pending);
        pending.clear();
        for (auto& cb : answers) cb(next++);
    }
};

// With a limit of 2, objects 1 and 2 are kept and 3 goes straight to the destroyer. The two Gets
// also pin the order: first in, first out.
TEST(ObjectPool, LimitKeepsFirstObjectsAndDestroysOverflow) {
    Recorder rec;
    ObjectPool<int> pool(nullptr, rec.Destroyer());
    pool.SetMaxLimit(2);
    pool.Add(1);
    pool.Add(2);
    pool.Add(3);
    EXPECT_EQ(rec.destroyed, std::vector<int>{3});
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.Get(), 2);
}

TEST(ObjectPool, OverflowWithoutDestroyerIsDropped) {
    ObjectPool<int> pool;
    pool.SetMaxLimit(1);
    pool.Add(1);
    pool.Add(2);
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.Get(), 0) << "empty pool without factory gives the empty value";
}

// The limit is applied when an object is added, not when the limit is set. Three objects stay
// under a limit of 1, and 4 is refused because the pool is already over it.
TEST(ObjectPool, LoweredLimitKeepsObjectsAlreadyHeld) {
    Recorder rec;
    ObjectPool<int> pool(nullptr, rec.Destroyer());
    for (int i = 1; i <= 3; ++i) pool.Add(i);
    pool.SetMaxLimit(1);
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_TRUE(rec.destroyed.empty());
    pool.Add(4);
    EXPECT_EQ(rec.destroyed, std::vector<int>{4});
}

// The created counter stays at 0 while 7 is idle and rises only when the pool has run empty.
TEST(ObjectPool, GetUsesIdleObjectsBeforeTheFactory) {
    Recorder rec;
    ObjectPool<int> pool(rec.SyncFactory(), nullptr);
    pool.Add(7);
    EXPECT_EQ(pool.Get(), 7);
    EXPECT_EQ(rec.created, 0);
    EXPECT_EQ(pool.Get(), 100);
    EXPECT_EQ(rec.created, 1);
}

// Get cannot wait, so it returns 0 and the request stays open. The late 100 then goes into the
// pool, and the second Get takes it without a new request, so created stays at 1.
TEST(ObjectPool, GetWithLateFactoryYieldsEmptyAndKeepsTheLateObject) {
    Recorder rec;
    ObjectPool<int> pool(rec.LateFactory(), rec.Destroyer());
    EXPECT_EQ(pool.Get(), 0);
    ASSERT_EQ(rec.pending.size(), 1u);
    rec.AnswerPending();
    // Nobody waits any more; the object is kept for the next Get.
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.Get(), 100);
    EXPECT_EQ(rec.created, 1);
}

TEST(ObjectPool, LateObjectOverTheLimitGoesToTheDestroyer) {
    Recorder rec;
    ObjectPool<int> pool(rec.LateFactory(), rec.Destroyer());
    // A limit of 0 leaves no room for anything, so the late object meets the same check as an
    // added one.
    pool.SetMaxLimit(0);
    EXPECT_EQ(pool.Get(), 0);
    rec.AnswerPending();
    EXPECT_EQ(rec.destroyed, std::vector<int>{100});
}

// The first answer serves the waiting Get and the second goes into the pool. A second Get that
// asked the factory again would return 1, so 2 shows that it came from the idle objects.
TEST(ObjectPool, FactoryAnsweringTwiceKeepsTheSecondObject) {
    ObjectPool<int> pool([](Answer cb) {
        cb(1);
        cb(2);
    });
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.Get(), 2);
}

// The stored callback outlives the pool, so it must notice that the pool is gone instead of
// reaching into it. The object it brings is not passed to the destroyer either.
TEST(ObjectPool, LateAnswerAfterThePoolIsGoneIsHarmless) {
    Recorder rec;
    auto pool = std::make_unique<ObjectPool<int>>(rec.LateFactory(), rec.Destroyer());
    pool->Get();
    pool.reset();
    rec.AnswerPending();
    EXPECT_TRUE(rec.destroyed.empty());
}

// The request is made through one pool and answered after the move, so the callback has to find
// the pool's new place instead of the address it started from.
TEST(ObjectPool, LateAnswerFollowsAMovedPool) {
    Recorder rec;
    ObjectPool<int> first(rec.LateFactory(), nullptr);
    first.Get();
    ObjectPool<int> moved(std::move(first));
    rec.AnswerPending();
    EXPECT_EQ(moved.Count(), 1);
    EXPECT_EQ(first.Count(), 0);  // NOLINT: checking the moved-from pool on purpose
}

// Covers the three sources in turn: an idle object is delivered at once, a late factory object
// goes to the callback without entering the pool (Count stays 0), and a pool with neither still
// calls back, with 0.
TEST(ObjectPool, GetAsyncFromPoolFactoryOrNothing) {
    Recorder rec;
    ObjectPool<int> pool(rec.LateFactory(), nullptr);
    std::vector<int> got;
    auto collect = [&got](int v) { got.push_back(v); };

    pool.Add(5);
    pool.GetAsync(collect);
    EXPECT_EQ(got, std::vector<int>{5});

    pool.GetAsync(collect);  // empty: the factory answers later, straight to the caller
    EXPECT_EQ(got.size(), 1u);
    rec.AnswerPending();
    EXPECT_EQ(got, (std::vector<int>{5, 100}));
    EXPECT_EQ(pool.Count(), 0);

    ObjectPool<int> bare;
    bare.GetAsync(collect);
    EXPECT_EQ(got, (std::vector<int>{5, 100, 0}));
}

// Both functions are looked up when needed, so assigning them changes the next call: the same Get
// gives 0 before and 100 after.
TEST(ObjectPool, FunctionsCanBeGivenAfterConstruction) {
    Recorder rec;
    ObjectPool<int> pool;
    EXPECT_EQ(pool.Get(), 0);
    pool.creatFun = rec.SyncFactory();
    pool.destroyFun = rec.Destroyer();
    EXPECT_EQ(pool.Get(), 100);
    // Makes the next Add overflow, which is a quick way to see the new destroyer being used.
    pool.SetMaxLimit(0);
    pool.Add(9);
    EXPECT_EQ(rec.destroyed, std::vector<int>{9});
}

TEST(ObjectPool, ClearDestroysInQueueOrder) {
    Recorder rec;
    ObjectPool<int> pool(nullptr, rec.Destroyer());
    for (int i = 1; i <= 3; ++i) pool.Add(i);
    pool.Clear();
    EXPECT_EQ(rec.destroyed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pool.Count(), 0);

    ObjectPool<int> noDestroyer;
    noDestroyer.Add(1);
    noDestroyer.Clear();
    EXPECT_EQ(noDestroyer.Count(), 0);
}

// Shared pointers compare by address, so equality shows the same object coming back and not a
// copy. The empty value of this pool is nullptr.
TEST(ObjectPool, HoldsSharedObjectsByReference) {
    ObjectPool<std::shared_ptr<std::string>> pool;
    auto obj = std::make_shared<std::string>("box");
    pool.Add(obj);
    EXPECT_EQ(pool.Get(), obj);
    EXPECT_EQ(pool.Get(), nullptr);
}

// Keyed factory and destroyer that record the key they were called with.
struct KeyedRecorder {
    // One counter serves all keys, so numbers follow the order of requests: "brick" gets 1, then
    // "fx" gets 2.
    int next = 1;
    std::vector<std::string> createdFor;
    std::vector<std::pair<std::string, int>> destroyed;
    std::vector<std::pair<std::string, Answer>> pending;
    // Read on each factory call, so it can be switched after the factory was handed out.
    bool late = false;

    PoolManager<std::string, int>::CreatObjectFun Factory() {
        return [this](const std::string& key, Answer cb) {
            createdFor.push_back(key);
            if (late)
                pending.emplace_back(key, std::move(cb));
            else
                cb(next++);
        };
    }
    PoolManager<std::string, int>::DestroyObjectFun Destroyer() {
        return [this](const std::string& key, int v) { destroyed.emplace_back(key, v); };
    }
};

TEST(PoolManager, GetWithoutFactoryOrPoolIsEmptyAndMakesNoPool) {
    PoolManager<std::string, int> mgr;
    EXPECT_EQ(mgr.Get("a"), 0);
    EXPECT_FALSE(mgr.HasPool("a"));
    // Starts at -1 so that a callback given 0 can be told from no callback at all.
    int got = -1;
    mgr.GetAsync("a", [&got](int v) { got = v; });
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(mgr.HasPool("a"));

    mgr.Add("a", 42);
    EXPECT_TRUE(mgr.HasPool("a"));
    EXPECT_EQ(mgr.Get("a"), 42);
    EXPECT_EQ(mgr.Get("a"), 0) << "pool exists but has no factory";
}

TEST(PoolManager, FactoryAndDestroyerGetTheKey) {
    KeyedRecorder rec;
    PoolManager<std::string, int> mgr(rec.Factory(), rec.Destroyer());
    mgr.SetMaxLimit(2);
    EXPECT_EQ(mgr.Get("brick"), 1);
    EXPECT_EQ(mgr.Get("fx"), 2);
    EXPECT_EQ(rec.createdFor, (std::vector<std::string>{"brick", "fx"}));

    // The limit of 2 counts per key: 10 and 11 fill the "brick" pool and 12 is destroyed along
    // with its key.
    for (int v : {10, 11, 12}) mgr.Add("brick", v);
    ASSERT_EQ(rec.destroyed.size(), 1u);
    EXPECT_EQ(rec.destroyed[0], std::make_pair(std::string("brick"), 12));
    EXPECT_EQ(mgr.Get("brick"), 10);
}

// A pool takes the manager's limit when it is made. "old" keeps INT_MAX and holds 1 and 2, while
// "new" starts with 1 and turns 4 away.
TEST(PoolManager, SetMaxLimitOnlyAffectsPoolsMadeLater) {
    KeyedRecorder rec;
    PoolManager<std::string, int> mgr(nullptr, rec.Destroyer());
    mgr.Add("old", 1);
    mgr.SetMaxLimit(1);
    mgr.Add("old", 2);
    mgr.Add("new", 3);
    mgr.Add("new", 4);
    EXPECT_EQ(mgr.pools.at("old").maxLimit, INT_MAX);
    EXPECT_EQ(mgr.pools.at("old").Count(), 2);
    EXPECT_EQ(mgr.pools.at("new").maxLimit, 1);
    ASSERT_EQ(rec.destroyed.size(), 1u);
    EXPECT_EQ(rec.destroyed[0], std::make_pair(std::string("new"), 4));
}

TEST(PoolManager, ClearKeyDestroysOnlyThatKeyAndForgetsItsPool) {
    KeyedRecorder rec;
    PoolManager<std::string, int> mgr(rec.Factory(), rec.Destroyer());
    mgr.Add("a", 1);
    mgr.Add("a", 2);
    mgr.Add("b", 3);
    mgr.Clear("a");
    EXPECT_EQ(rec.destroyed, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"a", 2}}));
    EXPECT_FALSE(mgr.HasPool("a"));
    EXPECT_EQ(mgr.pools.at("b").Count(), 1);

    mgr.Clear("missing");  // nothing to do
    // This 1 is the factory's first number, not the object added earlier; the createdFor check
    // below tells them apart.
    EXPECT_EQ(mgr.Get("a"), 1) << "a fresh pool asks the factory";
    EXPECT_EQ(rec.createdFor, std::vector<std::string>{"a"});
}

TEST(PoolManager, ClearAllDestroysEverythingAndRemovesPools) {
    KeyedRecorder rec;
    PoolManager<std::string, int> mgr(nullptr, rec.Destroyer());
    mgr.Add("a", 1);
    mgr.Add("b", 2);
    mgr.Add("a", 3);
    mgr.ClearAll();
    // Compares the number of objects only, which leaves the order between keys open.
    EXPECT_EQ(rec.destroyed.size(), 3u);
    EXPECT_TRUE(mgr.pools.empty());
}

TEST(PoolManager, LateKeyedFactoryAnswersGetAsyncAndRefillsAfterGet) {
    KeyedRecorder rec;
    rec.late = true;
    PoolManager<std::string, int> mgr(rec.Factory(), rec.Destroyer());
    int got = -1;
    mgr.GetAsync("coin", [&got](int v) { got = v; });
    EXPECT_EQ(got, -1);
    ASSERT_EQ(rec.pending.size(), 1u);
    EXPECT_EQ(rec.pending[0].first, "coin");
    rec.pending[0].second(77);
    EXPECT_EQ(got, 77);

    // Answered entries stay in pending, so this request lands at index 1.
    EXPECT_EQ(mgr.Get("coin"), 0) << "a late answer cannot satisfy a synchronous Get";
    ASSERT_EQ(rec.pending.size(), 2u);
    rec.pending[1].second(78);
    EXPECT_EQ(mgr.Get("coin"), 78) << "the late object waits in the pool";
}

TEST(PoolManager, FunctionsSetLaterReachExistingPools) {
    KeyedRecorder rec;
    PoolManager<std::string, int> mgr;
    mgr.Add("a", 1);
    // Takes the added 1 out, so the later Get has to go to the factory and its 1 comes from there.
    mgr.Get("a");
    mgr.creatFun = rec.Factory();
    mgr.destroyFun = rec.Destroyer();
    EXPECT_EQ(mgr.Get("a"), 1);
    mgr.Add("a", 5);
    mgr.Clear("a");
    EXPECT_EQ(rec.destroyed, (std::vector<std::pair<std::string, int>>{{"a", 5}}));
}

// Pools made before the move must use the functions of the manager that now owns them. Two Gets
// drain 1 and 2, so the third reaches the replaced factory and gives 500; 9 then goes to the
// destroyer that came along with the move.
TEST(PoolManager, MovedManagerKeepsForwardingToItsFunctions) {
    KeyedRecorder rec;
    PoolManager<std::string, int> first(rec.Factory(), rec.Destroyer());
    first.Add("a", 1);
    PoolManager<std::string, int> moved(std::move(first));
    moved.Add("a", 2);
    moved.creatFun = [](const std::string&, Answer cb) { cb(500); };
    moved.Get("a");
    moved.Get("a");
    EXPECT_EQ(moved.Get("a"), 500);
    moved.Add("a", 9);
    moved.ClearAll();
    EXPECT_EQ(rec.destroyed, (std::vector<std::pair<std::string, int>>{{"a", 9}}));
}

enum class CoinType { Gold, Diamond };

TEST(PoolManager, EnumKeysAndSharedObjects) {
    using Obj = std::shared_ptr<int>;
    std::vector<CoinType> destroyedTypes;
    PoolManager<CoinType, Obj> mgr(
        [](const CoinType& t, std::function<void(Obj)> cb) {
            // The object holds the key's number, so Diamond gives 1.
            cb(std::make_shared<int>(static_cast<int>(t)));
        },
        [&](const CoinType& t, Obj) { destroyedTypes.push_back(t); });
    Obj d = mgr.Get(CoinType::Diamond);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, 1);
    mgr.Add(CoinType::Diamond, d);
    // Get takes the new Gold object out before Add puts it back, leaving one idle. Diamond is
    // taken out again below, so ClearAll finds only Gold.
    mgr.Add(CoinType::Gold, mgr.Get(CoinType::Gold));
    EXPECT_EQ(mgr.Get(CoinType::Diamond), d);
    mgr.ClearAll();
    EXPECT_EQ(destroyedTypes, std::vector<CoinType>{CoinType::Gold});
}

}  // namespace
