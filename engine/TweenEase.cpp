/*
 * Turns normalised time into eased progress by closed formulas, with no state kept between calls.
 * The four-argument form does the work, and the short one calls it with values that select the
 * defaults. Power eases are answered first by the shared code in the header; the switch covers the
 * curves that need library calls or parameters and returns plain t for the rest. In-out curves run
 * an in curve over the first half of t and an out curve over the second, each at half height.
 */
#include "engine/TweenEase.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas that meet at height 1, each shifted so its lowest point sits at the middle of its
// stretch. For t = 0.5 the second applies: t becomes -0.04545, and 7.5625 * t * t + 0.75 gives
// 0.765625.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Elastic phase shift for amplitude a and period p.
float ElasticShift(float& a, float p) {
    // Raises the caller's amplitude too, since asin(1 / a) has no value for a below 1. The shift
    // makes the sine equal -1 / a at zero, which cancels the amplitude so the curve meets its end
    // value.
    if (a < 1) a = 1;
    return a == 1 ? p / 4 : p / kTwoPi * std::asin(1 / a);
}
}  // namespace

float EvaluateEase(Ease ease, float t) {
    return EvaluateEase(ease, t, NAN, 0);
}

float EvaluateEase(Ease ease, float t, float param, float period) {
    if (detail::IsPowerEase(ease)) return detail::PowerEase(ease, t);
    switch (ease) {
        case Ease::Unset:
        case Ease::Custom:
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InExpo:
            // The formula alone would give 2^-10, about 0.001, at t = 0, so the end point is
            // returned exactly.
            return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (t * 2 - 1));
            return 0.5f * (2 - std::pow(2.0f, -10 * (t * 2 - 1)));
        case Ease::InCirc:
            // The max keeps a t slightly outside 0..1 from giving the square root of a negative
            // number, which is NaN.
            return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
        case Ease::OutCirc:
            t -= 1;
            return std::sqrt(std::max(0.0f, 1 - t * t));
        case Ease::InOutCirc:
            if (t < 0.5f) return -0.5f * (std::sqrt(std::max(0.0f, 1 - 4 * t * t)) - 1);
            t = t * 2 - 2;
            return 0.5f * (std::sqrt(std::max(0.0f, 1 - t * t)) + 1);
        case Ease::InElastic: {
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            float a = std::isnan(param) ? 1 : param;
            float p = period > 0 ? period : 0.3f;
            float s = ElasticShift(a, p);
            t -= 1;
            return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            float a = std::isnan(param) ? 1 : param;
            float p = period > 0 ? period : 0.3f;
            float s = ElasticShift(a, p);
            return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
        }
        case Ease::InOutElastic: {
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            float a = std::isnan(param) ? 1 : param;
            float p = period > 0 ? period : 0.45f;
            float s = ElasticShift(a, p);
            t = t * 2 - 1;
            if (t < 0) return -0.5f * (a * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / p));
            return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / p) * 0.5f + 1;
        }
        case Ease::InBack: {
            float s = std::isnan(param) ? kBackOvershoot : param;
            // Dips below zero before rising: with the default overshoot, t = 0.5 gives about
            // -0.088.
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            float s = std::isnan(param) ? kBackOvershoot : param;
            t -= 1;
            return t * t * ((s + 1) * t + s) + 1;
        }
        case Ease::InOutBack: {
            float s = (std::isnan(param) ? kBackOvershoot : param) * 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
            t -= 2;
            return 0.5f * (t * t * ((s + 1) * t + s) + 2);
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return (1 - OutBounce(1 - t * 2)) * 0.5f;
            return OutBounce(t * 2 - 1) * 0.5f + 0.5f;
        case Ease::InQuad:  // the power eases, taken before the switch
        case Ease::OutQuad:
        case Ease::InOutQuad:
        case Ease::InCubic:
        case Ease::OutCubic:
        case Ease::InOutCubic:
        case Ease::InQuart:
        case Ease::OutQuart:
        case Ease::InOutQuart:
        case Ease::InQuint:
        case Ease::OutQuint:
        case Ease::InOutQuint:
            return detail::PowerEase(ease, t);
    }
    return t;
}

}  // namespace engine
