#pragma once
// The program's own services around the game root: the window manager, the
// timed tips, the platform bridge, the audio manager, the countdown timers
// and the real match.
class GameMain;

// Fills every service of `gm` that is still empty; call before the root wakes.
// The message channel and analytics have no real form yet: the root's
// headless stand-ins serve.
void InstallDefaultServices(GameMain& gm);
