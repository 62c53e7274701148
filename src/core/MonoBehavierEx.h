#pragma once
// Static helpers shared by screens and competitors: number and time texts,
// random names, and a few vector helpers. The routines that run on a host
// component (delayed calls, countdowns) live with the scene code.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/Math.h"

struct MonoBehavierEx {
    // Drops the y component of a direction.
    static const engine::Matrix4x4 YZeroMatrix4x4;

    // Seconds as "mm:ss"; minutes keep three or more digits from 600 s on
    // ("10:00", "100:00"). Negative counts read as "00:00".
    static std::string ConvertIntToTime(int countTime);

    // Short form of a large number with headStr in front: 12345 -> "12.3k"
    // (remainder 1), 250000000 -> "250m", 1500000000000 -> "1500b". remainder
    // is the number of decimals, capped at the divisor's zeros; decimals are
    // truncated, keep their leading zeros (10050 -> "10.05k" with 2), and a
    // zero fraction is left out.
    static std::string TextLongUnit(int64_t value, int remainder, const std::string& headStr = "");
    // Writes that text into any label with a public std::string `text` member,
    // or through a pointer or handle to one (an empty handle is skipped).
    template <class TLabel>
    static void TextLongUnit(TLabel&& text, int64_t value, int remainder, const std::string& headStr = "") {
        SetLabel(text, TextLongUnit(value, remainder, headStr));
    }

    // Plain digits up to 1000, thousands separated by "," above.
    static std::string TextThousandUnit(int64_t value);

    // A random English-looking surname, seeded afresh on every call.
    static std::string GenerateSurname();

    // A random nickname of length in [mix, max) from "*", ".", "?", "@", A-Z, a-y.
    static std::string RangeANick(int mix, int max);
    // 0 -> "*", 1 -> ".", 2..29 -> codes 63..90, 30..54 -> "a".."y"; "" otherwise.
    static std::string GetASCLL(int a);

    static engine::Matrix4x4 GetYZeroMatrix4x4();

    // Steering in -1..1 that turns playerRotationY towards targetRotation
    // (degrees) the short way round; full lock once the gap exceeds
    // turnSpeedFactor * 10 degrees.
    static float GetTurnFactorForInput(float playerRotationY, float targetRotation, float turnSpeedFactor);
    // True when a UI raycast at the current pointer position hits any UI element.
    static bool CheckGuiRaycastObjects();

    // Uniform random point in the disc of radius, as (x, 0, y).
    static engine::Vector3 RandomXZ(float radius);

  private:
    template <class TLabel>
    static void SetLabel(TLabel& label, std::string value) {
        if constexpr (requires { label.text = value; }) {
            label.text = std::move(value);
        } else {
            if (label) label->text = std::move(value);
        }
    }
};
