#pragma once
// The engine runtime: everything the engine keeps between frames, in one
// object, and the one function that runs a frame.
//
// The program makes one Runtime for its run and every test makes its own; a
// fresh start is a new Runtime, and ending one tears down all it made (scene
// objects, tweens, physics worlds, transfers, cached assets, the window, the
// store). The static facades (Scene::Current(), Time, Input, Screen, Random,
// Assets, Tweens, Physics2D/3D, Http, PlayerPrefs, AudioDevice, Window) and
// their settings (Time::timeScale, Physics2D::autoSimulation, ...) forward to
// the current runtime: the most recently made one still alive. Code that runs
// with no runtime made (tools, a bare test) gets a process default, made on
// first use and kept for the process.
//
// Also ending with a runtime: what the renderer was handed (the draw-list
// providers, the default font) and the game's runtime-locals
// (engine/RuntimeLocal.h). What stays process-wide on purpose: the component
// type registry and the asset loader and record registries (configuration
// made once, not state), and the log with its console switch.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/DirLock.h"
#include "engine/Time.h"
#include "engine/platform/Window.h"

namespace engine {

class Scene;

struct RuntimeOptions {
    uint32_t seed = 12345;
    // Real time for Time::realtimeSinceStartup; off, it follows the frames so runs repeat.
    bool realClock = false;
    // Asset roots, searched in order (the first is the main root).
    std::vector<std::string> assetRoots;
    // Opens the preference store in this folder (made if missing) and holds the folder for
    // this process: a second game on it is refused (Runtime::dataDirError), and that
    // runtime opens neither the audio nor the window.
    std::string dataDir;
    // Opens the audio device (silent: no sound card needed, sources still play).
    bool audio = false;
    bool silentAudio = true;
    // Opens a window (or an offscreen target) and the renderer on it.
    std::optional<WindowOptions> window;
};

// The state of each part, defined in the part's own file.
namespace detail {
struct InputState;
struct ScreenState;
struct EventsState;
struct TweenPool;
struct HttpModule;
struct AssetsState;
struct AudioState;
struct WindowState;
struct RendererState;
struct PrefsState;
}  // namespace detail
struct Physics3DImpl;
struct Physics2DImpl;

// A part of the engine, made on first use (in the part's own file, the only
// place its type is complete) and ended with its runtime.
template <class T>
class RuntimePart {
  public:
    RuntimePart() = default;
    RuntimePart(const RuntimePart&) = delete;
    RuntimePart& operator=(const RuntimePart&) = delete;
    ~RuntimePart() { reset(); }

    T* find() const { return ptr_; }
    T& get() {
        if (!ptr_) {
            ptr_ = new T();
            destroy_ = [](T* p) { delete p; };
        }
        return *ptr_;
    }
    void reset() {
        if (T* p = std::exchange(ptr_, nullptr)) destroy_(p);
    }

  private:
    T* ptr_ = nullptr;
    void (*destroy_)(T*) = nullptr;
};

class Runtime {
  public:
    using Options = RuntimeOptions;

    explicit Runtime(Options options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current() { return current_ ? *current_ : MakeDefault(); }

    // One frame of `dt` unscaled seconds. The whole frame order is here.
    void Step(float dt);
    // One frame of the wall-clock time since the previous Frame (at most a tenth of a
    // second, so a stall or a hidden page does not jump); every frame loop runs this.
    void Frame();
    // How many whole frames of `step` seconds the wall clock has run since the last call or
    // Frame (at most a tenth of a second's worth): a loop with a fixed step plays that many.
    int FramesDue(float step);
    // The next Frame counts from now: time spent away (minimised) is not played.
    void RestartFrameClock();

    Scene& scene() { return *scene_; }
    std::mt19937& random() { return random_; }
    const Options& options() const { return options_; }
    // False if the window was asked for and could not be opened.
    bool windowOpen() const { return windowOpen_; }
    const std::string& windowError() const { return windowError_; }
    // Set when the data folder is held by another process; the store is then not opened.
    const std::string& dataDirError() const { return dataDirError_; }

    // Runs when this runtime ends, after the scene is gone and before the
    // engine's own parts go (newest first): for game-level singletons.
    void AtEnd(std::function<void()> fn) { atEnd_.push_back(std::move(fn)); }
    // Unique per runtime made in this process.
    uint64_t id() const { return id_; }

    // The engine's parts.
    TimeState& time() { return time_; }
    RuntimePart<detail::InputState>& input() { return input_; }
    RuntimePart<detail::ScreenState>& screen() { return screen_; }
    RuntimePart<detail::EventsState>& events() { return events_; }
    RuntimePart<detail::TweenPool>& tweens() { return tweens_; }
    RuntimePart<Physics3DImpl>& physics3D() { return physics3D_; }
    RuntimePart<Physics2DImpl>& physics2D() { return physics2D_; }
    RuntimePart<detail::HttpModule>& http() { return http_; }
    RuntimePart<detail::AssetsState>& assets() { return assets_; }
    RuntimePart<detail::AudioState>& audio() { return audio_; }
    RuntimePart<detail::WindowState>& window() { return window_; }
    RuntimePart<detail::RendererState>& renderer() { return renderer_; }
    RuntimePart<detail::PrefsState>& prefs() { return prefs_; }

  private:
    static inline Runtime* current_ = nullptr;
    static Runtime& MakeDefault();
    void OpenDataDir();

    Options options_;
    std::unique_ptr<Scene> scene_;
    std::mt19937 random_;
    TimeState time_;
    RuntimePart<detail::InputState> input_;
    RuntimePart<detail::ScreenState> screen_;
    RuntimePart<detail::EventsState> events_;
    RuntimePart<detail::TweenPool> tweens_;
    RuntimePart<Physics3DImpl> physics3D_;
    RuntimePart<Physics2DImpl> physics2D_;
    RuntimePart<detail::HttpModule> http_;
    RuntimePart<detail::AssetsState> assets_;
    RuntimePart<detail::AudioState> audio_;
    RuntimePart<detail::WindowState> window_;
    RuntimePart<detail::RendererState> renderer_;
    RuntimePart<detail::PrefsState> prefs_;
    std::optional<DirLock> dataLock_;  // released after the store is closed
    std::vector<std::function<void()>> atEnd_;
    Runtime* outer_ = nullptr;
    uint64_t id_ = 0;
    double lastFrame_ = -1;
    double owed_ = 0;  // wall time not yet played as fixed steps
    bool windowOpen_ = false;
    std::string windowError_;
    std::string dataDirError_;
};

}  // namespace engine
