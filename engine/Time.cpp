/*
 * Keeps the static frame clocks: Advance adds up frame times, and realtimeSinceStartup reads
 * either those sums or the steady clock, as the Runtime's realClock flag says.
 */
#include "engine/Time.h"

#include <chrono>

#include "engine/Runtime.h"

namespace engine {

float Time::realtimeSinceStartup() {
    Runtime& rt = Runtime::Current();
    if (!rt.realClock) return static_cast<float>(unscaledTime);
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return static_cast<float>(now - rt.startSeconds);
}

void Time::Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = fixedTime = 0;
    timeScale = 1;
    frameCount = 0;
    // With the real clock on, realtimeSinceStartup counts from this instant, so it too begins
    // again at 0.
    Runtime::Current().startSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Time::Advance(float dt) {
    unscaledDeltaTime = dt;
    deltaTime = dt * timeScale;
    time += deltaTime;
    unscaledTime += dt;
    ++frameCount;
}

void Time::SetRealClock(bool useWallClock) {
    Runtime::Current().realClock = useWallClock;
}

}  // namespace engine
