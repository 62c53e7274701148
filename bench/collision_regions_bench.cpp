// 1,000 moving screen-space circles, one frame at a time: the collision system
// with a grid of regions beside the same system with a single region covering
// the screen (every pair tested), frame about frame in one loop, so the ratio
// compares like with like.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/ComCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace {

using KwBasic::Common::ComCollider;
using KwBasic::Common::ComColliderSystem;

constexpr int kCircles = 1000;
constexpr float kFrame = 1 / 60.f;

// Counts what the system reports, so the work cannot be skipped.
struct Counter : engine::Component, KwBasic::Common::IComColliderStay {
    static inline long stays = 0;
    bool WantsUpdates() const override { return false; }
    void OnColliderStay(ComCollider*) override { ++stays; }
};

// Circles drifting round their own orbits inside an orthographic view of 11.25 x 20 units.
class Circles {
  public:
    Circles() {
        engine::Screen::SetResolution(540, 960);
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        auto* cam = camGo->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 10;
        camGo->transform()->set_position({0, 0, -10});
        sys = engine::GameObject::Create("ComColliderSystem")->AddComponent<ComColliderSystem>();
        engine::Random::InitState(7);
        for (int i = 0; i < kCircles; ++i) {
            auto* g = engine::GameObject::Create("c");
            auto* c = g->AddComponent<ComCollider>();
            c->radius = 0.12f;
            g->AddComponent<Counter>();
            orbits_.push_back({g->transform(), engine::Random::Range(-4.8f, 4.8f),
                               engine::Random::Range(-9.2f, 9.2f), engine::Random::Range(0.2f, 0.6f),
                               engine::Random::Range(0.f, 6.28f), engine::Random::Range(0.5f, 2.0f)});
        }
    }
    // 12 x 20 grid lines: 11 x 19 regions of 45 x 48 pixels.
    void UseGrid() {
        sys->ClearRegion();
        sys->SetRanksCounts({12, 20});
        sys->SetRegion();
    }
    // One region over the whole screen: every pair is tested.
    void UseOneRegion() {
        sys->ClearRegion();
        sys->SetRanksCounts({2, 2});
        sys->SetRegion();
    }
    // The circles move on (not timed: the same for both sides).
    void Move() {
        t_ += kFrame;
        for (auto& o : orbits_) {
            float a = o.phase + o.speed * t_;
            o.t->set_position({o.x + o.r * std::cos(a), o.y + o.r * std::sin(a), 0});
        }
    }
    // The frame: every collider projects itself and finds its region, then the regions test their circles.
    void Frame() { engine::Scene::Current().Step(kFrame); }
    size_t PooledCount() const {
        size_t n = 0;
        for (auto& r : sys->comRegions) n += r.colliderPools.size();
        return n;
    }

    ComColliderSystem* sys = nullptr;

  private:
    struct Orbit {
        engine::Transform* t;
        float x, y, r, phase, speed;
    };
    std::vector<Orbit> orbits_;
    float t_ = 0;
};

double g_regionNs = 0, g_pairsNs = 0;
long g_regionStays = 0, g_pairsStays = 0;

// Each iteration times one frame on the grid and one frame with the single
// region, switching between them outside the timed part and letting each settle
// for a frame first, so both are timed in their steady state: circles moving on,
// a few changing regions, overlaps going on from the frame before.
void BM_RegionsBesideEveryPair(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    engine::Runtime runtime;
    Circles circles;
    double regionNs = 0, pairsNs = 0;
    long regionStays = 0, pairsStays = 0;
    for (auto _ : state) {
        // Each side gets a frame to settle into its regions (untimed), then a timed one.
        circles.UseGrid();
        circles.Move();
        circles.Frame();
        circles.Move();
        long s0 = Counter::stays;
        auto t0 = Clock::now();
        circles.Frame();
        auto t1 = Clock::now();
        long s1 = Counter::stays;
        if (circles.PooledCount() != kCircles) state.SkipWithError("a circle is in no region");
        circles.UseOneRegion();
        circles.Move();
        circles.Frame();
        circles.Move();
        long s2 = Counter::stays;
        auto t2 = Clock::now();
        circles.Frame();
        auto t3 = Clock::now();
        regionStays += s1 - s0;
        pairsStays += Counter::stays - s2;
        regionNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        pairsNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        if (circles.PooledCount() != kCircles) state.SkipWithError("a circle left the screen");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["regions_us"] = regionNs / n / 1000;
    state.counters["every_pair_us"] = pairsNs / n / 1000;
    state.counters["ratio"] = regionNs > 0 ? pairsNs / regionNs : 0;
    g_regionNs = regionNs / n;
    g_pairsNs = pairsNs / n;
    g_regionStays = regionStays / static_cast<long>(n);
    g_pairsStays = pairsStays / static_cast<long>(n);
}

BENCHMARK(BM_RegionsBesideEveryPair)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_regionNs > 0)
        std::printf(
            "%d moving circles per frame: regions %.1f us (%ld stays), every pair %.1f us (%ld stays); "
            "regions x%.1f cheaper\n",
            kCircles, g_regionNs / 1000, g_regionStays, g_pairsNs / 1000, g_pairsStays,
            g_pairsNs / g_regionNs);
    return 0;
}
