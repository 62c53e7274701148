// A whole start scene with the real match, driven headless frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/StartScene.h"
#include "core/EventDispatch.h"
#include "core/GameBgControl.h"
#include "core/StandIns.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/LineRenderer.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/IdleSway.h"
#include "game/KovBot.h"
#include "game/KovPlayer.h"
#include "game/MatchRunner.h"
#include "game/PlayerMovingRange.h"
#include "game/PolyObjectRes.h"
#include "support/runtime_test.h"

namespace match_test {

using Status = SBGameStatus::GameStatus;
using engine::Vector2;
using engine::Vector3;
using testsupport::kFrame;

// Windows as empty objects: the match is tested without the screens that
// would hook into it.
class BareWindows : public IWindowManager {
  public:
    engine::GameObject* OpenUI(const std::string& path, bool) override {
        opened.push_back(engine::Assets::ResourceKey(path));
        windows_.emplace_back(engine::GameObject::Create(opened.back()));
        return windows_.back().get();
    }
    void CloseUI(engine::GameObject* window) override { engine::Destroy(window); }
    std::vector<engine::GameObject*> OpenWindows() const override {
        std::vector<engine::GameObject*> open;
        for (const auto& w : windows_)
            if (w) open.push_back(w.get());
        return open;
    }
    std::vector<std::string> opened;

  private:
    std::vector<engine::Ref<engine::GameObject>> windows_;
};

// What the services around the root saw.
struct Seen {
    StandInTips* tips = nullptr;
    StandInBridge* bridge = nullptr;
    std::vector<std::string> sounds;
};
inline Seen g_seen;

inline engine::RuntimeOptions MatchOptions() {
    engine::RuntimeOptions o = testsupport::TestRuntimeOptions();
    o.seed = 1234;
    return o;
}

class MatchTest : public testsupport::RuntimeTest {
  protected:
    MatchTest() : RuntimeTest(MatchOptions()) {}

    // The start scene with the hall prepared. `numGames` finished matches are
    // in the record first; `before` may put more into the store.
    GameMain* Start(int numGames = 1, const std::function<void()>& before = {}) {
        g_seen = {};
        engine::PlayerPrefs::SetInt("NumGames", numGames);
        if (before) before();
        StartSceneOptions o;
        o.configure = [](GameMain& gm) {
            gm.UIMgr = std::make_unique<BareWindows>();
            auto t = std::make_unique<StandInTips>();
            g_seen.tips = t.get();
            gm.Tips = std::move(t);
            auto b = std::make_unique<StandInBridge>();
            g_seen.bridge = b.get();
            gm.Bridge = std::move(b);
            gm.ICMgr = std::make_unique<StandInAnalytics>();
            gm.SoundPlayer = [](const std::string& path) { g_seen.sounds.push_back(path); };
            gm.TimersCleared = [] {};
        };
        gm = BuildStartScene(o);
        EXPECT_NE(gm, nullptr);
        return gm;
    }
    // A moment in the hall (the camera settles), then start.
    void Play() {
        Seconds(0.3f);
        gm->SwitchToGameStatus(Status::Play);
    }

    GameLogic* Logic() const { return GameLogic::Current(); }
    FactoryMgr* Factory() const { return Logic() ? Logic()->FactoryMgr.get() : nullptr; }
    KovPlayer* Player() const { return Logic() ? Logic()->Player.get() : nullptr; }
    // The competitor list in seat order (live entries).
    std::vector<KovPlayBase*> Seats() const { return Logic()->Competitors(); }
    KovPlayBase* Seat(int index) const {
        for (KovPlayBase* c : Seats())
            if (c->Index() == index) return c;
        return nullptr;
    }

    // Nobody moves or releases on their own any more: tweens and routines of
    // every competitor are stopped and all are put at their seats' status.
    void Freeze() {
        for (KovPlayBase* c : Seats()) {
            engine::Tweens::Kill(c->bodyRig.get());
            c->StopAllCoroutines();
            c->status = PlayCtrStatus::TurnOff;
        }
    }

    // The player's turn, over the arena, with the bots still.
    void PlayersTurn(int numGames = 2, const std::function<void()>& before = {}) {
        Start(numGames, before);
        Play();
        Freeze();
        Logic()->turnIndex = 0;
        // A cube in hand, whatever the seating gave.
        if (PolyObjectRes* held = Player()->throwPolyObject.get()) {
            held->transform()->SetParent(nullptr, true);
            Factory()->PolyResFactory.Recycle(held->ResPath, held);
            Player()->throwPolyObject.reset();
        }
        Player()->SpawnPoly(0);
        Player()->TurnOn();
        ASSERT_TRUE(Until([&] { return Player()->status == PlayCtrStatus::TurnOn; }, 1));
    }
    // A brick of `host` that the pile holds: dynamic, collider on, at `at`.
    PolyObjectRes* Drop(KovPlayBase* host, int row, Vector2 at) {
        PolyObjectRes* b = Factory()->CreatCurrentPoly(host, row);
        b->transform()->SetParent(nullptr, true);
        b->transform()->set_position({at.x, at.y, 0});
        b->transform()->set_rotation(engine::Quaternion::identity());
        b->m_rigidbody2D->set_isKinematic(false);
        b->m_rigidbody2D->set_mass(gm->playerCfg->rigMass);
        b->Collider2D->set_enabled(true);
        return b;
    }
    // A brick that stays where it is put (kinematic), with a given status.
    PolyObjectRes* Place(KovPlayBase* host, int row, Vector2 at, PolyObjectStatus status) {
        PolyObjectRes* b = Factory()->CreatCurrentPoly(host, row);
        b->transform()->SetParent(nullptr, true);
        b->transform()->set_position({at.x, at.y, 0});
        b->polyObjectStatus = status;
        return b;
    }
    int ActiveBricks() const { return static_cast<int>(Factory()->PolyResFactory.ActiveList.size()); }
    int EffectsOf(const std::string& path) const {
        int n = 0;
        for (auto& e : Factory()->ParsystemResFactory.ActiveList)
            if (e && e->ResPath == path) ++n;
        return n;
    }
    int SoundsOf(const std::string& name) const {
        int n = 0;
        for (auto& s : g_seen.sounds)
            if (s == "Assets/Resources/Game/Sound/" + name) ++n;
        return n;
    }
    static int Stored(GameInfo info) { return UserData::Instance().Get(info); }

    GameMain* gm = nullptr;
};

}  // namespace match_test
