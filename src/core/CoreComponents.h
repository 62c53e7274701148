#pragma once
// The component types of src/core by name, for prefabs and copies (done once; safe to repeat).
// The game's list, RegisterGameComponents, calls it; a test of this folder alone may too.
void RegisterCoreComponents();
