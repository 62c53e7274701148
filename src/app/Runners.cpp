#include "app/Runners.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "app/Automation.h"
#include "app/Autoplay.h"
#include "app/Demos.h"
#include "app/StartScene.h"
#include "app/UIDemo.h"
#include "core/DevKeys.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/DirLock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderSystem.h"
#include "game/GameMain.h"
#include "game/MatchRunner.h"
#include "game/QuitRequest.h"

namespace fs = std::filesystem;

namespace {

// Runs before each frame (autoplay's turn), whatever drives the frames.
using FrameHook = std::function<void()>;

int Refuse(const std::string& message) {
    std::fprintf(stderr, "stackgame: %s\n%s", message.c_str(), Usage());
    return 2;
}

int NoDisplay() {
    std::fputs(
        "stackgame: no display to open the window on; with no display use --headless "
        "(with --frames N, --matches N or --automation) or --screenshot FILE --frames N\n",
        stderr);
    return 1;
}

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/stackgame";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/stackgame";
    return "stackgame-data";
}

// `folder` beside the binary when it holds a Resources folder (an install),
// else `fallback` (the source or build tree).
std::string BesideBinary(const ProgramPaths& paths, const char* folder, const std::string& fallback) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(paths.binary, ec);
    fs::path beside = exe.parent_path() / folder;
    if (fs::is_directory(beside / "Resources", ec)) return beside.string();
    return fallback;
}

bool HasResources(const std::string& root) {
    std::error_code ec;
    return fs::is_directory(fs::path(root) / "Resources", ec);
}

// What the run brought up, torn down in reverse when it goes out of scope,
// whichever way the run ends.
class Session {
  public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        engine::Scene::Current().Clear(true);
        if (window_) engine::Window::Close();
        if (audio_) engine::AudioDevice::Shutdown();
        if (store_) engine::PlayerPrefs::Close();
    }

    // One game per data folder: two would overwrite each other's record. False (and the line
    // said) when another process plays there.
    bool LockDataDir(const std::string& dir) {
        std::error_code ec;
        fs::create_directories(dir, ec);  // the store says what is wrong with a folder it cannot use
        std::string holder;
        switch (engine::DirLock::Acquire(dir, lock_, holder)) {
            case engine::DirLock::Result::Locked:
                return true;
            case engine::DirLock::Result::HeldElsewhere:
                std::fprintf(stderr,
                             "stackgame: the game is already running with the data directory %s (%s)\n",
                             dir.c_str(), holder.c_str());
                return false;
            case engine::DirLock::Result::Unavailable:
                if (fs::is_directory(dir, ec))
                    engine::Debug::LogWarning("cannot lock the data directory (" + holder +
                                              "); another game started on it would not be stopped");
                return true;
        }
        return true;
    }
    void OpenStore(const std::string& dir) {
        store_ = true;
        if (!engine::PlayerPrefs::Open(dir))
            engine::Debug::LogError("the preference store cannot be made in " + dir +
                                    "; playing without saving");
    }
    void StartAudio(bool silent) {
        audio_ = true;
        engine::AudioDevice::Init(silent);
    }
    bool OpenWindow(const engine::WindowOptions& options, std::string& error) {
        window_ = engine::Window::Open(options, error);
        return window_;
    }

  private:
    std::optional<engine::DirLock> lock_;  // released last, after the store is closed
    bool store_ = false, audio_ = false, window_ = false;
};

// Lines typed into automation while a window is up: read on a thread so the
// window keeps drawing and answering the system.
struct LineReader {
    std::mutex m;
    std::deque<std::string> lines;
    bool eof = false;
    void Start() {
        std::thread([this] {
            std::string line;
            while (std::getline(std::cin, line)) {
                std::lock_guard lock(m);
                lines.push_back(line);
            }
            std::lock_guard lock(m);
            eof = true;
        }).detach();
    }
    bool Next(std::string& out, bool& ended) {
        std::lock_guard lock(m);
        ended = eof && lines.empty();
        if (lines.empty()) return false;
        out = std::move(lines.front());
        lines.pop_front();
        return true;
    }
};

// The player said "确定" to "退出游戏?": the run ends as a closed window ends it.
bool PlayerQuit() {
    return QuitRequest::Instance().Pending();
}

// Fixed frame time, so frame N is the same every run.
void StepFrames(long frames, const FrameHook& before) {
    for (long f = 0; f < frames; ++f) {
        before();
        engine::Scene::Current().Step(Automation::kFrameTime);
    }
}

// ---- one runner per mode -------------------------------------------------------

int RunScreenshot(const Options& o, const FrameHook& before) {
    StepFrames(*o.frames, before);
    std::string error;
    if (!engine::RenderSystem::SaveScreenshot(o.screenshot, error)) {
        std::fprintf(stderr, "stackgame: screenshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int RunHeadlessFrames(const Options& o, const FrameHook& before) {
    StepFrames(*o.frames, before);
    return 0;
}

int RunHeadlessAutomation() {
    Automation automation;
    std::string line;
    while (!automation.quitRequested() && !PlayerQuit() && std::getline(std::cin, line)) {
        std::cout << automation.HandleLine(line) << '\n' << std::flush;
    }
    return 0;
}

int RunWindowAutomation() {
    Automation automation;
    // Its detached thread may still be reading as the program exits: never destroyed.
    static LineReader* reader = new LineReader;
    reader->Start();
    bool ended = false;
    while (!automation.quitRequested() && !PlayerQuit() && !ended && engine::Window::PumpEvents()) {
        std::string line;
        bool any = false;
        while (!automation.quitRequested() && !PlayerQuit() && reader->Next(line, ended)) {
            any = true;
            std::cout << automation.HandleLine(line) << '\n' << std::flush;
        }
        engine::Window::Present();
        if (!any) engine::Window::WaitEvent(8);
    }
    return 0;
}

int RunMatches(const Options& o) {
    MatchRunner::Options mo;
    mo.frameTime = Automation::kFrameTime;
    MatchRunner(*GameMain::Ins, mo).Run(*o.matches, stdout);
    return 0;
}

int RunWindow(const Options& o, const FrameHook& before) {
    long framesLeft = o.frames ? *o.frames : -1;
    // The game steps whole frames of 1/60 s: a match plays back in the window exactly as it was
    // played. A replay at 2x runs one more frame before each shown one.
    engine::RunWindowLoop(
        [&] {
            if (PlayerQuit() || (framesLeft >= 0 && framesLeft-- == 0)) return false;
            if (GameMain* gm = GameMain::Ins; gm && gm->Tape.Replaying() && gm->Tape.speed == 2) {
                before();
                engine::Scene::Current().Step(Automation::kFrameTime);
            }
            before();
            return true;
        },
        Automation::kFrameTime);
    return 0;
}

// ---- the run -------------------------------------------------------------------

int Run(const Options& o, const ProgramPaths& paths) {
    const RunMode mode = ModeOf(o);
    const bool window = NeedsWindow(mode);
    const bool offscreen = mode == RunMode::Screenshot;  // renders with no display

    // With no display SDL would fall back on a window nobody sees; say so before anything else runs.
    if (window && !offscreen && !engine::Window::DisplayAvailable()) return NoDisplay();
    if (o.devKeys) DevKeys::Enabled() = true;
    engine::Debug::SetConsoleEnabled(!o.quiet);
    engine::Debug::SetConsoleVerbose(o.verbose);
    engine::Runtime runtime;  // the engine for this run: everything it holds ends with the run
    engine::Time::SetRealClock(false);
    if (o.seed) engine::Random::InitState(*o.seed);

    const std::string assets = o.assets.empty() ? BesideBinary(paths, "assets", paths.assetDir) : o.assets;
    if (!HasResources(assets)) return Refuse("no Resources folder under the asset root " + assets);
    engine::Assets::SetRoot(assets);
    // The textures and sounds the build generates.
    if (std::string generated = BesideBinary(paths, "generated", paths.generatedDir); HasResources(generated))
        engine::Assets::AddRoot(generated);
    else
        engine::Debug::LogWarning("no generated content in " + generated +
                                  ": textures and sounds are missing");

    Session session;
    const std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    if (!session.LockDataDir(dataDir)) return 1;
    session.OpenStore(dataDir);
    session.StartAudio(o.headless || offscreen);
    if (window) {
        engine::WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.offscreen = offscreen;
        std::string error;
        if (!session.OpenWindow(wo, error)) {
            std::fprintf(stderr, "stackgame: %s\n", error.c_str());
            return 1;
        }
        if (engine::Window::onInvisibleDriver()) return NoDisplay();
        if (o.debugOverlay) engine::DebugOverlay::Enable(engine::DebugOverlay::VersionLabel(paths.version));
    }

    if (!o.demo.empty()) {
        const Demo* demo = Demos::Find(o.demo);
        if (!demo || !demo->build()) {
            std::fprintf(stderr, "stackgame: the %s demo cannot be built\n", o.demo.c_str());
            return 1;
        }
    } else if (o.uiDemo) {
        if (!BuildUIDemo()) {
            std::fprintf(stderr, "stackgame: the UI demo cannot be built\n");
            return 1;
        }
    } else if (std::string problem; !BuildStartScene({}, &problem)) {
        std::fprintf(stderr, "stackgame: the game's configuration under %s is damaged: %s\n", assets.c_str(),
                     problem.c_str());
        return 1;
    }

    // Plays by itself before every frame of whichever loop runs; gone before the scene is.
    std::optional<Autoplay> autoplay;
    if (o.autoplay) {
        MatchRunner::Options mo;
        mo.frameTime = Automation::kFrameTime;
        autoplay.emplace(*GameMain::Ins, mo, stdout);
    }
    const FrameHook before = [&] {
        if (autoplay) autoplay->BeforeFrame();
    };

    switch (mode) {
        case RunMode::Screenshot:
            return RunScreenshot(o, before);
        case RunMode::WindowAutomation:
            return RunWindowAutomation();
        case RunMode::HeadlessAutomation:
            return RunHeadlessAutomation();
        case RunMode::Matches:
            return RunMatches(o);
        case RunMode::HeadlessFrames:
            return RunHeadlessFrames(o, before);
        case RunMode::Window:
            return RunWindow(o, before);
    }
    return 1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, const ProgramPaths& paths) {
    ParsedOptions parsed = ParseOptions(args);
    if (parsed.options.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    if (!parsed.ok()) return Refuse(parsed.error);
    return Run(parsed.options, paths);
}
