#pragma once
// Routines: C++20 coroutines that run across frames on a host behaviour.
//
//   engine::Routine Blink(MyComp* self) {
//       co_await engine::Wait(0.5f);
//       co_await engine::NextFrame();
//   }
//   StartCoroutine(Blink(this));
//
// A routine runs at once up to its first wait, then is resumed by the frame
// loop after the Update pass. It ends with its host: when the host is
// disabled, deactivated or destroyed, the routine frame is destroyed.
#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

struct RoutineWake {
    enum Kind { None, Frame, Scaled, Unscaled, Until } kind = None;
    double at = 0;  // scaled or unscaled time to wake at
    int frame = 0;  // frame the routine suspended on
    std::function<bool()> until;
};

class Routine {
  public:
    struct promise_type {
        RoutineWake wake;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

  private:
    Handle h_;
};

// Awaitables.
struct WaitAwaiter {
    RoutineWake wake;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wake = std::move(wake); }
    void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time.
WaitAwaiter Wait(float seconds);
// Waits `seconds` of unscaled real time.
WaitAwaiter WaitRealtime(float seconds);
// Resumes on the next frame.
WaitAwaiter NextFrame();
// Resumes at the first frame on which pred() is true.
WaitAwaiter WaitUntil(std::function<bool()> pred);

}  // namespace engine
