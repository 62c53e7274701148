#include "engine/Time.h"

#include <chrono>

namespace engine {
namespace {
bool g_wallClock = false;
auto g_start = std::chrono::steady_clock::now();
}  // namespace

float Time::realtimeSinceStartup() {
    if (!g_wallClock) return static_cast<float>(unscaledTime);
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - g_start).count();
}

void Time::Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = fixedTime = 0;
    timeScale = 1;
    frameCount = 0;
    g_start = std::chrono::steady_clock::now();
}

void Time::Advance(float dt) {
    unscaledDeltaTime = dt;
    deltaTime = dt * timeScale;
    time += deltaTime;
    unscaledTime += dt;
    ++frameCount;
}

void Time::SetRealClock(bool useWallClock) { g_wallClock = useWallClock; }

}  // namespace engine
