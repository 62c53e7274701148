/*
 * Advances the current runtime's clock frame by frame, and answers real time either from the wall
 * clock or from the summed frame times.
 */
#include "engine/Time.h"

#include <chrono>

#include "engine/Runtime.h"

namespace engine {

namespace {
// Steady, so changes to the system clock don't disturb it; only differences between two readings
// mean anything.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TimeState& detail::CurrentTime() {
    return Runtime::Current().time();
}

float Time::realtimeSinceStartup() {
    const TimeState& t = detail::CurrentTime();
    if (!t.realClock) return static_cast<float>(t.unscaledTime);
    return static_cast<float>(WallSeconds() - t.startSeconds);
}

void Time::Reset() {
    TimeState& t = detail::CurrentTime();
    // Everything not copied over below returns to its default, including a time scale of 0 back to
    // 1.
    TimeState fresh;
    fresh.fixedDeltaTime = t.fixedDeltaTime;
    fresh.realClock = t.realClock;
    fresh.startSeconds = WallSeconds();
    t = fresh;
}

void Time::Advance(float dt) {
    TimeState& t = detail::CurrentTime();
    t.unscaledDeltaTime = dt;
    // At time scale 0 this is 0, so `time` stands still while `unscaledTime` goes on.
    t.deltaTime = dt * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    ++t.frameCount;
}

void Time::SetRealClock(bool useWallClock) {
    detail::CurrentTime().realClock = useWallClock;
}

}  // namespace engine
