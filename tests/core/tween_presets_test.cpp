#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameTweenBase.h"
#include "core/Tracelet.h"
#include "core/TweenManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/TweenShortcuts.h"

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

namespace {

constexpr float kFrame = 1 / 60.f;

// Stand-ins for the UI toolkit: a rectangle whose anchored position is the
// local position, a text colour and a renderer's material.
class TestRect : public engine::Component, public ITweenRect {
  public:
    bool WantsUpdates() const override { return false; }
    Vector3 anchoredPosition3D() const override { return transform()->localPosition(); }
    void set_anchoredPosition3D(Vector3 p) override { transform()->set_localPosition(p); }
};

class TestText : public engine::Component, public ITweenColor {
  public:
    Color c{1, 1, 1, 1};
    bool WantsUpdates() const override { return false; }
    Color color() const override { return c; }
    void set_color(Color x) override { c = x; }
};

class TestMaterial : public engine::Component, public ITweenMaterial {
  public:
    std::map<std::string, Color> props;
    bool WantsUpdates() const override { return false; }
    bool HasProperty(const std::string& name) const override { return props.count(name) > 0; }
    Color GetColor(const std::string& name) const override {
        auto it = props.find(name);
        return it == props.end() ? Color() : it->second;
    }
    void SetColor(const std::string& name, Color c) override { props[name] = c; }
};

// Collects the platform log lines.
struct LogCapture {
    std::mutex mutex;
    std::vector<std::string> lines;
    int token = 0;
    LogCapture() {
        token =
            engine::Debug::AddLogHandler([this](const std::string& c, const std::string&, engine::LogType) {
                std::lock_guard lock(mutex);
                lines.push_back(c);
            });
    }
    ~LogCapture() { engine::Debug::RemoveLogHandler(token); }
    bool Saw(const std::string& text) {
        std::lock_guard lock(mutex);
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

bool SameRotation(Quaternion a, Quaternion b) {
    return Quaternion::Angle(a, b) < 0.1f;
}

class TweenPresetsTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        Tracelet::SetLogActive(0);
    }
    static void Reset() {
        Tweens::Clear();
        engine::Scene::Current().Clear(true);
        engine::Time::Reset();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Scene::Current().Step(kFrame);
    }
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    static float ScaleY(Transform* t) { return t->localScale().y; }
};

// ---- presets ------------------------------------------------------------------------------

TEST_F(TweenPresetsTest, KillInfoBarPopsInStaysAndPopsOut) {
    Transform* bar = GameObject::Create("bar")->transform();
    TweenManager::PlayKillInfoAnim(bar, 0.2f, 1);
    ExpectNear(bar->localScale(), {1, 0, 1});  // flat at once
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(ScaleY(bar), 1);
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(ScaleY(bar), 1);  // stays
    Seconds(0.1f);                    // 1.2 s
    EXPECT_FLOAT_EQ(ScaleY(bar), 1);
    Seconds(0.1f);
    EXPECT_GT(ScaleY(bar), 0);
    EXPECT_LT(ScaleY(bar), 1);
    Seconds(0.1f);  // 1.4 s
    EXPECT_FLOAT_EQ(ScaleY(bar), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenPresetsTest, TipTextRisesAndFades) {
    GameObject* g = GameObject::Create("tip");
    g->AddComponent<TestRect>();
    TestText* text = g->AddComponent<TestText>();
    g->transform()->set_localPosition({3, 10, 0});
    auto s = TweenManager::PlayTipTextAnim(g->transform(), 0.5f);
    EXPECT_TRUE(s.IsActive());
    Frames(1);
    EXPECT_GE(g->transform()->localPosition().y, 60);  // up 50 at once
    Seconds(0.5f);
    ExpectNear(g->transform()->localPosition(), {3, 160, 0});
    EXPECT_FLOAT_EQ(text->c.a, 0);
    EXPECT_FLOAT_EQ(text->c.r, 1);
}

TEST_F(TweenPresetsTest, TipTextWithoutARectangleBuildsNothing) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    LogCapture log;
    GameObject* g = GameObject::Create("plain");
    auto s = TweenManager::PlayTipTextAnim(g->transform(), 0.5f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.Saw("No RectTransform"));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenPresetsTest, MessageBounceCallsBackAfterOnePointTwoSeconds) {
    Transform* box = GameObject::Create("box")->transform();
    int called = 0;
    TweenManager::PlayTipTextAnimTwo(box, [&] { ++called; });
    Seconds(0.1f);
    EXPECT_NEAR(box->localScale().x, 1.5f, 1e-4f);
    Seconds(0.3f);
    EXPECT_NEAR(box->localScale().x, 0.4f, 1e-4f);
    Frames(71 - 24);
    EXPECT_EQ(called, 0);
    Frames(1);  // 72 frames: 1.2 s
    EXPECT_EQ(called, 1);
    ExpectNear(box->localScale(), {1, 1, 1});
    Seconds(1);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenPresetsTest, MessageBounceOnADestroyedBoxNeverCallsBack) {
    GameObject* g = GameObject::Create("box");
    int called = 0;
    TweenManager::PlayTipTextAnimTwo(g->transform(), [&] { ++called; });
    Seconds(0.5f);
    engine::DestroyImmediate(g);
    Seconds(1);
    EXPECT_EQ(called, 0);
}

TEST_F(TweenPresetsTest, BreathingLoopRunsUntilKilledById) {
    Transform* t = GameObject::Create("heart")->transform();
    const int id = t->GetInstanceID();
    TweenManager::PlayBreatheAnim(t, 1.2f, 0.5f, 0.8f, 0.25f, true);  // grow 0.5 s, shrink 0.25 s
    Seconds(0.5f);
    EXPECT_NEAR(t->localScale().x, 1.2f, 1e-4f);
    Seconds(0.25f);
    EXPECT_NEAR(t->localScale().x, 0.8f, 1e-4f);
    // Cycles keep coming, each a fresh sequence with the same id.
    float low = 10, high = 0;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        low = std::min(low, t->localScale().x);
        high = std::max(high, t->localScale().x);
    }
    EXPECT_GT(high, 1.19f);
    EXPECT_LT(low, 0.81f);
    EXPECT_EQ(Tweens::Count(id), 1);

    EXPECT_EQ(Tweens::Kill(id), 1);
    Vector3 stopped = t->localScale();
    Seconds(2);
    EXPECT_EQ(t->localScale(), stopped);
    EXPECT_EQ(Tweens::Count(id), 0);
}

TEST_F(TweenPresetsTest, BreathingWithoutLoopPlaysOnce) {
    Transform* t = GameObject::Create("heart")->transform();
    auto s = TweenManager::PlayBreatheAnim(t, 2, 0.5f, 0.5f, false);  // big, small, time each
    EXPECT_EQ(s.Id(), engine::TweenId(t->GetInstanceID()));
    Seconds(0.5f);
    EXPECT_NEAR(t->localScale().y, 2, 1e-4f);
    Seconds(0.5f);
    EXPECT_NEAR(t->localScale().y, 0.5f, 1e-4f);
    Seconds(0.5f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_NEAR(t->localScale().y, 0.5f, 1e-4f);
}

TEST_F(TweenPresetsTest, BreathingColourIsEndlessUntilKilled) {
    GameObject* g = GameObject::Create("sprite");
    TestText* sprite = g->AddComponent<TestText>();
    const Color orgin{1, 1, 1, 1}, aim{1, 0, 0, 0.25f};
    TweenManager::PlayBreatheColor(sprite, orgin, aim, 0.5f, 0.5f, "glow");
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        Seconds(0.5f);
        EXPECT_NEAR(sprite->c.g, 0, 1e-3f);
        EXPECT_NEAR(sprite->c.a, 0.25f, 1e-3f);
        Seconds(0.5f);
        EXPECT_NEAR(sprite->c.g, 1, 1e-3f);
        EXPECT_NEAR(sprite->c.a, 1, 1e-3f);
    }
    EXPECT_TRUE(Tweens::IsTweening("glow"));
    Tweens::Kill("glow");
    Seconds(1);
    EXPECT_FALSE(Tweens::IsTweening("glow"));
    engine::DestroyImmediate(g);  // a stopped preset holds nothing that reaches the sprite
    Seconds(1);
}

TEST_F(TweenPresetsTest, BreathingAlphaCyclesAndRestoresHalfAlphaWhenKilled) {
    GameObject* g = GameObject::Create("trail");
    TestMaterial* mat = g->AddComponent<TestMaterial>();
    mat->props["_TintColor"] = Color{0.2f, 0.4f, 0.6f, 1};
    auto first = TweenManager::PlayBreatheAlpha(mat, 1, 0.2f, 0.5f, 0.5f, 42);
    ASSERT_TRUE(first.IsActive());
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        Seconds(0.5f);
        EXPECT_NEAR(mat->props["_TintColor"].a, 0.2f, 1e-3f);
        EXPECT_FLOAT_EQ(mat->props["_TintColor"].b, 0.6f);
        Seconds(0.5f);
        EXPECT_NEAR(mat->props["_TintColor"].a, 1, 1e-3f);
    }
    EXPECT_FALSE(first.IsActive());  // each cycle is a fresh sequence
    Frames(1);
    // The next cycle takes over where the last one ended: no jump to the restore colour.
    EXPECT_GT(mat->props["_TintColor"].a, 0.9f);
    EXPECT_LT(mat->props["_TintColor"].a, 1);
    Seconds(0.25f);
    EXPECT_EQ(Tweens::Kill(42), 1);
    Color c = mat->props["_TintColor"];
    EXPECT_FLOAT_EQ(c.r, 0.2f);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
    EXPECT_FLOAT_EQ(c.b, 0.6f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    Seconds(1);
    EXPECT_FLOAT_EQ(mat->props["_TintColor"].a, 0.5f);
    EXPECT_EQ(Tweens::Count(42), 0);
}

TEST_F(TweenPresetsTest, BreathingAlphaNeedsATintColour) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    LogCapture log;
    GameObject* g = GameObject::Create("trail");
    TestMaterial* mat = g->AddComponent<TestMaterial>();
    mat->props["_Color"] = Color{1, 1, 1, 1};
    auto s = TweenManager::PlayBreatheAlpha(mat, 1, 0.2f, 0.5f, 0.5f, 7);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.Saw("No _TintColor"));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenPresetsTest, ScaleBigSmallPlaysOnceWithItsId) {
    Transform* t = GameObject::Create("icon")->transform();
    auto s = TweenManager::PlayScaleBigSmall(t, 1.5f, 1, 0.2f, 0.3f, "pulse");
    EXPECT_TRUE(Tweens::IsTweening("pulse"));
    Seconds(0.2f);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f);
    Seconds(0.3f);
    EXPECT_NEAR(t->localScale().x, 1, 1e-4f);
    Frames(1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(Tweens::IsTweening("pulse"));
}

TEST_F(TweenPresetsTest, PresetsOnNothingReturnNothing) {
    EXPECT_FALSE(TweenManager::PlayKillInfoAnim(nullptr, 1, 1).IsActive());
    EXPECT_FALSE(TweenManager::PlayTipTextAnimTwo(nullptr, [] {}).IsActive());
    EXPECT_FALSE(TweenManager::PlayBreatheAnim(nullptr, 1, 1, 1, true).IsActive());
    EXPECT_FALSE(TweenManager::PlayBreatheColor(nullptr, Color(), Color(), 1, 1, 1).IsActive());
    EXPECT_FALSE(TweenManager::PlayBreatheAlpha(nullptr, 1, 1, 1, 1, 1).IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// ---- components -------------------------------------------------------------------------------

// Counts a component's events.
struct Events {
    int start = 0, update = 0, complete = 0;
    void Watch(GameTweenBase* c) {
        c->onStart.Add(this, [this] { ++start; });
        c->onUpdate.Add(this, [this] { ++update; });
        c->onComplete.Add(this, [this] { ++complete; });
    }
};

class TweenComponentTest : public TweenPresetsTest {
  protected:
    // An inactive object with a rectangle (or without), the component set up
    // by `configure`, then switched on.
    template <class T, class F>
    static T* Make(F configure, bool withRect = true, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create("tweened", parent);
        g->SetActive(false);
        if (withRect) g->AddComponent<TestRect>();
        T* c = g->AddComponent<T>();
        c->curveType = CurveType::TweenCurve;
        c->tweenCurve = engine::Ease::Linear;
        configure(c);
        g->SetActive(true);
        return c;
    }
};

TEST_F(TweenComponentTest, DoMovePlaysOnEnableWithItsEvents) {
    Events ev;
    DoMove* m = Make<DoMove>([&](DoMove* c) {
        c->time = 1;
        c->endValue = {100, 0, 0};
        ev.Watch(c);
    });
    EXPECT_EQ(ev.start, 1);
    EXPECT_TRUE(m->anim.IsPlaying());
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {50, 0, 0});
    EXPECT_EQ(ev.update, 30);
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {100, 0, 0});
    EXPECT_EQ(ev.complete, 1);
    EXPECT_FALSE(m->anim.IsActive());  // forgotten once complete
}

TEST_F(TweenComponentTest, DoMoveWorldAndLocalSpaces) {
    Transform* parent = GameObject::Create("parent")->transform();
    parent->set_position({10, 0, 0});
    DoMove* world = Make<DoMove>(
        [](DoMove* c) {
            c->time = 0.5f;
            c->space = Space::World;
            c->endValue = {0, 5, 0};
        },
        true, parent);
    DoMove* local = Make<DoMove>(
        [](DoMove* c) {
            c->time = 0.5f;
            c->space = Space::Local;
            c->endValue = {0, 5, 0};
        },
        true, parent);
    Seconds(0.5f);
    ExpectNear(world->transform()->position(), {0, 5, 0});
    ExpectNear(local->transform()->position(), {10, 5, 0});
}

TEST_F(TweenComponentTest, StartPlacementAndDelay) {
    DoMove* m = Make<DoMove>([](DoMove* c) {
        c->time = 1;
        c->delay = 0.5f;
        c->itsLocation = false;
        c->startValue = {-40, 0, 0};
        c->endValue = {40, 0, 0};
    });
    ExpectNear(m->transform()->localPosition(), {-40, 0, 0});  // placed on onStart, at once
    Seconds(0.4f);
    ExpectNear(m->transform()->localPosition(), {-40, 0, 0});  // still waiting
    Seconds(0.6f);
    ExpectNear(m->transform()->localPosition(), {0, 0, 0});
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {40, 0, 0});
    // Placement follows every onStart, however often the tween is built.
    m->Play();
    ExpectNear(m->transform()->localPosition(), {-40, 0, 0});
    m->Play();
    m->Stop();
    m->Play();
    EXPECT_EQ(m->onStart.size(), 1u);
}

TEST_F(TweenComponentTest, LoopCountZeroLoopsForever) {
    DoScale* s = Make<DoScale>([](DoScale* c) {
        c->time = 0.5f;
        c->endValue = {2, 2, 2};
        c->loop = true;
        c->loopCount = 0;
        c->loopType = engine::LoopType::Yoyo;
    });
    EXPECT_EQ(s->loopCount, -1);
    Seconds(0.75f);
    ExpectNear(s->transform()->localScale(), {1.5f, 1.5f, 1.5f});  // on the way back
    Seconds(5);
    EXPECT_TRUE(s->anim.IsPlaying());
    EXPECT_EQ(s->anim.Loops(), -1);
}

TEST_F(TweenComponentTest, FiniteLoops) {
    Events ev;
    DoScale* s = Make<DoScale>([&](DoScale* c) {
        c->time = 0.5f;
        c->endValue = {3, 3, 3};
        c->loop = true;
        c->loopCount = 2;
        ev.Watch(c);
    });
    Seconds(0.75f);
    ExpectNear(s->transform()->localScale(), {2, 2, 2});  // the second loop, from the start again
    EXPECT_EQ(ev.complete, 0);
    Seconds(0.25f);
    ExpectNear(s->transform()->localScale(), {3, 3, 3});
    EXPECT_EQ(ev.complete, 1);
}

TEST_F(TweenComponentTest, PausedUntilPlayedWhenNotPlayingOnAwake) {
    Events ev;
    DoMove* m = Make<DoMove>([&](DoMove* c) {
        c->time = 0.5f;
        c->endValue = {10, 0, 0};
        c->playOnAwake = false;
        ev.Watch(c);
    });
    EXPECT_EQ(ev.start, 1);  // raised on building
    EXPECT_TRUE(m->anim.IsActive());
    Seconds(1);
    ExpectNear(m->transform()->localPosition(), {0, 0, 0});
    m->Play();
    EXPECT_EQ(ev.start, 2);
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {10, 0, 0});
}

TEST_F(TweenComponentTest, StopThenPlayBuildsANewTween) {
    Events ev;
    DoMove* m = Make<DoMove>([&](DoMove* c) {
        c->time = 1;
        c->endValue = {10, 0, 0};
        ev.Watch(c);
    });
    Seconds(0.5f);
    engine::Tween first = m->anim;
    m->Stop();
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(m->anim.IsActive());
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {5, 0, 0});  // stopped where it was
    m->Play();
    EXPECT_EQ(ev.start, 2);
    EXPECT_TRUE(m->anim.IsPlaying());
    Seconds(1);
    ExpectNear(m->transform()->localPosition(), {10, 0, 0});
    EXPECT_EQ(ev.complete, 1);
}

TEST_F(TweenComponentTest, DisablingKillsTheHeldTween) {
    DoMove* m = Make<DoMove>([](DoMove* c) {
        c->time = 1;
        c->endValue = {10, 0, 0};
    });
    Seconds(0.5f);
    engine::Tween held = m->anim;
    m->gameObject()->SetActive(false);
    EXPECT_FALSE(held.IsActive());
    EXPECT_FALSE(m->anim.IsActive());
    m->gameObject()->SetActive(true);  // built afresh from where it stands
    Seconds(1);
    ExpectNear(m->transform()->localPosition(), {10, 0, 0});
    engine::DestroyImmediate(m->gameObject());
    Seconds(0.1f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenComponentTest, NoRectangleNoTween) {
    Events ev;
    DoMove* m = Make<DoMove>(
        [&](DoMove* c) {
            c->time = 1;
            c->endValue = {10, 0, 0};
            ev.Watch(c);
        },
        false);
    EXPECT_FALSE(m->anim.IsActive());
    m->Play();
    m->Stop();
    Seconds(1);
    EXPECT_EQ(ev.start, 0);
    ExpectNear(m->transform()->localPosition(), {0, 0, 0});
    // Nor with a space other than World or Local.
    DoMove* odd = Make<DoMove>([](DoMove* c) {
        c->time = 1;
        c->space = static_cast<Space>(2);
        c->endValue = {10, 0, 0};
    });
    EXPECT_FALSE(odd->anim.IsActive());
}

TEST_F(TweenComponentTest, DoRotationWorldShortestLocalAdditive) {
    DoRotation* world = Make<DoRotation>([](DoRotation* c) {
        c->time = 1;
        c->space = Space::World;
        c->itsLocation = false;
        c->startValue = {0, 0, 350};
        c->endValue = {0, 0, 10};
    });
    const Quaternion tilt = Quaternion::Euler(0, 90, 0);
    DoRotation* local = Make<DoRotation>([&](DoRotation* c) {
        c->transform()->set_rotation(tilt);
        c->time = 1;
        c->space = Space::Local;
        c->endValue = {0, 0, 90};
    });
    Seconds(0.5f);
    EXPECT_TRUE(SameRotation(world->transform()->rotation(), Quaternion::identity()));
    Seconds(0.5f);
    EXPECT_TRUE(SameRotation(world->transform()->rotation(), Quaternion::Euler(0, 0, 10)));
    EXPECT_TRUE(SameRotation(local->transform()->rotation(), tilt * Quaternion::Euler(0, 0, 90)));
}

TEST_F(TweenComponentTest, CurveTypes) {
    engine::AnimationCurve fastStart{engine::Keyframe(0, 0), engine::Keyframe(0.25f, 0.9f),
                                     engine::Keyframe(1, 1)};
    DoScale* curve = Make<DoScale>([&](DoScale* c) {
        c->time = 1;
        c->endValue = {11, 11, 11};
        c->curveType = CurveType::AnimationCurve;
        c->animCurve = fastStart;
    });
    DoScale* deflt = Make<DoScale>([](DoScale* c) {
        c->time = 1;
        c->endValue = {11, 11, 11};
        c->curveType = CurveType::None;  // the library default, OutQuad
    });
    Seconds(0.25f);
    EXPECT_NEAR(curve->transform()->localScale().x, 10, 1e-3f);
    Seconds(0.25f);
    EXPECT_NEAR(deflt->transform()->localScale().x, 8.5f, 1e-3f);
}

TEST_F(TweenComponentTest, ExtensionsFindTheComponents) {
    GameObject* g = GameObject::Create("multi");
    g->SetActive(false);
    DoMove* m = g->AddComponent<DoMove>();
    DoScale* s = g->AddComponent<DoScale>();
    DoRotation* r = g->AddComponent<DoRotation>();
    EXPECT_EQ(TweenExtensions::GetTween(g->transform()), m);
    EXPECT_EQ(TweenExtensions::GetTweens(g->transform()), (std::vector<GameTweenBase*>{m, s, r}));
    EXPECT_EQ(TweenExtensions::GetTween(GameObject::Create("none")->transform()), nullptr);
    EXPECT_TRUE(TweenExtensions::GetTweens(nullptr).empty());
}

TEST_F(TweenComponentTest, PrefabsCarryTheComponents) {
    engine::TypeRegistry::Register<TestRect>("TestRect");
    for (const char* name : {"DoMove", "DoRotation", "DoScale"})
        ASSERT_NE(engine::TypeRegistry::Find(name), nullptr);
    auto doc = engine::Json::parse(R"({
        "name": "Banner",
        "components": [
            {"type": "TestRect"},
            {"type": "DoMove", "fields": {
                "time": 0.5, "delay": 0.25, "playOnAwake": true, "loop": false, "loopCount": 1, "loopType": 1,
                "space": 1, "itsLocation": false, "startValue": [0, -20, 0], "endValue": [0, 20, 0],
                "curveType": 2, "tweenCurve": 1,
                "animCurve": {"keys": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]}}}
        ]})");
    auto prefab = engine::detail::BuildPrefab(doc, "Banner.prefab", "Banner");
    GameObject* banner = engine::Instantiate(prefab->root.get());
    ASSERT_NE(banner, nullptr);
    DoMove* m = banner->GetComponent<DoMove>();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->delay, 0.25f);
    EXPECT_EQ(m->loopType, engine::LoopType::Yoyo);
    EXPECT_EQ(m->curveType, CurveType::AnimationCurve);
    EXPECT_EQ(m->animCurve.length(), 2);
    ExpectNear(banner->transform()->localPosition(), {0, -20, 0});  // placed as it was enabled
    Seconds(0.5f);
    ExpectNear(banner->transform()->localPosition(), {0, 0, 0});  // linear curve
    Seconds(0.25f);
    ExpectNear(banner->transform()->localPosition(), {0, 20, 0});

    auto bad = engine::Json::parse(R"({"components": [{"type": "DoScale", "fields": {"tiem": 1}}]})");
    EXPECT_THROW(engine::detail::BuildPrefab(bad, "Bad.prefab", "Bad"), engine::LoadError);
}

}  // namespace
