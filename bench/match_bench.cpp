// Whole headless matches, as `stackgame --headless --matches N` plays them:
// the start scene with the real match, the player's seat aiming by the bots'
// rule, frames of 1/60 s. Measures wall time per match and prints, from the
// same run, matches per wall second beside game seconds simulated per wall
// second (how many times faster than real time the match runs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/StartScene.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/GameMain.h"
#include "game/MatchRunner.h"

namespace {

struct Totals {
    long matches = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long drops = 0;
};

// This thread's processor time, to tell a busy machine from a slow match.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
Totals g_totals;
// --assets DIR: another asset root, to weigh a tuning against the one before.
std::string g_assets = STACKGAME_ASSET_DIR;

// One start scene for the whole benchmark, with a store of its own.
std::unique_ptr<engine::Runtime> g_runtime;

GameMain* Game() {
    static GameMain* gm = [] {
        engine::RuntimeOptions o;
        o.seed = 1;
        o.assetRoots = {g_assets};
        // The build's sounds and textures, as the program finds them.
        if (std::filesystem::is_directory(std::filesystem::path(STACKGAME_GENERATED_DIR) / "Resources"))
            o.assetRoots.push_back(STACKGAME_GENERATED_DIR);
        // Silent, as the headless program opens it: sounds still load and play.
        o.audio = true;
        g_runtime = std::make_unique<engine::Runtime>(o);
        auto dir = std::filesystem::temp_directory_path() / "stackgame-match-bench";
        std::filesystem::remove_all(dir);
        engine::PlayerPrefs::Open(dir.string());
        return BuildStartScene();
    }();
    return gm;
}

void BM_WholeMatch(benchmark::State& state) {
    GameMain* gm = Game();
    if (!gm) {
        state.SkipWithError("the start scene could not be built");
        return;
    }
    MatchRunner runner(*gm, {});
    // As MatchRunner::Run plays them: each file read once.
    engine::Assets::KeepLoaded(true);
    using Clock = std::chrono::steady_clock;
    double wall = 0, game = 0, cpu = 0;
    long drops = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        double c0 = CpuSeconds();
        MatchRunner::Match m = runner.PlayMatch();
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += CpuSeconds() - c0;
        game += m.seconds;
        drops += m.drops;
        benchmark::DoNotOptimize(m);
    }
    engine::Assets::KeepLoaded(false);
    double n = static_cast<double>(state.iterations());
    state.counters["matches_per_s"] = wall > 0 ? n / wall : 0;
    state.counters["game_s_per_s"] = wall > 0 ? game / wall : 0;
    state.counters["drops_per_match"] = n > 0 ? static_cast<double>(drops) / n : 0;
    g_totals.matches += state.iterations();
    g_totals.gameSeconds += game;
    g_totals.wallSeconds += wall;
    g_totals.cpuSeconds += cpu;
    g_totals.drops += drops;
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleEnabled(false);
    // Our own option goes before the benchmark library reads the rest.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--assets=", 0) != 0) continue;
        g_assets = a.substr(9);
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    std::printf("assets: %s\n", g_assets.c_str());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_totals.wallSeconds > 0 && g_totals.cpuSeconds > 0) {
        double n = static_cast<double>(g_totals.matches);
        std::printf("%ld headless matches, %.1f drops and %.1f game seconds each\n", g_totals.matches,
                    static_cast<double>(g_totals.drops) / n, g_totals.gameSeconds / n);
        std::printf("wall time: %.2f matches per second, %.0f game seconds per second (x%.0f real time)\n",
                    n / g_totals.wallSeconds, g_totals.gameSeconds / g_totals.wallSeconds,
                    g_totals.gameSeconds / g_totals.wallSeconds);
        std::printf("cpu time:  %.2f matches per second, %.0f game seconds per second (x%.0f real time)\n",
                    n / g_totals.cpuSeconds, g_totals.gameSeconds / g_totals.cpuSeconds,
                    g_totals.gameSeconds / g_totals.cpuSeconds);
    }
    g_runtime.reset();
    return 0;
}
