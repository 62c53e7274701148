#pragma once
// Frame time. Scaled time drives game logic; unscaled time drives cooldowns and
// anything that must run while the game is paused (time scale 0).
#include "engine/Setting.h"

namespace engine {

// The clock of one runtime (Runtime::time()); the values here are where every runtime starts.
struct TimeState {
    float deltaTime = 0;          // scaled, this frame
    float unscaledDeltaTime = 0;  // unscaled, this frame
    double time = 0;              // scaled time since start
    double unscaledTime = 0;      // unscaled time since start
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    int frameCount = 0;
    // Real time for realtimeSinceStartup, counted from startSeconds (wall clock).
    bool realClock = false;
    double startSeconds = 0;
};

namespace detail {
TimeState& CurrentTime();  // the current runtime's
}

template <auto F>
using TimeSetting = Setting<F, &detail::CurrentTime>;

struct Time {
    static inline TimeSetting<&TimeState::deltaTime> deltaTime;
    static inline TimeSetting<&TimeState::unscaledDeltaTime> unscaledDeltaTime;
    static inline TimeSetting<&TimeState::time> time;
    static inline TimeSetting<&TimeState::unscaledTime> unscaledTime;
    static inline TimeSetting<&TimeState::timeScale> timeScale;
    static inline TimeSetting<&TimeState::fixedDeltaTime> fixedDeltaTime;
    static inline TimeSetting<&TimeState::fixedTime> fixedTime;
    static inline TimeSetting<&TimeState::frameCount> frameCount;

    // Real time since start-up. With a fixed clock (headless, automation,
    // tests) it advances with the frames so runs repeat exactly.
    static float realtimeSinceStartup();

    // Back to the start of the clock, keeping the fixed step and the kind of clock.
    static void Reset();
    // Called by the frame loop.
    static void Advance(float unscaledDt);
    static void SetRealClock(bool useWallClock);
};

}  // namespace engine
