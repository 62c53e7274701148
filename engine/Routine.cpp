/*
 * Builds the wake conditions that co_await moves into a routine's promise, and logs exceptions
 * that escape a routine.
 */
#include "engine/Routine.h"

#include <exception>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to recover its type; both handlers swallow it, so the routine ends at its
        // final suspend and the resumer sees no exception.
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("routine failed: ") + e.what());
    } catch (...) {
        Debug::LogError("routine failed");
    }
}

WaitAwaiter Wait(float seconds) {
    WaitAwaiter a;
    a.wake.kind = RoutineWake::Scaled;
    // The deadline is fixed at the call: 0.5 at time 2.0 gives 2.5.
    a.wake.at = Time::time + seconds;
    a.wake.frame = Time::frameCount;
    return a;
}

WaitAwaiter WaitRealtime(float seconds) {
    WaitAwaiter a;
    a.wake.kind = RoutineWake::Unscaled;
    a.wake.at = Time::unscaledTime + seconds;
    a.wake.frame = Time::frameCount;
    return a;
}

WaitAwaiter NextFrame() {
    WaitAwaiter a;
    a.wake.kind = RoutineWake::Frame;
    a.wake.frame = Time::frameCount;
    return a;
}

WaitAwaiter WaitUntil(std::function<bool()> pred) {
    WaitAwaiter a;
    a.wake.kind = RoutineWake::Until;
    // Not tested here: the routine suspends even if pred already holds.
    a.wake.until = std::move(pred);
    a.wake.frame = Time::frameCount;
    return a;
}

}  // namespace engine
