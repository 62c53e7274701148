#pragma once
// The game window over SDL2: a portrait, resizable, high-DPI aware window
// with an OpenGL 3.3 core context (or OpenGL ES 3.0 where that is what the
// platform offers), or the same with no display at all through SDL's
// offscreen video driver (EGL), for screenshots and tests.
//
// Input: the mouse and touches become one touch list fed into engine::Input
// (the mouse is touch 0; fingers take the lowest free ids); keys go in by
// their SDL names in lower case ("n", "q", "a", "space"). Positions are pixels
// of the render target, origin top-left, whatever the window's DPI scale.
#include <functional>
#include <string>

namespace engine {

struct WindowOptions {
    std::string title = "stackgame";
    int width = 540;  // in window points; the drawable may have more pixels (high DPI)
    int height = 960;
    bool offscreen = false;  // no display: SDL's offscreen driver, rendering still happens
    bool resizable = true;
    bool vsync = true;
    int multisample = 4;
};

class Window {
  public:
    // Opens the window and its GL context and starts the renderer on it.
    // False with `error` set when the video system, the window or the context
    // cannot be made.
    static bool Open(const WindowOptions& options, std::string& error);
    // Stops the renderer and closes the window (SDL video itself stays up).
    static void Close();
    static bool isOpen();
    static bool offscreen();

    // Handles pending events. Returns false once the user closed the window
    // (or the system asked the program to quit).
    static bool PumpEvents();
    static bool quitRequested();
    // Minimised (or hidden): the frame loop stops game time and waits.
    static bool minimized();
    // Whether buffer swaps wait for the display (otherwise the loop paces itself).
    static bool vsync();
    // Sleeps until an event arrives or `ms` pass.
    static void WaitEvent(int ms);

    // Shows the last rendered frame (no-op offscreen).
    static void Present();

    // The drawable size in pixels (the render target).
    static int drawableWidth();
    static int drawableHeight();

    // Whether the environment names a display (X11, Wayland) or a video
    // driver; without one an on-screen window has nowhere to go.
    static bool DisplayAvailable();
    // An on-screen window that SDL put on a driver with no display by itself
    // (not one asked for by name): a window nobody sees.
    static bool onInvisibleDriver();
};

// The windowed frame loop: frames on the wall clock with real frame deltas
// capped at 0.1 s, paused while minimised, until the window closes. `perFrame`
// runs before each frame and may stop the loop by returning false.
// In the browser build the page drives the frames: this returns at once and
// the frames follow, one per display frame, for as long as the page lives
// (so what `perFrame` uses must outlive the call).
// A `frameTime` above 0 makes every frame advance exactly that much, whatever
// the wall clock did, so the frames repeat run after run (the frames still
// come at the display's pace).
void RunWindowLoop(const std::function<bool()>& perFrame = {}, float frameTime = 0);

}  // namespace engine
