#include "engine/platform/Window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/platform/GL.h"
#include "engine/render/RenderSystem.h"

namespace engine {

struct detail::WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Remembered from the open options; Present does nothing while it is set.
    bool offscreen = false;
    // Only raised by events and cleared by a successful context setup in Open, so the loop sees it
    // at its next pump.
    bool quit = false;
    bool minimized = false;
    bool vsync = false;
    // True only between a left press and its release or cancel; it also reserves touch id 0.
    bool mouseDown = false;
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> touch id
    // A released key stays in the map as false, so readers must check the value and not just the
    // entry.
    std::map<std::string, bool> keysDown;
    // Pixels, which on high-density displays can outnumber the window points below; the ratio of
    // the two converts mouse positions.
    int dw = 0, dh = 0;  // drawable
    int ww = 0, wh = 0;  // window points
};

namespace {
using State = detail::WindowState;

State& S() {
    return Runtime::Current().window().get();
}

void UpdateSizes() {
    auto& s = S();
    if (!s.window) return;
    SDL_GetWindowSize(s.window, &s.ww, &s.wh);
    SDL_GL_GetDrawableSize(s.window, &s.dw, &s.dh);
    // The zero sizes are already stored, but the render target keeps its last usable size.
    if (s.dw < 1 || s.dh < 1) return;  // minimised windows report 0
    RenderSystem::SetTargetSize(s.dw, s.dh);
    float ddpi = 0;
    // Scales the display's figure by pixels per point: 96 dpi with 800 points drawn as 1600 pixels
    // becomes 192. If SDL cannot tell, the earlier value stays.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(s.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::set_dpi(ddpi * (s.ww > 0 ? static_cast<float>(s.dw) / s.ww : 1.0f));
}

// Window points to render-target pixels.
Vector2 ToPixels(int x, int y) {
    // With 800 points across 1600 pixels, x = 100 becomes 200. Before a size is known the factor
    // is 1, which avoids dividing by zero.
    auto& s = S();
    float sx = s.ww > 0 ? static_cast<float>(s.dw) / s.ww : 1.0f;
    float sy = s.wh > 0 ? static_cast<float>(s.dh) / s.wh : 1.0f;
    return {x * sx, y * sy};
}

int FreeFingerId() {
    auto& s = S();
    // The mouse owns 0 while it is held.
    for (int id = 0;; ++id) {
        if (id == 0 && s.mouseDown) continue;
        bool used = false;
        for (auto& [k, v] : s.fingers) used |= v == id;
        if (!used) return id;
    }
}

// Focus went away: nothing stays pressed.
void ReleaseEverything() {
    auto& s = S();
    if (s.mouseDown) {
        // Canceled rather than Ended, so the interruption is distinguishable from a real release.
        Input::QueuePointer(0, TouchPhase::Canceled, Input::mousePosition());
        s.mouseDown = false;
    }
    // State keeps finger ids but no positions, so the mouse position stands in. Clearing the map
    // afterwards makes late motion and up events for these fingers fall through unqueued.
    for (auto& [f, id] : s.fingers) Input::QueuePointer(id, TouchPhase::Canceled, Input::mousePosition());
    s.fingers.clear();
    for (auto& [k, down] : s.keysDown)
        if (down) Input::QueueKey(k, false);
    s.keysDown.clear();
}

std::string KeyName(SDL_Keycode key) {
    // Lowercased so that names have one spelling: "Left Shift" becomes "left shift". Keys without
    // a name give an empty string, which the caller skips.
    std::string n = SDL_GetKeyName(key);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

// Minimised, hidden or in the background; the components hear of each change once.
void SetMinimized(bool minimized) {
    auto& s = S();
    if (s.minimized == minimized) return;
    s.minimized = minimized;
    Scene::Current().SendApplicationPause(minimized);
}

// Going away and coming back are taken the moment SDL hears of them, not at
// the next pump: a hidden page gets no frames, so the pump would tell the
// components of both only once the page is back. (SDL calls a watch on the
// thread that adds the event: the main thread on the desktop and in the page.)
int SDLCALL WatchAwayAndBack(void*, SDL_Event* e) {
    if (!S().window) return 0;
    if (e->type == SDL_WINDOWEVENT) {
        switch (e->window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                SetMinimized(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                SetMinimized(false);
                break;
            default:
                break;
        }
    } else if (e->type == SDL_APP_WILLENTERBACKGROUND) {
        SetMinimized(true);
    } else if (e->type == SDL_APP_DIDENTERFOREGROUND) {
        SetMinimized(false);
    }
    return 0;
}

void HandleEvent(const SDL_Event& e) {
    auto& s = S();
    switch (e.type) {
        case SDL_QUIT:
            s.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    s.quit = true;
                    break;
                // Minimised and back: WatchAwayAndBack has seen these already.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    ReleaseEverything();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ReleaseEverything();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            s.mouseDown = true;
            Input::QueuePointer(0, TouchPhase::Began, ToPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !s.mouseDown)
                break;
            s.mouseDown = false;
            Input::QueuePointer(0, TouchPhase::Ended, ToPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::QueuePointer(0, TouchPhase::Moved, ToPixels(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN: {
            int id = FreeFingerId();
            s.fingers[e.tfinger.fingerId] = id;
            Input::QueuePointer(id, TouchPhase::Began, {e.tfinger.x * s.dw, e.tfinger.y * s.dh});
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = s.fingers.find(e.tfinger.fingerId);
            if (it != s.fingers.end())
                Input::QueuePointer(it->second, TouchPhase::Moved, {e.tfinger.x * s.dw, e.tfinger.y * s.dh});
            break;
        }
        case SDL_FINGERUP: {
            auto it = s.fingers.find(e.tfinger.fingerId);
            if (it != s.fingers.end()) {
                Input::QueuePointer(it->second, TouchPhase::Ended, {e.tfinger.x * s.dw, e.tfinger.y * s.dh});
                s.fingers.erase(it);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            std::string k = KeyName(e.key.keysym.sym);
            if (k.empty()) break;
            bool down = e.type == SDL_KEYDOWN;
            s.keysDown[k] = down;
            Input::QueueKey(k, down);
            break;
        }
        case SDL_APP_WILLENTERBACKGROUND:
            ReleaseEverything();
            break;
        default:
            break;
    }
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

// The browser may take the page's WebGL context back (a GPU reset, too many
// contexts, a phone under memory pressure) and give it back later, empty.
EM_BOOL OnContextLost(int, const void*, void*) {
    Debug::LogWarning("Window: the browser took the WebGL context away; drawing stops until it is back");
    RenderSystem::ContextLost();
    return EM_TRUE;  // prevents the default, without which the browser never restores it
}

EM_BOOL OnContextRestored(int, const void*, void*) {
    std::string error;
    if (RenderSystem::ContextRestored(error))
        Debug::Log("Window: the WebGL context is back; the renderer made its objects again");
    else
        Debug::LogError("Window: the WebGL context came back unusable: " + error);
    return EM_TRUE;
}

}  // namespace
#endif

bool Window::Open(const WindowOptions& o, std::string& error) {
    auto& s = S();
    if (s.window) return true;
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // The mouse stays the mouse and touches stay touches; we merge them ourselves.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Video stays up once started (Close leaves it): SDL would unload the GL
    // driver with it, and Mesa's EGL driver leaves its load-time allocations
    // orphaned when unloaded.
    static const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!videoUp) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    // The same for the GL library, which SDL would otherwise unload with the last window.
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // we draw into our own target
    auto tryContext = [&](int profile, int major, int minor) -> bool {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.offscreen) flags |= SDL_WINDOW_HIDDEN;
        s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(o.width, 1), std::max(o.height, 1), flags);
        if (!s.window) return false;
        s.context = SDL_GL_CreateContext(s.window);
        if (!s.context) {
            SDL_DestroyWindow(s.window);
            s.window = nullptr;
            return false;
        }
        return true;
    };
#ifdef __EMSCRIPTEN__
    // The browser's only kind: WebGL 2.
    const bool made = tryContext(SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
#else
    const bool made =
        tryContext(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3) || tryContext(SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
#endif
    if (!made) {
        error = std::string("cannot make an OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    s.vsync = false;
    if (!o.offscreen) {
        s.vsync = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (!s.vsync) SDL_GL_SetSwapInterval(0);
        if (o.vsync && !s.vsync) Debug::Log(std::string("Window: no vsync here, pacing frames at 60 Hz"));
    }
    s.offscreen = o.offscreen;
    s.quit = false;
    s.minimized = false;
    SDL_AddEventWatch(WatchAwayAndBack, nullptr);
    RenderSystem::SetMultisample(o.multisample);
    UpdateSizes();
    if (s.dw < 1 || s.dh < 1) RenderSystem::SetTargetSize(o.width, o.height);
    if (!RenderSystem::Init(error)) {
        Close();
        return false;
    }
#ifdef __EMSCRIPTEN__
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, OnContextRestored);
#endif
    Debug::Log(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " + std::to_string(s.dw) + "x" +
               std::to_string(s.dh) + (o.offscreen ? " offscreen" : ""));
    return true;
}

void Window::Close() {
    auto& s = S();
    // First: destroying the window hides it, which is no pause.
    SDL_DelEventWatch(WatchAwayAndBack, nullptr);
#ifdef __EMSCRIPTEN__
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, nullptr);
#endif
    RenderSystem::Shutdown();
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
    s.fingers.clear();
    s.keysDown.clear();
    s.mouseDown = false;
}

bool Window::isOpen() {
    return S().window != nullptr;
}
bool Window::offscreen() {
    return S().offscreen;
}
bool Window::quitRequested() {
    return S().quit;
}
bool Window::minimized() {
    return S().minimized;
}
bool Window::vsync() {
    return S().vsync;
}
int Window::drawableWidth() {
    return S().dw;
}
int Window::drawableHeight() {
    return S().dh;
}

bool Window::PumpEvents() {
    if (!S().window) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    // The queue is drained completely before quit is checked, so input that arrived with the quit
    // event is still queued.
    return !S().quit;
}

void Window::WaitEvent(int ms) {
    SDL_Event e;
    // Handles at most one event; the rest wait for the next PumpEvents. A timeout changes nothing.
    if (SDL_WaitEventTimeout(&e, ms)) HandleEvent(e);
}

bool Window::DisplayAvailable() {
#if !defined(__linux__) || defined(__ANDROID__)
    return true;
#else
    // On desktop Linux one non-empty variable is enough; this checks the environment only and does
    // not contact a display.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* x = std::getenv(v); x && *x) return true;
    return false;
#endif
}

bool Window::onInvisibleDriver() {
    auto& s = S();
    // Reports only a screenless driver that SDL chose by itself. An offscreen window or a driver
    // named in the environment was asked for and gives false.
    if (!s.window || s.offscreen) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!driver || (asked && *asked)) return false;
    return std::string(driver) == "offscreen" || std::string(driver) == "dummy";
}

void Window::Present() {
    auto& s = S();
    if (!s.window || s.offscreen || s.minimized) return;
    RenderSystem::PresentToScreen(s.dw, s.dh);
    SDL_GL_SwapWindow(s.window);
}

namespace {
// One display frame's worth of game frames: with no fixed step one frame of the wall
// clock's time; with one, as many whole steps as the wall clock has run (none on some frames
// of a fast display, two after a slow one), so game time keeps to the wall's and every frame
// is the same length, as a replay needs. perFrame runs before each game frame. True if any
// frame ran (there is a picture to show); quit is set when perFrame asks to stop.
bool RunDueFrames(const std::function<bool()>& perFrame, float frameTime, bool& quit) {
    Runtime& runtime = Runtime::Current();
    const int due = frameTime > 0 ? runtime.FramesDue(frameTime) : 1;
    for (int i = 0; i < due; ++i) {
        if (perFrame && !perFrame()) {
            quit = true;
            return i > 0;
        }
        if (frameTime > 0)
            runtime.Step(frameTime);
        else
            runtime.Frame();
    }
    return due > 0;
}
}  // namespace

#ifdef __EMSCRIPTEN__
// The browser calls us once per display frame; the call returns at once.
void RunWindowLoop(const std::function<bool()>& perFrame, float frameTime) {
    struct Loop {
        std::function<bool()> perFrame;
        float frameTime = 0;
    };
    Time::SetRealClock(true);
    static Loop* loop = nullptr;  // lives as long as the page: frames keep coming after we return
    delete loop;
    loop = new Loop{perFrame, frameTime};
    Runtime::Current().RestartFrameClock();
    emscripten_cancel_main_loop();
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto& l = *static_cast<Loop*>(arg);
            if (!Window::PumpEvents()) {
                emscripten_cancel_main_loop();
                return;
            }
            bool quit = false;
            // A hidden tab gets no frames; the frame clock clamps the first one back.
            if (!RunDueFrames(l.perFrame, l.frameTime, quit)) return;
            if (quit) {
                emscripten_cancel_main_loop();
                return;
            }
            Window::Present();
        },
        loop, 0, 0);
}
#else
void RunWindowLoop(const std::function<bool()>& perFrame, float frameTime) {
    using Clock = std::chrono::steady_clock;
    Time::SetRealClock(true);
    Runtime& runtime = Runtime::Current();
    runtime.RestartFrameClock();
    bool held = false;  // the sound output, while minimised
    while (Window::PumpEvents()) {
        if (Window::minimized()) {
            // Game time and sound stand still while nobody can see it.
            if (!held) AudioDevice::SetOutputHeld(held = true);
            Window::WaitEvent(100);
            runtime.RestartFrameClock();
            continue;
        }
        if (held) AudioDevice::SetOutputHeld(held = false);
        auto now = Clock::now();
        bool quit = false;
        const bool drew = RunDueFrames(perFrame, frameTime, quit);
        if (quit) break;
        if (!drew) {
            SDL_Delay(1);  // no frame due yet (a display faster than the game's step)
            continue;
        }
        Window::Present();
        // Without vsync (or offscreen) do not spin faster than a display would.
        if (!Window::vsync()) {
            float spent = std::chrono::duration<float>(Clock::now() - now).count();
            float left = 1.0f / 60 - spent;
            if (left > 0.001f) SDL_Delay(static_cast<Uint32>(left * 1000));
        }
    }
}
#endif

}  // namespace engine

namespace engine {
void hooks::CloseWindow() {
    Window::Close();
}
}  // namespace engine
