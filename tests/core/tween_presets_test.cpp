/*
 * Runs tween presets and tween components in simulated time and checks scale, position, rotation
 * and colour at chosen moments. The preset tests call TweenManager on an object, then look at the
 * returned handle and at the counts and ids kept by Tweens. The component tests configure an
 * inactive object and switch it on, since enabling is what builds the tween, then read its anim
 * handle and its events. Time moves only through Frames and Seconds, so effects due at once are
 * checked before the first of these calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CoreComponents.h"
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
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "support/runtime_test.h"
#include "support/trace_channels.h"

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::RectTransform;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

namespace {

constexpr float kFrame = 1 / 60.f;

// Collects the platform log lines.
struct LogCapture {
    std::mutex mutex;
    std::vector<std::string> lines;
    int token = 0;
    LogCapture() {
        // Registered once the mutex and the vector exist; the destructor takes the handler out
        // before they go, since it holds this.
        token =
            engine::Debug::AddLogHandler([this](const std::string& c, const std::string&, engine::LogType) {
                std::lock_guard lock(mutex);
                lines.push_back(c);
            });
    }
    ~LogCapture() { engine::Debug::RemoveLogHandler(token); }
    // Looks for a substring, so channel prefixes and the rest of the message do not matter.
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

// Compares by the angle between the two, because q and -q are the same rotation and would fail a
// check by component.
bool SameRotation(Quaternion a, Quaternion b) {
    return Quaternion::Angle(a, b) < 0.1f;
}

class TweenPresetsTest : public testsupport::RuntimeTest {
  protected:
    testsupport::TraceChannels channels_;
    static float ScaleY(Transform* t) { return t->localScale().y; }
};

// ---- presets ------------------------------------------------------------------------------

TEST_F(TweenPresetsTest, KillInfoBarPopsInStaysAndPopsOut) {
    Transform* bar = GameObject::Create("bar")->transform();
    // Grows for 0.2 s, holds for 1 s and shrinks for 0.2 s, so it ends at 1.4 s.
    TweenManager::PlayKillInfoAnim(bar, 0.2f, 1);
    ExpectNear(bar->localScale(), {1, 0, 1});  // flat at once
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(ScaleY(bar), 1);
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(ScaleY(bar), 1);  // stays
    Seconds(0.1f);                    // 1.2 s
    EXPECT_FLOAT_EQ(ScaleY(bar), 1);
    Seconds(0.1f);
    // At 1.3 s the bar is partway through shrinking. Only the bounds are checked, so the test does
    // not depend on the easing.
    EXPECT_GT(ScaleY(bar), 0);
    EXPECT_LT(ScaleY(bar), 1);
    Seconds(0.1f);  // 1.4 s
    EXPECT_FLOAT_EQ(ScaleY(bar), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenPresetsTest, TipTextRisesAndFades) {
    // Under a panel, anchored to its lower left corner, so the anchored
    // position and the local one differ.
    RectTransform* panel = RectTransform::Ensure(GameObject::Create("panel"));
    // Puts the lower left corner at (-200, -100) from the centre. Anchored (3, 10) is therefore
    // local (-197, -90), and a preset that mixed up the two spaces would end in the wrong place.
    panel->set_sizeDelta({400, 200});
    GameObject* g = GameObject::Create("tip", panel);
    RectTransform* rect = RectTransform::Ensure(g);
    rect->set_anchorMin({0, 0});
    rect->set_anchorMax({0, 0});
    rect->set_anchoredPosition({3, 10});
    engine::Text* text = g->AddComponent<engine::Text>();
    text->text = "+1";
    text->color = Color{1, 0.5f, 0, 1};
    auto s = TweenManager::PlayTipTextAnim(g->transform(), 0.5f);
    EXPECT_TRUE(s.IsActive());
    Frames(1);
    // A lower bound, because this first frame may already have moved the text past 10 + 50.
    EXPECT_GE(rect->anchoredPosition().y, 60);  // up 50 at once
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 3);
    // 10 at the start, 50 at once and 100 over the half second make 160.
    EXPECT_NEAR(rect->anchoredPosition().y, 160, 1e-3f);
    ExpectNear(rect->localPosition(), {-197, 60, 0});  // the panel's corner + the anchored position
    // The fade changes alpha alone; red and green keep the values set above.
    EXPECT_FLOAT_EQ(text->color.a, 0);
    EXPECT_FLOAT_EQ(text->color.r, 1);
    EXPECT_FLOAT_EQ(text->color.g, 0.5f);
}

TEST_F(TweenPresetsTest, TipTextWithoutATextStillRises) {
    GameObject* g = GameObject::Create("tip");
    RectTransform* rect = RectTransform::Ensure(g);
    // An image has a colour too, so this shows that the preset looks for a Text and not for just
    // any graphic.
    engine::Image* image = g->AddComponent<engine::Image>();
    TweenManager::PlayTipTextAnim(g->transform(), 0.25f);
    Seconds(0.25f);
    EXPECT_NEAR(rect->anchoredPosition().y, 150, 1e-3f);
    EXPECT_FLOAT_EQ(image->color.a, 1);  // only a text fades
}

TEST_F(TweenPresetsTest, TipTextWithoutARectangleBuildsNothing) {
    // Opens the channels so that the preset's message can pass the mask and reach the handler.
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    LogCapture log;
    GameObject* g = GameObject::Create("plain");
    auto s = TweenManager::PlayTipTextAnim(g->transform(), 0.5f);
    // A refused preset still returns a handle that can be asked, just an inactive one, and leaves
    // no half-built sequence running.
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
    // 0.4 s is 24 frames so far, so this stops at frame 71, one short of the callback.
    Frames(71 - 24);
    EXPECT_EQ(called, 0);
    Frames(1);  // 72 frames: 1.2 s
    EXPECT_EQ(called, 1);
    ExpectNear(box->localScale(), {1, 1, 1});
    // Another second shows that the callback fires once and not again.
    Seconds(1);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenPresetsTest, MessageBounceOnADestroyedBoxNeverCallsBack) {
    GameObject* g = GameObject::Create("box");
    int called = 0;
    TweenManager::PlayTipTextAnimTwo(g->transform(), [&] { ++called; });
    Seconds(0.5f);
    // Destroyed at 0.5 s, well before the callback is due at 1.2 s. The sequence must die with its
    // target, or the callback would run for a box that no longer exists.
    engine::DestroyImmediate(g);
    Seconds(1);
    EXPECT_EQ(called, 0);
}

TEST_F(TweenPresetsTest, BreathingLoopRunsUntilKilledById) {
    Transform* t = GameObject::Create("heart")->transform();
    // The preset uses the transform's instance id as the tween id, so a caller can stop the loop
    // without keeping the handle.
    const int id = t->GetInstanceID();
    TweenManager::PlayBreatheAnim(t, 1.2f, 0.5f, 0.8f, 0.25f, true);  // grow 0.5 s, shrink 0.25 s
    Seconds(0.5f);
    EXPECT_NEAR(t->localScale().x, 1.2f, 1e-4f);
    Seconds(0.25f);
    EXPECT_NEAR(t->localScale().x, 0.8f, 1e-4f);
    // Cycles keep coming, each a fresh sequence with the same id.
    float low = 10, high = 0;
    // 200 frames are about 3.3 s, more than four cycles of 0.75 s, so the extremes are seen on
    // repeated cycles.
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        low = std::min(low, t->localScale().x);
        high = std::max(high, t->localScale().x);
    }
    EXPECT_GT(high, 1.19f);
    EXPECT_LT(low, 0.81f);
    // Cycles must replace one another: with several sequences under this id, the single Kill below
    // would return more than 1.
    EXPECT_EQ(Tweens::Count(id), 1);

    EXPECT_EQ(Tweens::Kill(id), 1);
    // Compared exactly after two seconds. Killing must also stop the next cycle from being
    // started, or the scale would move again.
    Vector3 stopped = t->localScale();
    Seconds(2);
    EXPECT_EQ(t->localScale(), stopped);
    EXPECT_EQ(Tweens::Count(id), 0);
}

TEST_F(TweenPresetsTest, BreathingWithoutLoopPlaysOnce) {
    Transform* t = GameObject::Create("heart")->transform();
    // This shorter overload uses one time for both halves: up to 2 in 0.5 s, then down to 0.5 in
    // another 0.5 s.
    auto s = TweenManager::PlayBreatheAnim(t, 2, 0.5f, 0.5f, false);  // big, small, time each
    EXPECT_EQ(s.Id(), engine::TweenId(t->GetInstanceID()));
    Seconds(0.5f);
    EXPECT_NEAR(t->localScale().y, 2, 1e-4f);
    Seconds(0.5f);
    EXPECT_NEAR(t->localScale().y, 0.5f, 1e-4f);
    // Waits past the end, where a cycle started by mistake would move the scale and keep a tween
    // active.
    Seconds(0.5f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_NEAR(t->localScale().y, 0.5f, 1e-4f);
}

TEST_F(TweenPresetsTest, BreathingColourIsEndlessUntilKilled) {
    const Color orgin{1, 1, 1, 1}, aim{1, 0, 0, 0.25f};
    for (bool onText : {false, true}) {
        SCOPED_TRACE(onText ? "text" : "image");
        GameObject* g = GameObject::Create("sprite");
        // The cast gives both branches a common type; Text* and Image* alone would not convert to
        // each other.
        engine::Graphic* sprite = onText ? static_cast<engine::Graphic*>(g->AddComponent<engine::Text>())
                                         : g->AddComponent<engine::Image>();
        TweenManager::PlayBreatheColor(sprite, orgin, aim, 0.5f, 0.5f, "glow");
        // A cycle lasts 1 s: half to the aim colour and half back. Red is 1 in both colours, so
        // green and alpha are the channels that show the movement.
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE(cycle);
            Seconds(0.5f);
            EXPECT_NEAR(sprite->color.g, 0, 1e-3f);
            EXPECT_NEAR(sprite->color.a, 0.25f, 1e-3f);
            Seconds(0.5f);
            EXPECT_NEAR(sprite->color.g, 1, 1e-3f);
            EXPECT_NEAR(sprite->color.a, 1, 1e-3f);
        }
        EXPECT_TRUE(Tweens::IsTweening("glow"));
        Tweens::Kill("glow");
        Seconds(1);
        EXPECT_FALSE(Tweens::IsTweening("glow"));
        engine::DestroyImmediate(g);  // a stopped preset holds nothing that reaches the graphic
        Seconds(1);
    }
}

TEST_F(TweenPresetsTest, BreathingColourStopsWithItsGraphic) {
    GameObject* g = GameObject::Create("sprite");
    engine::Image* sprite = g->AddComponent<engine::Image>();
    TweenManager::PlayBreatheColor(sprite, Color{1, 1, 1, 1}, Color{0, 0, 0, 0}, 0.3f, 0.3f, "glow");
    Seconds(0.4f);
    // Destroyed at 0.4 s, on the way back (the turn is at 0.3 s). The loop has to notice that the
    // graphic is gone and must not start another cycle on it.
    engine::DestroyImmediate(g);
    Seconds(1);
    EXPECT_FALSE(Tweens::IsTweening("glow"));
}

// A trail: a line renderer on a shared material of the shader (none for "").
struct Trail {
    std::shared_ptr<engine::Material> shared;
    engine::LineRenderer* renderer = nullptr;
    explicit Trail(const std::string& shader = "Particles") {
        renderer = GameObject::Create("trail")->AddComponent<engine::LineRenderer>();
        // Leaves the renderer without a material, the case in which there is nothing to tint.
        if (shader.empty()) return;
        shared = std::make_shared<engine::Material>(shader);
        // Some shaders lack this property ("Standard" is used for that below), so it is set only
        // where it exists.
        if (shared->HasProperty("_TintColor")) shared->SetColor("_TintColor", Color{0.2f, 0.4f, 0.6f, 1});
        renderer->set_sharedMaterial(shared);
    }
    // Reads the renderer's own instance, which is what the preset animates; the shared material
    // would show no change.
    Color Tint() const { return renderer->material()->GetColor("_TintColor"); }
};

TEST_F(TweenPresetsTest, BreathingAlphaCyclesAndRestoresHalfAlphaWhenKilled) {
    Trail trail;
    // Alpha goes from 1 to 0.2 in 0.5 s and back in 0.5 s, under id 42.
    auto first = TweenManager::PlayBreatheAlpha(trail.renderer, 1, 0.2f, 0.5f, 0.5f, 42);
    ASSERT_TRUE(first.IsActive());
    // The renderer's own instance breathes; the shared material is left alone.
    ASSERT_NE(trail.renderer->material(), trail.shared);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        Seconds(0.5f);
        EXPECT_NEAR(trail.Tint().a, 0.2f, 1e-3f);
        EXPECT_FLOAT_EQ(trail.Tint().b, 0.6f);
        Seconds(0.5f);
        EXPECT_NEAR(trail.Tint().a, 1, 1e-3f);
    }
    // The instance has been through three cycles, yet the material other renderers could share
    // still has its first alpha.
    EXPECT_FLOAT_EQ(trail.shared->GetColor("_TintColor").a, 1);
    EXPECT_FALSE(first.IsActive());  // each cycle is a fresh sequence
    Frames(1);
    // The next cycle takes over where the last one ended: no jump to the restore colour.
    EXPECT_GT(trail.Tint().a, 0.9f);
    EXPECT_LT(trail.Tint().a, 1);
    // Moves into the middle of a cycle, so that the kill below interrupts a fade.
    Seconds(0.25f);
    // The kill itself restores the colour: it is read straight after, with no frame in between.
    // The result is the original red, green and blue with alpha 0.5, whatever alpha the fade had
    // reached.
    EXPECT_EQ(Tweens::Kill(42), 1);
    Color c = trail.Tint();
    EXPECT_FLOAT_EQ(c.r, 0.2f);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
    EXPECT_FLOAT_EQ(c.b, 0.6f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    Seconds(1);
    EXPECT_FLOAT_EQ(trail.Tint().a, 0.5f);
    EXPECT_EQ(Tweens::Count(42), 0);
}

TEST_F(TweenPresetsTest, BreathingAlphaStopsWithItsRenderer) {
    Trail trail;
    TweenManager::PlayBreatheAlpha(trail.renderer, 1, 0.2f, 0.5f, 0.5f, 43);
    Seconds(0.7f);
    // At 0.7 s the alpha is on its way back. Neither the running sequence nor the next cycle may
    // touch the renderer after this.
    engine::DestroyImmediate(trail.renderer->gameObject());
    Seconds(1.5f);
    EXPECT_EQ(Tweens::Count(43), 0);
}

TEST_F(TweenPresetsTest, BreathingAlphaNeedsATintColour) {
    Tracelet::SetLogActive(LogHelper::ALLLOG);
    // Two ways to have no tint: a shader without the property, and no material at all. Both must
    // be reported and refused.
    for (const char* shader : {"Standard", ""}) {
        SCOPED_TRACE(shader);
        // Made anew for each shader, so a message from the first pass cannot satisfy the second.
        LogCapture log;
        Trail trail(shader);
        auto s = TweenManager::PlayBreatheAlpha(trail.renderer, 1, 0.2f, 0.5f, 0.5f, 7);
        EXPECT_FALSE(s.IsActive());
        EXPECT_TRUE(log.Saw("No _TintColor"));
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenPresetsTest, ScaleBigSmallPlaysOnceWithItsId) {
    Transform* t = GameObject::Create("icon")->transform();
    auto s = TweenManager::PlayScaleBigSmall(t, 1.5f, 1, 0.2f, 0.3f, "pulse");
    EXPECT_TRUE(Tweens::IsTweening("pulse"));
    Seconds(0.2f);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f);
    Seconds(0.3f);
    EXPECT_NEAR(t->localScale().x, 1, 1e-4f);
    // One frame past the 0.5 s of both halves, so the check that the sequence is gone does not
    // hang on the exact last frame.
    Frames(1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(Tweens::IsTweening("pulse"));
}

TEST_F(TweenPresetsTest, PresetsOnNothingReturnNothing) {
    // Each preset must accept a null target and return an inactive handle, so callers can use the
    // result without checking the target first.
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
    // Call it from the configure step of Make. The first onStart is raised while the object is
    // being enabled, so a listener added later would miss it.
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
        // Inactive while it is put together: enabling builds the tween from the fields, so with an
        // active object it would be built from the defaults before configure ran.
        g->SetActive(false);
        // Added before configure runs, so configure may treat the transform as a rectangle.
        // Without one the component builds no tween.
        if (withRect) RectTransform::Ensure(g);
        T* c = g->AddComponent<T>();
        c->curveType = CurveType::TweenCurve;
        // Linear, so that values in mid-flight follow by simple proportion. configure runs
        // afterwards and may choose another curve.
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
    // Raised during Make, before any frame has run.
    EXPECT_EQ(ev.start, 1);
    EXPECT_TRUE(m->anim.IsPlaying());
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {50, 0, 0});
    // One update per frame: 0.5 s at 60 frames a second.
    EXPECT_EQ(ev.update, 30);
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {100, 0, 0});
    EXPECT_EQ(ev.complete, 1);
    EXPECT_FALSE(m->anim.IsActive());  // forgotten once complete
}

TEST_F(TweenComponentTest, DoMoveWorldAndLocalSpaces) {
    Transform* parent = GameObject::Create("parent")->transform();
    // The offset tells the two spaces apart. The same end value (0, 5, 0) is an absolute place for
    // the World move, but ends at x = 10 for the Local one.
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
        // False makes the tween begin at startValue; otherwise it begins where the object stands.
        c->itsLocation = false;
        c->startValue = {-40, 0, 0};
        c->endValue = {40, 0, 0};
    });
    ExpectNear(m->transform()->localPosition(), {-40, 0, 0});  // placed on onStart, at once
    Seconds(0.4f);
    ExpectNear(m->transform()->localPosition(), {-40, 0, 0});  // still waiting
    Seconds(0.6f);
    // At 1.0 s the delay has used 0.5 s and the move is half done, midway between -40 and 40.
    ExpectNear(m->transform()->localPosition(), {0, 0, 0});
    Seconds(0.5f);
    ExpectNear(m->transform()->localPosition(), {40, 0, 0});
    // Placement follows every onStart, however often the tween is built.
    m->Play();
    ExpectNear(m->transform()->localPosition(), {-40, 0, 0});
    m->Play();
    m->Stop();
    m->Play();
    // The placement is itself a listener on onStart. It must be registered once, not on each
    // build, or the list would grow with every restart.
    EXPECT_EQ(m->onStart.size(), 1u);
}

// On a real rectangle under a panel: the start placement is the anchored
// position, the Local move the local one.
TEST_F(TweenComponentTest, StartPlacementIsAnchoredTheMoveLocal) {
    RectTransform* panel = RectTransform::Ensure(GameObject::Create("panel"));
    panel->set_sizeDelta({200, 100});
    DoMove* m = Make<DoMove>(
        [](DoMove* c) {
            // Valid because Make adds the rectangle before it calls configure.
            auto* rect = static_cast<RectTransform*>(c->transform());
            rect->set_anchorMin({0, 0});  // the panel's lower left corner, (-100, -50)
            rect->set_anchorMax({0, 0});
            c->time = 1;
            c->itsLocation = false;
            c->startValue = {30, 20, 0};
            c->endValue = {0, 0, 0};
        },
        true, panel);
    auto* rect = static_cast<RectTransform*>(m->transform());
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 30);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 20);
    // The corner (-100, -50) plus the anchored (30, 20) gives local (-70, -30).
    ExpectNear(rect->localPosition(), {-70, -30, 0});
    Seconds(1);
    ExpectNear(rect->localPosition(), {0, 0, 0});
    // The move ends at local (0, 0), which lies (100, 50) from that corner.
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 50);
}

TEST_F(TweenComponentTest, LoopCountZeroLoopsForever) {
    DoScale* s = Make<DoScale>([](DoScale* c) {
        c->time = 0.5f;
        c->endValue = {2, 2, 2};
        c->loop = true;
        c->loopCount = 0;
        c->loopType = engine::LoopType::Yoyo;
    });
    // The component rewrites a count of 0 to -1, the value the tween library takes as endless.
    EXPECT_EQ(s->loopCount, -1);
    // Half of the second pass: up from 1 to 2 in 0.5 s, then halfway back to 1.5.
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
    // One loop is over by now, but onComplete belongs to the whole tween and waits for the last
    // loop.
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
        // Enabling still builds the tween, but leaves it paused.
        c->playOnAwake = false;
        ev.Watch(c);
    });
    EXPECT_EQ(ev.start, 1);  // raised on building
    EXPECT_TRUE(m->anim.IsActive());
    // Twice the length of the tween, so a move that was not really paused would have finished.
    Seconds(1);
    ExpectNear(m->transform()->localPosition(), {0, 0, 0});
    m->Play();
    // Play raises onStart again, on top of the one from building, so listeners must expect more
    // than one start.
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
    // A copy of the handle, because Stop clears the component's own. It shows that the old tween
    // was killed and not merely forgotten.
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
    // Just the second tween counts: being stopped does not raise onComplete.
    EXPECT_EQ(ev.complete, 1);
}

TEST_F(TweenComponentTest, DisablingKillsTheHeldTween) {
    DoMove* m = Make<DoMove>([](DoMove* c) {
        c->time = 1;
        c->endValue = {10, 0, 0};
    });
    Seconds(0.5f);
    engine::Tween held = m->anim;
    // Disabling must kill the tween and clear the handle. Otherwise enabling again would find an
    // old tween, or two would drive the same transform.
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
    // Play and Stop must cope with there being no tween, and Play must not raise onStart for one
    // it could not build.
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
    // This object does have a rectangle, so the space value alone is the reason for the refusal.
    EXPECT_FALSE(odd->anim.IsActive());
}

TEST_F(TweenComponentTest, DoRotationWorldShortestLocalAdditive) {
    DoRotation* world = Make<DoRotation>([](DoRotation* c) {
        c->time = 1;
        c->space = Space::World;
        c->itsLocation = false;
        // From 350 to 10 the short way is 20 degrees through 0, so the halfway point is no
        // rotation at all. Going the long way, it would be 180.
        c->startValue = {0, 0, 350};
        c->endValue = {0, 0, 10};
    });
    const Quaternion tilt = Quaternion::Euler(0, 90, 0);
    DoRotation* local = Make<DoRotation>([&](DoRotation* c) {
        // Set before enabling, because the Local rotation is added to the one the object has when
        // the tween is built.
        c->transform()->set_rotation(tilt);
        c->time = 1;
        c->space = Space::Local;
        c->endValue = {0, 0, 90};
    });
    Seconds(0.5f);
    EXPECT_TRUE(SameRotation(world->transform()->rotation(), Quaternion::identity()));
    Seconds(0.5f);
    EXPECT_TRUE(SameRotation(world->transform()->rotation(), Quaternion::Euler(0, 0, 10)));
    // Additive in the object's own axes: the 90 degrees about z are applied on top of the tilt and
    // do not replace it.
    EXPECT_TRUE(SameRotation(local->transform()->rotation(), tilt * Quaternion::Euler(0, 0, 90)));
}

TEST_F(TweenComponentTest, CurveTypes) {
    // A curve passes through its keys whatever the slopes between them, so its value at 0.25 is
    // known to be 0.9.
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
    // 1 + 0.9 x 10 = 10, while a linear move would be at 3.5.
    EXPECT_NEAR(curve->transform()->localScale().x, 10, 1e-3f);
    Seconds(0.25f);
    // OutQuad at half time is 1 - 0.5 x 0.5 = 0.75, so the scale is 1 + 0.75 x 10 = 8.5.
    EXPECT_NEAR(deflt->transform()->localScale().x, 8.5f, 1e-3f);
}

TEST_F(TweenComponentTest, ExtensionsFindTheComponents) {
    GameObject* g = GameObject::Create("multi");
    // Left inactive, so the lookups must find components on an object that is switched off.
    g->SetActive(false);
    DoMove* m = g->AddComponent<DoMove>();
    DoScale* s = g->AddComponent<DoScale>();
    DoRotation* r = g->AddComponent<DoRotation>();
    EXPECT_EQ(TweenExtensions::GetTween(g->transform()), m);
    // In the order they were added, which is not alphabetical; GetTween returns the first of them.
    EXPECT_EQ(TweenExtensions::GetTweens(g->transform()), (std::vector<GameTweenBase*>{m, s, r}));
    EXPECT_EQ(TweenExtensions::GetTween(GameObject::Create("none")->transform()), nullptr);
    EXPECT_TRUE(TweenExtensions::GetTweens(nullptr).empty());
}

TEST_F(TweenComponentTest, PrefabsCarryTheComponents) {
    // Both registrations must come before BuildPrefab, which finds component types by the names in
    // the JSON.
    engine::RegisterUIComponents();
    RegisterCoreComponents();
    for (const char* name : {"DoMove", "DoRotation", "DoScale"})
        ASSERT_NE(engine::TypeRegistry::Find(name), nullptr);
    auto doc = engine::Json::parse(R"({
        "name": "Banner",
        "transform": {"type": "RectTransform", "sizeDelta": [300, 80]},
        "components": [
            {"type": "DoMove", "fields": {
                "time": 0.5, "delay": 0.25, "playOnAwake": true, "loop": false, "loopCount": 1, "loopType": 1,
                "space": 1, "itsLocation": false, "startValue": [0, -20, 0], "endValue": [0, 20, 0],
                "curveType": 2, "tweenCurve": 1,
                "animCurve": {"keys": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]}}}
        ]})");
    auto prefab = engine::detail::BuildPrefab(doc, "Banner.prefab", "Banner");
    // The prefab's root serves as the template. The tween is read from the copy, which is enabled
    // as it is created.
    GameObject* banner = engine::Instantiate(prefab->root.get());
    ASSERT_NE(banner, nullptr);
    DoMove* m = banner->GetComponent<DoMove>();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->delay, 0.25f);
    EXPECT_EQ(m->loopType, engine::LoopType::Yoyo);
    EXPECT_EQ(m->curveType, CurveType::AnimationCurve);
    // The enums above came in as plain numbers and the curve as an object with keys, so these
    // checks cover more than simple fields.
    EXPECT_EQ(m->animCurve.length(), 2);
    ASSERT_NE(RectTransform::Of(banner), nullptr);
    ExpectNear(banner->transform()->localPosition(), {0, -20, 0});  // placed as it was enabled
    // 0.25 s of delay plus half of the 0.5 s move, which on this straight curve is midway between
    // -20 and 20.
    Seconds(0.5f);
    ExpectNear(banner->transform()->localPosition(), {0, 0, 0});  // linear curve
    Seconds(0.25f);
    ExpectNear(banner->transform()->localPosition(), {0, 20, 0});

    // An unknown field name must fail the load. If it were skipped, the component would quietly
    // run with its default time.
    auto bad = engine::Json::parse(R"({"components": [{"type": "DoScale", "fields": {"tiem": 1}}]})");
    EXPECT_THROW(engine::detail::BuildPrefab(bad, "Bad.prefab", "Bad"), engine::LoadError);
}

}  // namespace
