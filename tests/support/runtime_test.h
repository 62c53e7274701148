// Every test starts on a fresh engine: the test programs give each test its
// own runtime (tests/support/fresh_runtime.cpp), and a fixture that needs a
// window, audio or a seed of its own makes one with those options.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace testsupport {

inline constexpr float kFrame = 1.0f / 60.0f;

// What a test's runtime starts with: the game's assets and the generated
// pictures and sounds, as the program adds them.
inline engine::RuntimeOptions TestRuntimeOptions() {
    engine::RuntimeOptions o;
    o.assetRoots = {STACKGAME_ASSET_DIR, STACKGAME_GENERATED_DIR};
    return o;
}

// Options for a fixture that wants a window (offscreen) or audio.
inline engine::RuntimeOptions WithWindow(int width = 540, int height = 960) {
    engine::RuntimeOptions o = TestRuntimeOptions();
    engine::WindowOptions w;
    w.width = width;
    w.height = height;
    w.offscreen = true;
    o.window = w;
    return o;
}
inline engine::RuntimeOptions WithAudio(bool silent = true) {
    engine::RuntimeOptions o = TestRuntimeOptions();
    o.audio = true;
    o.silentAudio = silent;
    return o;
}

// Frames with real time passing, for what waits on the network: `after` runs
// after each frame, until done() or `limitSeconds` of wall clock; returns done().
template <class Done, class After>
bool RealFramesUntil(Done done, double limitSeconds, After after) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        engine::Scene::Current().Step(kFrame);
        after();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
template <class Done>
bool RealFramesUntil(Done done, double limitSeconds) {
    return RealFramesUntil(done, limitSeconds, [] {});
}

class RuntimeTest : public ::testing::Test {
  protected:
    explicit RuntimeTest(engine::RuntimeOptions options = TestRuntimeOptions())
        : options_(QuietLog(options)) {
        runtime_.emplace(options_);
    }

    // Ends this test's runtime and starts another with the same options: a
    // fresh start for the next case of a table.
    void FreshRuntime() {
        runtime_.reset();
        runtime_.emplace(options_);
    }
    engine::Runtime& runtime() { return *runtime_; }

    // `n` frames of a sixtieth of a second.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Scene::Current().Step(kFrame);
    }
    static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
    // Frames until pred holds or `timeout` game seconds pass; returns pred.
    static bool Until(const std::function<bool()>& pred, float timeout) {
        double end = engine::Time::time + timeout;
        while (!pred()) {
            if (engine::Time::time >= end) return false;
            Frames(1);
        }
        return true;
    }

  private:
    engine::RuntimeOptions options_;
    std::optional<engine::Runtime> runtime_;

    static engine::RuntimeOptions QuietLog(engine::RuntimeOptions o) {
        engine::Debug::SetConsoleEnabled(false);
        return o;
    }
};

}  // namespace testsupport
