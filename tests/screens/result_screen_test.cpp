// The result window as the real game root opens it after a real decided
// match: the place picture for every finishing place, the reward it pays and
// shows, the won prop, the ten-fold video and continue back to the hall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EventDispatch.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Selectable.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayBase.h"
#include "game/KovPlayer.h"
#include "game/MatchRunner.h"
#include "platform/Native_Banner.h"
#include "platform/OppoSDK.h"
#include "platform/Oppo_Banner.h"
#include "screens/Progression.h"
#include "screens/UIOver.h"
#include "screens/UI_Tip.h"
#include "support/start_scene.h"
#include "ui/UIMgr.h"
#include "ui/UITextureSprite.h"

using Status = SBGameStatus::GameStatus;

namespace {

constexpr float kFrame = 1 / 60.0f;

// How the match ends for the player.
enum class Finish { OutFirst, OutSecond, OutThird, Win };

// Each test begins on a freshly built start scene held in gm. Tests that play several matches call
// FreshRuntime and FreshStartScene again and must reassign gm before using any helper, because the
// helpers reach the match and the windows through it or through the current match.
class ResultScreenTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        // The seed is set before the scene is built, so start-up code that draws from the engine's
        // generator gets the same numbers on every run.
        engine::Random::InitState(77);
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
    }

    // Draws from the economy's random hook come from `draws` (then 99: a miss).
    void ScriptRandom(std::deque<int> draws) {
        // The hook owns its queue, hence the move and the mutable lambda. The clamp includes hi,
        // so a used-up queue gives 99 for a range of 0 to 100 but 2 for a range of 0 to 2. Install
        // it before PlayTo, since the reward is already settled when PlayTo returns.
        Progression::RandomRange = [q = std::move(draws)](int lo, int hi) mutable {
            int v = 99;
            if (!q.empty()) {
                v = q.front();
                q.pop_front();
            }
            return std::clamp(v, lo, hi);
        };
    }

    // Returns a snapshot of the current competitors without the live player. Ask again after an
    // elimination rather than keeping the old vector.
    std::vector<KovPlayBase*> Bots() const {
        std::vector<KovPlayBase*> bots;
        for (KovPlayBase* c : GameLogic::Current()->Competitors())
            if (c != GameLogic::Current()->LivePlayer()) bots.push_back(c);
        return bots;
    }
    // Starts a match and ends it the given way through the competitors' own
    // elimination; returns the result window after its start step.
    UIOver* PlayTo(Finish how) {
        gm->SwitchToGameStatus(Status::Play);
        Frames(2);
        // The number of bots out before the player fixes the place. With OutSecond one bot goes,
        // then the player, which leaves two of the four in play and makes the player third. A win
        // removes all three bots and leaves the player untouched.
        const int botsOut = how == Finish::OutFirst    ? 0
                            : how == Finish::OutSecond ? 1
                            : how == Finish::OutThird  ? 2
                                                       : 3;
        // Bots() is queried on each pass so that front() is a bot still in the match and not the
        // one just knocked out.
        for (int i = 0; i < botsOut; ++i) Bots().front()->OnBeDestory();
        if (how != Finish::Win) GameLogic::Current()->LivePlayer()->OnBeDestory();
        // A win first recolours the pile, then decides.
        for (int i = 0; i < 600 && gm->GameStatus != Status::OverLoading; ++i) Frames(1);
        EXPECT_EQ(gm->GameStatus, Status::OverLoading);
        // A knock-out of the player first shows on the HUD for a moment.
        for (int i = 0; i < 600 && !Over(); ++i) Frames(1);
        UIOver* over = Over();
        // A fatal ASSERT needs a void function, so this helper reports with EXPECT and may still
        // return null. That is why callers assert the returned window before using it.
        EXPECT_TRUE(over) << "the root opens the result window when the match is decided";
        Frames(1);  // its start step
        return over;
    }
    // Looks the window up afresh on every call, so null doubles as the sign that it is not open
    // yet or already closed.
    UIOver* Over() const {
        auto* mgr = dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get());
        return mgr ? dynamic_cast<UIOver*>(mgr->GetUIByPath(UIOver::Path)) : nullptr;
    }
    // Finds a button by its object's name, skipping empty slots, and gives null when there is no
    // match. The pointer is borrowed from the window and must not be used once the window is gone.
    engine::Button* ButtonOf(UIOver* over, const std::string& name) const {
        for (auto& b : over->M_Buttons)
            if (b && b->gameObject()->name() == name) return b.get();
        return nullptr;
    }
    static int Stored(GameInfo info) { return UserData::Instance().Get(info); }

    GameMain* gm = nullptr;
};

TEST_F(ResultScreenTest, ThePlacePictureFollowsTheCompetitorsLeft) {
    struct Case {
        Finish how;
        int picture;
        bool won;
        const char* title;
    };
    // The picture index equals the number of competitors left besides the player: out first leaves
    // three, so picture 3 and the title for fourth place; a win leaves none, so picture 0.
    const Case cases[] = {
        {Finish::OutFirst, 3, false, "第4名"},
        {Finish::OutSecond, 2, false, "第3名"},
        {Finish::OutThird, 1, false, "第2名"},
        {Finish::Win, 0, true, "大获全胜"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Every case gets its own runtime, so no window, gold or match state from the previous
        // place can make the next one pass.
        FreshRuntime();
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
        UIOver* over = PlayTo(c.how);
        ASSERT_TRUE(over);
        ASSERT_GE(over->sprites.size(), 5u) << "pictures for every place of four plus one";
        for (auto& s : over->sprites) ASSERT_TRUE(s) << "every place picture loads";
        EXPECT_EQ(over->placeIndex, c.picture);
        EXPECT_EQ(over->won, c.won);
        EXPECT_EQ(over->rank->sprite, over->sprites[static_cast<size_t>(c.picture)]);
        EXPECT_EQ(over->title->text, c.title);
        EXPECT_EQ(over->sahua->activeSelf(), c.won) << "confetti on a win only";
        EXPECT_EQ(over->winLight->activeSelf(), c.won);
        EXPECT_FALSE(over->moreGame->activeSelf());
        EXPECT_TRUE(over->inativeAD->activeSelf());
        EXPECT_FALSE(gm->playwindow) << "the play HUD is closed";
    }
}

TEST_F(ResultScreenTest, AWinShowsItsRewardPanelAfterASecondAndALossAtOnce) {
    UIOver* over = PlayTo(Finish::Win);
    ASSERT_TRUE(over);
    EXPECT_FALSE(over->info->activeSelf());
    // The two waits bracket the one-second delay: the panel is still hidden after about 0.9 s and
    // has to be there after about 1.1 s.
    Seconds(0.9f);
    EXPECT_FALSE(over->info->activeSelf());
    Seconds(0.2f);
    EXPECT_TRUE(over->info->activeSelf());

    FreshRuntime();
    gm = FreshStartScene();
    over = PlayTo(Finish::OutFirst);
    ASSERT_TRUE(over);
    EXPECT_TRUE(over->info->activeSelf());
}

TEST_F(ResultScreenTest, WinAndLossPayTheirGoldAndShowIt) {
    ScriptRandom({99});  // the prop chance misses
    UIOver* over = PlayTo(Finish::Win);
    ASSERT_TRUE(over);
    const int win = gm->taskCfg->winCfg.getGold;
    EXPECT_EQ(over->gold->text, "+" + std::to_string(win));
    // Comparing with the whole total, not a difference, works because the fresh record starts
    // without gold. The running total and the stored record are checked separately, as a payment
    // has to reach both.
    EXPECT_EQ(gm->goldNum, win);
    EXPECT_EQ(Stored(GameInfo::Gold), win);
    EXPECT_FALSE(over->guang->activeSelf()) << "no light without a prop";
    for (auto& d : over->daoju) EXPECT_FALSE(d->activeSelf());

    FreshRuntime();
    gm = FreshStartScene();
    // The draws are scripted again for the second match, after the new scene is up and before the
    // reward is drawn.
    ScriptRandom({99});
    over = PlayTo(Finish::OutSecond);
    ASSERT_TRUE(over);
    const int loss = gm->taskCfg->fileCfg.getGold;
    EXPECT_EQ(over->gold->text, "+" + std::to_string(loss));
    EXPECT_EQ(gm->goldNum, loss);
    EXPECT_EQ(Stored(GameInfo::Gold), loss);
    // Paid once: more frames pay nothing more.
    Seconds(1);
    EXPECT_EQ(Stored(GameInfo::Gold), loss);
}

TEST_F(ResultScreenTest, AHitPropChanceShowsThatPropOnTheLight) {
    struct Case {
        int k;
        GameInfo stock;
    };
    const Case cases[] = {{0, GameInfo::changeBrick}, {1, GameInfo::chooseBrick}, {2, GameInfo::deleBrick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        FreshRuntime();
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
        // The stock is read before the match because a fresh record may already hold some of this
        // prop; the check is on the increase by one.
        const int before = Stored(c.stock);
        // The first draw, 0, makes the prop chance hit and the second picks the prop. For k = 2
        // the draws are 0 and 2, so the third picture is shown and the deleBrick stock rises by
        // one.
        ScriptRandom({0, c.k});
        UIOver* over = PlayTo(Finish::OutFirst);
        ASSERT_TRUE(over);
        EXPECT_TRUE(over->guang->activeSelf());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(over->daoju[static_cast<size_t>(i)]->activeSelf(), i == c.k);
        EXPECT_EQ(Stored(c.stock), before + 1);
        // The light turns a degree a frame.
        float z0 = over->guang->transform()->localEulerAngles().z;
        Frames(10);
        float z1 = over->guang->transform()->localEulerAngles().z;
        // Adding 360 before the remainder handles the wrap past a full turn: from 355 to 5 gives 5
        // - 355 + 360 = 10. A turn the other way would give 350 and fail.
        EXPECT_NEAR(std::fmod(z1 - z0 + 360.0f, 360.0f), 10.0f, 0.05f);
    }
}

TEST_F(ResultScreenTest, TheVideoAfterADoubledWinMultipliesTheDoubledGold) {
    ScriptRandom({99});
    // A stored double-gold period: the hall recomputes it from the record when it opens.
    Progression::AddDoubleGold(600);
    UIOver* over = PlayTo(Finish::Win);
    ASSERT_TRUE(gm->isCountDown);
    ASSERT_TRUE(over);
    const int doubled = 2 * gm->taskCfg->winCfg.getGold;
    EXPECT_EQ(over->gold->text, "+" + std::to_string(doubled));
    Seconds(1.2f);  // the panel with the buttons is in
    engine::Button* sp = ButtonOf(over, "sp");
    ASSERT_TRUE(sp);
    sp->Press();
    // The ten-fold counts the gold already paid when the window opened. If the win paid 50, the
    // doubled 100 is in the total first and the video brings it to 1000, not 1100.
    EXPECT_EQ(gm->goldNum, 10 * doubled);
    EXPECT_EQ(Stored(GameInfo::Gold), 10 * doubled);
    EXPECT_EQ(gm->GameStatus, Status::Hall) << "the video leaves the result";
    // The status changes inside Press, but the window goes a frame later, so the lookup has to
    // wait for that frame.
    Frames(1);
    EXPECT_FALSE(Over()) << "the window is closed";
}

TEST_F(ResultScreenTest, ContinueByATapGoesBackToTheHallWithAFreshMatch) {
    UIOver* over = PlayTo(Finish::OutSecond);
    ASSERT_TRUE(over);
    // Kept just for the comparison below and not dereferenced after the match has been replaced.
    GameLogic* finished = GameLogic::Current();
    std::vector<Status> seen;
    int token = 0;
    // The token's address identifies this receiver, so the same address must be passed when
    // unregistering. The lambda refers to the local vector, so it has to be removed before the
    // test returns.
    EventDispatch::RegisterReceiver<Status>(EventConst::UpGameStatus, &token,
                                            [&](Status s) { seen.push_back(s); });
    // A tap at the button's centre through the UI event path, as the runner does it.
    MatchRunner runner(*gm, {});
    int frames = 0;
    // PressBack is asked once before each frame, since the tap needs a frame between down and up.
    // The cap of 200 stops the loop if the button does not take it.
    while (!runner.PressBack() && frames < 200) {
        Frames(1);
        ++frames;
    }
    EventDispatch::UnRegisterReceiver<Status>(EventConst::UpGameStatus, &token);
    EXPECT_GE(frames, 2) << "a tap: down before one frame, up before the next";
    EXPECT_LT(frames, 60) << "the button takes the tap once the panel is in";
    EXPECT_EQ(seen, (std::vector<Status>{Status::Over, Status::Hall}));
    EXPECT_EQ(gm->GameStatus, Status::Hall);
    Frames(1);
    EXPECT_FALSE(Over());
    ASSERT_TRUE(GameLogic::Current());
    EXPECT_NE(GameLogic::Current(), finished);
    EXPECT_EQ(GameLogic::Current()->Competitors().size(), 1u) << "the player waits alone in the hall";
    EXPECT_EQ(Stored(GameInfo::NumGames), 1);
}

// The runner (headless matches, autoplay) gets to the result after the player's
// knock-out moment: it neither skips the window nor the gold it pays.
TEST_F(ResultScreenTest, TheRunnerWaitsForTheResultAfterThePlayersKnockOut) {
    gm->SwitchToGameStatus(Status::Play);
    Frames(2);
    const int gold = Stored(GameInfo::Gold);
    // The player is knocked out directly here, not through PlayTo, which would already have waited
    // for the window. The runner has to sit out that wait itself.
    GameLogic::Current()->LivePlayer()->OnBeDestory();
    ASSERT_EQ(gm->GameStatus, Status::OverLoading);
    ASSERT_TRUE(gm->ResultPending()) << "the moment on the HUD comes first";
    MatchRunner runner(*gm, {});
    int frames = 0;
    bool sawResult = false;
    while (!runner.PressBack() && frames < 60 * 10) {
        Frames(1);
        // The sighting is accumulated, because the window is closed again by the time the loop has
        // ended.
        sawResult |= Over() != nullptr;
        ++frames;
    }
    EXPECT_TRUE(sawResult) << "the result window was shown";
    // Two frames of slack allow for rounding at the edges: a moment of 2 s, for example, would
    // require at least 118 frames.
    EXPECT_GE(frames, static_cast<int>(GameMain::kPlayerOutSeconds * 60) - 2) << "pressed after the moment";
    EXPECT_EQ(gm->GameStatus, Status::Hall);
    EXPECT_GT(Stored(GameInfo::Gold), gold) << "the loss's gold was paid";
}

TEST_F(ResultScreenTest, ItHidesThePlatformBannerAndCarriesTheNativeAd) {
    engine::GameObject* holder = engine::GameObject::Create("Banner");
    auto* banner = holder->AddComponent<Oppo_Banner>();
    banner->ID = "banner-unit";
    banner->LoadAD();
    // LastClose is shared by the class, so it must be false first; otherwise the check after the
    // match could pass without the result window hiding anything.
    ASSERT_FALSE(Oppo_Banner::LastClose) << "a banner is up";
    UIOver* over = PlayTo(Finish::OutSecond);
    ASSERT_TRUE(over);
    EXPECT_TRUE(Oppo_Banner::LastClose) << "the result hides it";
    auto ads = over->inativeAD->GetComponentsInChildren<Native_Banner>(true);
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_TRUE(ads[0]->isOver);
    EXPECT_EQ(ads[0]->ID, OppoSDK::settings().NATIVE_IMAGEID);
    EXPECT_TRUE(ads[0]->gameObject()->activeInHierarchy());
    EXPECT_FALSE(ads[0]->go_main->activeSelf()) << "no ad from the built-in bridge: the panel stays empty";
}

// A platform whose videos are never watched to the end.
class UnwatchedVideos : public ImmediateOppoPlatform {
  public:
    // The answer comes before ShowVideo returns, and its text is what the tip is expected to show.
    void ShowVideo(OppoSDK&, const std::string&, OppoResult OnShowOver) override { OnShowOver("视频未看完"); }
};

TEST_F(ResultScreenTest, AVideoNotWatchedPaysNothingAndStays) {
    ScriptRandom({99});
    UIOver* over = PlayTo(Finish::OutFirst);
    ASSERT_TRUE(over);
    const int gold = Stored(GameInfo::Gold);
    // The platform is moved out and put back right after the press. This is enough because the
    // fake answers within Press, and no fatal check stands between the two moves that could leave
    // it installed.
    auto saved = std::move(OppoSDK::Platform());
    OppoSDK::Platform() = std::make_unique<UnwatchedVideos>();
    ButtonOf(over, "sp")->Press();
    OppoSDK::Platform() = std::move(saved);
    EXPECT_EQ(Stored(GameInfo::Gold), gold);
    EXPECT_EQ(gm->goldNum, gold);
    EXPECT_EQ(gm->GameStatus, Status::OverLoading) << "the result stays for another try or continue";
    auto* mgr = dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get());
    auto* tip = dynamic_cast<UI_Tip*>(mgr->GetUIByPath(UI_Tip::Path));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->TipContent, "视频未看完");
    EXPECT_FLOAT_EQ(tip->keepTime, 2);
    // Continue must still work on the same window after the failed video.
    ButtonOf(over, "BackBtn")->Press();
    EXPECT_EQ(gm->GameStatus, Status::Hall);
}

TEST_F(ResultScreenTest, ButtonsAfterLeavingDoNothing) {
    // A loss is used because its panel is in at once, so both buttons can be pressed without
    // waiting.
    UIOver* over = PlayTo(Finish::OutFirst);
    ASSERT_TRUE(over);
    engine::Button* back = ButtonOf(over, "BackBtn");
    engine::Button* sp = ButtonOf(over, "sp");
    ASSERT_TRUE(back && sp);
    back->Press();
    ASSERT_EQ(gm->GameStatus, Status::Hall);
    const int gold = Stored(GameInfo::Gold);
    const int goldNum = gm->goldNum;
    // No frame may run between the two presses: the window still exists here, so its handler is
    // reached and has to turn the press down by itself.
    sp->Press();  // same frame, before the window is gone
    EXPECT_EQ(Stored(GameInfo::Gold), gold);
    EXPECT_EQ(gm->goldNum, goldNum);
    EXPECT_EQ(gm->GameStatus, Status::Hall);
}

}  // namespace
