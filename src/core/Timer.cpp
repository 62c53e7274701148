/*
 * Drives countdown timers from one scene component. Registering a timer finds or creates the
 * manager and appends the timer to its list; each manager update then walks that list and lets
 * every timer advance, fire its callbacks and decide whether it is finished. Callbacks may change
 * the list during the walk, so removal adjusts the walk's cursor and a pass number marks timers
 * already handled.
 */
#include "core/Timer.h"

#include <algorithm>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace TimerCountDown {

namespace {
// Incremented before use, so the first pass is 1 and a new timer, whose mark is 0, is not mistaken
// for one already updated.
uint64_t g_passSerial = 0;
}  // namespace

// ---- Timer -------------------------------------------------------------------

Timer::Timer(float durtion, engine::Delegate<void(int)> OnUpdate, engine::Action OnComplete,
             bool isAutoDestroy, int isLoop)
    : OnUpdate(std::move(OnUpdate)),
      OnComplete(std::move(OnComplete)),
      isAutoDestroy(isAutoDestroy),
      isLoop(isLoop),
      durtion(durtion) {}

// The cached reference reads empty once its manager is destroyed, so the next call looks one up or
// builds it again.
TimerManager* Timer::Manager() {
    if (!m_TimerManager) m_TimerManager = TimerManager::Creat();
    return m_TimerManager.get();
}

void Timer::Resgistar(std::shared_ptr<Timer> timer) {
    Manager()->AddTimer(std::move(timer));
}

void Timer::UnResgistar(const Timer* timer) {
    Manager()->RemoveTimer(timer);
}

void Timer::Update() {
    // Removal below may drop the manager's reference; stay alive to the end.
    std::shared_ptr<Timer> keep = weak_from_this().lock();

    // Catches, one update later, a timer that its last completion left listed: one without
    // isAutoDestroy, or one whose isLoop was still 1 at that moment.
    if (isComplete && isLoop <= 0) {
        UnResgistar(this);
        return;
    }
    timer += engine::Time::deltaTime;
    currentDurtion += engine::Time::deltaTime;
    if (timer >= 1) {
        OnUpdate(static_cast<int>(currentDurtion));
        timer = 0;
    }
    if (currentDurtion >= durtion) {
        OnUpdate(static_cast<int>(currentDurtion));
        isComplete = true;
        OnComplete();
        if (isAutoDestroy && isLoop <= 0) Manager()->RemoveTimer(this);
        // Counts off the run just finished. With isLoop 2, the first completion leaves 1 and
        // restarts the clock; the second leaves 0, and the next update unregisters the timer.
        isLoop -= 1;
        if (isLoop >= 1) currentDurtion = 0;
    }
}

// ---- TimerManager ------------------------------------------------------------

TimerManager* TimerManager::Creat() {
    if (TimerManager* stored = instance_.get()) return stored;
    TimerManager* found = engine::FindObjectOfType<TimerManager>(true);
    if (!found) found = engine::GameObject::Create("TimerManager")->AddComponent<TimerManager>();
    instance_ = found;
    return found;
}

void TimerManager::AddTimer(std::shared_ptr<Timer> timer) {
    if (!timer) return;
    if (std::find(TimerList.begin(), TimerList.end(), timer) != TimerList.end()) return;
    TimerList.push_back(std::move(timer));
}

void TimerManager::RemoveTimer(const Timer* timer) {
    if (!timer) return;
    auto it = std::find_if(TimerList.begin(), TimerList.end(),
                           [timer](const std::shared_ptr<Timer>& t) { return t.get() == timer; });
    if (it == TimerList.end()) return;
    std::shared_ptr<Timer> removed = *it;  // callbacks are cleared after it leaves the list
    int index = static_cast<int>(it - TimerList.begin());
    TimerList.erase(it);
    // Keep the pass on the timer that followed the current one.
    if (inPass_ && index <= cursor_) --cursor_;
    removed->OnComplete.Clear();
    removed->OnUpdate.Clear();
}

void TimerManager::ClearAllTimer() {
    std::vector<std::shared_ptr<Timer>> all;
    all.swap(TimerList);
    // The loop's increment turns -1 into 0, so timers added later in this pass are reached from
    // the start of the new list.
    if (inPass_) cursor_ = -1;
    for (auto& t : all) {
        t->OnComplete.Clear();
        t->OnUpdate.Clear();
    }
}

void TimerManager::Update() {
    if (inPass_) return;  // a callback driving the manager again gets no nested pass
    inPass_ = true;
    uint64_t pass = ++g_passSerial;
    for (cursor_ = 0; cursor_ < static_cast<int>(TimerList.size()); ++cursor_) {
        std::shared_ptr<Timer> t = TimerList[static_cast<size_t>(cursor_)];
        // A timer removed and added again during the pass comes round once more; skip it.
        if (t->updatedInPass_ == pass) continue;
        t->updatedInPass_ = pass;
        t->Update();
        if (!IsAlive()) break;  // destroyed from a callback
    }
    cursor_ = -1;
    inPass_ = false;
}

}  // namespace TimerCountDown
