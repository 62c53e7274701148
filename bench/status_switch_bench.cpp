// The two status switches a player waits on, on the main thread, side by side
// in one run: from an open hall into play (SwitchToGameStatus(Play)), and
// from an open result back to the hall (the "BackBtn" press: Over, then Hall),
// each with the frame after it, where the new screens run their start steps.
// Main-thread CPU time per step; median and max over the samples. A frame of
// the game is 16.7 ms, so a switch plus its next frame should stay under 16.
// Frames are drawn offscreen at the window's 540 x 960 (UI meshes, text
// layout and new glyphs included); `--headless` leaves drawing out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_stats.h"
#include "data/UserData.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Selectable.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "screens/UIOver.h"
#include "ui/UIMgr.h"

using benchstats::CpuMs;
using benchstats::Max;
using benchstats::Median;

namespace {

using Status = SBGameStatus::GameStatus;
constexpr float kFrame = 1.0f / 60.0f;

GameMain* Game() {
    static GameMain* gm = benchgame::StartScene("stackgame-status-switch-bench");
    return gm;
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Scene::Current().Step(kFrame);
}

struct Samples {
    std::vector<double> toPlay, playFrame, back, hallFrame;
    // Plain frames of each screen a while later, for what drawing costs anyway.
    std::vector<double> playLater, hallLater;
};
Samples g_samples;

engine::Button* BackButton(GameMain& gm) {
    auto* mgr = dynamic_cast<KwBasic::UI::UIMgr*>(gm.UIMgr.get());
    auto* over = mgr ? dynamic_cast<UIOver*>(mgr->GetUIByPath(UIOver::Path)) : nullptr;
    if (!over) return nullptr;
    for (auto& b : over->M_Buttons)
        if (b && b->gameObject()->name() == "BackBtn") return b.get();
    return nullptr;
}

void BM_StatusSwitches(benchmark::State& state) {
    GameMain* gm = Game();
    if (!gm) {
        state.SkipWithError("the start scene could not be built");
        return;
    }
    for (auto _ : state) {
        // An open hall, settled.
        Frames(29);
        double h0 = CpuMs();
        Frames(1);
        g_samples.hallLater.push_back(CpuMs() - h0);
        double c0 = CpuMs();
        gm->SwitchToGameStatus(Status::Play);
        double c1 = CpuMs();
        Frames(1);
        double c2 = CpuMs();
        // A decided match with its result window in (the panel with its buttons shown).
        Frames(19);
        double p0 = CpuMs();
        Frames(1);
        g_samples.playLater.push_back(CpuMs() - p0);
        if (KovPlayer* p = GameLogic::Current() ? GameLogic::Current()->LivePlayer() : nullptr)
            p->OnBeDestory();
        Frames(40);
        engine::Button* back = BackButton(*gm);
        if (!back || gm->GameStatus != Status::OverLoading) {
            state.SkipWithError("no result window to leave");
            return;
        }
        double c3 = CpuMs();
        back->Press();
        double c4 = CpuMs();
        Frames(1);
        double c5 = CpuMs();
        if (gm->GameStatus != Status::Hall) {
            state.SkipWithError("continue did not reach the hall");
            return;
        }
        g_samples.toPlay.push_back(c1 - c0);
        g_samples.playFrame.push_back(c2 - c1);
        g_samples.back.push_back(c4 - c3);
        g_samples.hallFrame.push_back(c5 - c4);
    }
}
BENCHMARK(BM_StatusSwitches)->Unit(benchmark::kMillisecond)->Iterations(40);

std::vector<double> Sum(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> s(a.size());
    for (size_t i = 0; i < a.size(); ++i) s[i] = a[i] + b[i];
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleEnabled(false);
    const bool draw = benchgame::OpenWindowUnlessHeadless(argc, argv, "status_switch_bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Samples& s = g_samples;
    if (!s.toPlay.empty()) {
        // The first round loads and uploads what later rounds find cached.
        std::printf("main-thread cpu ms over %zu rounds   median    max  first\n", s.toPlay.size());
        auto row = [](const char* name, const std::vector<double>& v) {
            std::printf("  %-34s %7.2f %7.2f %6.2f\n", name, Median(v), Max(v), v.front());
        };
        row("hall -> play: switch", s.toPlay);
        row("hall -> play: next frame", s.playFrame);
        row("hall -> play: both", Sum(s.toPlay, s.playFrame));
        row("play: a frame 20 frames in", s.playLater);
        row("result -> hall: BackBtn press", s.back);
        row("result -> hall: next frame", s.hallFrame);
        row("result -> hall: both", Sum(s.back, s.hallFrame));
        row("hall: a frame 30 frames in", s.hallLater);
    }
    benchgame::Close(draw);
    return 0;
}
