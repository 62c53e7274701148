// The open skin shop, frame by frame, on the main thread, side by side in one
// run with the hall it covers: the shop at rest (twelve cells, owned skins'
// lights turning), the shop while its grid scrolls (the content moved 24 canvas
// units a frame, 600 down and back: the five rows of bricks need one row of
// cells drawn again each way), the
// frame a tab switch lands in, and the hall alone before the shop opens.
// Main-thread CPU time per frame; median and max over the samples. The aim is
// a frame of the open shop under 2 ms. Frames are drawn offscreen at the
// window's 540 x 960 (UI meshes, text layout and new glyphs included);
// `--headless` leaves drawing out.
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
#include "engine/render/RenderSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRenderer.h"
#include "game/GameMain.h"
#include "screens/UIHall.h"
#include "screens/UISkin.h"
#include "ui/UIMgr.h"

using benchstats::CpuMs;
using benchstats::Max;
using benchstats::Median;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

GameMain* Game() {
    static GameMain* gm = [] {
        GameMain* g = benchgame::StartScene("stackgame-skin-shop-bench");
        // A few owned skins, so lights turn in the grid.
        UserData& ud = UserData::Instance();
        for (const char* key : {"2003", "2005", "2010"}) ud.SeveBrickSkin(key);
        ud.SeveInfo(GameInfo::Gold, 5000);
        return g;
    }();
    return gm;
}

double Frame() {
    double t0 = CpuMs();
    engine::Scene::Current().Step(kFrame);
    return CpuMs() - t0;
}

// The toolkit's share of a drawn frame: walking the canvases, meshing every
// graphic and batching the draw lists (what the renderer then submits to GL).
double BuildLists() {
    static std::vector<engine::DrawList> lists;
    double t0 = CpuMs();
    engine::BuildUIDrawLists(lists);
    return CpuMs() - t0;
}

KwBasic::UI::UIMgr* Mgr(GameMain& gm) {
    return dynamic_cast<KwBasic::UI::UIMgr*>(gm.UIMgr.get());
}

engine::Button* HallButton(GameMain& gm, const std::string& name) {
    auto* hall = dynamic_cast<UIHall*>(Mgr(gm)->GetUIByPath(UIHall::Path));
    if (!hall) return nullptr;
    for (auto& b : hall->M_Buttons)
        if (b && b->gameObject()->name() == name) return b.get();
    return nullptr;
}

struct Samples {
    std::vector<double> hall, opening, rest, scrolling, tabFrame, hallLists, shopLists;
    int hallDraws = 0, hallUIDraws = 0, shopDraws = 0, shopUIDraws = 0;
    int renders = 0, scrollFrames = 0;
};
Samples g_samples;

void BM_SkinShopFrames(benchmark::State& state) {
    GameMain* gm = Game();
    if (!gm) {
        state.SkipWithError("the start scene could not be built");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) Frame();
        for (int i = 0; i < 10; ++i) g_samples.hall.push_back(Frame());
        g_samples.hallLists.push_back(BuildLists());
        g_samples.hallDraws = engine::RenderSystem::stats().drawCalls;
        g_samples.hallUIDraws = engine::RenderSystem::stats().uiDrawCalls;
        engine::Button* skin = HallButton(*gm, "skin");
        if (!skin) {
            state.SkipWithError("no skin button in the hall");
            return;
        }
        double p0 = CpuMs();
        skin->Press();
        double press = CpuMs() - p0;
        g_samples.opening.push_back(press + Frame());
        auto* shop = dynamic_cast<UISkin*>(Mgr(*gm)->GetUIByPath(UISkin::Path));
        if (!shop || !shop->m_List) {
            state.SkipWithError("the shop did not open");
            return;
        }
        for (int i = 0; i < 30; ++i) Frame();  // the panel's grow-in
        for (int i = 0; i < 30; ++i) g_samples.rest.push_back(Frame());
        for (int i = 0; i < 10; ++i) g_samples.shopLists.push_back(BuildLists());
        g_samples.shopDraws = engine::RenderSystem::stats().drawCalls;
        g_samples.shopUIDraws = engine::RenderSystem::stats().uiDrawCalls;
        // Scroll down through the five rows and back up.
        KwBasic::UI::CircularList* list = shop->m_List.get();
        auto draw = list->_onRender;
        bool counting = true;
        list->_onRender = [draw, &counting](int cell, int data, engine::Vector3 pos) {
            if (counting) ++g_samples.renders;
            draw(cell, data, pos);
        };
        engine::RectTransform* content = list->_container.get();
        for (int dir : {1, -1})
            for (int i = 0; i < 25; ++i) {
                engine::Vector2 p = content->anchoredPosition();
                content->set_anchoredPosition({p.x, p.y + 24.0f * static_cast<float>(dir)});
                g_samples.scrolling.push_back(Frame());
                ++g_samples.scrollFrames;
            }
        counting = false;
        // A tab switch: the player skins, then back to the bricks.
        for (int tab : {0, 1}) {
            double t0 = CpuMs();
            shop->toggles[static_cast<size_t>(tab)]->set_isOn(true);
            double t = CpuMs() - t0;
            g_samples.tabFrame.push_back(t + Frame());
            for (int i = 0; i < 5; ++i) Frame();
        }
        list->_onRender = draw;
        shop->Close();
        Frame();
    }
}
BENCHMARK(BM_SkinShopFrames)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleEnabled(false);
    const bool draw = benchgame::OpenWindowUnlessHeadless(argc, argv, "skin_shop_bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Samples& s = g_samples;
    if (!s.rest.empty()) {
        std::printf("main-thread cpu ms per frame                 median    max  samples\n");
        auto row = [](const char* name, const std::vector<double>& v) {
            std::printf("  %-42s %7.3f %7.3f %6zu\n", name, Median(v), Max(v), v.size());
        };
        row("hall alone", s.hall);
        row("shop opening (press + first frame)", s.opening);
        row("shop open, at rest", s.rest);
        row("shop open, grid scrolling 24 units/frame", s.scrolling);
        row("tab switch (toggle + its frame)", s.tabFrame);
        row("UI draw lists alone: hall", s.hallLists);
        row("UI draw lists alone: shop open", s.shopLists);
        if (s.hallDraws || s.shopDraws)
            std::printf("draw calls per frame (of them UI): hall %d (%d), shop open %d (%d)\n", s.hallDraws,
                        s.hallUIDraws, s.shopDraws, s.shopUIDraws);
        std::printf("cells rendered while scrolling: %d over %d frames (%.2f a frame; a row is 3)\n",
                    s.renders, s.scrollFrames,
                    s.scrollFrames ? static_cast<double>(s.renders) / s.scrollFrames : 0.0);
    }
    benchgame::Close(draw);
    return 0;
}
