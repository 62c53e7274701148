#pragma once
// The development keys (a brick of every shape, extra double gold, flying
// coins) are cheats in a player's hands: debug builds and --dev-keys turn them
// on, a release build without the option ignores them. The switch belongs to
// the run's runtime: the program sets it once its runtime is made, and the
// next runtime starts at the build's default.
#include "engine/RuntimeLocal.h"

struct DevKeys {
#ifdef NDEBUG
    static constexpr bool kBuildDefault = false;
#else
    static constexpr bool kBuildDefault = true;
#endif
    static engine::RuntimeLocalValue<bool>& Enabled() {
        static engine::RuntimeLocalValue<bool> on(kBuildDefault);
        return on;
    }
};
