#pragma once
// Delayed calls and countdowns run as routines on a host component, so they end
// with the host: a host destroyed, deactivated or disabled before the time is up
// never calls back.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

struct MonoBehavierExRoutines {
    using TextFunc = std::function<void(const std::string&)>;
    using TextDelegate = engine::Delegate<void(const std::string&)>;

    // Waits delayTime seconds of scaled game time, then calls func (if given).
    // Returns the routine id for host->StopCoroutine, or 0 when it could not
    // start (no host, or a host that is not active and enabled).
    static int Wait(engine::Component* host, float delayTime, std::function<void()> func);
    static int Wait(engine::Component* host, float delayTime, engine::Action func);
    static int Wait(engine::Component* host, float delayTime, std::nullptr_t);

    // Every second of scaled time passes countDownTime, countDownTime - 1, ... 1
    // formatted as "mm:ss" to updateTextFunc (and to the log); never zero.
    // Returns the routine id, or 0 when there is nothing to count or it could
    // not start.
    static int CountDown(engine::Component* host, int countDownTime, TextFunc updateTextFunc);
    static int CountDown(engine::Component* host, int countDownTime, TextDelegate updateTextFunc);
    static int CountDown(engine::Component* host, int countDownTime, std::nullptr_t);
};
