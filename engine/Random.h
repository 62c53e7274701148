#pragma once
// One seeded generator for all game randomness, so seeded runs repeat.
#include <cstdint>
#include <random>

namespace engine {

struct Random {
    static std::mt19937& Engine();
    static void InitState(uint32_t seed);
    // Integers: min inclusive, max exclusive (max <= min returns min).
    static int Range(int minInclusive, int maxExclusive);
    // Floats: both ends inclusive.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // 0..1
};

}  // namespace engine
