#pragma once
// The standard easing functions, over normalised time 0..1 (0 -> 0, 1 -> 1).
// The numbers are what prefabs store.
#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Unset = 0,  // the library default (Tweens::defaultEase)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Custom,  // set by SetEase(AnimationCurve); evaluates as Linear here
};

inline constexpr float kBackOvershoot = 1.70158f;

// `param` is the overshoot of the Back eases (default kBackOvershoot) and the
// amplitude of the Elastic ones (default 1, values below 1 read as 1); a NaN
// picks the default. `period` shapes Elastic (0 = 0.3, or 0.45 for InOut).
float EvaluateEase(Ease ease, float t, float param, float period = 0);
float EvaluateEase(Ease ease, float t);

namespace detail {
// The power eases, written here so a loop over many tweens keeps them inline;
// EvaluateEase uses the same lines, so both give the same bits.
constexpr bool IsPowerEase(Ease ease) {
    return ease >= Ease::InQuad && ease <= Ease::InOutQuint;
}
inline float PowerEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2 * t * t;
            t = t * 2 - 1;
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1;
            return t * t * t + 1;
        case Ease::InOutCubic:
            if (t < 0.5f) return 4 * t * t * t;
            t = t * 2 - 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1;
            return 1 - t * t * t * t;
        case Ease::InOutQuart:
            if (t < 0.5f) return 8 * t * t * t * t;
            t = t * 2 - 2;
            return -0.5f * (t * t * t * t - 2);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1;
            return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            if (t < 0.5f) return 16 * t * t * t * t * t;
            t = t * 2 - 2;
            return 0.5f * (t * t * t * t * t + 2);
        default:
            return t;
    }
}
// Linear and the power eases inline, the rest (library calls, parameters) out of line.
inline float EaseInline(Ease ease, float t, float param, float period) {
    if (ease == Ease::Linear) return t;
    if (IsPowerEase(ease)) return PowerEase(ease, t);
    return EvaluateEase(ease, t, param, period);
}
}  // namespace detail

}  // namespace engine
