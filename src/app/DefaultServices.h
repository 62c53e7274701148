#pragma once
// The program's own services around the game root: the window manager, the
// timed tips, the platform bridge, the audio manager, the countdown timers,
// analytics and the real match.
class GameMain;

// Fills every service of `gm` that is still empty; call before the root wakes.
// Analytics goes through the information-collection manager to the adapters
// its records configure (analytics.jsonl in the data folder).
void InstallDefaultServices(GameMain& gm);
