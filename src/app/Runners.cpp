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
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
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

// An XDG_DATA_HOME or HOME that is set but empty counts as unset. With neither, the folder is
// relative to the working directory.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/stackgame";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/stackgame";
    return "stackgame-data";
}

// `folder` beside the binary when it holds a Resources folder (an install),
// else `fallback` (the source or build tree).
std::string BesideBinary(const ProgramPaths& paths, const char* folder, const std::string& fallback) {
    std::error_code ec;
    // The link in /proc gives the real path of the running binary whatever the working directory
    // or argv[0]; the argument serves only when the link cannot be resolved. The error_code
    // overloads report failure in ec instead of throwing.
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

// Lines typed into automation while a window is up: read on a thread so the
// window keeps drawing and answering the system.
struct LineReader {
    std::mutex m;
    std::deque<std::string> lines;
    bool eof = false;
    void Start() {
        // Detached because getline blocks until input comes and cannot be told to stop. The lock
        // is taken per line, after the read, so the window's thread does not wait on the input.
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
        // Tested before the take: the call that hands out the last line still reports ended false,
        // and a later one that finds nothing after the end of input reports true. Lines still
        // queued when input ends are therefore not lost.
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
    // ParseOptions has made sure frames is set in this mode.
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
    // GameMain::Ins can be used here: matches are refused with the UI demo, and Run stops if the
    // start scene fails to build.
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
    engine::Debug::SetConsoleEnabled(!o.quiet);
    engine::Debug::SetConsoleVerbose(o.verbose);

    // The engine for this run, started as the tests start theirs: everything it opens
    // (store, sound, window) ends with the run, whichever way the run ends.
    engine::RuntimeOptions ro;
    if (o.seed) ro.seed = *o.seed;
    const std::string assets = o.assets.empty() ? BesideBinary(paths, "assets", paths.assetDir) : o.assets;
    if (!HasResources(assets)) return Refuse("no Resources folder under the asset root " + assets);
    ro.assetRoots = {assets};
    // The textures and sounds the build generates.
    if (std::string generated = BesideBinary(paths, "generated", paths.generatedDir); HasResources(generated))
        ro.assetRoots.push_back(generated);
    else
        engine::Debug::LogWarning("no generated content in " + generated +
                                  ": textures and sounds are missing");
    ro.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    ro.audio = true;
    ro.silentAudio = o.headless || offscreen;
    if (window) {
        engine::WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.offscreen = offscreen;
        ro.window = wo;
    }
    engine::Runtime runtime(ro);
    if (o.devKeys) DevKeys::Enabled() = true;
    if (!runtime.dataDirError().empty()) {
        std::fprintf(stderr, "stackgame: %s\n", runtime.dataDirError().c_str());
        return 1;
    }
    if (window) {
        if (!runtime.windowOpen()) {
            std::fprintf(stderr, "stackgame: %s\n", runtime.windowError().c_str());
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
    // Help wins only over what follows it: "--help --bogus" prints the usage and returns 0, while
    // "--bogus --help" stops at the first argument and returns 2.
    if (parsed.options.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    if (!parsed.ok()) return Refuse(parsed.error);
    return Run(parsed.options, paths);
}
