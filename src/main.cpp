// The program: command line, start-up, the headless frame loop and automation.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

#include <SDL.h>

#include "app/Automation.h"
#include "app/Autoplay.h"
#include "app/StartScene.h"
#include "app/UIDemo.h"
#include "core/DevKeys.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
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

namespace fs = std::filesystem;

namespace {

// Fail prints this whole text to standard error after its message, while --help sends it to
// standard output and exits 0. A new option needs a line here as well as a branch in main.
const char* kUsage =
    "usage: stackgame [options]\n"
    "  --headless          run with no window\n"
    "  --frames N          run N frames (of 1/60 s when headless), then exit 0\n"
    "  --screenshot FILE   render --frames N frames offscreen and write the last one as a PNG\n"
    "  --size WxH          window or screenshot size in pixels (default 540x960)\n"
    "  --debug-overlay     show frame rate, memory and version (on by default in debug builds)\n"
    "  --no-debug-overlay  hide it\n"
    "  --data-dir DIR      where the preference store lives (default: ~/.local/share/stackgame)\n"
    "  --assets DIR        asset root holding Resources/ (default: the assets beside the binary,\n"
    "                      or the source tree's assets)\n"
    "  --seed S            seed for all game randomness\n"
    "  --matches N         with --headless: play N whole matches, one line each, then a summary\n"
    "  --automation        read JSON-line commands on standard input, answer one line each\n"
    "  --autoplay          play match after match by itself (the player's seat aims like a bot),\n"
    "                      in the window, with --screenshot, or with --headless --frames N\n"
    "  --quiet             no log lines on standard error\n"
    "  --verbose           every log line on standard error, information and detail included\n"
    "  --ui-demo           show the UI toolkit's test canvas instead of the game\n"
    "  --dev-keys          turn on the development keys (on by default in debug builds)\n"
    "  --help              this text\n";

// What the command line asked for, filled in by the parsing loop in main. The optional fields tell
// "not given" from a given value: --frames 0 asks for no frames at all, while leaving --frames out
// puts no limit on a window run. When an option is repeated, the last one wins.
struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::string dataDir;
    std::string assets;
    std::optional<unsigned> seed;
    bool automation = false;
    bool autoplay = false;
    std::optional<int> matches;
    bool quiet = false;
    bool verbose = false;
    bool uiDemo = false;
    std::string screenshot;
    int width = 540, height = 960;
#ifdef NDEBUG
    bool debugOverlay = false;
#else
    bool debugOverlay = true;
#endif
};

// Lines typed into automation while a window is up: read on a thread so the
// window keeps drawing and answering the system.
struct LineReader {
    // Guards lines and eof, which the reading thread writes and the main loop reads through Next.
    std::mutex m;
    std::deque<std::string> lines;
    bool eof = false;
    void Start() {
        std::thread([this] {
            std::string line;
            while (std::getline(std::cin, line)) {
                // Taken only after getline has returned, so a read that waits for typing never
                // holds up Next on the main loop.
                std::lock_guard lock(m);
                lines.push_back(line);
            }
            std::lock_guard lock(m);
            eof = true;
        }).detach();
    }
    // Hands out the oldest line without waiting. False means that nothing is queued right now, not
    // that input is over; ended turns true only when input has closed and the queue is empty, so
    // lines typed before the end are still handed out.
    bool Next(std::string& out, bool& ended) {
        std::lock_guard lock(m);
        ended = eof && lines.empty();
        if (lines.empty()) return false;
        out = std::move(lines.front());
        lines.pop_front();
        return true;
    }
};

// Accepts a whole number from 0 up and leaves out alone on failure. The text must be used to its
// end: for "12x" stol reads 2 of 3 characters, so it is refused. Empty text and numbers too big
// for a long make stol throw, which also ends as false.
bool ParseNumber(const std::string& text, long& out) {
    try {
        size_t used = 0;
        long v = std::stol(text, &used);
        if (used != text.size() || v < 0) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

// Splits at the first "x": "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
// not a number. Each side must lie in 16 to 8192, and w and h are written only when both pass, so
// a bad size never leaves half a change.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    long a, b;
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), a) || !ParseNumber(text.substr(x + 1), b))
        return false;
    if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Returns 2, the exit code for a bad command line or asset folder; failures later in start-up
// return 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "stackgame: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A variable that is set but empty counts as unset. With neither variable the folder is relative,
// so it lands in the current working directory.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/stackgame";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/stackgame";
    return "stackgame-data";
}

std::string DefaultAssets(const char* argv0) {
    std::error_code ec;
    // The link gives the real path of the binary even when it was started through a symbolic link
    // or found on PATH, where argv0 would not lead to its folder. argv0 is used only if the link
    // cannot be read.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path beside = exe.parent_path() / "assets";
    if (fs::is_directory(beside / "Resources", ec)) return beside.string();
    return STACKGAME_ASSET_DIR;
}

// The textures and sounds the build generates: a "generated" folder beside
// the binary (installs), else the build tree's.
std::string DefaultGenerated(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path beside = exe.parent_path() / "generated";
    if (fs::is_directory(beside / "Resources", ec)) return beside.string();
    return STACKGAME_GENERATED_DIR;
}

// With no display SDL would fall back on a window nobody sees; say so before anything else runs.
bool HasDisplay() {
#if !defined(__linux__) || defined(__ANDROID__)
    return true;
#endif
    // One non-empty variable is enough. SDL_VIDEODRIVER counts too, because a driver asked for by
    // name may work with no display.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* x = std::getenv(v); x && *x) return true;
    return false;
}

// Returns 1 rather than the 2 of Fail, since the command line itself was valid. Used before
// start-up, and again after the window has opened if SDL turned out to have picked a hidden
// driver.
int NoDisplay() {
    std::fputs(
        "stackgame: no display to open the window on; with no display use --headless "
        "(with --frames N, --matches N or --automation) or --screenshot FILE --frames N\n",
        stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read it as
        // an option of its own. False when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--automation") {
            o.automation = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--ui-demo") {
            o.uiDemo = true;
        } else if (a == "--dev-keys") {
            DevKeys::Enabled() = true;
        } else if (a == "--debug-overlay") {
            o.debugOverlay = true;
        } else if (a == "--no-debug-overlay") {
            o.debugOverlay = false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return Fail("--screenshot needs a file name");
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height)) return Fail("--size needs WIDTHxHEIGHT, e.g. 540x960");
        } else if (a == "--frames") {
            long n;
            if (!value(v) || !ParseNumber(v, n)) return Fail("--frames needs a whole number");
            o.frames = n;
        } else if (a == "--matches") {
            long n;
            // The order of the tests matters: n has no value until ParseNumber succeeds. The upper
            // limit also keeps the cast to int below within range.
            if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 1000000) return Fail("--matches needs a count from 1");
            o.matches = static_cast<int>(n);
        } else if (a == "--seed") {
            long n;
            if (!value(v) || !ParseNumber(v, n)) return Fail("--seed needs a whole number");
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return Fail("--data-dir needs a folder");
        } else if (a == "--assets") {
            if (!value(o.assets) || o.assets.empty()) return Fail("--assets needs a folder");
        } else {
            return Fail("unknown option " + a);
        }
    }
    // The screenshot loop reads *o.frames without asking, so this check must stay ahead of it.
    if (!o.screenshot.empty() && !o.frames) return Fail("--screenshot needs --frames N");
    if (!o.screenshot.empty() && o.automation) return Fail("--screenshot and --automation do not mix");
    if (o.matches && (!o.headless || o.automation || !o.screenshot.empty()))
        return Fail("--matches runs alone with --headless");
    if (o.autoplay && (o.automation || o.matches || o.uiDemo))
        return Fail("--autoplay does not mix with --automation, --matches or --ui-demo");
    // A headless run has no window to close, so it needs something that ends it. This check is
    // also what lets the plain headless loop read *o.frames directly.
    if (o.headless && o.screenshot.empty() && !o.frames && !o.automation && !o.matches)
        return Fail("--headless needs --frames N, --matches N or --automation");
    // A screenshot renders offscreen: no display needed.
    const bool window = !o.headless || !o.screenshot.empty();
    // With --headless and --screenshot together both flags are true: a window object is opened,
    // but offscreen, so the display check below is skipped.
    const bool offscreen = !o.screenshot.empty();

    // Stands before the engine starts, so there is nothing to shut down on this way out.
    if (window && !offscreen && !HasDisplay()) return NoDisplay();
    engine::Debug::SetConsoleEnabled(!o.quiet);
    engine::Debug::SetConsoleVerbose(o.verbose);
    engine::Runtime runtime;  // the engine for this run: everything it holds ends with main
    engine::Time::SetRealClock(false);
    // Seeded before the scene is built, so that random draws made while building it follow the
    // seed too.
    if (o.seed) engine::Random::InitState(*o.seed);

    std::string assets = o.assets.empty() ? DefaultAssets(argv[0]) : o.assets;
    std::error_code ec;
    // The game cannot start without this folder, so its absence ends the run. Generated content,
    // added as a second root below, is only warned about.
    if (!fs::is_directory(fs::path(assets) / "Resources", ec))
        return Fail("no Resources folder under the asset root " + assets);
    engine::Assets::SetRoot(assets);
    if (std::string generated = DefaultGenerated(argv[0]);
        fs::is_directory(fs::path(generated) / "Resources", ec))
        engine::Assets::AddRoot(generated);
    else
        engine::Debug::LogWarning("no generated content in " + generated +
                                  ": textures and sounds are missing");

    std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    // A store that cannot be opened does not stop the game; the run goes on without saving.
    if (!engine::PlayerPrefs::Open(dataDir)) {
        engine::Debug::LogError("the preference store cannot be made in " + dataDir + "; playing without saving");
    }

    engine::AudioDevice::Init(o.headless || offscreen);

    if (window) {
        engine::WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.offscreen = offscreen;
        std::string error;
        if (!engine::Window::Open(wo, error)) {
            std::fprintf(stderr, "stackgame: %s\n", error.c_str());
            engine::AudioDevice::Shutdown();
            engine::PlayerPrefs::Close();
            return 1;
        }
        // With no display SDL falls back on its offscreen driver by itself: a
        // window nobody sees that runs for ever. Only a driver asked for by name
        // may be one of those.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!offscreen && driver && (!asked || !*asked) &&
            (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
            NoDisplay();
            engine::Window::Close();
            engine::AudioDevice::Shutdown();
            engine::PlayerPrefs::Close();
            return 1;
        }
        if (o.debugOverlay) engine::DebugOverlay::Enable(engine::DebugOverlay::VersionLabel(STACKGAME_VERSION));
    }

    // From here the scene exists, either the demo or the game. The game branch must succeed before
    // GameMain::Ins is dereferenced for autoplay and match runs, which is why --ui-demo and
    // --autoplay are refused together.
    if (o.uiDemo) {
        if (!BuildUIDemo()) {
            std::fprintf(stderr, "stackgame: the UI demo cannot be built\n");
            return 1;
        }
    } else if (std::string problem; !BuildStartScene({}, &problem)) {
        std::fprintf(stderr, "stackgame: the game's configuration under %s is damaged: %s\n", assets.c_str(),
                     problem.c_str());
        return 1;
    }

    // Plays by itself before every frame of whichever loop runs below.
    static std::optional<Autoplay> autoplay;
    if (o.autoplay) {
        MatchRunner::Options mo;
        mo.frameTime = Automation::kFrameTime;
        autoplay.emplace(*GameMain::Ins, mo, stdout);
    }
    // One simulated frame, with autoplay acting before the scene moves. Being static, autoplay can
    // be used here and in the window callback without a capture.
    auto step = [] {
        if (autoplay) autoplay->BeforeFrame();
        engine::Scene::Current().Step(Automation::kFrameTime);
    };

    int rc = 0;
    // The order of these branches decides the mode: a screenshot comes first, and automation is
    // split by whether a window is up. The last branch is the ordinary window run.
    if (!o.screenshot.empty()) {
        // Fixed frame time, so a screenshot of frame N is the same every run.
        for (long f = 0; f < *o.frames; ++f) step();
        std::string error;
        if (!engine::RenderSystem::SaveScreenshot(o.screenshot, error)) {
            std::fprintf(stderr, "stackgame: screenshot: %s\n", error.c_str());
            rc = 1;
        }
    } else if (o.automation && window) {
        Automation automation;
        LineReader reader;
        reader.Start();
        bool ended = false;
        // Each turn answers every line that is waiting, then draws once. The window is pumped last
        // in the condition, so it is not touched again after a quit command or the end of input.
        while (!automation.quitRequested() && !ended && engine::Window::PumpEvents()) {
            std::string line;
            bool any = false;
            while (!automation.quitRequested() && reader.Next(line, ended)) {
                any = true;
                // Blank lines get no answer. The "\r" covers input with Windows line endings,
                // whose empty lines still hold that character.
                if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
                // Flushed line by line, because a program driving this through a pipe waits for
                // each answer before it sends the next command.
                std::cout << automation.HandleLine(line) << '\n' << std::flush;
            }
            engine::Window::Present();
            // Rests for 8 ms only when no line came, so an idle window does not spin while a burst
            // of commands runs without added delay.
            if (!any) SDL_Delay(8);
        }
    } else if (o.automation) {
        Automation automation;
        std::string line;
        while (!automation.quitRequested() && std::getline(std::cin, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::cout << automation.HandleLine(line) << '\n' << std::flush;
        }
    } else if (o.matches) {
        MatchRunner::Options mo;
        mo.frameTime = Automation::kFrameTime;
        MatchRunner(*GameMain::Ins, mo).Run(*o.matches, stdout);
    } else if (o.headless) {
        for (long f = 0; f < *o.frames; ++f) step();
    } else {
        static long framesLeft = o.frames ? *o.frames : -1;
        engine::RunWindowLoop([] {
            // Counts down before each frame: with --frames 2 the value goes 2, 1, 0, and the third
            // call stops the loop, so two frames run. The starting value -1 fails the first test
            // and never stops it.
            if (framesLeft >= 0 && framesLeft-- == 0) return false;
            if (autoplay) autoplay->BeforeFrame();
            return true;
        });
    }
    // A static would otherwise be destroyed after main has returned, when runtime, a local of
    // main, is already gone.
    autoplay.reset();
    // The scene goes before the window, sound and preferences, so that components being destroyed
    // can still use them.
    engine::Scene::Current().Clear(true);
    engine::Window::Close();
    engine::AudioDevice::Shutdown();
    engine::PlayerPrefs::Close();
    return rc;
}
