#pragma once
// The development keys (a brick of every shape, extra double gold, flying
// coins) are cheats in a player's hands: debug builds and --dev-keys turn them
// on, a release build without the option ignores them.
struct DevKeys {
    static bool& Enabled() {
#ifdef NDEBUG
        static bool on = false;
#else
        static bool on = true;
#endif
        return on;
    }
};
