// The program: command line, start-up, the headless frame loop and automation.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/Automation.h"
#include "app/StartScene.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/GameMain.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: stackgame [options]\n"
    "  --headless          run with no window\n"
    "  --frames N          run N frames of 1/60 s, then exit 0\n"
    "  --data-dir DIR      where the preference store lives (default: ~/.local/share/stackgame)\n"
    "  --assets DIR        asset root holding Resources/ (default: the assets beside the binary,\n"
    "                      or the source tree's assets)\n"
    "  --seed S            seed for all game randomness\n"
    "  --automation        read JSON-line commands on standard input, answer one line each\n"
    "  --quiet             no log lines on standard error\n"
    "  --help              this text\n";

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::string dataDir;
    std::string assets;
    std::optional<unsigned> seed;
    bool automation = false;
    bool quiet = false;
};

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

int Fail(const std::string& message) {
    std::fprintf(stderr, "stackgame: %s\n%s", message.c_str(), kUsage);
    return 2;
}

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/stackgame";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/stackgame";
    return "stackgame-data";
}

std::string DefaultAssets(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path beside = exe.parent_path() / "assets";
    if (fs::is_directory(beside / "Resources", ec)) return beside.string();
    return STACKGAME_ASSET_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--frames") {
            long n;
            if (!value(v) || !ParseNumber(v, n)) return Fail("--frames needs a whole number");
            o.frames = n;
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
    if (!o.headless)
        return Fail("this build has no window yet: run with --headless (and --frames N or --automation)");
    if (!o.frames && !o.automation) return Fail("--headless needs --frames N or --automation");

    engine::Debug::SetConsoleEnabled(!o.quiet);
    engine::Time::Reset();
    engine::Time::SetRealClock(false);
    if (o.seed) engine::Random::InitState(*o.seed);

    std::string assets = o.assets.empty() ? DefaultAssets(argv[0]) : o.assets;
    std::error_code ec;
    if (!fs::is_directory(fs::path(assets) / "Resources", ec))
        return Fail("no Resources folder under the asset root " + assets);
    engine::Assets::SetRoot(assets);

    std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    if (!engine::PlayerPrefs::Open(dataDir)) {
        engine::Debug::LogError("the preference store cannot be made in " + dataDir + "; playing without saving");
    }

    engine::AudioDevice::Init(o.headless);

    if (!BuildStartScene()) {
        std::fprintf(stderr, "stackgame: the game's configuration is missing or damaged under %s\n", assets.c_str());
        return 1;
    }

    if (o.automation) {
        Automation automation;
        std::string line;
        while (!automation.quitRequested() && std::getline(std::cin, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::cout << automation.HandleLine(line) << '\n' << std::flush;
        }
    } else {
        for (long f = 0; f < *o.frames; ++f) engine::Scene::Current().Step(Automation::kFrameTime);
    }
    engine::Scene::Current().Clear(true);
    engine::AudioDevice::Shutdown();
    engine::PlayerPrefs::Close();
    return 0;
}
