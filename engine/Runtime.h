#pragma once
// The engine runtime: everything the engine keeps between frames, in one
// object, and the one function that runs a frame.
//
// The program makes one Runtime for its run and every test makes its own; a
// fresh start is a new Runtime, and ending one tears down all it made (scene
// objects, tweens, physics worlds, transfers, cached assets, the window).
// The static facades (Scene::Current(), Time, Input, Screen, Random, Assets,
// Tweens, Physics2D/3D, Http, PlayerPrefs, AudioDevice, Window) forward to the
// current runtime: the most recently made one still alive. Code that runs
// with no runtime made (tools, a bare test) gets a process default, made on
// first use and kept for the process.
//
// What stays process-wide on purpose: the component type registry and the
// asset loader and record registries (configuration made once, not state),
// and the log.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/Window.h"

namespace engine {

class Scene;

struct RuntimeOptions {
    uint32_t seed = 12345;
    // Real time for Time::realtimeSinceStartup; off, it follows the frames so runs repeat.
    bool realClock = false;
    // Asset roots, searched in order (the first is the main root).
    std::vector<std::string> assetRoots;
    // Opens the audio device (silent: no sound card needed, sources still play).
    bool audio = false;
    bool silentAudio = true;
    // Opens a window (or an offscreen target) and the renderer on it.
    std::optional<WindowOptions> window;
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
    // One frame of the wall-clock time since the previous Frame (at most a tenth of a second).
    void Frame();

    Scene& scene() { return *scene_; }
    std::mt19937& random() { return random_; }
    const Options& options() const { return options_; }
    // False if the window was asked for and could not be opened.
    bool windowOpen() const { return windowOpen_; }
    const std::string& windowError() const { return windowError_; }

    // Runs when this runtime ends, after the scene is gone and before the
    // engine's own parts go (newest first): for game-level singletons.
    void AtEnd(std::function<void()> fn) { atEnd_.push_back(std::move(fn)); }
    // Unique per runtime made in this process.
    uint64_t id() const { return id_; }

    // The engine's parts, each made on first use and destroyed with the runtime.
    enum class Part {
        Input,
        Screen,
        Events,
        Tweens,
        Physics3D,
        Physics2D,
        Http,
        Assets,
        Audio,
        Window,
        Renderer,
        Prefs,
        Count
    };
    template <class T>
    T& Get(Part p) {
        Slot& s = parts_[static_cast<int>(p)];
        if (!s.ptr) {
            s.ptr = new T();
            s.destroy = [](void* v) { delete static_cast<T*>(v); };
        }
        return *static_cast<T*>(s.ptr);
    }
    template <class T>
    T* Find(Part p) {
        return static_cast<T*>(parts_[static_cast<int>(p)].ptr);
    }

    // The clock behind Time::realtimeSinceStartup.
    bool realClock = false;
    double startSeconds = 0;

  private:
    static inline Runtime* current_ = nullptr;
    static Runtime& MakeDefault();
    struct Slot {
        void* ptr = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    struct SavedClock;
    void DestroyPart(Part p);

    Options options_;
    std::unique_ptr<Scene> scene_;
    std::mt19937 random_;
    Slot parts_[static_cast<int>(Part::Count)];
    std::vector<std::function<void()>> atEnd_;
    Runtime* outer_ = nullptr;
    std::unique_ptr<SavedClock> outerClock_;
    uint64_t id_ = 0;
    double lastFrame_ = -1;
    bool windowOpen_ = false;
    std::string windowError_;
};

}  // namespace engine
