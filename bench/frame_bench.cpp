// Frame cost of the renderer at 1080 x 1920, offscreen (Mesa llvmpipe when no
// GPU): a pile of 100 and of 300 extruded, bevelled, normal-mapped bricks in
// the four seat colours, with the background quad, four competitors, the two
// red lines, an impact puff and the debug overlay. Prints, side by side from
// one run, the median frame time (wall, with the GPU finished) and the median
// process CPU time per frame, the draw calls per frame, and how the cost grows
// from 100 to 300 bricks; then the same 300 bricks with a material instance
// each (no batching) to show what batching by material buys.
//
//   bench_frame_bench [frames] [--shot FILE]
//     frames: measured frames per case (default 120); --shot writes the
//     300-brick frame as a PNG, to look at.
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

using benchstats::Median;

namespace {

// Reads whichever POSIX clock it is given as seconds. The value means nothing alone: Run takes it
// before and after a frame and uses the difference, for the thread clock and the process clock
// alike.
double CpuSeconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A striped normal map, like a brick skin.
std::shared_ptr<Texture> StripeNormals() {
    // The size must stay a multiple of the 32-texel stripe period: 128 / 32 gives four whole waves
    // along each axis, so the wave at x = 128 equals the one at x = 0 and the repeated texture
    // shows no seam.
    const int n = 128;
    auto t = std::make_shared<Texture>(n, n);
    t->repeat = true;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float s = std::sin((x + y) * 2 * Mathf::PI / 32);
            Vector3 nn = Vector3{s * 0.5f, s * 0.5f, 1}.normalized();
            // Components in -1..1 are packed into the 0..1 of a colour. Where s is 0 the normal is
            // (0, 0, 1) and is stored as (0.5, 0.5, 1).
            t->SetPixel(x, y, Color(nn.x * 0.5f + 0.5f, nn.y * 0.5f + 0.5f, nn.z * 0.5f + 0.5f, 1));
        }
    return t;
}

// Eight outlines, convex and concave mixed, all listed counter-clockwise around their area; a new
// one should keep that winding. Run builds one mesh from each.
std::vector<std::vector<Vector2>> Outlines() {
    auto regular = [](int k, float r, float turn) {
        std::vector<Vector2> v;
        for (int i = 0; i < k; ++i) {
            float a = turn + i * 2 * Mathf::PI / k;
            v.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return v;
    };
    return {
        {{-0.6f, -0.3f}, {0.6f, -0.3f}, {0.6f, 0.3f}, {-0.6f, 0.3f}},
        {{-0.5f, -0.35f}, {0.5f, -0.35f}, {0, 0.45f}},
        {{0, 0}, {0.8f, 0}, {0.8f, 0.35f}, {0.35f, 0.35f}, {0.35f, 0.8f}, {0, 0.8f}},
        {{-0.6f, 0},
         {0.6f, 0},
         {0.6f, 0.3f},
         {0.2f, 0.3f},
         {0.2f, 0.7f},
         {-0.2f, 0.7f},
         {-0.2f, 0.3f},
         {-0.6f, 0.3f}},
        regular(5, 0.45f, 0.3f),
        regular(6, 0.42f, 0),
        regular(24, 0.4f, 0),
        {{-0.7f, -0.2f}, {0.7f, -0.2f}, {0.4f, 0.25f}, {-0.4f, 0.25f}},
    };
}

// One case to measure. Run's callers fill it by position, so the field order matters: {300, true,
// 4} is 300 bricks, a material each, 4 samples.
struct Scenario {
    int bricks;
    bool ownMaterials;
    int samples;
};

// The three times are medians over the measured frames, while the two counts are those read after
// the last frame.
struct Result {
    double wallMs, mainMs, cpuMs;
    int drawCalls, triangles;
};

// Empty means no picture is wanted. main sets it before the first Run.
std::string g_shot;

// Builds the scene from nothing, warms it up, then measures. The window must already be open,
// because the GL calls here need its context. Clearing the scene and resetting the time first
// keeps one case from carrying objects or clock into the next.
Result Run(const Scenario& sc, int frames) {
    Scene::Current().Clear(true);
    Time::Reset();
    RenderSystem::SetMultisample(sc.samples);

    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 60;

    // The pile: rows of bricks, a little jumbled, all on screen.
    int cols = 10;
    // Rounds up so a part-filled row still counts: 95 bricks would take 10 rows, as 100 do, and
    // 300 take 30.
    int rows = (sc.bricks + cols - 1) / cols;
    float pileH = rows * 0.75f;
    // The camera backs off with the pile but never nearer than 17 x 1.05. 100 bricks are 7.5 high
    // and seen from 17.85; 300 are 22.5 high and seen from 23.625, so a brick covers fewer pixels
    // in the larger case.
    camObj->transform()->set_position({0, pileH * 0.5f - 0.5f, -std::max(pileH, 17.0f) * 1.05f});

    Color seats[4];
    Color::FromHex("#FF6B5A", seats[0]);
    Color::FromHex("#3FA9F5", seats[1]);
    Color::FromHex("#4CC36A", seats[2]);
    Color::FromHex("#FFC531", seats[3]);
    auto skin = StripeNormals();
    // The batched cases depend on all bricks sharing these four objects.
    std::shared_ptr<Material> mats[4];
    for (int i = 0; i < 4; ++i) {
        mats[i] = std::make_shared<Material>("Standard");
        mats[i]->set_color(seats[i]);
        mats[i]->SetTexture("_BumpMap", skin);
        mats[i]->SetFloat("_Glossiness", 0.6f);
    }
    auto outlines = Outlines();
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (auto& o : outlines) meshes.push_back(Mesh::ExtrudedPolygon(o, 0.5f, 0.06f, 2));

    for (int i = 0; i < sc.bricks; ++i) {
        GameObject* g = GameObject::Create("Brick");
        int r = i / cols, c = i % cols;
        // Sines of the index stand in for random numbers, so every case and every run lays its
        // bricks out identically: at most 0.15 sideways here and 25 degrees of turn below.
        float jitter = std::sin(i * 12.9898f) * 0.15f;
        g->transform()->set_position({(c - (cols - 1) * 0.5f) * 1.25f + jitter, r * 0.75f, 0});
        g->transform()->set_rotation(Quaternion::Euler(0, 0, std::sin(i * 3.7f) * 25));
        g->AddComponent<MeshFilter>()->set_sharedMesh(meshes[static_cast<size_t>(i) % meshes.size()]);
        auto* mr = g->AddComponent<MeshRenderer>();
        mr->set_sharedMaterial(mats[i % 4]);
        // Called for its effect, with the result dropped: asking for material() gives this
        // renderer an instance of its own, which is what stops the bricks batching.
        if (sc.ownMaterials) mr->material();
    }

    // Background quad far behind, filling the view.
    auto bgMat = std::make_shared<Material>("Unlit");
    auto grad = std::make_shared<Texture>(4, 64);
    // Dividing by 63, not 64, makes the last row reach the second colour exactly.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 4; ++x)
            grad->SetPixel(x, y,
                           Color::Lerp(Color(0.81f, 0.94f, 1, 1), Color(0.56f, 0.83f, 1, 1), y / 63.0f));
    bgMat->set_mainTexture(grad);
    GameObject* bg = GameObject::Create("Bg");
    bg->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Quad(400, 700));
    bg->AddComponent<MeshRenderer>()->set_sharedMaterial(bgMat);
    bg->transform()->set_position({0, pileH * 0.5f, 150});

    // Four competitors above the pile, and the two red boundary lines.
    for (int i = 0; i < 4; ++i) {
        GameObject* body = GameObject::Create("Competitor");
        body->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Sphere(0.6f, 32, 16));
        auto m = std::make_shared<Material>("Standard");
        m->set_color(seats[i]);
        body->AddComponent<MeshRenderer>()->set_sharedMaterial(m);
        body->transform()->set_position({(i - 1.5f) * 3.0f, pileH + 1.5f, 0});
    }
    for (int side = -1; side <= 1; side += 2) {
        GameObject* l = GameObject::Create("RedLine");
        auto* line = l->AddComponent<LineRenderer>();
        line->SetPositions({{side * 7.0f, -1, 0}, {side * 7.0f, pileH + 3, 0}});
        line->startWidth = line->endWidth = 0.08f;
        line->startColor = line->endColor = Color(1, 0.23f, 0.31f, 1);
    }
    GameObject* fx = GameObject::Create("Puff");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->set_sharedMaterial(std::make_shared<Material>("Particles"));
    ps->startLifetime = 0.6f;
    ps->startSize = 0.4f;
    ps->startSpeed = 2;
    // At 40 a second living 0.6 s, the puff levels out at about 24 particles.
    ps->emission.rateOverTime = 40;
    fx->transform()->set_position({0, pileH, -1});

    // Warm up: uploads, caches, the particle system filling.
    for (int i = 0; i < 30; ++i) Scene::Current().Step(1.0f / 60);
    // Waits for the GPU to finish the warm-up frames, which would otherwise be charged to the
    // first measured one.
    glFinish();

    std::vector<double> wall, main, cpu;
    Result r{};
    for (int i = 0; i < frames; ++i) {
        auto w0 = std::chrono::steady_clock::now();
        double p0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        double t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        Scene::Current().Step(1.0f / 60);
        // Read before glFinish, so the main thread's figure leaves out the wait for the GPU; the
        // wall and process figures are read after it and include the rasterising.
        main.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0) * 1000.0);
        glFinish();  // count the rasterising too
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
        cpu.push_back((CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0) * 1000.0);
        r.drawCalls = RenderSystem::stats().drawCalls;
        r.triangles = RenderSystem::stats().triangles;
    }
    // Of main's five cases only 300 shared-material bricks with multisampling pass this test, so
    // the file is written once, after the timing is over.
    if (!g_shot.empty() && sc.bricks == 300 && !sc.ownMaterials && sc.samples > 1) {
        std::string err;
        if (!RenderSystem::SaveScreenshot(g_shot, err))
            std::fprintf(stderr, "frame_bench: %s\n", err.c_str());
    }
    r.wallMs = Median(wall);
    r.mainMs = Median(main);
    r.cpuMs = Median(cpu);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Anything not taken as --shot with its file is read as the frame count. atoi gives 0 for
        // text that is no number, and the floor of 10 then applies.
        if (a == "--shot" && i + 1 < argc)
            g_shot = argv[++i];
        else
            frames = std::max(10, std::atoi(argv[i]));
    }
    Debug::SetConsoleEnabled(false);
    Runtime runtime;  // the window and every scenario's scene live in it
    RegisterRenderComponents();
    WindowOptions o;
    o.offscreen = true;
    o.width = 1080;
    o.height = 1920;
    std::string error;
    // Nothing before this may call GL; without a window the program ends with status 1.
    if (!Window::Open(o, error)) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        return 1;
    }
    DebugOverlay::Enable(DebugOverlay::VersionLabel("bench"));
    std::printf("frame_bench: %dx%d offscreen on %s, %d frames per case, 4x multisampling\n",
                RenderSystem::targetWidth(), RenderSystem::targetHeight(),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frames);

    // The cases run one after another with the same frame count. Each later ratio compares two
    // that differ in one field of Scenario.
    Result r100 = Run({100, false, 4}, frames);
    Result r300 = Run({300, false, 4}, frames);
    Result own = Run({300, true, 4}, frames);
    Result r100s = Run({100, false, 1}, frames);
    Result r300s = Run({300, false, 1}, frames);

    std::printf(
        "medians per frame: wall time with the GPU finished; main-thread CPU (scene, batching,\n"
        "GL submission); process CPU (all threads, llvmpipe's rasteriser included)\n");
    std::printf("%-38s %10s %10s %10s %7s %10s\n", "scene", "frame ms", "main ms", "cpu ms", "draws",
                "triangles");
    auto row = [](const char* name, const Result& r) {
        std::printf("%-38s %10.2f %10.2f %10.2f %7d %10d\n", name, r.wallMs, r.mainMs, r.cpuMs, r.drawCalls,
                    r.triangles);
    };
    row("100 bricks, batched, 4x MSAA", r100);
    row("300 bricks, batched, 4x MSAA", r300);
    row("300 bricks, a material each, 4x MSAA", own);
    row("100 bricks, batched, no MSAA", r100s);
    row("300 bricks, batched, no MSAA", r300s);
    // Cost in proportion to bricks would show x3.00; a fixed cost per frame pulls it lower. With 4
    // ms and 6 ms it prints x1.50, and the next line gives (6 - 4) / 200 = 0.010 ms per extra
    // brick.
    std::printf("300 / 100 bricks (bricks x3.00): frame x%.2f, main thread x%.2f, process cpu x%.2f\n",
                r300.wallMs / r100.wallMs, r300.mainMs / r100.mainMs, r300.cpuMs / r100.cpuMs);
    std::printf("per extra brick: %.3f ms frame, %.3f ms main thread\n", (r300.wallMs - r100.wallMs) / 200,
                (r300.mainMs - r100.mainMs) / 200);
    std::printf("multisampling: 300 bricks cost x%.2f of the same frame without it\n",
                r300.wallMs / r300s.wallMs);
    // Below x1.00 means the shared materials made the frame quicker.
    std::printf("batching: %d draws instead of %d, frame time x%.2f of unbatched\n", r300.drawCalls,
                own.drawCalls, r300.wallMs / own.wallMs);
    // Only printed: a NO leaves the exit status at 0.
    std::printf("draw calls under 40: %s\n", r300.drawCalls < 40 && r100.drawCalls < 40 ? "yes" : "NO");

    // The last case's objects are still in the scene, and are cleared while the window they were
    // drawn in is open.
    Scene::Current().Clear(true);
    Window::Close();
    return 0;
}
