// The order of one frame, as Runtime::Step states it and the game relies on:
// UI events and hooks before Start, fixed steps (physics, then FixedUpdate),
// Update, routines, tweens, LateUpdate, drawing, then deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/physics/Physics2D.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

// Records the name of each stage as it runs and compares the whole log with the expected order.
// The recorder component, the system hooks, a tween and a posted callback all append to this one
// list, so their relative order shows directly. Two frames are compared, because a routine begun
// in Start is first resumed in the second, and so that the effect of a deferred destruction can be
// seen.
std::vector<std::string> g_log;

struct Recorder : Component {
    void Start() override {
        g_log.push_back("Start");
        StartCoroutine(Loop());
    }
    void FixedUpdate() override { g_log.push_back("FixedUpdate"); }
    void Update() override { g_log.push_back("Update"); }
    void LateUpdate() override { g_log.push_back("LateUpdate"); }
    void OnDestroy() override { g_log.push_back("OnDestroy"); }
    // Never ends by itself, so it logs once in each frame that resumes it, until its host is
    // destroyed.
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            g_log.push_back("routine");
        }
    }
};

struct FrameOrder : testsupport::RuntimeTest {
    // The log outlives a single test, so it is emptied before each one.
    FrameOrder() { g_log.clear(); }
};

TEST_F(FrameOrder, OneFrameRunsItsPartsInTheStatedOrder) {
    Scene& scene = Scene::Current();
    for (auto [stage, name] : {std::pair{FrameStage::EarlyUpdate, "early"},
                               {FrameStage::FixedUpdate, "fixed hook"},
                               {FrameStage::AfterFixed, "after fixed"},
                               {FrameStage::Update, "update hook"},
                               {FrameStage::LateUpdate, "late hook"},
                               {FrameStage::Render, "render hook"}})
        scene.AddSystem(stage, [n = std::string(name)] { g_log.push_back(n); });
    GameObject* g = GameObject::Create("recorder");
    auto* r = g->AddComponent<Recorder>();
    // Static because the tween's callbacks use it without capturing it, and the tween lasts 10
    // seconds, far longer than the two short frames stepped here.
    static float v = 0;
    To([] { return v; },
       [](float x) {
           v = x;
           g_log.push_back("tween");
       },
       1.0f, 10.0f);
    scene.Post([] { g_log.push_back("posted"); });

    // One fixed step per frame.
    Scene::Current().Step(Time::fixedDeltaTime);
    // No "routine" entry yet: Start launched the loop in this frame, and its first wait ends in
    // the next one.
    EXPECT_EQ(g_log, (std::vector<std::string>{"posted", "early", "Start", "fixed hook", "FixedUpdate",
                                               "after fixed", "Update", "tween", "update hook", "LateUpdate",
                                               "late hook", "render hook"}));
    g_log.clear();
    Destroy(r->gameObject());
    Scene::Current().Step(Time::fixedDeltaTime);
    // The object was marked for destruction before the step but still takes part in the whole
    // frame, with OnDestroy last. "posted" and "Start" are gone, as each runs once.
    EXPECT_EQ(g_log, (std::vector<std::string>{"early", "fixed hook", "FixedUpdate", "after fixed", "Update",
                                               "routine", "tween", "update hook", "LateUpdate", "late hook",
                                               "render hook", "OnDestroy"}));
}

TEST_F(FrameOrder, FrameRunsOnTheWallClock) {
    runtime().Frame();
    runtime().Frame();
    EXPECT_EQ(Time::frameCount, 2);
    EXPECT_GT(Time::unscaledTime, 0);
    // The step taken from the real clock is capped at a tenth of a second, so a slow machine can't
    // fail this check.
    EXPECT_LE(Time::unscaledDeltaTime, 0.1f);
}

}  // namespace
