/*
 * Turns delayed calls and countdowns into coroutines started on a host component. The overloads
 * for delegates and nullptr convert their callback to a std::function and forward to the main
 * overload, which builds the routine and passes it to Start. An empty callback is allowed
 * throughout: the routine still runs its full time and skips the call.
 */
#include "core/MonoBehavierExRoutines.h"

#include <utility>

#include "core/MonoBehavierEx.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace {

// Parameters are taken by value: they live in the routine frame.
engine::Routine WaitRoutine(float delayTime, std::function<void()> func) {
    co_await engine::Wait(delayTime);
    if (func) func();
}

engine::Routine CountDownRoutine(int countDownTime, MonoBehavierExRoutines::TextFunc updateTextFunc) {
    for (int n = countDownTime; n > 0; --n) {
        // The wait comes first, so a count of 3 reports "00:03" after one second and "00:01" after
        // three. A count of zero or less never enters the loop.
        co_await engine::Wait(1.0f);
        std::string text = MonoBehavierEx::ConvertIntToTime(n);
        engine::Debug::Log(text);
        if (updateTextFunc) updateTextFunc(text);
    }
}

int Start(engine::Component* host, engine::Routine routine) {
    if (!host) return 0;
    return host->StartCoroutine(std::move(routine));
}

}  // namespace

int MonoBehavierExRoutines::Wait(engine::Component* host, float delayTime, std::function<void()> func) {
    return Start(host, WaitRoutine(delayTime, std::move(func)));
}

int MonoBehavierExRoutines::Wait(engine::Component* host, float delayTime, engine::Action func) {
    std::function<void()> call;
    // An empty delegate must leave call empty; wrapped in a lambda it would pass the check in
    // WaitRoutine and be invoked.
    if (!func.empty()) call = [f = std::move(func)] { f.Invoke(); };
    return Wait(host, delayTime, std::move(call));
}

int MonoBehavierExRoutines::Wait(engine::Component* host, float delayTime, std::nullptr_t) {
    // The explicit type selects the std::function overload; passing nullptr on would call this
    // same overload again.
    return Wait(host, delayTime, std::function<void()>());
}

int MonoBehavierExRoutines::CountDown(engine::Component* host, int countDownTime, TextFunc updateTextFunc) {
    return Start(host, CountDownRoutine(countDownTime, std::move(updateTextFunc)));
}

int MonoBehavierExRoutines::CountDown(engine::Component* host, int countDownTime,
                                      TextDelegate updateTextFunc) {
    // Stays empty for an empty delegate, so CountDownRoutine only logs the texts.
    TextFunc call;
    if (!updateTextFunc.empty())
        call = [f = std::move(updateTextFunc)](const std::string& t) { f.Invoke(t); };
    return CountDown(host, countDownTime, std::move(call));
}

int MonoBehavierExRoutines::CountDown(engine::Component* host, int countDownTime, std::nullptr_t) {
    return CountDown(host, countDownTime, TextFunc());
}
