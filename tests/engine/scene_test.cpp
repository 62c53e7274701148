// Scene objects, the component life cycle, Ref, destruction and cloning.
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

// Life cycle calls in the order they happened, written by Recorder as "name.Method". Tests step
// the scene by hand with Frame() and compare the whole list, so a missing, repeated or misplaced
// call fails. SetUp empties it for each test, and a test clears it midway to look at one phase
// alone.
std::vector<std::string> g_calls;

struct Recorder : Component {
    // Prefix of this component's log entries. It is also a reflected field, so a clone logs under
    // the name set on its template.
    std::string tagName = "r";
    void Awake() override { g_calls.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tagName + ".OnEnable"); }
    void Start() override { g_calls.push_back(tagName + ".Start"); }
    void Update() override { g_calls.push_back(tagName + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tagName + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tagName + ".OnDestroy"); }
    template <class F>
    static void Reflect(F& f) {
        f.Field("tagName", &Recorder::tagName);
    }
};

// Holds two references and a plain number, so the cloning test can tell a copied value from a
// reference that must be redirected into the clone.
struct Linker : Component {
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    int number = 0;
    template <class F>
    static void Reflect(F& f) {
        f.Field("target", &Linker::target);
        f.Field("recorder", &Linker::recorder);
        f.Field("number", &Linker::number);
    }
};

class SceneTest : public testsupport::RuntimeTest {
  protected:
    // The cloning test needs both types registered for their fields to be copied. Component types
    // local to a single test are added without being registered.
    void SetUp() override {
        g_calls.clear();
        TypeRegistry::Register<Recorder>("Recorder");
        TypeRegistry::Register<Linker>("Linker");
    }
    // Advances the scene by a fixed 1/60 s, so tests can count time in frames: 30 calls make half
    // a second.
    void Frame() { Scene::Current().Step(1.0f / 60.0f); }
};

TEST_F(SceneTest, LifeCycleRunsInOrder) {
    auto* g = GameObject::Create("a");
    g->AddComponent<Recorder>();
    // Both calls happen inside AddComponent, before any frame. Start is left to the first frame,
    // where it comes ahead of Update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frame();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update",
                                                 "r.LateUpdate", "r.Update", "r.LateUpdate"}));
    g_calls.clear();
    Destroy(g);
    EXPECT_TRUE(g_calls.empty()) << "Destroy is deferred to the end of the frame";
    Frame();
    // The object lives through one more whole frame after Destroy: it is updated as usual, then
    // disabled and destroyed at the end.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(SceneTest, AwakeWaitsForFirstActivation) {
    auto* parent = GameObject::Create("p");
    // Must come before the child gets its component: under an active parent, AddComponent would
    // call Awake at once.
    parent->SetActive(false);
    auto* child = GameObject::Create("c", parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"})) << "Awake runs once";
}

TEST_F(SceneTest, DisabledComponentGetsNoUpdateButStartsOnce) {
    auto* g = GameObject::Create("a");
    auto* r = g->AddComponent<Recorder>();
    Frame();
    r->set_enabled(false);
    // Drops the OnDisable entry that switching off has just logged, so the next check sees the
    // frame alone.
    g_calls.clear();
    Frame();
    EXPECT_TRUE(g_calls.empty());
    r->set_enabled(true);
    Frame();
    // No second "r.Start": the component had its Start in the first frame, and enabling it again
    // does not repeat it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnEnable", "r.Update", "r.LateUpdate"}));
}

TEST_F(SceneTest, RefReadsEmptyAfterDestruction) {
    auto* g = GameObject::Create("a");
    auto* child = GameObject::Create("child", g->transform());
    Ref<GameObject> rg(g);
    Ref<GameObject> rc(child);
    Ref<Recorder> rr(child->AddComponent<Recorder>());
    EXPECT_TRUE(rg && rc && rr);
    // Unlike Destroy, this takes effect before it returns, so the references can be checked
    // without stepping a frame.
    DestroyImmediate(g);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rc) << "children go with their parent";
    EXPECT_FALSE(rr);
    EXPECT_EQ(rr.get(), nullptr);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(SceneTest, DestroyDuringUpdateIsSafe) {
    // Removes its own object from within the scene's update pass. The pass must survive losing the
    // component it is calling and still reach the Recorder on "b".
    struct SelfDestroyer : Component {
        void Update() override { DestroyImmediate(gameObject()); }
    };
    auto* g = GameObject::Create("a");
    Ref<GameObject> rg(g);
    g->AddComponent<SelfDestroyer>();
    auto* other = GameObject::Create("b");
    other->AddComponent<Recorder>();
    Frame();
    EXPECT_FALSE(rg);
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "r.Update"), g_calls.end());
    Frame();
}

TEST_F(SceneTest, FindByNameAndPath) {
    auto* root = GameObject::Create("Canvas");
    auto* main = GameObject::Create("Main", root->transform());
    auto* hall = GameObject::Create("UIHall", main->transform());
    // A bare name is found at any depth, while a path with slashes is followed from a root object.
    // Find on a transform takes a path relative to that transform, so "Canvas" is left out there.
    EXPECT_EQ(GameObject::Find("UIHall"), hall);
    EXPECT_EQ(GameObject::Find("Canvas/Main/UIHall"), hall);
    EXPECT_EQ(root->transform()->Find("Main/UIHall"), hall->transform());
    EXPECT_EQ(root->transform()->Find("Main/Nope"), nullptr);
    EXPECT_EQ(hall->transform()->GetPath(), "Canvas/Main/UIHall");
    main->SetActive(false);
    EXPECT_EQ(GameObject::Find("UIHall"), nullptr) << "scene search sees active objects only";
    EXPECT_EQ(root->transform()->Find("Main/UIHall"), hall->transform()) << "transform search sees all";
}

TEST_F(SceneTest, TransformsComposeThroughParents) {
    auto* p = GameObject::Create("p");
    p->transform()->set_localPosition({1, 2, 3});
    p->transform()->set_localEulerAngles({0, 90, 0});
    auto* c = GameObject::Create("c", p->transform());
    c->transform()->set_localPosition({1, 0, 0});
    // The parent's 90 degree turn about y carries the child's local (1, 0, 0) to (0, 0, -1). Added
    // to the parent's (1, 2, 3), that gives (1, 2, 2).
    Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 2, 1e-4);
    c->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(c->transform()->position().z, 2, 1e-4) << "world pose kept";
    // A round trip through a quaternion: 270 must come back as 270, not as the equal turn of -90.
    Vector3 e = Quaternion::Euler(10, 270, 20).eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 270, 1e-3);
    EXPECT_NEAR(e.z, 20, 1e-3);
}

// Setting both world values at once leaves the very local values the two
// setters leave, under any parent, as one change.
TEST_F(SceneTest, PositionAndRotationTogetherMatchTheTwoSetters) {
    struct Case {
        const char* name;
        bool parented;
        Vector3 parentPos, parentEuler, parentScale;
    };
    const Case cases[] = {
        {"no parent", false, {}, {}, {1, 1, 1}},
        {"moved parent", true, {3, -2, 1}, {}, {1, 1, 1}},
        {"turned, scaled parent", true, {0.5f, 4, -3}, {15, 70, -40}, {2, 0.5f, 1.5f}},
    };
    const Vector3 pos{1.25f, -7.5f, 0.3f};
    const Quaternion rot = Quaternion::Euler(20, -35, 110);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = GameObject::Create("p");
        p->transform()->set_localPosition(c.parentPos);
        p->transform()->set_localEulerAngles(c.parentEuler);
        p->transform()->set_localScale(c.parentScale);
        // Without a parent, p is still created, but both objects are placed at the root and its
        // values do not matter.
        Transform* parent = c.parented ? p->transform() : nullptr;
        Transform* one = GameObject::Create("one", parent)->transform();
        Transform* two = GameObject::Create("two", parent)->transform();
        one->set_position(pos);
        one->set_rotation(rot);
        // The version counts changes to the transform. The combined call must raise it by exactly
        // one, though it sets two values.
        const unsigned before = two->version();
        two->SetPositionAndRotation(pos, rot);
        EXPECT_EQ(two->version(), before + 1);
        const Vector3 a = one->localPosition(), b = two->localPosition();
        const Quaternion qa = one->localRotation(), qb = two->localRotation();
        // Compared exactly, with no tolerance, since both ways must leave identical local values.
        // Putting the seven numbers in one vector makes a failure print them all.
        EXPECT_EQ(std::vector<float>({a.x, a.y, a.z, qa.x, qa.y, qa.z, qa.w}),
                  std::vector<float>({b.x, b.y, b.z, qb.x, qb.y, qb.z, qb.w}));
        // World position is worked out again through the parent's rotation and scale, so rounding
        // is allowed here.
        EXPECT_LT((two->position() - pos).magnitude(), 1e-4f);
    }
}

TEST_F(SceneTest, InstantiateClonesRegisteredFieldsAndRemapsReferences) {
    auto tmpl = GameObject::CreateTemplate("Player");
    // Rope needs an owning pointer of its own, which must stay alive until the copy is made, even
    // though Rope hangs under the Player template.
    auto ropeOwner = GameObject::CreateTemplate("Rope");  // templates own no children
    auto* rope = ropeOwner.get();
    rope->transform()->SetParent(tmpl->transform(), false);
    auto* rec = rope->AddComponent<Recorder>();
    rec->tagName = "rope";
    auto* link = tmpl->AddComponent<Linker>();
    link->target = Ref<GameObject>(rope);
    link->recorder = Ref<Recorder>(rec);
    link->number = 7;
    GameObject* outside = GameObject::Create("outside");
    EXPECT_TRUE(g_calls.empty()) << "templates get no life cycle";

    GameObject* copy = Instantiate(tmpl.get());
    ASSERT_NE(copy, nullptr);
    // The entries say "rope", not the default "r", so the fields were copied before Awake ran on
    // the clone. Awake can therefore rely on its template's values.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"rope.Awake", "rope.OnEnable"}));
    auto* cl = copy->GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->number, 7);
    // The template's link points at the template's Rope. The clone's link must point at the
    // clone's own Rope, or a change made through it would reach the template.
    EXPECT_EQ(cl->target.get(), copy->transform()->Find("Rope")->gameObject()) << "points into the copy";
    EXPECT_EQ(cl->recorder.get(), copy->transform()->Find("Rope")->gameObject()->GetComponent<Recorder>());
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_NE(outside, nullptr);
    tmpl.reset();
    ropeOwner.reset();
}

TEST_F(SceneTest, RoutinesWaitAndStopWithTheirHost) {
    struct Host : Component {
        std::vector<float> marks;
        Routine Run() {
            marks.push_back(static_cast<float>(Time::time));
            co_await Wait(0.5f);
            marks.push_back(static_cast<float>(Time::time));
            co_await NextFrame();
            marks.push_back(static_cast<float>(Time::time));
            co_await Wait(10.0f);
            marks.push_back(-1);
        }
    };
    auto* g = GameObject::Create("h");
    auto* h = g->AddComponent<Host>();
    h->StartCoroutine(h->Run());
    ASSERT_EQ(h->marks.size(), 1u) << "runs at once up to the first wait";
    for (int i = 0; i < 30; ++i) Frame();
    // Exactly two marks place the wake-up on the 30th frame, at 0.5 s. Had it come a frame
    // earlier, NextFrame would already have added the third.
    ASSERT_EQ(h->marks.size(), 2u);
    EXPECT_NEAR(h->marks[1], 0.5f, 1.0f / 60.0f + 1e-4);
    Frame();
    ASSERT_EQ(h->marks.size(), 3u);
    g->SetActive(false);
    EXPECT_EQ(h->RunningCoroutineCount(), 0) << "deactivation stops routines";
    g->SetActive(true);
    // 700 frames are about 11.7 s, longer than the 10 s wait. A routine that had survived, or
    // resumed on reactivation, would have added the -1 mark.
    for (int i = 0; i < 700; ++i) Frame();
    EXPECT_EQ(h->marks.size(), 3u);
}

TEST_F(SceneTest, RoutineThatDestroysItsHostEndsCleanly) {
    struct Host : Component {
        Routine Run() {
            co_await Wait(0.1f);
            // The routine is still running when its host goes, and it reaches the next co_await
            // with no host left.
            DestroyImmediate(gameObject());
            co_await Wait(0.1f);
        }
    };
    auto* g = GameObject::Create("h");
    Ref<GameObject> r(g);
    auto* h = g->AddComponent<Host>();
    h->StartCoroutine(h->Run());
    // 20 frames are about 0.33 s, enough for both waits of 0.1 s, so a routine wrongly kept after
    // the destruction would be resumed within the loop.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(r);
}

TEST_F(SceneTest, ScaledWaitsStandStillAtTimeScaleZero) {
    struct Host : Component {
        int scaled = 0, real = 0;
        Routine A() {
            co_await Wait(0.2f);
            ++scaled;
        }
        Routine B() {
            co_await WaitRealtime(0.2f);
            ++real;
        }
    };
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    h->StartCoroutine(h->A());
    h->StartCoroutine(h->B());
    // Set after both routines have started but before any frame, so no scaled time passes at all.
    // The 30 frames still make 0.5 s of unscaled time, which covers the 0.2 s of routine B.
    Time::timeScale = 0;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(h->scaled, 0);
    EXPECT_EQ(h->real, 1);
    Time::timeScale = 1;
}

TEST_F(SceneTest, PostedJobsRunOnTheNextFrame) {
    int ran = 0;
    Scene::Current().Post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    Frame();
    EXPECT_EQ(ran, 1);
}

// ---- Delegate ----------------------------------------------------------------

struct Counter : Component {
    int hits = 0;
    void Hit(int n) { hits += n; }
    // Has the same signature as Hit, so Remove must compare the method as well as the object. It
    // would lower hits if it were ever called.
    void Other(int n) { hits -= n; }
};

TEST_F(SceneTest, DelegateAddRemoveCombineInvoke) {
    auto* a = GameObject::Create("a")->AddComponent<Counter>();
    auto* b = GameObject::Create("b")->AddComponent<Counter>();
    Delegate<void(int)> d;
    d.Add(a, &Counter::Hit);
    // Adding the same handler twice keeps both entries, so d(2) calls it twice and a gets 4.
    d.Add(a, &Counter::Hit);
    d.Add(b, &Counter::Hit);
    d(2);
    EXPECT_EQ(a->hits, 4);
    EXPECT_EQ(b->hits, 2);
    // Takes out one of the two equal entries, not both. One for a and one for b remain, hence the
    // size of 2.
    d.Remove(a, &Counter::Hit);
    d.Remove(a, &Counter::Other);  // not there: no change
    d.Remove(b, &Counter::Other);
    EXPECT_EQ(d.size(), 2u);
    d(1);
    EXPECT_EQ(a->hits, 5);
    EXPECT_EQ(b->hits, 3);

    int lambdaHits = 0;
    int token = 0;
    auto e = Delegate<void(int)>::Bind(&token, [&](int n) { lambdaHits += n; });
    // Makes a separate delegate: calling it also runs the handlers of d, but adding e here leaves
    // d as it was.
    auto both = d + e;
    both(1);
    EXPECT_EQ(lambdaHits, 1);
    both -= e;
    both(1);
    EXPECT_EQ(lambdaHits, 1);

    // The two calls of both added 1 each time: a went from 5 to 7 and b from 3 to 5.
    EXPECT_EQ(a->hits, 7);
    EXPECT_EQ(b->hits, 5);
    DestroyImmediate(b->gameObject());
    // Only a is read from here on, because b went with its object and its pointer must not be
    // used.
    d(1);  // the handler of a destroyed object is passed over
    EXPECT_EQ(a->hits, 8);
}

TEST_F(SceneTest, DelegateInvokesOverASnapshot) {
    Delegate<void()> d;
    int calls = 0;
    // Only the addresses matter, as keys for adding and removing handlers. The values are not
    // read.
    int t1 = 0, t2 = 0;
    d.Add(&t1, [&] {
        ++calls;
        // The handler changes the delegate that is calling it: it removes the handler due next and
        // adds a new one under its own key.
        d.Remove(&t2);
        d.Add(&t1, [&] { ++calls; });
    });
    d.Add(&t2, [&] { ++calls; });
    d();
    EXPECT_EQ(calls, 2) << "changes during invoke apply to the next invoke";
}

}  // namespace
