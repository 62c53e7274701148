#pragma once
// The scenes of the built-in demos (see Demos.h).

// The framework's widgets on one canvas.
bool BuildWidgetsDemo();
// A keyed state machine with its journal on screen.
bool BuildStateMachineDemo();
