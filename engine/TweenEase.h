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

}  // namespace engine
