// What one runtime holds is its own: a runtime made after another has ended,
// or inside one still alive, starts with every setting at its default and sees
// none of the other's cameras, lights or canvases; the outer one gets its own
// back when the inner ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "support/scratch_dir.h"

namespace {

using namespace engine;

// Each setting game code assigns through its static name: one assignment away
// from the default, and whether the value read back is the default.
struct SettingCase {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atDefault;
};

std::vector<SettingCase> Settings() {
    return {
        {"Time::timeScale", [] { Time::timeScale = 0; }, [] { return Time::timeScale == 1.0f; }},
        {"Time::fixedDeltaTime", [] { Time::fixedDeltaTime = 0.01f; },
         [] { return Time::fixedDeltaTime == 0.02f; }},
        {"Time::frameCount", [] { Time::frameCount += 7; }, [] { return Time::frameCount == 0; }},
        {"Time::time", [] { Time::time = 3.5; }, [] { return Time::time == 0.0; }},
        {"Time::unscaledTime", [] { Time::unscaledTime = 2.0; }, [] { return Time::unscaledTime == 0.0; }},
        {"Time::fixedTime", [] { Time::fixedTime = 1.0; }, [] { return Time::fixedTime == 0.0; }},
        {"Time::deltaTime", [] { Time::deltaTime = 0.5f; }, [] { return Time::deltaTime == 0.0f; }},
        {"Time::unscaledDeltaTime", [] { Time::unscaledDeltaTime = 0.5f; },
         [] { return Time::unscaledDeltaTime == 0.0f; }},
        {"Physics2D::autoSimulation", [] { Physics2D::autoSimulation = false; },
         [] { return Physics2D::autoSimulation == true; }},
        {"Physics2D::queriesHitTriggers", [] { Physics2D::queriesHitTriggers = false; },
         [] { return Physics2D::queriesHitTriggers == true; }},
        {"Physics2D::velocityIterations", [] { Physics2D::velocityIterations = 2; },
         [] { return Physics2D::velocityIterations == 8; }},
        {"Physics2D::positionIterations", [] { Physics2D::positionIterations = 1; },
         [] { return Physics2D::positionIterations == 3; }},
        {"Physics3D::autoSimulation", [] { Physics3D::autoSimulation = false; },
         [] { return Physics3D::autoSimulation == true; }},
        {"Physics3D::queriesHitTriggers", [] { Physics3D::queriesHitTriggers = false; },
         [] { return Physics3D::queriesHitTriggers == true; }},
        {"EventSystem::dragThreshold", [] { EventSystem::dragThreshold = 40; },
         [] { return EventSystem::dragThreshold == 10.0f; }},
        {"EventSystem::enabled", [] { EventSystem::enabled = false; },
         [] { return EventSystem::enabled == true; }},
        {"Tweens::defaultEase", [] { Tweens::defaultEase = Ease::Linear; },
         [] { return Tweens::defaultEase == Ease::OutQuad; }},
        {"Tweens::defaultLoopType", [] { Tweens::defaultLoopType = LoopType::Yoyo; },
         [] { return Tweens::defaultLoopType == LoopType::Restart; }},
        {"Tweens::defaultAutoKill", [] { Tweens::defaultAutoKill = false; },
         [] { return Tweens::defaultAutoKill == true; }},
    };
}

TEST(RuntimeSettings, EachStartsAtItsDefaultInAFreshRuntimeAndStaysWithItsOwn) {
    for (const SettingCase& c : Settings()) {
        SCOPED_TRACE(c.name);
        std::optional<Runtime> first(std::in_place);
        ASSERT_TRUE(c.atDefault()) << "a runtime starts at the default";
        c.change();
        ASSERT_FALSE(c.atDefault()) << "the assignment reached the runtime";
        {
            Runtime inner;
            EXPECT_TRUE(c.atDefault()) << "an inner runtime starts at the default";
            c.change();
        }
        EXPECT_FALSE(c.atDefault()) << "the outer runtime keeps its own value";
        first.reset();
        Runtime second;
        EXPECT_TRUE(c.atDefault()) << "a runtime made after one ended starts at the default";
    }
}

// What a setting does follows the current runtime: tweens made in a runtime
// that changed the defaults ease linearly and are kept when complete; the same
// tweens in an inner runtime take the built-in defaults.
struct TweenRun {
    float halfway;      // the value a 0 -> 1 tween of one second has after half of it
    bool keptWhenDone;  // the tween is still there after it completed
};

TweenRun RunTweens() {
    auto value = std::make_shared<float>(0.0f);
    Tween eased = To([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, 1.0f);
    auto other = std::make_shared<float>(0.0f);
    Tween shortOne = To([other] { return *other; }, [other](float v) { *other = v; }, 1.0f, 0.1f);
    for (int i = 0; i < 5; ++i) Scene::Current().Step(0.1f);
    TweenRun r{*value, shortOne.IsActive()};
    eased.Kill();
    shortOne.Kill();
    return r;
}

TEST(RuntimeSettings, TweensTakeTheDefaultsOfTheRuntimeTheyAreMadeIn) {
    Tweens::defaultEase = Ease::Linear;
    Tweens::defaultAutoKill = false;
    TweenRun outer = RunTweens();
    TweenRun inner;
    {
        Runtime fresh;
        inner = RunTweens();
    }
    TweenRun outerAgain = RunTweens();
    EXPECT_GT(outer.halfway, 0.0f);
    EXPECT_GT(inner.halfway, outer.halfway + 0.05f) << "eased out, not linear";
    EXPECT_FLOAT_EQ(outerAgain.halfway, outer.halfway);
    EXPECT_TRUE(outer.keptWhenDone);
    EXPECT_FALSE(inner.keptWhenDone);
    EXPECT_TRUE(outerAgain.keptWhenDone);
}

// One of each kind of listed component, enabled in the current runtime's scene.
struct Listed {
    Camera* camera;
    Light* light;
    Canvas* canvas;
};

Listed MakeListed(const std::string& name) {
    GameObject* cam = GameObject::Create(name + " camera");
    cam->tag = "MainCamera";
    Listed l{cam->AddComponent<Camera>(), nullptr, nullptr};
    l.light = GameObject::Create(name + " light")->AddComponent<Light>();
    l.canvas = GameObject::Create(name + " canvas")->AddComponent<Canvas>();
    return l;
}

void ExpectNoneListed() {
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
    EXPECT_EQ(Light::Main(), nullptr);
    EXPECT_TRUE(Canvas::allCanvases().empty());
}

void ExpectOnlyListed(const Listed& l) {
    EXPECT_EQ(Camera::main(), l.camera);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{l.camera});
    EXPECT_EQ(Light::Main(), l.light);
    EXPECT_EQ(Canvas::allCanvases(), std::vector<Canvas*>{l.canvas});
}

TEST(RuntimeScene, AnInnerRuntimeSeesNoneOfTheOuterCamerasLightsOrCanvases) {
    Listed outer = MakeListed("outer");
    ExpectOnlyListed(outer);
    {
        Runtime inner;
        ExpectNoneListed();
        Listed own = MakeListed("inner");
        ExpectOnlyListed(own);
    }
    ExpectOnlyListed(outer);
}

TEST(RuntimeScene, ARuntimeMadeAfterAnotherEndedSeesNoneOfItsCamerasLightsOrCanvases) {
    {
        Runtime first;
        MakeListed("first");
        EXPECT_NE(Camera::main(), nullptr);
    }
    Runtime second;
    ExpectNoneListed();
}

// A component switched off while another runtime is current leaves its own
// scene's list, and leaves the current one's alone.
TEST(RuntimeScene, AnOuterCameraSwitchedOffUnderAnInnerRuntimeLeavesTheOuterList) {
    Listed outer = MakeListed("outer");
    {
        Runtime inner;
        Listed own = MakeListed("inner");
        outer.camera->set_enabled(false);
        outer.light->set_enabled(false);
        outer.canvas->set_enabled(false);
        ExpectOnlyListed(own);
    }
    ExpectNoneListed();
    outer.camera->set_enabled(true);
    EXPECT_EQ(Camera::main(), outer.camera);
}

// What the engine is handed to use (the lists to draw, the font for texts)
// was handed to one runtime: the next one starts without it.
struct HandedCase {
    const char* name;
    std::function<void()> hand;
    std::function<bool()> stillThere;
};

const DrawList kHandedList;
std::shared_ptr<Font>& HandedFont() {
    static std::shared_ptr<Font> font = Font::FromMemory({}, 0, "handed");
    return font;
}

std::vector<HandedCase> Handed() {
    auto collect = [] {
        std::vector<const DrawList*> out;
        DrawLists::Collect(out);
        return std::find(out.begin(), out.end(), &kHandedList) != out.end();
    };
    auto give = [](std::vector<const DrawList*>& out) { out.push_back(&kHandedList); };
    return {
        {"the draw-list provider", [give] { DrawLists::SetProvider(give); }, collect},
        {"the overlay provider", [give] { DrawLists::SetOverlayProvider(give); }, collect},
        {"the default font", [] { Font::SetDefault(HandedFont()); },
         [] { return Font::Default() == HandedFont(); }},
    };
}

TEST(RuntimeHanded, ARuntimeMadeAfterAnotherEndedStartsWithoutWhatItWasHanded) {
    for (const HandedCase& c : Handed()) {
        SCOPED_TRACE(c.name);
        std::optional<Runtime> first(std::in_place);
        c.hand();
        ASSERT_TRUE(c.stillThere()) << "the runtime took it";
        first.reset();
        Runtime second;
        EXPECT_FALSE(c.stillThere());
    }
}

// The data folder of a runtime is its own for as long as it lives: the store
// opens in it, a runtime asking for it meanwhile is refused and opens nothing
// more, and the next runtime after the first has ended gets it with what was stored.
TEST(RuntimeDataDir, TheFolderHoldsTheStoreAndIsRefusedToAnotherUntilItsRuntimeEnds) {
    testsupport::ScratchDir scratch("runtime-data");
    ASSERT_FALSE(scratch.path().empty());
    RuntimeOptions o;
    o.dataDir = (scratch.path() / "game").string();  // made by the runtime
    {
        Runtime first(o);
        EXPECT_EQ(first.dataDirError(), "");
        EXPECT_TRUE(PlayerPrefs::IsOpen());
        PlayerPrefs::SetInt("wins", 7);

        RuntimeOptions again = o;
        again.window = WindowOptions{};
        again.window->offscreen = true;
        Runtime second(again);
        EXPECT_NE(second.dataDirError().find(o.dataDir), std::string::npos) << second.dataDirError();
        EXPECT_FALSE(second.windowOpen()) << "a refused runtime opens no window";
        EXPECT_FALSE(PlayerPrefs::IsOpen());
        EXPECT_EQ(PlayerPrefs::GetInt("wins", 0), 0);
    }
    Runtime third(o);
    EXPECT_EQ(third.dataDirError(), "");
    EXPECT_EQ(PlayerPrefs::GetInt("wins", 0), 7);
}

}  // namespace
