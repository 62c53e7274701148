// The development hall: its start button and the Space key start a match.
#include <gtest/gtest.h>

#include "app/StartScene.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Selectable.h"
#include "fresh_start.h"
#include "game/GameMain.h"
#include "screens/UIDevHall.h"
#include "screens/UIPlay.h"
#include "ui/UIMgr.h"

using Status = SBGameStatus::GameStatus;

namespace {

// Starts matches from the development hall on a fresh start scene, by key and by button, and
// follows the game status and the open windows. Hall looks the window up by its prefab path, so a
// null result means that it is closed. Input and window changes are checked after stepping a
// frame. TearDown empties the input, scene, tweens and user data, which are global and would
// otherwise carry over into the next test.
class DevHallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
        // The root holds the manager under another type; the tests need the concrete one for its
        // lookups.
        mgr = dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get());
        ASSERT_TRUE(mgr);
    }
    void TearDown() override {
        engine::Input::Reset();
        engine::Scene::Current().Clear(true);
        engine::Tweens::Clear();
        UserData::ResetInstance();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Scene::Current().Step(1 / 60.0f);
    }
    UIDevHall* Hall() const {
        return dynamic_cast<UIDevHall*>(mgr->GetUIByPath("Assets/Resources/Game/UI/UIHall.prefab"));
    }
    GameMain* gm = nullptr;
    KwBasic::UI::UIMgr* mgr = nullptr;
};

TEST_F(DevHallTest, StartUpOpensTheHallOnItsLayerAndTheMessageLayer) {
    ASSERT_TRUE(Hall());
    EXPECT_EQ(Hall()->transform()->parent(), mgr->GetUIParent(KwBasic::UI::UIType::SceneUI));
    ASSERT_TRUE(gm->UISimpleMsg);
    EXPECT_EQ(gm->UISimpleMsg->transform()->parent(), mgr->GetUIParent(KwBasic::UI::UIType::TopUI));
}

TEST_F(DevHallTest, SpaceStartsAMatchAndClosesTheHall) {
    Frames(1);
    // The key is only queued here and takes effect in the next stepped frame.
    engine::Input::QueueKey("space", true);
    Frames(1);
    EXPECT_EQ(gm->GameStatus, Status::Play);
    EXPECT_EQ(Hall(), nullptr);
    ASSERT_TRUE(gm->playwindow);
    EXPECT_TRUE(gm->playwindow->GetComponent<UIPlay>());
    // Releasing the key first makes the second press a new one rather than a key still held.
    engine::Input::QueueKey("space", false);
    Frames(1);
    engine::Input::QueueKey("space", true);
    Frames(1);
    EXPECT_EQ(gm->GameStatus, Status::Play) << "Space does nothing outside the hall";
}

TEST_F(DevHallTest, TheStartButtonStartsAMatchEachTimeTheHallIsBack) {
    // The second round proves that the button also works on a hall that was opened again after a
    // match.
    for (int match = 0; match < 2; ++match) {
        ASSERT_TRUE(Hall()) << "match " << match;
        ASSERT_EQ(Hall()->M_Buttons.size(), 1u);
        Hall()->M_Buttons[0]->Press();
        EXPECT_EQ(gm->GameStatus, Status::Play);
        Frames(1);
        EXPECT_EQ(Hall(), nullptr);
        // Passing through these two statuses ends the match, and the switch to Over itself lands
        // back in Hall.
        gm->SwitchToGameStatus(Status::OverLoading);
        gm->SwitchToGameStatus(Status::Over);
        EXPECT_EQ(gm->GameStatus, Status::Hall);
        Frames(1);
    }
}

}  // namespace
