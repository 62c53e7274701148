/*
 * Draws all numbers from the current Runtime's generator, so each draw or reseed changes what
 * later callers get.
 */
#include "engine/Random.h"

#include "engine/Runtime.h"

namespace engine {

std::mt19937& Random::Engine() {
    return Runtime::Current().random();
}

void Random::InitState(uint32_t seed) {
    Engine().seed(seed);
}

int Random::Range(int lo, int hi) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(Engine());
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    std::uniform_real_distribution<float> d(lo, hi);
    return d(Engine());
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
