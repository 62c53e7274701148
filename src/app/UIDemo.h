#pragma once
// A test canvas for the UI toolkit (stackgame --ui-demo): Chinese text,
// buttons, toggles, a slider and a scroll view in the game's style, for
// screenshots and for trying the controls by hand or through automation.

// Builds the demo scene in place of the start scene; false when it cannot.
bool BuildUIDemo();
