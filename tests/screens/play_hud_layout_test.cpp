// The play HUD keeps off what a turn is about: on a 540 x 960 window and on a
// tall 1080 x 2340 phone, through a real match with the bots and the player's
// seat aiming by their rule, no HUD element (turn label, rising tip, hint
// panel, joystick, prop buttons, cross-promotion icon) covers the competitor
// that is aiming, its rope and brick, the top of the pile or the arena's red
// edge lines, as the camera projects them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayBase.h"
#include "game/MatchRunner.h"
#include "game/PolyObjectRes.h"
#include "screens/UIPlay.h"
#include "screens/UI_Tip.h"
#include "support/start_scene.h"

using engine::Vector3;
using Status = SBGameStatus::GameStatus;

namespace {

constexpr float kFrame = 1 / 60.0f;
constexpr int kMatches = 4;

// Screen pixels, origin top-left, y down.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool Empty() const { return x1 < x0; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    std::string Str() const {
        char b[96];
        std::snprintf(b, sizeof b, "[%.0f, %.0f]-[%.0f, %.0f]", x0, y0, x1, y1);
        return b;
    }
};

// The screen box of a world box around `c` of half size (hx, hy).
Box WorldBox(engine::Camera* cam, Vector3 c, float hx, float hy) {
    Box b;
    for (float dx : {-hx, hx})
        for (float dy : {-hy, hy}) {
            Vector3 s = cam->WorldToScreenPoint(c + Vector3(dx, dy, 0));
            b.Add(s.x, s.y);
        }
    return b;
}

// What a UI object and its active children cover on screen.
Box UiBox(engine::GameObject* g) {
    Box b;
    if (!g || !g->activeInHierarchy()) return b;
    const float h = static_cast<float>(engine::Screen::height());
    for (engine::RectTransform* rt : g->GetComponentsInChildren<engine::RectTransform>(false)) {
        if (rt->gameObject()->name() == "JoystickArea") continue;  // an invisible touch band
        for (Vector3 p : rt->GetWorldCorners()) b.Add(p.x, h - p.y);
    }
    return b;
}

struct Thing {
    std::string name;
    Box box;
};

class PlayHudLayoutTest : public testsupport::RuntimeTest,
                          public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    // What must stay in sight while a competitor aims.
    std::vector<Thing> Protected() const {
        std::vector<Thing> out;
        engine::Camera* cam = engine::Camera::main();
        GameLogic* match = GameLogic::Current();
        if (!cam || !match || !match->FactoryMgr) return out;
        for (KovPlayBase* c : match->Competitors()) {
            if (c->status != PlayCtrStatus::TurnOn || !c->bodyRig) continue;
            Vector3 body = c->bodyRig->position();
            out.push_back({"aiming competitor", WorldBox(cam, body, 0.6f, 0.65f)});
            if (c->throwPoint) {
                Vector3 point = c->throwPoint->position();
                Box rope = WorldBox(cam, body, 0.05f, 0.05f);
                Box end = WorldBox(cam, point, 0.05f, 0.05f);
                rope.Add(end.x0, end.y0), rope.Add(end.x1, end.y1);
                out.push_back({"rope", rope});
            }
            if (PolyObjectRes* held = c->throwPolyObject.get())
                out.push_back({"brick in hand", WorldBox(cam, held->transform()->position(), 0.75f, 0.75f)});
        }
        PolyObjectRes* top = nullptr;
        for (auto& b : match->FactoryMgr->PolyResFactory.ActiveList)
            if (b && b->polyObjectStatus == PolyObjectStatus::OnGround &&
                (!top || b->transform()->position().y > top->transform()->position().y))
                top = b.get();
        if (top) out.push_back({"pile top", WorldBox(cam, top->transform()->position(), 0.75f, 0.75f)});
        if (match->sceneObj) {
            auto lines = match->sceneObj->GetComponentsInChildren<engine::LineRenderer>(false);
            // The arena's top between the lines: the pile's base and the edges bricks fall over.
            if (lines.size() >= 2) {
                Vector3 l = lines[0]->transform()->TransformPoint(lines[0]->GetPosition(0));
                Vector3 r = lines[1]->transform()->TransformPoint(lines[1]->GetPosition(0));
                Box top = WorldBox(cam, {l.x, l.y - 0.25f, 0}, 0.2f, 0.3f);
                Box end = WorldBox(cam, {r.x, r.y - 0.25f, 0}, 0.2f, 0.3f);
                top.Add(end.x0, end.y0), top.Add(end.x1, end.y1);
                out.push_back({"arena top", top});
            }
            for (size_t i = 0; i < lines.size() && i < 2; ++i) {
                // The part that shows: the line fades out towards its far end.
                Vector3 a = lines[i]->transform()->TransformPoint(lines[i]->GetPosition(0));
                Vector3 z = lines[i]->transform()->TransformPoint(lines[i]->GetPosition(1));
                Vector3 b = a + (z - a) * 0.6f;
                Box box = WorldBox(cam, a, 0.03f, 0);
                Box end = WorldBox(cam, b, 0.03f, 0);
                box.Add(end.x0, end.y0), box.Add(end.x1, end.y1);
                out.push_back({"red line " + std::to_string(i), box});
            }
        }
        return out;
    }

    std::vector<Thing> Hud(UIPlay* hud) const {
        std::vector<Thing> out;
        for (const char* path : {"TurnLabel", "HintPanel", "Props/deleBoxBtn", "Props/chooseBoxBtn",
                                 "Props/changeBoxBtn", "JoystickArea", "ShowOtherGame"})
            if (engine::Transform* t = hud->transform()->Find(path))
                out.push_back({path, UiBox(t->gameObject())});
        if (engine::GameObject* tip = engine::GameObject::Find("UI_Tip"))
            if (engine::Transform* bubble = tip->transform()->Find("Lane/Bubble"))
                out.push_back({"tip", UiBox(bubble->gameObject())});
        return out;
    }
};

TEST_P(PlayHudLayoutTest, TheHudNeverCoversTheAimOrThePile) {
    auto [w, h] = GetParam();
    engine::Screen::SetResolution(w, h);
    GameMain* gm = FreshStartScene();
    ASSERT_TRUE(gm);
    // Past the first games' lock and hand hint, still getting the range hints.
    UserData::Instance().SeveInfo(GameInfo::NumGames, 2, false);
    MatchRunner runner(*gm, {});
    int matches = 0;
    int checked = 0;
    std::map<std::string, int> covered;
    std::map<std::string, Box> reach, placed;
    // A few whole matches, to see piles of every height and the camera as
    // far out as it goes.
    for (int frame = 0; frame < 60 * 400; ++frame) {
        if (gm->GameStatus != Status::Play) {
            if (matches == kMatches) break;
            if (gm->GameStatus != Status::Hall) gm->SwitchToGameStatus(Status::Over);
            // Half a second in the hall, where the camera comes back, then start.
            for (int i = 0; i < 30; ++i) engine::Scene::Current().Step(kFrame);
            gm->SwitchToGameStatus(Status::Play);
            ++matches;
        }
        runner.DrivePlayer();
        engine::Scene::Current().Step(kFrame);
        UIPlay* hud = gm->playwindow ? gm->playwindow->GetComponent<UIPlay>() : nullptr;
        if (!hud) continue;
        // The hint panel and a rising tip shown all along: their places are what counts.
        hud->OnShowTips(true);
        if (frame % 150 == 0) UI_Tip::Create("当前不是你的回合", 2);
        engine::Canvas::FitAll();
        std::vector<Thing> keep = Protected();
        if (keep.empty()) continue;
        ++checked;
        for (const Thing& k : keep) {
            Box& all = reach[k.name];
            all.Add(k.box.x0, k.box.y0), all.Add(k.box.x1, k.box.y1);
            for (const Thing& ui : Hud(hud)) {
                if (ui.box.Empty()) continue;
                Box& u = placed[ui.name];
                u.Add(ui.box.x0, ui.box.y0), u.Add(ui.box.x1, ui.box.y1);
                if (ui.box.Overlaps(k.box) && ++covered[ui.name + " covers the " + k.name] == 1)
                    ADD_FAILURE() << ui.name << " " << ui.box.Str() << " covers the " << k.name << " "
                                  << k.box.Str() << " at " << engine::Time::time << " s";
            }
        }
    }
    EXPECT_GT(checked, 60 * 10) << "aiming frames seen";
    EXPECT_TRUE(covered.empty());
    std::printf("%d x %d: %d aiming frames checked in %d matches\n", w, h, checked, matches);
    for (auto& [name, n] : covered) std::printf("  %s: %d frames\n", name.c_str(), n);
    for (auto& [name, b] : reach) std::printf("  reach of %s: %s\n", name.c_str(), b.Str().c_str());
    for (auto& [name, b] : placed) std::printf("  place of %s: %s\n", name.c_str(), b.Str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Windows, PlayHudLayoutTest,
                         ::testing::Values(std::pair{540, 960}, std::pair{1080, 2340}), [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
