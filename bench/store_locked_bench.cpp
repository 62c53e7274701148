// Frames while another process holds the store, beside frames with it free, in
// one run: whole headless matches (each ends with the match counted, the reward
// paid, the streak and the hall's own writes) played by the match runner, with
// a purchase through the shop's rule between them. Wall time from one frame's
// start to the next (a frame that waits on a lock sleeps, so processor time
// would not show it); the longest frame and how many took over 50 ms.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_stats.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "game/MatchRunner.h"
#include "screens/Progression.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Frames {
    std::vector<double> ms;
    Clock::time_point last{};
    bool running = false;
};

struct Result {
    double median = 0, max = 0;
    size_t frames = 0, over50 = 0;
};

Result Summarise(const std::vector<double>& ms) {
    Result r;
    r.frames = ms.size();
    r.median = benchstats::Median(ms);
    r.max = benchstats::Max(ms);
    r.over50 = static_cast<size_t>(std::count_if(ms.begin(), ms.end(), [](double m) { return m > 50; }));
    return r;
}

// Plays `matches` whole matches and buys a skin after each, timing every frame.
Result Play(GameMain& gm, int matches) {
    Frames f;
    const int token = engine::Scene::Current().AddSystem(engine::FrameStage::EarlyUpdate, [&f] {
        const auto now = Clock::now();
        if (f.running) f.ms.push_back(std::chrono::duration<double, std::milli>(now - f.last).count());
        f.last = now;
        f.running = true;
    });
    MatchRunner::Options o;
    MatchRunner runner(gm, o);
    for (int i = 0; i < matches; ++i) {
        runner.PlayMatch();
        // A purchase as the shop makes it: the skin, the selection and the gold.
        Progression::BuyPlayerSkinWithGold(1005, 10);
        engine::Scene::Current().Step(o.frameTime);
    }
    engine::Scene::Current().RemoveSystem(token);
    return Summarise(f.ms);
}

}  // namespace

int main(int argc, char** argv) {
    int matches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    engine::Debug::SetConsoleEnabled(false);  // the refused writes are said on the log
    GameMain* gm = benchgame::StartScene("stackgame-store-locked-bench");
    if (!gm) {
        std::fprintf(stderr, "store_locked_bench: the start scene could not be built\n");
        return 1;
    }
    const Result free = Play(*gm, matches);

    // Another process's lock, as `sqlite3 prefs.db 'begin exclusive'` takes it.
    sqlite3* other = nullptr;
    const std::string file = engine::PlayerPrefs::Path();
    if (sqlite3_open(file.c_str(), &other) != SQLITE_OK ||
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store_locked_bench: cannot lock %s\n", file.c_str());
        return 1;
    }
    const Result held = Play(*gm, matches);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    std::printf("%d matches each, wall ms from one frame's start to the next\n", matches);
    std::printf("  %-28s %7s %9s %9s %9s\n", "", "frames", "median", "max", ">50 ms");
    for (const auto& [name, r] :
         {std::pair{"store free", free}, std::pair{"store held by another process", held}})
        std::printf("  %-28s %7zu %9.2f %9.2f %9zu\n", name, r.frames, r.median, r.max, r.over50);
    return 0;
}
