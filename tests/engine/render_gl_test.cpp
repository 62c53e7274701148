// The renderer on a real GL context (SDL's offscreen driver, Mesa llvmpipe):
// what lands on which pixel, back-face culling, blending, batching by material,
// lines, particles and UI draw lists with clipping. Skipped when no offscreen
// context can be made. Set RENDER_TEST_SHOTS=dir to keep the frames as PNGs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/DrawList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WorldCover.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRenderer.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;

namespace {

// Builds the runtime options for the fixture. 180 by 320 is the target size the tests below count
// on when they check a frame's width, height and fixed pixel positions.
RuntimeOptions SmallWindow() {
    RuntimeOptions o = testsupport::WithWindow(180, 320);
    o.window->multisample = 1;  // exact pixels for the checks
    return o;
}

class RenderGL : public testsupport::RuntimeTest {
  protected:
    RenderGL() : RuntimeTest(SmallWindow()) {}
    void SetUp() override {
        if (!runtime().windowOpen()) GTEST_SKIP() << "no offscreen GL context: " << runtime().windowError();
        RegisterRenderComponents();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->set_position({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = Color(0.1f, 0.1f, 0.1f, 1);
    }

    // Advances the scene by one sixtieth of a second, which also renders it, then copies the
    // result into a new texture. The order matters: reading first would return the frame before
    // the test's latest changes. The name is used just for the optional PNG, and a failed save
    // does not affect the test result.
    std::shared_ptr<Texture> Frame(const char* name) {
        Scene::Current().Step(1.0f / 60);
        auto t = std::make_shared<Texture>();
        EXPECT_TRUE(RenderSystem::ReadPixels(*t));
        if (const char* dir = std::getenv("RENDER_TEST_SHOTS")) {
            std::string err;
            SavePng(*t, std::string(dir) + "/" + name + ".png", err);
        }
        return t;
    }
    // Projects a world point through the camera and reads the pixel there, so a check passes when
    // projection and rasterising agree. The screen point is used as a pixel index without flipping
    // y, and the cast drops the fraction. The point has to be inside the view.
    Color At(const Texture& t, Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return t.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    static std::shared_ptr<Material> Solid(Color c, const char* shader = "Standard") {
        auto m = std::make_shared<Material>(shader);
        // The shader is chosen by name and may have no colour property, in which case the colour
        // argument is ignored.
        if (m->HasProperty("_Color")) m->set_color(c);
        return m;
    }
    // Creates an object with a mesh and a material at a position. Both are set through the shared
    // setters, so passing one pointer to several calls makes the renderers share it, which the
    // batching test depends on. Callers use the returned pointer for further changes and never
    // delete it.
    static GameObject* Shape(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m,
                             Vector3 pos) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<MeshFilter>()->set_sharedMesh(std::move(mesh));
        g->AddComponent<MeshRenderer>()->set_sharedMaterial(std::move(m));
        g->transform()->set_position(pos);
        return g;
    }

    Camera* camera = nullptr;
};

TEST_F(RenderGL, LitShapesLandWhereTheCameraSaysAndBackFacesAreCulled) {
    Shape("Red", Mesh::Cube(), Solid(Color(1, 0, 0, 1)), {-1.5f, 2, 0});
    // A quad facing the camera, and one turned away from it.
    Shape("Front", Mesh::Quad(), Solid(Color(0, 1, 0, 1), "Unlit"), {1.5f, 2, 0});
    GameObject* back = Shape("Back", Mesh::Quad(), Solid(Color(0, 0, 1, 1), "Unlit"), {1.5f, -2, 0});
    // Half a turn about y points the quad's front away from the camera, while its area on screen
    // stays the same. An empty result there is due to culling and not to position.
    back->transform()->set_rotation(Quaternion::Euler(0, 180, 0));
    auto t = Frame("lit_and_culled");
    EXPECT_EQ(t->width, 180);
    EXPECT_EQ(t->height, 320);
    // The cube is centred on z 0, so z -0.5 is the middle of its near face. The Standard material
    // is shaded, hence the loose limits; the Unlit quads are compared with almost exact values.
    Color red = At(*t, {-1.5f, 2, -0.5f});
    EXPECT_GT(red.r, 0.5f);
    EXPECT_LT(red.g, 0.2f);
    EXPECT_LT(red.b, 0.3f);
    Color green = At(*t, {1.5f, 2, 0});
    EXPECT_NEAR(green.g, 1, 0.02);
    EXPECT_LT(green.r, 0.05f);
    Color culled = At(*t, {1.5f, -2, 0});
    EXPECT_NEAR(culled.b, 0.1f, 0.02);  // background shows through
    // The first camera clears to its background colour.
    EXPECT_NEAR(t->GetPixel(2, 2).r, 0.1f, 0.02);
}

TEST_F(RenderGL, RenderersSharingAMaterialAreOneDrawCall) {
    auto a = Solid(Color(1, 0.42f, 0.35f, 1)), b = Solid(Color(0.25f, 0.66f, 0.96f, 1));
    auto brick =
        Mesh::ExtrudedPolygon({{-0.4f, -0.2f}, {0.4f, -0.2f}, {0.3f, 0.2f}, {-0.3f, 0.2f}}, 0.4f, 0.05f);
    // Five columns and eight rows: i = 39 lands at x = -2 + 4 = 2 and y = -4 + 7 = 3. Odd and even
    // bricks alternate between the two materials, so neighbours in creation order never share one,
    // and each brick has its own rotation. Two draw calls therefore require grouping by material
    // across differing transforms.
    for (int i = 0; i < 40; ++i) {
        GameObject* g = Shape("Brick", brick, i % 2 ? a : b, {-2.0f + (i % 5), -4.0f + (i / 5), 0});
        g->transform()->set_rotation(Quaternion::Euler(0, 0, i * 9.0f));
    }
    Frame("batched");
    EXPECT_EQ(RenderSystem::stats().drawCalls, 2);
    EXPECT_EQ(RenderSystem::stats().renderers, 40);
    // A change to one shared material does not split the batch.
    a->set_color(Color(1, 1, 0, 1));
    // The count is again 2 and not 4, so the statistics describe the latest frame and are not a
    // running total.
    Frame("batched_again");
    EXPECT_EQ(RenderSystem::stats().drawCalls, 2);
}

// The overlay's text is built while a frame is drawn, before that frame has
// counted anything: it shows the last whole frame's draw calls.
TEST_F(RenderGL, TheDebugOverlayShowsTheRealDrawCallCount) {
    struct Off {
        ~Off() { DebugOverlay::Disable(); }
    } off;
    DebugOverlay::Enable("V1_K19_P1");
    auto brick = Mesh::Quad(0.5f, 0.5f);
    std::vector<std::shared_ptr<Material>> materials;
    auto drawsShown = [] {
        std::string f = DebugOverlay::figures();
        size_t end = f.find(" DRAWS");
        size_t start = f.rfind(' ', end - 1);
        return end == std::string::npos ? -1 : std::stoi(f.substr(start + 1, end - start - 1));
    };
    for (int kinds : {1, 3, 6}) {
        SCOPED_TRACE(std::to_string(kinds) + " materials");
        while (static_cast<int>(materials.size()) < kinds) {
            materials.push_back(
                Solid(Color(0.1f * static_cast<float>(materials.size()), 0.5f, 0.5f, 1), "Unlit"));
            Shape("Quad", brick, materials.back(), {-2.0f + static_cast<float>(materials.size()), 0, 0});
        }
        Frame("overlay");
        const int drawn = RenderSystem::stats().drawCalls;
        EXPECT_GT(drawn, kinds);  // the materials and the overlay's own
        Frame("overlay_next");
        EXPECT_EQ(drawsShown(), drawn) << DebugOverlay::figures();
    }
}

TEST_F(RenderGL, TransparentAndAdditiveBlendOverWhatIsBehind) {
    Shape("Red", Mesh::Quad(4, 4), Solid(Color(1, 0, 0, 1), "Unlit"), {0, 0, 1});
    auto glass = Solid(Color(1, 1, 1, 0.5f), "Unlit");
    glass->blend = BlendMode::Transparent;
    // Blending mixes with what is already in the frame, so the glass must be drawn after the red
    // quad behind it.
    glass->renderQueue = 3000;
    Shape("Glass", Mesh::Quad(1, 1), glass, {-1, 0, 0});
    auto t = Frame("blend");
    Color c = At(*t, {-1, 0, 0});
    // Half white over red gives red 0.5 * 1 + 0.5 * 1 = 1 and green 0.5 * 1 + 0.5 * 0 = 0.5. Green
    // is the telling channel: it would be 1 without blending and 0 without the glass.
    EXPECT_NEAR(c.r, 1, 0.02);
    EXPECT_NEAR(c.g, 0.5f, 0.03);
    // The glass spans x from -1.5 to -0.5, so this point is on the bare part of the red quad,
    // which reaches from -2 to 2.
    Color behind = At(*t, {1, 0.5f, 1});
    EXPECT_NEAR(behind.g, 0, 0.02);
}

TEST_F(RenderGL, LinesAndParticlesAreDrawn) {
    GameObject* l = GameObject::Create("RedLine");
    auto* line = l->AddComponent<LineRenderer>();
    line->SetPositions({{-3, 3, 0}, {3, 3, 0}});
    line->startWidth = line->endWidth = 0.3f;
    line->startColor = line->endColor = Color(1, 0.23f, 0.31f, 1);

    GameObject* fx = GameObject::Create("Puff");
    // The object stays inactive while the particle system is configured, so that its first active
    // step already sees the burst and the other settings.
    fx->SetActive(false);
    fx->transform()->set_position({0, -2, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->set_sharedMaterial(std::make_shared<Material>("Particles"));
    ps->startSpeed = 0;
    ps->startSize = 1.5f;
    ps->startLifetime = 5;
    // With no continuous emission, the burst at time 0 is the sole source of particles, and a
    // lifetime of 5 seconds far outlasts the single step. That makes the count exactly 4. Zero
    // speed and a disabled shape keep them all on the object's position, where the glow is
    // sampled.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0, 4}};
    ps->shape.enabled = false;
    fx->SetActive(true);
    auto t = Frame("lines_particles");
    Color onLine = At(*t, {0, 3, 0});
    EXPECT_GT(onLine.r, 0.9f);
    EXPECT_LT(onLine.g, 0.35f);
    EXPECT_EQ(ps->particleCount(), 4);
    Color glow = At(*t, {0, -2, 0});
    EXPECT_GT(glow.r, 0.5f);  // four soft dots added over the dark background
    // A particle of size 1.5 reaches 0.75 from its centre, so 2.5 units to the side is plain
    // background.
    Color outside = At(*t, {2.5f, -2, 0});
    EXPECT_NEAR(outside.r, 0.1f, 0.02);
}

TEST_F(RenderGL, UIListsDrawOverTheSceneWithClipping) {
    Shape("Red", Mesh::Quad(20, 20), Solid(Color(1, 0, 0, 1), "Unlit"), {0, 0, 1});
    // Static because the provider lambda captures nothing and hands out a pointer to the list,
    // which must stay valid while the frame is drawn. It keeps its content between runs in one
    // process, hence the clear.
    static DrawList list;
    list.Clear();
    UIMesh panel;
    panel.AddQuad({10, 10}, {90, 90}, {0, 0}, {1, 1}, Color(0, 1, 0, 1));
    list.Append(panel);
    UIMesh clipped;
    clipped.AddQuad({100, 200}, {170, 300}, {0, 0}, {1, 1}, Color(0, 0, 1, 1));
    // The clip rectangle is x, y, width, height, so it keeps x from 100 to 130 of a quad that
    // reaches 170. Of the probes below, x = 110 is inside it and x = 150 is in the removed part.
    list.Append(clipped, true, {100, 200, 30, 100});  // only the left part shows
    DrawLists::SetProvider([](std::vector<const DrawList*>& out) { out.push_back(&list); });
    auto t = Frame("ui");
    // UI positions are bottom-left based; pixels read top-left based.
    auto px = [&](int x, int yUp) { return t->GetPixel(x, t->height - 1 - yUp); };
    EXPECT_NEAR(px(50, 50).g, 1, 0.02);
    EXPECT_NEAR(px(50, 50).r, 0, 0.02);
    EXPECT_NEAR(px(110, 250).b, 1, 0.02);
    EXPECT_NEAR(px(150, 250).r, 1, 0.02);  // clipped away: the scene shows
    EXPECT_NEAR(px(5, 5).r, 1, 0.02);
    // The two panels differ in clipping, so they stay separate draw calls.
    EXPECT_EQ(RenderSystem::stats().uiDrawCalls, 2);
}

// A window over the scene holds the world: the cameras draw once, that
// picture stands in for them after (pixel for pixel, with or without
// multisampling) while the UI stays live, until it is refreshed or let go.
TEST_F(RenderGL, AHeldWorldIsDrawnOnceAndKeptUnderALiveUI) {
    for (int samples : {1, 4}) {
        SCOPED_TRACE("samples " + std::to_string(samples));
        RenderSystem::SetMultisample(samples);
        GameObject* cube = Shape("Red", Mesh::Cube(), Solid(Color(1, 0, 0, 1), "Unlit"), {-2, 2, 0});
        static DrawList list;
        auto ui = [](Color c) {
            list.Clear();
            UIMesh m;
            m.AddQuad({10, 10}, {60, 60}, {0, 0}, {1, 1}, c);
            list.Append(m);
        };
        ui(Color(0, 1, 0, 1));
        DrawLists::SetProvider([](std::vector<const DrawList*>& out) { out.push_back(&list); });
        auto live = Frame("held_live");
        EXPECT_FALSE(RenderSystem::stats().worldFromKept);
        const int liveDraws = RenderSystem::stats().drawCalls;

        GameObject* window = GameObject::Create("Window");
        window->AddComponent<WorldCover>();
        EXPECT_TRUE(RenderSystem::worldHeld());
        auto first = Frame("held_first");  // drawn as ever, and kept
        EXPECT_FALSE(RenderSystem::stats().worldFromKept);
        // The cube moves and the UI changes behind and on the window.
        cube->transform()->set_position({2, -2, 0});
        ui(Color(0, 0, 1, 1));
        auto kept = Frame("held_kept");
        EXPECT_TRUE(RenderSystem::stats().worldFromKept);
        EXPECT_EQ(RenderSystem::stats().renderers, 0);
        EXPECT_EQ(RenderSystem::stats().drawCalls, 2);  // the kept world and the UI
        EXPECT_GE(liveDraws, 2);
        int differ = 0;
        for (int y = 0; y < kept->height; ++y)
            for (int x = 0; x < kept->width; ++x) {
                const bool underUI =
                    x >= 10 && x < 60 && kept->height - 1 - y >= 10 && kept->height - 1 - y < 60;
                if (underUI) continue;
                differ += kept->GetPixel(x, y) != first->GetPixel(x, y);
            }
        EXPECT_EQ(differ, 0) << "pixels of the kept world that changed";
        EXPECT_GT(At(*kept, {-2, 2, -0.5f}).r, 0.9f);                   // where the cube was
        EXPECT_NEAR(At(*kept, {2, -2, -0.5f}).r, 0.1f, 0.02);           // not where it went
        EXPECT_NEAR(kept->GetPixel(30, kept->height - 30).b, 1, 0.02);  // the live UI
        EXPECT_EQ(live->GetPixel(30, live->height - 30), first->GetPixel(30, first->height - 30));

        RenderSystem::RefreshWorld();
        auto refreshed = Frame("held_refreshed");
        EXPECT_FALSE(RenderSystem::stats().worldFromKept);
        EXPECT_GT(At(*refreshed, {2, -2, -0.5f}).r, 0.9f);
        Frame("held_again");
        EXPECT_TRUE(RenderSystem::stats().worldFromKept);

        // A UI list placed in the world is tested against its depth: drawn live.
        static DrawList inWorld;
        inWorld.Clear();
        inWorld.worldSpace = true;
        DrawLists::SetProvider([](std::vector<const DrawList*>& out) {
            out.push_back(&list);
            out.push_back(&inWorld);
        });
        Frame("held_world_list");
        EXPECT_FALSE(RenderSystem::stats().worldFromKept);
        DrawLists::SetProvider([](std::vector<const DrawList*>& out) { out.push_back(&list); });
        // A new target size drops the picture.
        Frame("held_before_resize");
        RenderSystem::SetTargetSize(200, 320);
        Frame("held_resized");
        EXPECT_FALSE(RenderSystem::stats().worldFromKept);
        RenderSystem::SetTargetSize(180, 320);

        // Closing the window lets go: the world is drawn live again.
        Destroy(window);
        Frame("held_closing");
        EXPECT_FALSE(RenderSystem::worldHeld());
        cube->transform()->set_position({-2, -2, 0});
        auto after = Frame("held_released");
        EXPECT_FALSE(RenderSystem::stats().worldFromKept);
        EXPECT_GT(At(*after, {-2, -2, -0.5f}).r, 0.9f);
        Destroy(cube);
    }
    RenderSystem::SetMultisample(1);
}

// A lost context takes every GL object with it (a browser may take a page's
// context back): on a fresh context, as a restored one is, the renderer makes
// its shaders, buffers, targets and textures again and the same frame comes
// back, whether the world was live or held under a window.
TEST_F(RenderGL, AFreshContextAfterALossDrawsTheSameFrame) {
    struct Case {
        const char* name;
        int samples;
        bool held;
    };
    const Case cases[] = {{"plain", 1, false}, {"multisampled", 4, false}, {"held world", 4, true}};
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSystem::SetMultisample(c.samples);
        auto checker = std::make_shared<Texture>(2, 2);
        for (int i = 0; i < 4; ++i)
            checker->SetPixel(i % 2, i / 2, i % 3 ? Color(1, 0.8f, 0, 1) : Color(0, 0.3f, 1, 1));
        checker->linear = false;
        auto textured = Solid(Color(1, 1, 1, 1), "Unlit");
        textured->set_mainTexture(checker);
        GameObject* lit = Shape("Lit", Mesh::Cube(), Solid(Color(1, 0, 0, 1)), {-1.5f, 2, 0});
        GameObject* quad = Shape("Textured", Mesh::Quad(3, 3), textured, {1, -1.5f, 0});
        static DrawList list;
        list.Clear();
        UIMesh panel;
        panel.texture = checker;
        panel.AddQuad({10, 10}, {70, 70}, {0, 0}, {1, 1}, Color(1, 1, 1, 1));
        list.Append(panel);
        DrawLists::SetProvider([](std::vector<const DrawList*>& out) { out.push_back(&list); });
        GameObject* cover = nullptr;
        if (c.held) {
            cover = GameObject::Create("Window");
            cover->AddComponent<WorldCover>();
        }
        Frame("lost_before_warmup");
        auto before = Frame("lost_before");

        SDL_GLContext old = SDL_GL_GetCurrentContext();
        SDL_GLContext fresh = SDL_GL_CreateContext(window);
        ASSERT_NE(fresh, nullptr) << SDL_GetError();
        RenderSystem::ContextLost();
        EXPECT_FALSE(RenderSystem::active());
        std::string error;
        ASSERT_TRUE(RenderSystem::ContextRestored(error)) << error;
        auto restored = std::make_shared<Texture>();
        ASSERT_TRUE(RenderSystem::ReadPixels(*restored));  // drawn at once, before any step
        auto after = Frame("lost_after");

        for (const auto& [what, t] :
             {std::pair{"at the restore", restored}, std::pair{"a frame later", after}}) {
            SCOPED_TRACE(what);
            ASSERT_EQ(t->width, before->width);
            ASSERT_EQ(t->height, before->height);
            int differ = 0;
            for (int y = 0; y < t->height; ++y)
                for (int x = 0; x < t->width; ++x) differ += t->GetPixel(x, y) != before->GetPixel(x, y);
            EXPECT_EQ(differ, 0) << "pixels that differ from the frame before the loss";
        }

        // Back to the window's own context for the rest of the run.
        RenderSystem::ContextLost();
        SDL_GL_MakeCurrent(window, old);
        SDL_GL_DeleteContext(fresh);
        ASSERT_TRUE(RenderSystem::ContextRestored(error)) << error;
        if (cover) Destroy(cover);
        Destroy(lit);
        Destroy(quad);
        DrawLists::SetProvider(nullptr);
        Frame("lost_cleared");
    }
    RenderSystem::SetMultisample(1);
}

// A window of any shape shows the game's 9:16 column centred: the camera
// draws into it, a screen-space canvas (with a scaler) fits it, and the bars
// beside it show the camera's background colour and nothing else.
TEST_F(RenderGL, TheSceneAndTheCanvasKeepToTheColumnAtEverySize) {
    RegisterUIComponents();
    Shape("Scene", Mesh::Quad(500, 500), Solid(Color(1, 0, 0, 1), "Unlit"), {0, 0, 1});
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    // The canvas's top half, in green; the scene shows below it.
    GameObject* top = GameObject::Create("Top", root->transform());
    RectTransform* rt = RectTransform::Ensure(top);
    rt->set_anchorMin({0, 0.5f});
    rt->set_anchorMax({1, 1});
    // A zero size delta makes the rectangle match its anchors exactly: full width, and from half
    // height to the top of the canvas.
    rt->set_sizeDelta({0, 0});
    top->AddComponent<Image>()->color = Color(0, 1, 0, 1);
    // The toolkit's own lists (the fixture's tear-down drops its provider).
    DrawLists::SetProvider([](std::vector<const DrawList*>& out) {
        // The renderer receives pointers into this vector, so it must outlive the call. Pointers
        // are taken after the lists are built, since growing the vector would move its elements.
        static std::vector<DrawList> lists;
        BuildUIDrawLists(lists);
        for (const DrawList& l : lists) out.push_back(&l);
    });

    struct Case {
        int w, h;
        int columnX, columnW;  // 9:16 of the height, never wider than the target
    };
    // The width is rounded to the nearest pixel and the left edge rounds down. At 1080 by 1350,
    // 1350 * 9 / 16 = 759.375 gives 759, and (1080 - 759) / 2 = 160.5 gives 160. At 960 by 540,
    // 303.75 gives 304 and the edge is 328. At 1080 by 2340 the result, 1316, exceeds the target,
    // so the column is the full 1080.
    const Case cases[] = {
        {540, 960, 0, 540}, {1080, 2340, 0, 1080}, {1080, 1350, 160, 759}, {960, 540, 328, 304}};
    Screen::set_columnAspect(9.0f / 16.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        RenderSystem::SetTargetSize(c.w, c.h);
        EXPECT_EQ(Screen::columnX(), c.columnX);
        EXPECT_EQ(Screen::columnWidth(), c.columnW);
        EXPECT_EQ(camera->pixelX(), c.columnX);
        EXPECT_EQ(camera->pixelWidth(), c.columnW);
        EXPECT_NEAR(camera->aspect(), static_cast<float>(c.columnW) / c.h, 1e-5);
        auto t = Frame(("column_" + std::to_string(c.w) + "x" + std::to_string(c.h)).c_str());
        ASSERT_EQ(t->width, c.w);
        // The canvas's corners are the column's (UI points count up from the bottom-left).
        auto corners = rt->GetWorldCorners();
        EXPECT_NEAR(corners[0].x, c.columnX, 0.5f);
        EXPECT_NEAR(corners[2].x, c.columnX + c.columnW, 0.5f);
        EXPECT_NEAR(corners[2].y, c.h, 0.5f);
        // The camera's view edges are the column's.
        EXPECT_NEAR(camera->ViewportToScreenPoint({0, 0.5f, 10}).x, c.columnX, 1e-3);
        EXPECT_NEAR(camera->ViewportToScreenPoint({1, 0.5f, 10}).x, c.columnX + c.columnW, 1e-3);
        EXPECT_NEAR(camera->ScreenToViewportPoint({c.columnX + c.columnW * 0.25f, 0, 10}).x, 0.25f, 1e-4);
        int upper = c.h / 4, lower = c.h * 3 / 4;  // rows, top-left based
        // Probes sit just inside both edges and in the middle. For the 1080 by 1350 case the
        // column covers pixels 160 to 918 and the probes are 162, 539 and 916.
        for (int x : {c.columnX + 2, c.columnX + c.columnW / 2, c.columnX + c.columnW - 3}) {
            EXPECT_NEAR(t->GetPixel(x, upper).g, 1, 0.02) << "canvas at " << x;
            EXPECT_NEAR(t->GetPixel(x, lower).r, 1, 0.02) << "scene at " << x;
        }
        // Bars exist just when the column is narrower than the target. In the same case the bar
        // probes are 1, 158, 920 and 1078, which catches either the scene or the canvas spilling
        // over an edge.
        if (c.columnX > 0)
            for (int x : {1, c.columnX - 2, c.columnX + c.columnW + 1, c.w - 2})
                for (int y : {upper, lower}) {
                    Color bar = t->GetPixel(x, y);
                    EXPECT_NEAR(bar.r, 0.1f, 0.02) << "bar at " << x << ", " << y;
                    EXPECT_NEAR(bar.g, 0.1f, 0.02) << "bar at " << x << ", " << y;
                }
    }
    // Column aspect and target size are static state shared with the other tests, which expect a
    // 180 by 320 frame, so both are put back.
    Screen::set_columnAspect(0);
    RenderSystem::SetTargetSize(180, 320);
}

TEST_F(RenderGL, ScreenshotsAreWrittenAsPngOfTheTargetSize) {
    Shape("Red", Mesh::Cube(), Solid(Color(1, 0, 0, 1)), {0, 0, 0});
    Frame("png");
    testsupport::ScratchDir scratch("render-gl-shot");
    ASSERT_FALSE(scratch.path().empty()) << "no scratch folder";
    std::string file = (scratch.path() / "shot.png").string();
    std::string err;
    ASSERT_TRUE(RenderSystem::SaveScreenshot(file, err)) << err;
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    unsigned char head[24];
    ASSERT_EQ(std::fread(head, 1, 24, f), 24u);
    std::fclose(f);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    int w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    int h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 320);
    EXPECT_FALSE(RenderSystem::SaveScreenshot("/nonexistent-dir/x.png", err));
    EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
