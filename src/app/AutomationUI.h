#pragma once
// The screen commands of the automation interface: pointer, tap, click, key,
// find and texts. Screen points are render-target pixels, origin top-left.
class Automation;

void AddScreenCommands(Automation& automation);
