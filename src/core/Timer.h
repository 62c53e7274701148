#pragma once
// Countdown timers: a Timer counts up in scaled frame time, reports each
// elapsed second and its completion, optionally repeats, and is driven by the
// one scene-resident TimerManager.
//
//   auto t = std::make_shared<TimerCountDown::Timer>(
//       2.5f, engine::Delegate<void(int)>::Bind(this, &Hud::OnSecond),
//       engine::Action::Bind(this, &Hud::OnTimeUp), true, 0);
//   TimerCountDown::Timer::Resgistar(t);
//
// The manager keeps registered timers alive (shared ownership), so a timer may
// be dropped by its creator once registered.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Object.h"

namespace TimerCountDown {

class TimerManager;

class Timer : public std::enable_shared_from_this<Timer> {
  public:
    // The manager Resgistar/UnResgistar talk to; reads empty once it is destroyed.
    static inline engine::Ref<TimerManager> m_TimerManager;

    engine::Delegate<void(int)> OnUpdate;  // whole seconds elapsed in the current run
    engine::Action OnComplete;
    bool isAutoDestroy = false;
    bool isComplete = false;  // set at the first completion, never cleared
    int isLoop = 0;           // runs still to go; 0 and 1 both mean one run
    float timer = 0;          // seconds since the last one-second report
    float durtion = 0;
    float currentDurtion = 0;

    // Does not start the timer: Resgistar does.
    Timer(float durtion, engine::Delegate<void(int)> OnUpdate, engine::Action OnComplete, bool isAutoDestroy,
          int isLoop);

    static void Resgistar(std::shared_ptr<Timer> timer);
    static void UnResgistar(const Timer* timer);

    // One frame's step; the manager calls it once per frame.
    void Update();

  private:
    friend class TimerManager;
    static TimerManager* Manager();
    uint64_t updatedInPass_ = 0;  // the manager pass that last updated this timer
};

class TimerManager : public engine::Component {
  public:
    // Registration order; the manager holds the timers.
    std::vector<std::shared_ptr<Timer>> TimerList;

    // The stored manager, or null when there is none (or it was destroyed).
    static TimerManager* Instance() { return instance_.get(); }
    // The stored manager; else the first one in the scene; else a new scene
    // object "TimerManager" carrying one.
    static TimerManager* Creat();

    // Null and already listed timers are ignored.
    void AddTimer(std::shared_ptr<Timer> timer);
    // Null and unlisted timers are ignored; a removed timer loses its callbacks.
    void RemoveTimer(const Timer* timer);
    void RemoveTimer(const std::shared_ptr<Timer>& timer) { RemoveTimer(timer.get()); }
    void ClearAllTimer();

    // The pass: each listed timer once, in registration order. Timers may be
    // added or removed from their callbacks; the rest still get their update.
    void Update() override;

  private:
    static inline engine::Ref<TimerManager> instance_;
    int cursor_ = -1;  // index being updated during a pass, else -1
    bool inPass_ = false;
};

}  // namespace TimerCountDown
