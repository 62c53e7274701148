#pragma once
// The scenes of the built-in demos (see Demos.h).

// The framework's widgets on one canvas.
bool BuildWidgetsDemo();
// A keyed state machine with its journal on screen.
bool BuildStateMachineDemo();
// The game's statistics events through the analytics manager and its adapters.
bool BuildAnalyticsDemo();
// The ad center on its rule file: ads, rules, load and play, the answers.
bool BuildAdsDemo();
