// 10,000 float tweens running at once, stepped through the frame loop, beside a
// plain loop that does the same arithmetic on 10,000 values (the same ease, the
// same lerp, the same yoyo loop). Prints the cost per tween per frame and the
// ratio between the two, both measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 1 / 60.f;
constexpr engine::Ease kEase = engine::Ease::OutQuad;

float Duration(int i) {
    return 0.5f + static_cast<float>(i % 7) * 0.25f;
}
float EndValue(int i) {
    return 100.0f + static_cast<float>(i);
}

// The tweens: endless yoyo loops, so all of them stay alive.
struct TweenSide {
    std::vector<float> values = std::vector<float>(kCount, 0.0f);
    TweenSide() {
        engine::Tweens::Clear();
        engine::Scene::Current().Clear(true);
        engine::Time::Reset();
        for (int i = 0; i < kCount; ++i) {
            float* p = &values[static_cast<size_t>(i)];
            engine::To([p] { return *p; }, [p](float v) { *p = v; }, EndValue(i), Duration(i))
                .SetEase(kEase)
                .SetLoops(-1, engine::LoopType::Yoyo);
        }
        engine::Scene::Current().Step(kFrame);  // start values captured
    }
    ~TweenSide() { engine::Tweens::Clear(); }
    void Frame() { engine::Scene::Current().Step(kFrame); }
};

// The same work written out by hand.
struct PlainSide {
    std::vector<float> values = std::vector<float>(kCount, 0.0f);
    std::vector<float> position = std::vector<float>(kCount, 0.0f);
    std::vector<float> duration = std::vector<float>(kCount, 0.0f);
    std::vector<float> start = std::vector<float>(kCount, 0.0f);
    std::vector<float> change = std::vector<float>(kCount, 0.0f);
    std::vector<int> loop = std::vector<int>(kCount, 0);
    PlainSide() {
        for (int i = 0; i < kCount; ++i) {
            duration[static_cast<size_t>(i)] = Duration(i);
            change[static_cast<size_t>(i)] = EndValue(i);
        }
    }
    void Frame() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (size_t i = 0; i < values.size(); ++i) {
            float d = duration[i];
            float pos = position[i] + kFrame;
            if (pos >= d) {
                pos -= d;
                ++loop[i];
            }
            position[i] = pos;
            float t = pos / d;
            if (loop[i] & 1) t = 1 - t;
            values[i] = start[i] + change[i] * engine::EvaluateEase(kEase, t, nan, 0);
        }
    }
};

double g_tweenNs = 0, g_plainNs = 0;

void SetCounters(benchmark::State& state, double ns, const char* name) {
    state.counters[name] = ns / (static_cast<double>(state.iterations()) * kCount);
}

// Times each frame itself, so the counter is the frame's own cost per element.
template <class Side>
void RunFrames(benchmark::State& state, Side& side, const char* counter) {
    using Clock = std::chrono::steady_clock;
    double ns = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        side.Frame();
        benchmark::ClobberMemory();
        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(side.values.data());
    }
    SetCounters(state, ns, counter);
}

void BM_TweenSystemFrame(benchmark::State& state) {
    TweenSide tweens;
    RunFrames(state, tweens, "ns_per_tween");
}

void BM_PlainLoopFrame(benchmark::State& state) {
    PlainSide plain;
    RunFrames(state, plain, "ns_per_value");
}

// Both sides frame by frame in one loop, so the ratio compares like with like.
void BM_SideBySide(benchmark::State& state) {
    TweenSide tweens;
    PlainSide plain;
    using Clock = std::chrono::steady_clock;
    double tweenNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        tweens.Frame();
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        plain.Frame();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        tweenNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        benchmark::DoNotOptimize(tweens.values.data());
        benchmark::DoNotOptimize(plain.values.data());
    }
    SetCounters(state, tweenNs, "tween_ns");
    SetCounters(state, plainNs, "plain_ns");
    state.counters["overhead"] = plainNs > 0 ? tweenNs / plainNs : 0;
    g_tweenNs = tweenNs / (static_cast<double>(state.iterations()) * kCount);
    g_plainNs = plainNs / (static_cast<double>(state.iterations()) * kCount);
}

BENCHMARK(BM_TweenSystemFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plainNs > 0)
        std::printf(
            "%d float tweens: %.2f ns per tween per frame; plain loop %.2f ns per value; overhead x%.2f\n",
            kCount, g_tweenNs, g_plainNs, g_tweenNs / g_plainNs);
    return 0;
}
