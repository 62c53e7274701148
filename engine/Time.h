#pragma once
// Frame time. Scaled time drives game logic; unscaled time drives cooldowns and
// anything that must run while the game is paused (time scale 0).
namespace engine {

struct Time {
    static inline float deltaTime = 0;          // scaled, this frame
    static inline float unscaledDeltaTime = 0;  // unscaled, this frame
    static inline double time = 0;              // scaled time since start
    static inline double unscaledTime = 0;      // unscaled time since start
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 0.02f;
    static inline double fixedTime = 0;
    static inline int frameCount = 0;

    // Real time since start-up. With a fixed clock (headless, automation,
    // tests) it advances with the frames so runs repeat exactly.
    static float realtimeSinceStartup();

    static void Reset();
    // Called by the frame loop.
    static void Advance(float unscaledDt);
    static void SetRealClock(bool useWallClock);
};

}  // namespace engine
