// The hall's win-unlock panel, the coin flight and the new-skin award window,
// on the real start scene and its hall.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hall_fixture.h"
#include "screens/GetNewBox.h"
#include "screens/MoveGold.h"
#include "screens/UIgetAward.h"
#include "ui/UITextureSprite.h"

namespace {

// A win-unlock brick skin of the configuration (unlocked by winning).
constexpr const char* kSkin = "2004";

// These tests write an unlock attempt into the record, let the hall's panel pick it up on the next
// frame, then read the panel, the record and the award window. A progress of 0 to 2 is an attempt
// under way, 3 is a success and -1 a lost one.
class UnlockPanelTest : public HallFixture {
  protected:
    // Writes the record and nothing else, so call it before the first frame; the panel shows the
    // attempt once a frame has run.
    void Attempt(int progress) {
        Record().SeveInfoStr(GameInfoStr::toUnLockBrickSkin, kSkin);
        Set(GameInfo::unlockProgress, progress);
    }
    GetNewBox* Box() const { return Hall()->GetBox.get(); }
    bool PanelShown() const { return Box()->Obj->activeSelf(); }
    // A skin missing from the map and one stored as false both count as not owned.
    bool Owned() const {
        auto it = Record().ownBrickSkin.find(kSkin);
        return it != Record().ownBrickSkin.end() && it->second;
    }
    UIgetAward* Award() const { return dynamic_cast<UIgetAward*>(Mgr()->GetUIByPath(UIgetAward::Path)); }
    // Counts the marks that are switched on, whichever they are, so progress 2 must give 2.
    int MarksShown() const {
        int n = 0;
        for (auto& m : Box()->jinDu) n += m->activeSelf() ? 1 : 0;
        return n;
    }
    // Both values have to be reset. A skin still named with progress 0 is a new attempt, not a
    // cleared one.
    bool Cleared() const {
        return Record().GetStr(GameInfoStr::toUnLockBrickSkin).empty() &&
               Record().Get(GameInfo::unlockProgress) == 0;
    }
};

TEST_F(UnlockPanelTest, NoAttemptHidesThePanel) {
    Frames(1);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Cleared());
}

TEST_F(UnlockPanelTest, ProgressShowsTheSkinTheCountAndThatManyMarks) {
    const struct {
        int progress;
        const char* text;
    } cases[] = {{0, "0/3"}, {1, "1/3"}, {2, "2/3"}};
    for (const auto& c : cases) {
        // The runtime is rebuilt and SetUp called by hand, so each progress value meets a hall
        // that has not yet read an attempt.
        FreshRuntime();
        SetUp();
        Attempt(c.progress);
        Frames(1);
        ASSERT_TRUE(PanelShown()) << c.progress;
        EXPECT_EQ(Box()->jinDuText->text, c.text);
        EXPECT_EQ(MarksShown(), c.progress);
        EXPECT_TRUE(Box()->adBtn->gameObject()->activeSelf());
        auto* skin = &GameMain::Ins->brickSkinCfg->GetBrickSkinInfo().at(kSkin);
        ASSERT_TRUE(Box()->info->sprite);
        // This compares texture identity, not pixels; it relies on Load giving the same texture
        // for the same path.
        EXPECT_EQ(Box()->info->sprite->texture, engine::Assets::Load<engine::Texture>(skin->skinIcon));
        // Two seconds is longer than the 1.5 s after which a settled attempt is cleared, so this
        // shows that a running one is not put on that timer.
        Run(2);
        EXPECT_TRUE(PanelShown()) << "an attempt in progress stays";
        EXPECT_FALSE(Owned());
        EXPECT_EQ(Award(), nullptr);
    }
}

TEST_F(UnlockPanelTest, ThreeWinsOwnTheSkinOpenTheAwardAndClearThePanelLater) {
    Attempt(3);
    Frames(1);
    EXPECT_TRUE(Owned());
    ASSERT_TRUE(Award()) << "the award window shows the new brick skin";
    EXPECT_EQ(Award()->topType->text, "砖块皮肤");
    // Comparing with an optional makes a missing tip fail as well as a wrong text.
    EXPECT_EQ(Tip(), std::optional<std::string>("皮肤解锁成功！"));
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Box()->jinDuText->text, "3/3");
    EXPECT_EQ(MarksShown(), 3);
    // The checks walk along the delay: at about 1.4 s the record is still there, at about 1.55 s
    // it is cleared, and at about 1.85 s the shrinking has ended and the panel is off.
    Run(1.4f);
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(Cleared());
    Run(0.15f);
    EXPECT_TRUE(Cleared()) << "cleared 1.5 s later";
    Run(0.3f);
    EXPECT_FALSE(PanelShown()) << "and the panel has shrunk away";
    // Clearing the attempt must not take the skin away again.
    EXPECT_TRUE(Owned());
}

TEST_F(UnlockPanelTest, ALostMatchFailsTheAttemptAndClearsIt) {
    Attempt(-1);
    Frames(1);
    EXPECT_EQ(Tip(), std::optional<std::string>("皮肤解锁失败！"));
    EXPECT_FALSE(Box()->adBtn->gameObject()->activeSelf());
    EXPECT_TRUE(PanelShown());
    // A failed attempt is cleared after the same 1.5 s delay as a successful one, so the player
    // can still see the result.
    Run(1.6f);
    EXPECT_TRUE(Cleared());
    Run(0.3f);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(Owned());
    EXPECT_EQ(Award(), nullptr);
}

TEST_F(UnlockPanelTest, TheVideoAtOneOfThreeCompletesAtOnce) {
    Attempt(1);
    Frames(1);
    ASSERT_FALSE(Owned());
    std::vector<std::string> played;
    // Installed after the first frame so that the list starts with the press. Just the first entry
    // is checked, since the award that opens may play sounds of its own.
    gm->SoundPlayer = [&](const std::string& path) { played.push_back(path); };
    // One video completes the attempt from any count below three: the text goes from 1/3 straight
    // to 3/3, without 2/3 in between.
    Box()->adBtn->Press();
    EXPECT_TRUE(Owned());
    EXPECT_TRUE(Award());
    EXPECT_EQ(Box()->jinDuText->text, "3/3");
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), "Assets/Resources/Game/Sound/ClickMusic");
    Run(1.6f);
    EXPECT_TRUE(Cleared());
}

TEST_F(UnlockPanelTest, AFailedVideoLeavesTheAttemptAsItWas) {
    Attempt(1);
    Frames(1);
    // The failing platform must be in place before the press, because the video is asked for
    // there.
    OppoSDK::Platform() = std::make_unique<FailingVideoPlatform>();
    Box()->adBtn->Press();
    EXPECT_FALSE(Owned());
    EXPECT_EQ(Box()->jinDuText->text, "1/3");
    EXPECT_EQ(Record().Get(GameInfo::unlockProgress), 1);
    EXPECT_EQ(Award(), nullptr);
    EXPECT_EQ(Tip(), std::optional<std::string>("广告还没准备好"));
}

TEST_F(UnlockPanelTest, ClosingTheHallBeforeTheDelayLeavesTheStoredResultForNextTime) {
    Attempt(-1);
    Frames(1);
    // The hall closes one frame into the 1.5 s delay. Running past the delay shows that the
    // pending clearing ends with the hall and does not touch the record.
    Hall()->Close();
    Run(2);
    EXPECT_EQ(Record().Get(GameInfo::unlockProgress), -1) << "settled again at the next opening";
}

// ---- coins ------------------------------------------------------------------------

class MoveGoldTest : public HallFixture {
  protected:
    MoveGold* Coins() const { return Hall()->moveGold.get(); }
    // The first child of the gold display is both the coins' target and the object whose scale is
    // bumped when they arrive.
    engine::Transform* Counter() const { return Hall()->gold->transform()->GetChild(0); }
};

TEST_F(MoveGoldTest, NoCoinsLaunchNothing) {
    Frames(1);
    Coins()->Init(0, Counter());
    Run(2);
    EXPECT_EQ(Coins()->images.size(), 0u);
    EXPECT_EQ(Coins()->transform()->childCount(), 1) << "only the template";
    EXPECT_FLOAT_EQ(Counter()->localScale().x, 1);
}

TEST_F(MoveGoldTest, TenCoinsLeaveApartArriveAfterOnePointSevenSecondsAndBumpTheCounter) {
    Frames(1);
    int sounds = 0;
    gm->SoundPlayer = [&](const std::string& path) {
        // The comparison adds 1 for the coin sound and 0 for others, so different sounds do not
        // disturb the count.
        sounds += path == "Assets/Resources/Game/Sound/getGold";
    };
    Coins()->Init(10, Counter());
    ASSERT_EQ(Coins()->images.size(), 10u);
    const engine::Vector3 target = Counter()->position();
    // Times are kept by coin index, and the first sighting of each event counts, so later frames
    // do not overwrite it.
    std::map<int, double> left, arrived, gone;
    float maxBump = 1;
    double t = 0;
    // Start times: a coin is active once launched.
    for (int frame = 0; frame < 240; ++frame) {
        for (int i = 0; i < 10; ++i) {
            engine::Image* c = Coins()->images[static_cast<size_t>(i)].get();
            // A finished coin leaves an empty slot while the list keeps its length, so the slot
            // has to be tested before the coin is used.
            if (!c) {
                if (!gone.count(i)) gone[i] = t;
                continue;
            }
            if (c->gameObject()->activeSelf() && !left.count(i)) left[i] = t;
            engine::Vector3 p = c->transform()->position();
            // A coin counts as arrived within half a unit of the target, and not before it was
            // seen leaving.
            if (!arrived.count(i) && left.count(i) && std::hypot(p.x - target.x, p.y - target.y) < 0.5f)
                arrived[i] = t;
        }
        maxBump = std::max(maxBump, Counter()->localScale().x);
        Frames(1);
        t += kFrame;
    }
    ASSERT_EQ(left.size(), 10u);
    ASSERT_EQ(arrived.size(), 10u);
    ASSERT_EQ(gone.size(), 10u);
    // Events are seen once a frame. 0.08 s is 4.8 frames, so measured gaps fall on 4 or 5 frames,
    // which one frame of tolerance covers. The flight checks below allow two, as both of their
    // ends are sampled.
    for (int i = 1; i < 10; ++i) EXPECT_NEAR(left[i] - left[i - 1], 0.08, 1.01 * kFrame) << "coin " << i;
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(arrived[i] - left[i], 1.7, 2.01 * kFrame) << "coin " << i;
        EXPECT_NEAR(gone[i] - arrived[i], 0.1, 2.01 * kFrame) << "bump out and back, then gone";
    }
    EXPECT_GT(maxBump, 1.1f) << "the counter is bumped";
    // Coins arrive 0.08 s apart while a bump lasts 0.1 s, so bumps overlap. The counter must still
    // end at exactly its own size rather than gather a little growth from each coin.
    EXPECT_FLOAT_EQ(Counter()->localScale().x, 1) << "and back to its size";
    EXPECT_EQ(sounds, 10);
}

TEST_F(MoveGoldTest, CoinsGrowWhileRisingToThisObjectsHeight) {
    Frames(1);
    Coins()->Init(6, Counter());
    // They start where the template is laid out on the canvas.
    engine::Vector3 from = Coins()->item->transform()->position();
    engine::Vector3 at = Coins()->images[0]->transform()->position();
    EXPECT_NEAR(at.x, from.x, 0.01);
    EXPECT_NEAR(at.y, from.y, 0.01);
    EXPECT_GT(from.y, 1) << "a laid-out place, not the origin";
    // The first coin is caught in mid-growth at 0.35 s and checked again at 0.75 s. The pointer
    // taken here stays usable, since the flight lasts 1.7 s.
    Run(0.35f);
    engine::Image* first = Coins()->images[0].get();
    ASSERT_TRUE(first);
    float s = first->transform()->localScale().x;
    EXPECT_GT(s, 0.2f);
    EXPECT_LT(s, 1);
    Run(0.4f);
    // After the rise every launched coin has reached this object's height.
    EXPECT_NEAR(first->transform()->position().y, Coins()->transform()->position().y, 20);
    EXPECT_NEAR(first->transform()->localScale().x, 1, 0.05);
}

// ---- the award window ------------------------------------------------------------------

class AwardTest : public HallFixture {
  protected:
    UIgetAward* Open() const { return dynamic_cast<UIgetAward*>(Mgr()->GetUIByPath(UIgetAward::Path)); }
    static std::shared_ptr<engine::Sprite> Picture(const char* path) { return UITextureSprite::Load(path); }
    // Gives the null the sprite type, so the call picks the ShowNewAward overload that takes a
    // picture and not the one that takes a path.
    static std::shared_ptr<engine::Sprite> NoPicture() { return nullptr; }
};

TEST_F(AwardTest, BrickAndPlayerLayouts) {
    const struct {
        UIgetAward::awardType type;
        const char* title;
        engine::Vector2 pedestal;
        float scale;
    } cases[] = {{UIgetAward::awardType::newBrickSkin, "砖块皮肤", {0, -135}, 1.3f},
                 {UIgetAward::awardType::newPlayerSkin, "新皮肤", {0, -332}, 1.5f}};
    for (const auto& c : cases) {
        FreshRuntime();
        SetUp();
        Frames(1);
        int bought = 0;
        // Set before the window opens, because the sound belongs to the opening and must be heard
        // once.
        gm->SoundPlayer = [&](const std::string& path) {
            bought += path == "Assets/Resources/Game/Sound/buySkin";
        };
        auto pic = Picture("Assets/Resources/Game/Textures/Skins/p1003_big.png");
        UIgetAward* w = UIgetAward::ShowNewAward(c.type, pic, nullptr);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->transform()->parent(), Mgr()->GetUIParent(KwBasic::UI::UIType::WindowUI));
        EXPECT_EQ(bought, 1);
        EXPECT_EQ(w->topType->text, c.title);
        EXPECT_EQ(w->taizi->anchoredPosition().x, c.pedestal.x);
        EXPECT_EQ(w->taizi->anchoredPosition().y, c.pedestal.y);
        EXPECT_FLOAT_EQ(w->Info->transform()->localScale().x, c.scale);
        EXPECT_EQ(w->Info->sprite, pic);
        auto* rect = dynamic_cast<engine::RectTransform*>(w->Info->transform());
        EXPECT_FLOAT_EQ(rect->sizeDelta().x, 256) << "the picture at its native size";
        float before = w->guang->localEulerAngles().z;
        Frames(10);
        // The added 360 keeps the difference positive when the angle wraps: from 355 to 5 it gives
        // 10.
        float turned = std::fmod(w->guang->localEulerAngles().z - before + 360.0f, 360.0f);
        EXPECT_NEAR(turned, 10, 0.05) << "one degree a frame";
    }
}

TEST_F(AwardTest, ASecondOpenReplacesPictureAndCallback) {
    Frames(1);
    int first = 0, second = 0;
    auto a = Picture("Assets/Resources/Game/Textures/Skins/p1002_big.png");
    auto b = Picture("Assets/Resources/Game/Textures/BrickSkin/b2004_big.png");
    UIgetAward* w1 = UIgetAward::ShowNewAward(UIgetAward::awardType::newPlayerSkin, a, [&] { ++first; });
    // A frame passes so that the second call meets a window that is already running, not one still
    // waiting for its start.
    Frames(1);
    UIgetAward* w2 = UIgetAward::ShowNewAward(UIgetAward::awardType::newBrickSkin, b, [&] { ++second; });
    EXPECT_EQ(w1, w2) << "one window";
    EXPECT_EQ(w2->Info->sprite, b);
    EXPECT_EQ(w2->topType->text, "砖块皮肤");
    w2->M_CloseButton->Press();
    Frames(1);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(first, 0) << "the replaced callback is dropped";
    EXPECT_EQ(second, 1);
}

TEST_F(AwardTest, WithoutCallbackItClosesCleanly) {
    Frames(1);
    // This call gives the picture by path, and the window has to load the sprite itself.
    UIgetAward* w = UIgetAward::ShowNewAward(UIgetAward::awardType::newPlayerSkin,
                                             "Assets/Resources/Game/Textures/Skins/p1002_big.png", nullptr);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Info->sprite);
    w->M_CloseButton->Press();
    Frames(2);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_TRUE(Hall()) << "the hall underneath carries on";
}

TEST_F(AwardTest, TheCallbackMayOpenAnotherAward) {
    Frames(1);
    int shown = 0;
    // The callback opens an award while the first one is closing, so that close must not take the
    // new one down with it. The inner award has no callback, which ends the chain.
    UIgetAward* w = UIgetAward::ShowNewAward(UIgetAward::awardType::newPlayerSkin, NoPicture(), [&] {
        ++shown;
        UIgetAward::ShowNewAward(UIgetAward::awardType::newBrickSkin, NoPicture(), nullptr);
    });
    w->M_CloseButton->Press();
    // Two frames let the close finish, so an award wrongly closed along with the first would be
    // gone by the check.
    Frames(2);
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(Open()) << "the second award shows";
    EXPECT_EQ(Open()->topType->text, "砖块皮肤");
}

}  // namespace
