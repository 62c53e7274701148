// The banners and the more-games list on real scene objects: the native-ad
// panel prefab under the start scene's canvas, the platform banner's shared
// shown/hidden state, and the auto-scrolling list over a real scroll view.
#include <gtest/gtest.h>

#include <limits>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UI.h"
#include "game/GameMain.h"
#include "platform/MoveMoregame.h"
#include "platform/Native_Banner.h"
#include "platform/Oppo_Banner.h"
#include "platform_fixture.h"
#include "support/start_scene.h"

using engine::GameObject;

namespace {

// One well-formed ad with an empty icon and an empty image list, so it has no picture to show. The
// sender puts the unit id and an underscore in front.
constexpr const char* kAds =
    R"({"code":0,"msg":"","adList":[{"adId":"ad_7","clickBtnTxt":"去看看","title":"叠叠乐","desc":"好玩",)"
    R"("icon":"","imgUrlList":[]}]})";

class NativeBannerTest : public PlatformTest {
  protected:
    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_NE(gm, nullptr);
        platform = UseParking();
    }
    // The panel prefab under the canvas, its unit id and flags set before it wakes.
    Native_Banner* MakePanel(bool isOver, float refreshCD = 15) {
        GameObject* g =
            gm->CreateGameObjectPath(Native_Banner::PanelPath, GameObject::Find("Canvas")->transform());
        if (!g) return nullptr;
        EXPECT_FALSE(g->activeSelf()) << "the panel comes inactive, to be set up first";
        auto* nb = g->GetComponent<Native_Banner>();
        nb->ID = "888";
        nb->isOver = isOver;
        nb->RefreshCD = refreshCD;
        // Activation wakes the panel within this call, so id, flag and delay must be set before
        // it. With isOver the load is already recorded when MakePanel returns.
        g->SetActive(true);
        return nb;
    }
    GameMain* gm = nullptr;
    ParkingPlatform* platform = nullptr;
};

TEST_F(NativeBannerTest, ThePanelPrefabWiresEveryPart) {
    Native_Banner* nb = MakePanel(false);
    ASSERT_NE(nb, nullptr);
    // Waking copies the public ID into m_adid.
    EXPECT_EQ(nb->m_adid, "888");
    ASSERT_TRUE(nb->go_main && nb->img_icon && nb->txt_title && nb->txt_des && nb->btn_go && nb->txt_go &&
                nb->btn_close);
    EXPECT_FALSE(nb->go_main->activeSelf()) << "hidden until an ad is in";
    EXPECT_FALSE(nb->isloading);
}

TEST_F(NativeBannerTest, WithoutIsOverOrIsShowADItNeverLoads) {
    // Set before the panel exists, so that no frame can see the flag on; isOver is off too, which
    // leaves no reason to load.
    gm->isShowAD = false;
    MakePanel(false);
    Frames(120);
    EXPECT_TRUE(platform->nativeLoads.empty());
}

TEST_F(NativeBannerTest, IsShowADLoadsOnTheFirstFramesAndOnlyOnceAtATime) {
    gm->isShowAD = true;
    Native_Banner* nb = MakePanel(false);
    Frames(3);
    EXPECT_EQ(platform->nativeLoads, std::vector<std::string>{"888"});
    EXPECT_TRUE(nb->isloading);
    // While a load is running the timer is parked at the largest float, so counting down cannot
    // bring on a second one.
    EXPECT_EQ(nb->refreshtimer, std::numeric_limits<float>::max());
    // A further second of frames must not add a request while the first is unanswered.
    Frames(60);
    EXPECT_EQ(platform->nativeLoads.size(), 1u);
}

TEST_F(NativeBannerTest, IsOverLoadsWhenEnabled) {
    Native_Banner* nb = MakePanel(true);
    EXPECT_EQ(platform->nativeLoads, std::vector<std::string>{"888"});
    EXPECT_TRUE(nb->isloading);
}

TEST_F(NativeBannerTest, AFailedLoadTriesAgainAfterRefreshCD) {
    // With isOver the first load happens on enabling, so the delay of 1 second matters for the
    // retries alone.
    Native_Banner* nb = MakePanel(true, 1.0f);
    ASSERT_EQ(platform->nativeLoads.size(), 1u);
    // The message is the unit id, an underscore and the reason; the id tells which banner it is
    // for.
    ASSERT_TRUE(Send("OnNativeError", "888_no fill"));
    EXPECT_FALSE(nb->isloading);
    EXPECT_FALSE(nb->go_main->activeSelf());
    // At 60 frames a second the retry is due after about 60 frames: 50 are too few, and the 20
    // after them make 70.
    Frames(50);
    EXPECT_EQ(platform->nativeLoads.size(), 1u) << "not before RefreshCD";
    Frames(20);
    EXPECT_EQ(platform->nativeLoads.size(), 2u);

    // An answer without a picture address is a failed load too.
    ASSERT_TRUE(Send("OnNativeLoad", std::string("888_") + kAds));
    EXPECT_FALSE(nb->isloading);
    EXPECT_FALSE(nb->go_main->activeSelf());
    EXPECT_TRUE(platform->shows.empty());
    // Waiting past the 1 second again proves that this kind of failure also restarts the delay.
    Frames(70);
    EXPECT_EQ(platform->nativeLoads.size(), 3u);
    // And one without ads.
    ASSERT_TRUE(Send("OnNativeLoad", R"(888_{"code":1,"msg":"none","adList":[]})"));
    EXPECT_FALSE(nb->isloading);
    EXPECT_TRUE(platform->clicks.empty());
}

TEST_F(NativeBannerTest, DisablingCancelsALoadAndItsLateAnswerIsDropped) {
    Native_Banner* nb = MakePanel(true, 1.0f);
    // Disabling clears isloading at once, without waiting for the platform to answer.
    nb->gameObject()->SetActive(false);
    EXPECT_FALSE(nb->isloading);
    // Send still succeeds, since the message has a receiver, but the banner no longer reacts to
    // it.
    ASSERT_TRUE(Send("OnNativeError", "888_late"));
    EXPECT_FALSE(nb->isloading);
    // The destroyed banner's pending callback is harmless.
    nb->gameObject()->SetActive(true);
    ASSERT_EQ(platform->nativeLoads.size(), 2u);
    // nb dangles after this line, so the remaining check can look at the result of Send alone.
    engine::DestroyImmediate(nb->gameObject());
    EXPECT_TRUE(Send("OnNativeError", "888_gone"));
}

TEST_F(NativeBannerTest, TheCloseButtonHidesThePanel) {
    Native_Banner* nb = MakePanel(false);
    nb->btn_close->onClick.Invoke();
    // Closing switches off the whole panel object, not just the go_main part inside it.
    EXPECT_FALSE(nb->gameObject()->activeSelf());
    // Clicking the call-to-action with no ad reports nothing.
    nb->btn_go->onClick.Invoke();
    EXPECT_TRUE(platform->clicks.empty());
}

class OppoBannerTest : public PlatformTest {
  protected:
    void SetUp() override { platform = UseParking(); }
    Oppo_Banner* Make(const char* name, Oppo_Banner::PosType pos, const char* id) {
        GameObject* g = GameObject::Create(name);
        // The object is switched off before the component is added, so the banner does not wake
        // until its id and position are set.
        g->SetActive(false);
        auto* b = g->AddComponent<Oppo_Banner>();
        b->ID = id;
        b->postype = pos;
        g->SetActive(true);
        return b;
    }
    ParkingPlatform* platform = nullptr;
};

TEST_F(OppoBannerTest, RectanglesFollowTheScreen) {
    // The size is fixed here because the rectangles are worked out from it: the bottom one starts
    // at 1920 - 60 = 1860 and spans the full 1080.
    ASSERT_TRUE(engine::Screen::SetResolution(1080, 1920));
    auto bottom = Oppo_Banner::GetPos(Oppo_Banner::PosType::Bottom);
    EXPECT_EQ(bottom.top, 1860);
    EXPECT_EQ(bottom.left, 0);
    EXPECT_EQ(bottom.width, 1080);
    EXPECT_EQ(bottom.height, 60);
    auto top = Oppo_Banner::GetPos(Oppo_Banner::PosType::Top);
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.width, 1080);
    EXPECT_EQ(top.height, 60);
    // 7 is neither Top nor Bottom and must give an empty rectangle; the four numbers are added up
    // to test them in one go.
    auto other = Oppo_Banner::GetPos(static_cast<Oppo_Banner::PosType>(7));
    EXPECT_EQ(other.top + other.left + other.width + other.height, 0);
}

TEST_F(OppoBannerTest, ShownOnceAfterFiveSecondsFromStartThenNeverRefreshed) {
    ASSERT_TRUE(engine::Screen::SetResolution(1080, 1920));
    Make("B1", Oppo_Banner::PosType::Bottom, "b1");
    // 240 frames are 4 seconds, still too early. The 70 that follow bring it to 310, just past the
    // 300 frames that make 5 seconds.
    Frames(60 * 4);
    EXPECT_TRUE(platform->banners.empty()) << "not in the first five seconds";
    Frames(70);
    ASSERT_EQ(platform->banners.size(), 1u);
    EXPECT_EQ(platform->banners[0].id, "b1");
    EXPECT_EQ(platform->banners[0].top, 1860);
    EXPECT_EQ(platform->banners[0].height, 60);
    // LastClose is false while a banner is on screen and true once it is hidden or closed.
    EXPECT_FALSE(Oppo_Banner::LastClose);
    // Thirty more seconds must not produce a second show call.
    Frames(60 * 30);
    EXPECT_EQ(platform->banners.size(), 1u);
}

TEST_F(OppoBannerTest, ASecondBannerWaitsWhileTheFirstIsShown) {
    // Six seconds pass before any banner exists, which shows that the five seconds count from the
    // start of the run and not from the banner's creation.
    Frames(6 * 60);
    Oppo_Banner* first = Make("B1", Oppo_Banner::PosType::Top, "b1");
    Frames(2);
    ASSERT_EQ(platform->banners.size(), 1u) << "past five seconds it shows on its first frame";
    first->NeedClose = false;
    Oppo_Banner* second = Make("B2", Oppo_Banner::PosType::Bottom, "b2");
    // Ins moves to the banner that woke last, even though the first is still the one on screen.
    EXPECT_EQ(Oppo_Banner::Ins, second);
    Frames(120);
    EXPECT_EQ(platform->banners.size(), 1u);

    // The platform closes the banner: the state is shared, hiding again does nothing.
    ASSERT_TRUE(Send("OnBannerClose", "b1"));
    EXPECT_TRUE(Oppo_Banner::LastClose);
    // LastClose is shared, so the second banner finds nothing shown and sends no hide call to the
    // platform.
    second->HideBanner();
    EXPECT_TRUE(platform->hiddenBanners.empty());
}

TEST_F(OppoBannerTest, DisablingHidesTheShownBanner) {
    Frames(6 * 60);
    Oppo_Banner* b = Make("B1", Oppo_Banner::PosType::Top, "b1");
    Frames(2);
    // Disabling hides the banner through the platform under its own id.
    b->gameObject()->SetActive(false);
    EXPECT_EQ(platform->hiddenBanners, std::vector<std::string>{"b1"});
    EXPECT_TRUE(Oppo_Banner::LastClose);
    // A repeated hide finds LastClose already true, so the count stays at one.
    b->HideBanner();
    EXPECT_EQ(platform->hiddenBanners.size(), 1u);
}

class MoreGamesTest : public PlatformTest {};

TEST_F(MoreGamesTest, TheListScrollsByItselfAndTurnsAtBothEnds) {
    engine::RegisterUIComponents();
    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<engine::Canvas>();
    GameObject* list = GameObject::Create("MoreGames", canvasGo->transform());
    engine::RectTransform::Ensure(list)->set_sizeDelta({400, 300});
    // Kept inactive until the scroll view is in place, because the mover looks for it when it
    // wakes.
    list->SetActive(false);
    GameObject* view = GameObject::Create("Scroll View", list->transform());
    auto* viewRect = engine::RectTransform::Ensure(view);
    viewRect->set_sizeDelta({400, 300});
    GameObject* content = GameObject::Create("Content", view->transform());
    auto* contentRect = engine::RectTransform::Ensure(content);
    // The anchors stretch the content across the view's top edge and the pivot sits at its top. At
    // 900 high in a view of 300, it leaves 600 units to scroll.
    contentRect->set_anchorMin({0, 1});
    contentRect->set_anchorMax({1, 1});
    contentRect->set_pivot({0.5f, 1});
    contentRect->set_sizeDelta({0, 900});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = engine::Ref<engine::RectTransform>(contentRect);
    scroll->horizontal = false;
    // Clamped stops the content exactly at its ends, without the overshoot that would blur the
    // turning points.
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    auto* mover = list->AddComponent<MoveMoregame>();
    mover->movespeed = 600;
    list->SetActive(true);
    ASSERT_EQ(mover->m_scroll, scroll);
    // The movement starts with the full movespeed on the y axis, negative at first; x stays 0.
    EXPECT_EQ(mover->_speed, engine::Vector2(0, -600));

    // Top of the list first; it runs down to the end, turns, and comes back.
    scroll->set_verticalNormalizedPosition(1);
    float lowest = 1, lastY = 1;
    bool turned = false, backAtTop = false;
    // Four seconds of frames, one at a time, so that each position can be compared with the one
    // before.
    for (int i = 0; i < 60 * 4; ++i) {
        Frames(1);
        float y = scroll->verticalNormalizedPosition();
        lowest = std::min(lowest, y);
        // A turn counts only once the bottom has been reached and the position rises again.
        if (lowest <= 0.001f && y > lastY) turned = true;
        // The list starts at the top, so without the turned condition the first frames would
        // already pass for a return.
        if (turned && y >= 0.999f) backAtTop = true;
        lastY = y;
    }
    EXPECT_LE(lowest, 0.001f);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(backAtTop);
}

TEST_F(MoreGamesTest, WithoutAScrollViewItDoesNothing) {
    GameObject* g = GameObject::Create("MoreGames");
    auto* mover = g->AddComponent<MoveMoregame>();
    // The reference stays empty when no scroll view is found, and the frames below must pass
    // without using it.
    EXPECT_FALSE(mover->m_scroll);
    Frames(3);
}

}  // namespace
