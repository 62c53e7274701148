// A settling pile of 300 bricks (boxes and polygons dropped in a column into a
// bin), stepped through our 2D physics layer and through bare Box2D calls
// building the same world, side by side in one run. Prints our time as a
// multiple of the bare one.
//
//   bench_physics_bench              the table, then interleaved rounds with the ratios
//   bench_physics_bench --peers      only the rounds, as one JSON line (bench/run_peers.sh)
//   bench_physics_bench --rounds=N   more rounds on a busy machine
//   bench_physics_bench --dump-pile=FILE   the pile as JSON, for the peers in bench/peers
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PolygonDecompose.h"

using namespace engine;

namespace {

constexpr int kBricks = 300;
constexpr int kSteps = 400;  // 8 s of fixed steps: the fall, the pile, the settling
constexpr float kDt = 0.02f;

// A bin: the floor and two walls, so the pile stays together and settles.
struct StaticBox {
    Vector2 center, half;
};
const StaticBox kBin[] = {{{0, -0.5f}, {6, 0.5f}}, {{-6.5f, 10}, {0.5f, 11}}, {{6.5f, 10}, {0.5f, 11}}};

struct Brick {
    Vector2 pos;
    float angle;  // degrees
    std::vector<Vector2> outline;
};

// The same seeded pile for every run: ten columns of mixed shapes.
const std::vector<Brick>& Pile() {
    static const std::vector<Brick> pile = [] {
        std::vector<std::vector<Vector2>> shapes = {
            {{-0.4f, -0.2f}, {0.4f, -0.2f}, {0.4f, 0.2f}, {-0.4f, 0.2f}},                 // box
            {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}},                 // square
            {{-0.4f, -0.3f}, {0.4f, -0.3f}, {0.0f, 0.35f}},                               // triangle
            {{0, -0.35f}, {0.33f, -0.1f}, {0.2f, 0.3f}, {-0.2f, 0.3f}, {-0.33f, -0.1f}},  // pentagon
            {{-0.4f, -0.4f},
             {0.4f, -0.4f},
             {0.4f, -0.1f},
             {-0.1f, -0.1f},
             {-0.1f, 0.4f},
             {-0.4f, 0.4f}},  // L
        };
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> jitter(-0.08f, 0.08f), turn(-20, 20);
        std::vector<Brick> out;
        for (int i = 0; i < kBricks; ++i) {
            int col = i % 10, row = i / 10;
            out.push_back({{-4.5f + col * 1.0f + jitter(rng), 1.0f + row * 0.9f},
                           turn(rng),
                           shapes[static_cast<size_t>(i) % shapes.size()]});
        }
        return out;
    }();
    return pile;
}

// ---- through our layer -------------------------------------------------------

// Each run in a runtime of its own.
std::optional<Runtime> g_runtime;

void BuildOurs() {
    g_runtime.reset();
    g_runtime.emplace();
    for (const StaticBox& b : kBin) {
        GameObject* g = GameObject::Create("Bin");
        g->transform()->set_position({b.center.x, b.center.y, 0});
        g->AddComponent<BoxCollider2D>()->set_size(b.half * 2);
    }
    for (const Brick& b : Pile()) {
        GameObject* g = GameObject::Create("Brick");
        g->transform()->set_position({b.pos.x, b.pos.y, 0});
        g->transform()->set_rotation(Quaternion::Euler(0, 0, b.angle));
        g->AddComponent<Rigidbody2D>();
        g->AddComponent<PolygonCollider2D>()->set_points(b.outline);
    }
}

// One run of the pile through our layer: ms for the steps alone.
double TimeOurs(bool wholeFrames) {
    BuildOurs();
    auto t0 = std::chrono::steady_clock::now();
    if (wholeFrames)
        for (int i = 0; i < kSteps; ++i) Scene::Current().Step(kDt);  // one fixed step per frame
    else
        for (int i = 0; i < kSteps; ++i) Physics2D::Step(kDt);
    auto t1 = std::chrono::steady_clock::now();
    g_runtime.reset();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// ---- bare Box2D --------------------------------------------------------------

// Our layer's world as it stands before the first step, read back in creation
// order (Box2D keeps its lists newest first): the bare side builds exactly
// this, so both sides simulate the same bodies to the bit and differ only by
// what the layer does around b2World::Step. Built from the brick outlines
// instead, the two worlds start a rounding error apart, and a settling pile
// amplifies that into a different amount of work.
struct FixtureCopy {
    b2PolygonShape shape;
    float friction, restitution, density;
};
struct BodyCopy {
    b2BodyDef def;
    std::vector<FixtureCopy> fixtures;
};

const std::vector<BodyCopy>& OurWorld() {
    static const std::vector<BodyCopy> copies = [] {
        BuildOurs();
        std::vector<BodyCopy> out;
        for (b2Body* b = Physics2D::world()->GetBodyList(); b; b = b->GetNext()) {
            BodyCopy copy;
            copy.def.type = b->GetType();
            copy.def.position = b->GetPosition();
            copy.def.angle = b->GetAngle();
            copy.def.linearDamping = b->GetLinearDamping();
            copy.def.angularDamping = b->GetAngularDamping();
            copy.def.gravityScale = b->GetGravityScale();
            copy.def.fixedRotation = b->IsFixedRotation();
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                copy.fixtures.push_back({*static_cast<b2PolygonShape*>(f->GetShape()), f->GetFriction(),
                                         f->GetRestitution(), f->GetDensity()});
            std::reverse(copy.fixtures.begin(), copy.fixtures.end());
            out.push_back(std::move(copy));
        }
        std::reverse(out.begin(), out.end());
        g_runtime.reset();
        return out;
    }();
    return copies;
}

std::unique_ptr<b2World> BuildBare() {
    auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    // As our layer runs it: discrete collision, no time-of-impact pass.
    world->SetContinuousPhysics(false);
    for (const BodyCopy& copy : OurWorld()) {
        b2Body* body = world->CreateBody(&copy.def);
        for (const FixtureCopy& f : copy.fixtures) {
            b2FixtureDef d;
            d.shape = &f.shape;
            d.friction = f.friction;
            d.restitution = f.restitution;
            d.density = f.density;
            body->CreateFixture(&d);
        }
    }
    return world;
}

// The same world built and stepped with Box2D calls only.
double TimeBare() {
    auto world = BuildBare();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) world->Step(kDt, 8, 3);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Bodies whose pose differs after all the steps: 0 when the two sides did the same work.
int DifferingBodies() {
    auto bare = BuildBare();
    for (int i = 0; i < kSteps; ++i) bare->Step(kDt, 8, 3);
    BuildOurs();
    for (int i = 0; i < kSteps; ++i) Physics2D::Step(kDt);
    std::vector<b2Body*> ours, theirs;
    for (b2Body* b = Physics2D::world()->GetBodyList(); b; b = b->GetNext()) ours.push_back(b);
    for (b2Body* b = bare->GetBodyList(); b; b = b->GetNext()) theirs.push_back(b);
    int differ = static_cast<int>(ours.size() > theirs.size() ? ours.size() - theirs.size()
                                                              : theirs.size() - ours.size());
    for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        if (ours[i]->GetPosition() != theirs[i]->GetPosition() ||
            ours[i]->GetAngle() != theirs[i]->GetAngle())
            ++differ;
    g_runtime.reset();
    return differ;
}

template <class F>
void Manual(benchmark::State& state, F run) {
    for (auto _ : state) state.SetIterationTime(run() / 1000.0);
}
void Bare_Box2D(benchmark::State& state) {
    Manual(state, [] { return TimeBare(); });
}
void Ours_PhysicsStep(benchmark::State& state) {
    Manual(state, [] { return TimeOurs(false); });
}
void Ours_SceneStep(benchmark::State& state) {
    Manual(state, [] { return TimeOurs(true); });
}

BENCHMARK(Bare_Box2D)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Ours_PhysicsStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Ours_SceneStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The pile as the peers build it: floor, then every brick's pose and convex pieces.
bool DumpPile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(f,
                 "{\"steps\": %d, \"dt\": %g, \"friction\": 0.4, \"angularDamping\": 0.05, \"continuous\": "
                 "false,\n \"statics\": [",
                 kSteps, kDt);
    for (size_t i = 0; i < std::size(kBin); ++i)
        std::fprintf(f, "%s{\"x\": %g, \"y\": %g, \"halfWidth\": %g, \"halfHeight\": %g}", i ? ", " : "",
                     kBin[i].center.x, kBin[i].center.y, kBin[i].half.x, kBin[i].half.y);
    std::fprintf(f, "],\n \"bricks\": [\n");
    const auto& pile = Pile();
    for (size_t i = 0; i < pile.size(); ++i) {
        const Brick& b = pile[i];
        std::fprintf(f, "  {\"x\": %.6f, \"y\": %.6f, \"angle\": %.6f, \"pieces\": [", b.pos.x, b.pos.y,
                     b.angle * Mathf::Deg2Rad);
        auto pieces = physics_detail::DecomposeConvex(b.outline, b2_maxPolygonVertices);
        for (size_t p = 0; p < pieces.size(); ++p) {
            std::fprintf(f, "%s[", p ? ", " : "");
            for (size_t k = 0; k < pieces[p].size(); ++k)
                std::fprintf(f, "%s[%.6f, %.6f]", k ? ", " : "", pieces[p][k].x, pieces[p][k].y);
            std::fprintf(f, "]");
        }
        std::fprintf(f, "]}%s\n", i + 1 < pile.size() ? "," : "");
    }
    std::fprintf(f, "]}\n");
    return std::fclose(f) == 0;
}

struct Sample {
    std::vector<double> ms;
    double Min() const { return *std::min_element(ms.begin(), ms.end()); }
    double Median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Interleaved rounds, so a busy machine slows every variant alike.
void Compare(int rounds, Sample& bare, Sample& ours, Sample& frames) {
    for (int r = 0; r < rounds; ++r) {
        bare.ms.push_back(TimeBare());
        ours.ms.push_back(TimeOurs(false));
        frames.ms.push_back(TimeOurs(true));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --peers: no table, only the interleaved comparison as one JSON line (for run_peers.sh).
    bool peers = false;
    int rounds = 7;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--peers")
            peers = true;
        else if (a.rfind("--dump-pile=", 0) == 0)
            return DumpPile(a.substr(12)) ? 0 : 1;
        else if (a.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(a.c_str() + 9));
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    if (!peers) {
        benchmark::Initialize(&n, args.data());
        if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    Sample bare, ours, frames;
    Compare(rounds, bare, ours, frames);
    if (peers) {
        std::printf(
            "{\"bricks\": %d, \"steps\": %d, \"bare_ms\": %.3f, \"ours_ms\": %.3f, \"frames_ms\": %.3f}\n",
            kBricks, kSteps, bare.Median(), ours.Median(), frames.Median());
        return 0;
    }
    std::printf("\n%d bricks, %d steps of %.2f s, %d interleaved rounds (median / best, ms):\n", kBricks,
                kSteps, kDt, rounds);
    std::printf("  the same world on both sides: %d of %d bodies differ after the steps\n", DifferingBodies(),
                static_cast<int>(OurWorld().size()));
    std::printf("  bare Box2D             %8.2f / %8.2f\n", bare.Median(), bare.Min());
    std::printf("  ours, Physics2D::Step  %8.2f / %8.2f   ratio %.3fx / %.3fx\n", ours.Median(), ours.Min(),
                ours.Median() / bare.Median(), ours.Min() / bare.Min());
    std::printf("  ours, Scene::Step      %8.2f / %8.2f   ratio %.3fx / %.3fx\n", frames.Median(),
                frames.Min(), frames.Median() / bare.Median(), frames.Min() / bare.Min());
    return 0;
}
