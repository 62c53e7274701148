// Two runtimes made one after the other in one process are two fresh starts:
// a whole match in each, from the same seed, ends the same way, and the
// second starts with nothing of the first (objects, tweens, bodies, cached
// assets, pointers, clock, store).
#include <gtest/gtest.h>

#include <optional>

#include "app/StartScene.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/ui/EventSystem.h"
#include "game/GameMain.h"
#include "game/MatchRunner.h"
#include "support/runtime_test.h"

namespace {

struct Left {
    size_t objects = 0;
    int tweens = 0;
    int bodies2D = 0;
    int bodies3D = 0;
    size_t assets = 0;
    size_t pointers = 0;
    int frames = 0;
    int numGames = 0;
};

Left WhatIsThere() {
    return {engine::Scene::Current().objectCount(),
            engine::Tweens::ActiveCount(),
            engine::Physics2D::bodyCount(),
            engine::Physics3D::bodyCount(),
            engine::Assets::CachedCount(),
            engine::EventSystem::TrackedPointers(),
            engine::Time::frameCount,
            engine::PlayerPrefs::GetInt("NumGames", 0)};
}

struct RunResult {
    MatchRunner::Match match;
    Left atStart, atEnd;
    int firstDraw = 0;
    float timeScale = 0;
};

RunResult OneRun() {
    engine::RuntimeOptions o = testsupport::TestRuntimeOptions();
    o.seed = 99;
    engine::Runtime runtime(o);
    RunResult r;
    r.atStart = WhatIsThere();
    r.timeScale = engine::Time::timeScale;
    GameMain* gm = BuildStartScene();
    EXPECT_NE(gm, nullptr);
    if (!gm) return r;
    MatchRunner::Options mo;
    r.match = MatchRunner(*gm, mo).PlayMatch();
    // Leave things behind on purpose: a finger on the screen, a tween, a
    // slowed clock and a draw from the generator.
    engine::Input::QueuePointer(0, engine::TouchPhase::Began,
                                {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f});
    engine::Scene::Current().Step(1.0f / 60);
    static float f = 0;
    engine::To([] { return f; }, [](float v) { f = v; }, 1.0f, 5.0f);
    engine::Time::timeScale = 0.5f;
    r.firstDraw = engine::Random::Range(0, 1 << 30);
    r.atEnd = WhatIsThere();
    return r;
}

TEST(RuntimeFreshStart, TwoRuntimesInARowPlayTheSameMatchFromNothing) {
    RunResult first = OneRun();
    RunResult second = OneRun();

    // The first runtime really held something when it ended.
    EXPECT_GT(first.atEnd.objects, 0u);
    EXPECT_GT(first.atEnd.tweens, 0);
    EXPECT_GT(first.atEnd.bodies2D, 0);
    EXPECT_GT(first.atEnd.assets, 0u);
    EXPECT_GT(first.atEnd.pointers, 0u);
    EXPECT_GT(first.atEnd.numGames, 0);

    // The second began with none of it.
    for (const RunResult* r : {&first, &second}) {
        EXPECT_EQ(r->atStart.objects, 0u);
        EXPECT_EQ(r->atStart.tweens, 0);
        EXPECT_EQ(r->atStart.bodies2D, 0);
        EXPECT_EQ(r->atStart.bodies3D, 0);
        EXPECT_EQ(r->atStart.assets, 0u);
        EXPECT_EQ(r->atStart.pointers, 0u);
        EXPECT_EQ(r->atStart.frames, 0);
        EXPECT_EQ(r->atStart.numGames, 0) << "a store of its own";
        EXPECT_EQ(r->timeScale, 1.0f);
    }

    // Same seed, same match.
    EXPECT_EQ(first.match.outcome, second.match.outcome);
    EXPECT_EQ(first.match.winnerSeat, second.match.winnerSeat);
    EXPECT_EQ(first.match.drops, second.match.drops);
    EXPECT_DOUBLE_EQ(first.match.seconds, second.match.seconds);
    EXPECT_EQ(first.atEnd.frames, second.atEnd.frames);
    EXPECT_EQ(first.firstDraw, second.firstDraw);
    EXPECT_GT(first.match.drops, 0) << "a match was played";
}

// The runtime made inside another gives the outer one back as it was.
TEST(RuntimeFreshStart, AnInnerRuntimeLeavesTheOuterAsItWas) {
    engine::GameObject::Create("outer object");
    engine::Time::timeScale = 0.25f;
    engine::Scene::Current().Step(1.0f / 60);
    engine::Scene* outer = &engine::Scene::Current();
    {
        engine::Runtime inner;
        EXPECT_NE(&engine::Scene::Current(), outer);
        EXPECT_EQ(engine::Scene::Current().objectCount(), 0u);
        EXPECT_EQ(engine::Time::frameCount, 0);
        engine::GameObject::Create("inner object");
        engine::Scene::Current().Step(1.0f / 60);
    }
    EXPECT_EQ(&engine::Scene::Current(), outer);
    EXPECT_EQ(engine::Scene::Current().objectCount(), 1u);
    EXPECT_EQ(engine::Time::timeScale, 0.25f);
    EXPECT_EQ(engine::Time::frameCount, 1);
}

}  // namespace
