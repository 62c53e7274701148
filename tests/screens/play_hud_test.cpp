// The play HUD on a real match: the prop refusals in their order, the
// joystick forwarding, the hints, the turn label and the wiring on start and close.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/StartScene.h"
#include "core/EventDispatch.h"
#include "core/JoysticksPanel.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "game/PlayerMovingRange.h"
#include "platform/GameJumpIcon.h"
#include "screens/UIPlay.h"
#include "screens/UI_Tip.h"
#include "support/start_scene.h"
#include "ui/UIMgr.h"

using engine::GameObject;
using engine::Ref;
using Status = SBGameStatus::GameStatus;

namespace {

// One step of the scene at 60 steps a second; the helpers below advance time in whole multiples of
// it.
constexpr float kFrame = 1 / 60.0f;

// Fixture for a HUD on a running match. SetUp gives only the start scene, so hud stays null until
// StartPlay has run. Tests that call FreshRuntime themselves must go through SetUp and StartPlay
// again, so that gm and hud point into the new match.
class PlayHudTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
    }
    // Starts the match and runs the HUD's start step.
    UIPlay* StartPlay() {
        // The status switch comes first and then exactly one frame, so tests see the HUD as it
        // stands right after its start step.
        gm->SwitchToGameStatus(Status::Play);
        Run(kFrame);
        // Without a play window hud becomes null and EXPECT_TRUE only records the failure. Callers
        // therefore wrap StartPlay in ASSERT_TRUE, which stops the test before it uses a null hud.
        hud = gm->playwindow ? gm->playwindow->GetComponent<UIPlay>() : nullptr;
        EXPECT_TRUE(hud);
        return hud;
    }
    // Rounds to the nearest whole number of frames, so the float division cannot lose one: 1.0 s
    // gives 60 steps and 5.1 s gives 306. A time under half a frame runs no step.
    void Run(float seconds) {
        int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine::Scene::Current().Step(kFrame);
    }
    // Looked up on each call, not kept, so after a restart it gives the player of the new match.
    KovPlayer* Player() const { return GameLogic::Current()->LivePlayer(); }
    // Also sets NumGames, because GameInfo holds the number of matches beside the prop stocks.
    static void SetStock(GameInfo info, int n) { UserData::Instance().SeveInfo(info, n, false); }
    // Exactly n live entries in the factory's list of active bricks.
    void SetActiveBricks(int n) {
        // Both loops test LiveCount, not the size of the list, so an entry that does not count as
        // live cannot skew the number. Surplus entries only leave the list here; their objects are
        // not destroyed by this helper. With 2 live bricks and n = 5, three padding bricks are
        // added. n must not be negative.
        auto& list = GameLogic::Current()->FactoryMgr->PolyResFactory.ActiveList;
        while (GameLogic::Current()->FactoryMgr->PolyResFactory.LiveCount() > n) list.pop_back();
        while (GameLogic::Current()->FactoryMgr->PolyResFactory.LiveCount() < n) {
            GameObject* g = GameObject::Create("PaddingBrick");
            g->transform()->set_position({0, 10, 0});
            list.emplace_back(g->AddComponent<PolyObjectRes>());
        }
    }
    // The text of the tip a request raised, or nullopt for none.
    std::optional<std::string> TipOf(void (UIPlay::*request)()) {
        // A tip still open from an earlier request would keep its old text, so it is emptied
        // before the request. After that, any text found was put there by this request, and empty
        // text means no refusal.
        auto* open = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path));
        if (open) open->TipContent.clear();
        (hud->*request)();
        // Fetched again because the request may have opened the tip window for the first time, in
        // which case the pointer above is null.
        auto* tip = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path));
        if (!tip || tip->TipContent.empty()) return std::nullopt;
        EXPECT_FLOAT_EQ(tip->keepTime, 2) << "every refusal stays 2 s";
        return tip->TipContent;
    }
    // gm holds the manager through another type, so the cast is needed to reach GetUIByPath and
    // GetUIParent; it gives null if the object is of a different type.
    KwBasic::UI::UIMgr* Mgr() const { return dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get()); }
    // Skips empty entries and returns the first button whose object has this name, or null when
    // none has.
    engine::Button* ButtonNamed(const std::string& name) const {
        for (auto& b : hud->M_Buttons)
            if (b && b->gameObject()->name() == name) return b.get();
        return nullptr;
    }
    // The panel is the parent of the hint text. Tests read the panel's active state because the
    // text can change while the panel is hidden.
    GameObject* HintPanel() const { return hud->textTips->transform()->parent()->gameObject(); }

    GameMain* gm = nullptr;
    UIPlay* hud = nullptr;
};

TEST_F(PlayHudTest, OpensWithThePlayStatusOnTheWindowLayer) {
    ASSERT_TRUE(StartPlay());
    EXPECT_EQ(hud->UIPath, UIPlay::Path);
    EXPECT_EQ(hud->transform()->parent(), Mgr()->GetUIParent(KwBasic::UI::UIType::WindowUI));
    EXPECT_TRUE(hud->isControl);
    EXPECT_FALSE(hud->tip->activeSelf()) << "the hand hint starts hidden";
    EXPECT_FALSE(HintPanel()->activeSelf()) << "the hint panel starts hidden";
    // The icon rotation test relies on this list too: the shown icon must carry a package name
    // found in it.
    ASSERT_GE(hud->games.size(), 1u) << "at least one cross-promotion icon";
    // The exact count together with the three names below shows that the list holds these buttons
    // and nothing else.
    EXPECT_EQ(hud->M_Buttons.size(), 3u);
    for (const char* name : {"deleBoxBtn", "chooseBoxBtn", "changeBoxBtn"})
        EXPECT_TRUE(ButtonNamed(name)) << name;
}

// Pins the order of the checks: live bricks, a delete already pending, the match's limit, then the
// stock. The order shows in rows that fail several checks at once: 4 bricks with a pending delete,
// no deletes left and no stock must still give the brick tip.
TEST_F(PlayHudTest, DeleteRefusalsComeInOrder) {
    ASSERT_TRUE(StartPlay());
    KovPlayer* player = Player();
    ASSERT_TRUE(player);
    // bricks sets the live count, where 4 is refused and 5 passes. deleNum is the number of
    // deletes left in this match. A stock of -1 must be refused just like 0.
    struct Case {
        int bricks;
        bool deleting;
        int deleNum;
        int stock;
        const char* tip;
    };
    // Each row fails exactly the first check it names, whatever comes after.
    const Case cases[] = {
        {4, true, 0, 0, "还没有可消除砖块"},      {4, false, 1, 5, "还没有可消除砖块"},
        {5, true, 0, 0, "道具正在使用"},          {5, false, 0, 0, "本局已达道具使用上限"},
        {5, false, 0, 3, "本局已达道具使用上限"}, {5, false, 1, 0, "道具用完了"},
        {9, false, 1, -1, "道具用完了"},
    };
    for (const Case& c : cases) {
        SetActiveBricks(c.bricks);
        // The flag is set straight on the player, so the HUD itself has not entered delete mode.
        // That is why isControl must still be true after the refusal.
        player->isDes = c.deleting;
        gm->deleNum = c.deleNum;
        SetStock(GameInfo::deleBrick, c.stock);
        EXPECT_EQ(TipOf(&UIPlay::DeleteBoxRequest), std::optional<std::string>(c.tip))
            << c.bricks << " bricks, deleting " << c.deleting << ", deleNum " << c.deleNum << ", stock "
            << c.stock;
        EXPECT_EQ(player->isDes, c.deleting) << "a refusal changes nothing";
        EXPECT_TRUE(hud->isControl);
    }
}

// Follows one delete from the accepted request to the player's end event. The stock and the match
// limit both allow it, so the second press can be refused only because the first is still pending.
TEST_F(PlayHudTest, AnAcceptedDeleteEntersDeleteModeUntilThePlayerGivesControlBack) {
    ASSERT_TRUE(StartPlay());
    KovPlayer* player = Player();
    SetActiveBricks(5);
    gm->deleNum = 1;
    SetStock(GameInfo::deleBrick, 2);
    player->status = PlayCtrStatus::TurnOff;  // no turn needed to delete
    EXPECT_EQ(TipOf(&UIPlay::DeleteBoxRequest), std::nullopt) << "the mode's banner says it, not a tip";
    EXPECT_TRUE(player->isDes);
    EXPECT_FALSE(hud->isControl);
    EXPECT_TRUE(hud->deleteBanner->activeSelf());
    EXPECT_EQ(TipOf(&UIPlay::DeleteBoxRequest), std::optional<std::string>("道具正在使用"))
        << "the second press, before any count check";

    // While the delete is pending the joystick reaches nobody.
    std::vector<float> moves;
    std::vector<bool> presses;
    // Both listeners record what the HUD passes on from its joystick, so an empty list means that
    // nothing got through.
    EventDispatch::RegisterReceiver<float>(EventConst::UpdateJoySticksHorizontal, this,
                                           [&](float v) { moves.push_back(v); });
    EventDispatch::RegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this,
                                          [&](bool b) { presses.push_back(b); });
    JoysticksPanel* joy = hud->joysticksPanel.get();
    ASSERT_TRUE(joy);
    // Only a drag is sent here. A press through BeginJoysticks would leave delete mode, which a
    // later test covers, and the blocked state could no longer be seen.
    joy->UpdateHorizontal(0.5f);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(presses.empty());

    // Raised by hand in place of a finished delete; the HUD listens to it and takes control back.
    player->deleBoxEndEvent();
    EXPECT_TRUE(hud->isControl);
    joy->BeginJoysticks(true);
    // The value lies above 1 and must arrive unchanged, so the HUD may neither clamp nor scale it.
    joy->UpdateHorizontal(1.4f);
    joy->BeginJoysticks(false);
    EXPECT_EQ(moves, std::vector<float>{1.4f});
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
}

// Choose and change share one order of checks: the turn, the limit for this turn, then the stock.
// The first row fails all three and must report the turn.
TEST_F(PlayHudTest, ChooseAndChangeRefusalsComeInOrder) {
    ASSERT_TRUE(StartPlay());
    KovPlayer* player = Player();
    struct Case {
        PlayCtrStatus status;
        int perTurn;
        int stock;
        std::optional<std::string> tip;
    };
    // Of the statuses tried, only TurnOn gets past the first check. TurnOning is refused even with
    // uses and stock left, so a turn that is just starting does not count yet.
    const Case cases[] = {
        {PlayCtrStatus::TurnOff, 0, 0, "当前不是你的回合"},
        {PlayCtrStatus::TurnOning, 1, 5, "当前不是你的回合"},
        {PlayCtrStatus::None, 1, 5, "当前不是你的回合"},
        {PlayCtrStatus::TurnOn, 0, 0, "本回合已达道具使用上限"},
        {PlayCtrStatus::TurnOn, 0, 5, "本回合已达道具使用上限"},
        {PlayCtrStatus::TurnOn, 1, 0, "道具用完了"},
        {PlayCtrStatus::TurnOn, 1, -2, "道具用完了"},
    };
    for (const Case& c : cases) {
        player->status = c.status;
        // Both counters hold the uses left in this turn, so 0 refuses and 1 lets the request go on
        // to the stock check.
        gm->chooseNum = c.perTurn;
        gm->changeNum = c.perTurn;
        SetStock(GameInfo::chooseBrick, c.stock);
        SetStock(GameInfo::changeBrick, c.stock);
        EXPECT_EQ(TipOf(&UIPlay::ChooseBoxRequest), c.tip) << "choose, " << ToString(c.status);
        EXPECT_EQ(TipOf(&UIPlay::ChangeBoxRequest), c.tip) << "change, " << ToString(c.status);
        EXPECT_EQ(UserData::Instance().Get(GameInfo::changeBrick), c.stock) << "nothing used";
    }
}

TEST_F(PlayHudTest, AnAcceptedChangeUsesThePropAndTheCountsFollow) {
    ASSERT_TRUE(StartPlay());
    Run(1.0f);  // the player (first in the first match) has arrived over the arena
    KovPlayer* player = Player();
    ASSERT_EQ(player->status, PlayCtrStatus::TurnOn);
    gm->changeNum = 1;
    SetStock(GameInfo::changeBrick, 2);
    EXPECT_EQ(TipOf(&UIPlay::ChangeBoxRequest), std::nullopt);
    // One accepted change takes one from the turn's allowance and one from the stock: 1 becomes 0
    // here and 2 becomes 1 below.
    EXPECT_EQ(gm->changeNum, 0);
    EXPECT_EQ(UserData::Instance().Get(GameInfo::changeBrick), 1);
    EXPECT_EQ(hud->propsNum[1]->text, "1") << "refreshed through userPropEvent";
    // One change is still in stock, so this refusal can come only from the turn's limit.
    EXPECT_EQ(TipOf(&UIPlay::ChangeBoxRequest), std::optional<std::string>("本回合已达道具使用上限"));

    // An accepted choose opens the brick choice window; nothing is used before a shape is tapped.
    gm->chooseNum = 1;
    SetStock(GameInfo::chooseBrick, 1);
    EXPECT_EQ(TipOf(&UIPlay::ChooseBoxRequest), std::nullopt);
    EXPECT_TRUE(Mgr()->GetUIByPath(UIPlay::ChooseBoxPath));
    EXPECT_EQ(UserData::Instance().Get(GameInfo::chooseBrick), 1);
}

// Refusals serve as the probe. With two bricks and no turn, the requests fail at their first
// check, so the tip that appears shows which check the press reached.
TEST_F(PlayHudTest, ButtonsRouteByTheirNames) {
    ASSERT_TRUE(StartPlay());
    Player()->status = PlayCtrStatus::TurnOff;
    SetActiveBricks(2);
    struct Case {
        const char* button;
        const char* tip;
    };
    for (const Case& c : {Case{"deleBoxBtn", "还没有可消除砖块"}, Case{"chooseBoxBtn", "当前不是你的回合"},
                          Case{"changeBoxBtn", "当前不是你的回合"}}) {
        engine::Button* b = ButtonNamed(c.button);
        ASSERT_TRUE(b) << c.button;
        // Without this the tip of the previous button could pass for the answer to this one.
        if (auto* open = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path))) open->TipContent.clear();
        b->Press();
        auto* tip = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path));
        ASSERT_TRUE(tip) << c.button;
        EXPECT_EQ(tip->TipContent, c.tip) << c.button;
    }
}

TEST_F(PlayHudTest, CountsShowTheStocks) {
    // Stocks are set before the match starts, so the first texts must come from the HUD's own
    // start step. The labels are in the order delete, change, choose, which differs from the order
    // of these lines.
    SetStock(GameInfo::deleBrick, 3);
    SetStock(GameInfo::changeBrick, 0);
    SetStock(GameInfo::chooseBrick, 12);
    ASSERT_TRUE(StartPlay());
    EXPECT_EQ(hud->propsNum[0]->text, "3");
    EXPECT_EQ(hud->propsNum[1]->text, "0");
    EXPECT_EQ(hud->propsNum[2]->text, "12");
    SetStock(GameInfo::deleBrick, 2);
    // The label is refreshed by this event; the test raises it by hand because the stock was
    // written directly and not by using a prop.
    Player()->userPropEvent();
    EXPECT_EQ(hud->propsNum[0]->text, "2");
}

TEST_F(PlayHudTest, HandHintAndRedLineWarnings) {
    ASSERT_TRUE(StartPlay());
    KovPlayer* player = Player();
    // Inactive children are included. At least three lines are needed, because the third is the
    // control showing that the HUD switches only the first two.
    auto lines = GameLogic::Current()->sceneObj->GetComponentsInChildren<engine::LineRenderer>(true);
    ASSERT_GE(lines.size(), 3u);
    const bool thirdBefore = lines[2]->enabled();

    // The first argument shows or hides, the second picks the kind of hint: false for the hand
    // hint, true for the red line warning.
    player->ShowTipEvent(true, false);  // idle in the first match
    EXPECT_TRUE(hud->tip->activeSelf());
    EXPECT_TRUE(HintPanel()->activeSelf());
    EXPECT_EQ(hud->textTips->text, "左右划动选择掉落点，松手后放下");

    player->ShowTipEvent(false, true);  // joystick released
    EXPECT_FALSE(hud->tip->activeSelf());
    EXPECT_FALSE(HintPanel()->activeSelf());
    EXPECT_FALSE(lines[0]->enabled());
    EXPECT_FALSE(lines[1]->enabled());
    EXPECT_EQ(lines[2]->enabled(), thirdBefore) << "only the first two lines";
    // The warning text is set even while the panel is being hidden, so the text alone does not
    // tell whether a hint is on screen.
    EXPECT_EQ(hud->textTips->text, "移动到红线外容易使物体掉落");

    player->ShowTipEvent(true, true);  // joystick pressed
    EXPECT_TRUE(lines[0]->enabled());
    EXPECT_TRUE(lines[1]->enabled());
    EXPECT_TRUE(HintPanel()->activeSelf());

    auto* range = player->gameObject()->GetComponentInChildren<PlayerMovingRange>(true);
    ASSERT_TRUE(range);
    // The moving range drives the same panel through its own event, with a longer text that also
    // asks for care when dropping.
    range->tipsEent(false);
    EXPECT_FALSE(HintPanel()->activeSelf());
    range->tipsEent(true);
    EXPECT_TRUE(HintPanel()->activeSelf());
    EXPECT_EQ(hud->textTips->text, "移动到红线外容易使物体掉落,请谨慎放下");
}

// Checks the boundary: with 3 matches played the label stays through turn changes, with 4 it goes
// at the first one and does not come back, though its text is still updated.
TEST_F(PlayHudTest, TurnLabelStaysForNewPlayersAndGoesForSeasonedOnes) {
    struct Case {
        int numGames;
        bool staysVisible;
    };
    for (const Case& c : {Case{3, true}, Case{4, false}}) {
        // The label's state lasts for a whole match, so the second case needs a new runtime and
        // scene.
        FreshRuntime();
        SetUp();
        SetStock(GameInfo::NumGames, c.numGames);
        ASSERT_TRUE(StartPlay());
        EXPECT_TRUE(hud->lunLiu->gameObject()->activeSelf()) << "shown until the first turn change";
        Player()->lunLiuEvent(false);
        EXPECT_EQ(hud->lunLiu->text, "轮到其他玩家操作");
        EXPECT_EQ(hud->lunLiu->gameObject()->activeSelf(), c.staysVisible) << c.numGames;
        EXPECT_EQ(hud->lunLiu->transform()->parent()->gameObject()->activeSelf(), c.staysVisible)
            << "its pill goes with the text";
        Run(kFrame);
        const auto seats = GameLogic::Current()->Competitors();
        // Compared with the seats instead of a fixed value, because there may be moments when no
        // seat has the turn; the marker must then be hidden.
        EXPECT_EQ(hud->turnMarker->gameObject()->activeInHierarchy(),
                  std::any_of(seats.begin(), seats.end(), [](KovPlayBase* k) { return k->HasTheTurn(); }))
            << "the seat with the turn is marked";
        Player()->lunLiuEvent(true);
        EXPECT_EQ(hud->lunLiu->text, "轮到你操作");
        EXPECT_EQ(hud->lunLiu->gameObject()->activeSelf(), c.staysVisible) << "for the rest of the match";
    }
}

// The seating hands out the first turn before the HUD listens: the label must
// still tell the truth from the HUD's first frame to the player's first turn.
TEST_F(PlayHudTest, TurnLabelIsRightBeforeThePlayersFirstTurn) {
    struct Case {
        int numGames;
        bool playerFirst;
    };
    // The first match ever always starts with the player; later ones by lot.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{1, false}, Case{5, false}}) {
        SCOPED_TRACE("NumGames " + std::to_string(c.numGames) +
                     (c.playerFirst ? ", player first" : ", bot first"));
        bool found = false;
        // Who starts is drawn by lot, so seeds are tried until the wanted start comes up. Each try
        // rebuilds the scene, because the seating is settled once the match has started.
        for (unsigned seed = 1; seed <= 40 && !found; ++seed) {
            FreshRuntime();
            SetUp();
            SetStock(GameInfo::NumGames, c.numGames);
            // Seeded after the scene is built and right before the start, so random numbers drawn
            // while building it cannot shift the seating.
            engine::Random::InitState(seed);
            ASSERT_TRUE(StartPlay());
            found = Player()->HasTheTurn() == c.playerFirst;
        }
        ASSERT_TRUE(found) << "no seed gave that start";
        EXPECT_TRUE(hud->lunLiu->gameObject()->activeInHierarchy());
        // With the player first there are no bot turns to watch before the player's own.
        if (c.playerFirst) {
            EXPECT_EQ(hud->lunLiu->text, "轮到你操作");
            continue;
        }
        // Every frame of the bots' turns until the player's comes.
        int botFrames = 0;
        // The limit of 1800 frames, 30 s, keeps a match that never reaches the player from looping
        // forever. The text is checked before each step, so the HUD's first frame is covered too.
        for (int i = 0; i < 60 * 30 && !Player()->HasTheTurn(); ++i, ++botFrames) {
            ASSERT_EQ(hud->lunLiu->text, "轮到其他玩家操作") << "frame " << i;
            Run(kFrame);
        }
        ASSERT_TRUE(Player()->HasTheTurn()) << "the player's turn came";
        // Guards against a loop that ended almost at once and so checked nothing; more than half a
        // second of bot frames must have been seen.
        EXPECT_GT(botFrames, 30) << "a bot moved and aimed first";
        EXPECT_EQ(hud->lunLiu->text, "轮到你操作");
        // The change to the player's turn is where the label of a seasoned player goes: with 1
        // match played it stays, with 5 it is hidden.
        EXPECT_EQ(hud->lunLiu->gameObject()->activeSelf(), c.numGames <= 3);
    }
}

TEST_F(PlayHudTest, IconRotatesEveryFiveSecondsAndHidesDuringAds) {
    ASSERT_TRUE(StartPlay());
    GameJumpIcon* shown = hud->showOtherGame->GetComponentInChildren<GameJumpIcon>(true);
    ASSERT_TRUE(shown);
    std::vector<std::string> names;
    for (auto& g : hud->games) names.push_back(g->pkgname);
    // iconTimer is a point on the engine's clock, not a countdown, so it is compared with
    // Time::time. The small margin below allows for float rounding.
    EXPECT_GE(hud->iconTimer, engine::Time::time) << "the next change is due later";
    EXPECT_LE(hud->iconTimer, engine::Time::time + 5.0 + 1e-3);
    EXPECT_NE(std::find(names.begin(), names.end(), shown->pkgname), names.end());
    float due = hud->iconTimer;
    // Slightly longer than the 5 s interval, so at least one change falls inside it.
    Run(5.1f);
    EXPECT_GT(hud->iconTimer, due) << "a new change was scheduled";
    EXPECT_NE(std::find(names.begin(), names.end(), shown->pkgname), names.end());

    // The flag is read while the scene steps, so one frame is enough to hide the icon's whole
    // object.
    gm->isShowAD = true;
    Run(kFrame);
    EXPECT_FALSE(hud->showOtherGame->activeSelf());
}

TEST_F(PlayHudTest, ClosingUnwiresWhatStartAdded) {
    ASSERT_TRUE(StartPlay());
    KovPlayer* player = Player();
    JoysticksPanel* joy = hud->joysticksPanel.get();
    EXPECT_FALSE(joy->UpdateHorizontal.empty());
    EXPECT_FALSE(joy->BeginJoysticks.empty());
    EXPECT_FALSE(player->ShowTipEvent.empty());
    EXPECT_FALSE(player->lunLiuEvent.empty());
    // Other listeners may share these events, so the counts are taken before closing and each must
    // drop by exactly one. The joystick's events are expected to end up empty instead.
    size_t closeViews = gm->CloseView.size();
    size_t ends = player->deleBoxEndEvent.size();
    size_t uses = player->userPropEvent.size();

    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> window(hud->gameObject());
    hud->Close();
    EXPECT_EQ(gm->CloseView.size(), closeViews - 1);
    EXPECT_EQ(player->deleBoxEndEvent.size(), ends - 1);
    EXPECT_EQ(player->userPropEvent.size(), uses - 1);
    // Read before the next frame, since joy is a raw pointer and the window goes away in that
    // frame.
    EXPECT_TRUE(joy->UpdateHorizontal.empty());
    EXPECT_TRUE(joy->BeginJoysticks.empty());
    Run(kFrame);
    EXPECT_FALSE(window);
}

TEST_F(PlayHudTest, TheResultStatusClosesTheHud) {
    ASSERT_TRUE(StartPlay());
    Ref<GameObject> window(hud->gameObject());
    // Taken while the HUD is open, so the drop by one can be put down to the HUD's own entry.
    size_t closeViews = gm->CloseView.size();
    gm->SwitchToGameStatus(Status::OverLoading);
    // The game root and the UI manager let go of the window during the status switch itself; the
    // object is destroyed by the frame that follows.
    EXPECT_FALSE(gm->playwindow);
    EXPECT_EQ(gm->CloseView.size(), closeViews - 1) << "its close left the game root's list";
    EXPECT_EQ(Mgr()->GetUIByPath(UIPlay::Path), nullptr);
    Run(kFrame);
    EXPECT_FALSE(window);
}

}  // namespace

namespace {

// The HUD's states a player has to see: delete mode, the first match's lock,
// whose turn it is, knock-outs and the end of input once the match is decided.
class PlayHudStatesTest : public PlayHudTest {
  protected:
    // Starts a match where the player has the turn at once and no lock (or the
    // first match's lock when numGames is 0), and runs it to the player's aim.
    void StartWithThePlayerFirst(int numGames) {
        // Stops at the first seed that gives the player the turn. Every try builds a new match, so
        // hud and gm always belong to the last one tried.
        for (unsigned seed = 1; seed <= 40; ++seed) {
            FreshRuntime();
            // Named with its class so that it is clear the base fixture's setup runs again, with
            // the fresh start scene and gm.
            PlayHudTest::SetUp();
            SetStock(GameInfo::NumGames, numGames);
            engine::Random::InitState(seed);
            ASSERT_TRUE(StartPlay());
            if (Player()->HasTheTurn()) break;
        }
        ASSERT_TRUE(Player()->HasTheTurn()) << "no seed gave the player the first turn";
    }
    // The player drops its brick straight down and it lands on the pile.
    void DropOnThePile() {
        // Having the turn is not enough: isContral stays false during the first match's lock, and
        // a press then would not drop the brick.
        ASSERT_TRUE(
            Until([&] { return Player()->status == PlayCtrStatus::TurnOn && Player()->isContral; }, 10))
            << "waited for the player to aim";
        JoysticksPanel* joy = hud->joysticksPanel.get();
        // Press and release with no drag between them, so the brick is let go where it hangs.
        joy->BeginJoysticks(true);
        joy->BeginJoysticks(false);
        ASSERT_TRUE(Until(
            [&] {
                // A brick counts as landed once the player's own rule accepts it for deletion.
                // That is also what the delete mode tests need next.
                for (auto& b : GameLogic::Current()->FactoryMgr->PolyResFactory.ActiveList)
                    if (KovPlayer::Deletable(b.get())) return true;
                return false;
            },
            10))
            << "waited for a brick on the pile";
        // Back in its seat with a new brick in hand.
        Run(1.2f);
    }
    // Collects the children that are switched on, starting at index 1, so child 0 never appears in
    // the result. It reads activeSelf, so a hidden parent does not empty the list.
    static std::vector<GameObject*> Shown(engine::RectTransform* marks) {
        std::vector<GameObject*> out;
        for (int i = 1; i < marks->childCount(); ++i)
            if (GameObject* g = marks->GetChild(i)->gameObject(); g->activeSelf()) out.push_back(g);
        return out;
    }
    // Each check adds 1 for true and 0 for false, which gives the number of marks delete mode
    // should show.
    int Deletable() const {
        int n = 0;
        for (auto& b : GameLogic::Current()->FactoryMgr->PolyResFactory.ActiveList)
            n += KovPlayer::Deletable(b.get());
        return n;
    }
    // Like TipOf, but through the button, so the button's wiring and its interactable state are
    // part of what is tested. The name must belong to an existing button.
    std::optional<std::string> TipAfterPressing(const char* name) {
        if (auto* open = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path))) open->TipContent.clear();
        ButtonNamed(name)->Press();
        auto* tip = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path));
        if (!tip || tip->TipContent.empty()) return std::nullopt;
        return tip->TipContent;
    }
};

TEST_F(PlayHudStatesTest, DeleteModeShowsItsBannerAndMarksAndLeavesByCancelOrTheJoystick) {
    StartWithThePlayerFirst(1);
    DropOnThePile();
    std::vector<bool> presses;
    EventDispatch::RegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this,
                                          [&](bool b) { presses.push_back(b); });
    enum class Way { Cancel, Joystick };
    // Both ways out run in the same match. This works because leaving gives the prop back, so the
    // second round can enter the mode again.
    for (Way way : {Way::Cancel, Way::Joystick}) {
        SCOPED_TRACE(way == Way::Cancel ? "by 取消" : "by the joystick");
        gm->deleNum = 1;
        SetStock(GameInfo::deleBrick, 2);
        hud->DeleteBoxRequest();
        ASSERT_TRUE(Player()->isDes);
        Run(kFrame);
        ASSERT_TRUE(hud->deleteBanner->activeInHierarchy()) << "the banner shows the mode";
        // Longer than the 2 s a refusal tip stays, so a banner made as a passing tip would fail
        // here.
        Run(3);
        EXPECT_TRUE(hud->deleteBanner->activeInHierarchy()) << "and stays while it lasts";
        auto* say = hud->deleteBanner->GetComponentInChildren<engine::Text>(true);
        EXPECT_EQ(say->text, "点击砖块即可消除");
        ASSERT_GE(Deletable(), 1);
        EXPECT_EQ(Shown(hud->deleteMarks.get()).size(), static_cast<size_t>(Deletable()))
            << "every brick a tap may delete is marked";
        EXPECT_EQ(hud->cancelDeleteBtn->gameObject()->GetComponentInChildren<engine::Text>(true)->text,
                  "取消");

        // Drops what was recorded earlier, so the list holds only the events caused by leaving the
        // mode.
        presses.clear();
        if (way == Way::Cancel)
            hud->cancelDeleteBtn->Press();
        else
            hud->joysticksPanel->BeginJoysticks(true);
        // Player flag and control change within the call itself; the banner and the marks are
        // checked only after a frame.
        EXPECT_FALSE(Player()->isDes) << "the mode is left";
        EXPECT_TRUE(hud->isControl) << "the player aims again";
        EXPECT_EQ(UserData::Instance().Get(GameInfo::deleBrick), 2) << "the prop is given back unused";
        EXPECT_EQ(gm->deleNum, 1);
        if (way == Way::Joystick) {
            // The press is passed on exactly once, so the player need not lift the finger and
            // press again to aim.
            EXPECT_EQ(presses, std::vector<bool>{true}) << "the press that left the mode aims";
            hud->joysticksPanel->UpdateHorizontal(0.2f);
        }
        Run(kFrame);
        EXPECT_FALSE(hud->deleteBanner->activeInHierarchy());
        EXPECT_TRUE(Shown(hud->deleteMarks.get()).empty());
    }
}

// A tap on delete mode's banner is for the banner: the brick behind it stays.
TEST_F(PlayHudStatesTest, ATapOnTheBannerDeletesNothingBehindIt) {
    StartWithThePlayerFirst(1);
    DropOnThePile();
    PolyObjectRes* brick = nullptr;
    for (auto& b : GameLogic::Current()->FactoryMgr->PolyResFactory.ActiveList)
        if (KovPlayer::Deletable(b.get())) brick = b.get();
    ASSERT_TRUE(brick);
    // Without this the brick would fall away from the point where the tap is going to land.
    brick->m_rigidbody2D->set_isKinematic(true);
    engine::Camera* cam = engine::Camera::main();
    // Puts the brick on the arena's plane under a screen point.
    auto putUnder = [&](engine::Vector2 screen) {
        engine::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
        // Solves origin.z + t * direction.z = 0 for the plane z = 0. An origin at z = -10 with
        // direction z = 1 gives t = 10. The ray must not run parallel to the plane.
        float t = -ray.origin.z / ray.direction.z;
        engine::Vector3 at = ray.origin + ray.direction * t;
        brick->transform()->set_position({at.x, at.y, 0});
        // Transform and body are moved together, so that they agree when the following frame steps
        // the physics.
        brick->m_rigidbody2D->set_position({at.x, at.y});
        Run(kFrame);
    };
    auto tap = [&](engine::Vector2 screen) {
        // Press and release are queued for separate frames, so the game sees both phases. The last
        // frame lets a delete take effect before the checks.
        engine::Input::QueuePointer(0, engine::TouchPhase::Began, screen);
        Run(kFrame);
        engine::Input::QueuePointer(0, engine::TouchPhase::Ended, screen);
        Run(kFrame);
        Run(kFrame);
    };
    struct Case {
        const char* where;
        bool overTheBanner;
    };
    // The banner case must come first: the brick survives it and is used again, while the tap on
    // the free arena deletes it.
    for (const Case& c : {Case{"on the banner's text", true}, Case{"on the free arena", false}}) {
        SCOPED_TRACE(c.where);
        gm->deleNum = 1;
        SetStock(GameInfo::deleBrick, 2);
        hud->DeleteBoxRequest();
        Run(kFrame);
        ASSERT_TRUE(Player()->isDes);
        engine::Rect banner =
            engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(hud->deleteBanner.get()));
        // Takes a point 30% along the banner at mid height, or one 120 beyond its yMax edge. For a
        // banner at x = 100 with width 400 the first x is 220.
        engine::Vector2 at = c.overTheBanner
                                 ? engine::Vector2{banner.x + banner.width * 0.3f, banner.center().y}
                                 : engine::Vector2{banner.center().x, banner.yMax() + 120};
        putUnder(at);
        // Proves in both cases that the brick can be picked at this point, so the banner is the
        // only thing that can make the outcome differ.
        ASSERT_EQ(KovPlayer::BrickUnderScreenPoint(at), brick->gameObject()) << "the brick is under the tap";
        Ref<GameObject> kept(brick->gameObject());
        tap(at);
        // On the banner the mode goes on and the stock stays at 2; on the arena the brick goes,
        // the mode ends and the stock falls to 1.
        EXPECT_EQ(Player()->isDes, c.overTheBanner) << "the mode lasts only without a delete";
        EXPECT_EQ(UserData::Instance().Get(GameInfo::deleBrick), c.overTheBanner ? 2 : 1);
        EXPECT_EQ(kept && kept->activeInHierarchy(), c.overTheBanner);
    }
}

TEST_F(PlayHudStatesTest, TheFirstMatchsLockCountsDownOverADimmedJoystick) {
    StartWithThePlayerFirst(0);
    // The group sits on the parent of the joystick panel, so its alpha dims everything under that
    // parent.
    auto* group = hud->joysticksPanel->transform()->parent()->GetComponent<engine::CanvasGroup>();
    ASSERT_TRUE(group);
    std::vector<std::string> counts;
    for (int i = 0; i < 60 * 4; ++i) {
        Run(kFrame);
        // Read after the step and compared in the same frame, so the count and the dimming may not
        // lag behind the lock even by one frame.
        const bool locked = !Player()->isContral;
        ASSERT_EQ(hud->countdown->gameObject()->activeInHierarchy(), locked) << "frame " << i;
        EXPECT_EQ(group->alpha < 1, locked) << "dimmed exactly while locked, frame " << i;
        // Adds a text only when it differs from the last one, so many frames of 3 followed by many
        // of 2 are kept as just 3, 2.
        if (locked && (counts.empty() || counts.back() != hud->countdown->text))
            counts.push_back(hud->countdown->text);
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_TRUE(Player()->isContral);

    // Later matches have no lock and no count.
    StartWithThePlayerFirst(1);
    Run(kFrame);
    EXPECT_FALSE(hud->countdown->gameObject()->activeInHierarchy());
    // Looked up again because the new start built another HUD; group still refers to the one
    // before.
    EXPECT_FLOAT_EQ(hud->joysticksPanel->transform()->parent()->GetComponent<engine::CanvasGroup>()->alpha,
                    1);
}

TEST_F(PlayHudStatesTest, ADecidedMatchTakesNoInputFromTheHud) {
    enum class End { Won, Out };
    for (End end : {End::Won, End::Out}) {
        SCOPED_TRACE(end == End::Won ? "the player is last" : "the player is out");
        StartWithThePlayerFirst(1);
        DropOnThePile();
        SetStock(GameInfo::deleBrick, 3);
        SetStock(GameInfo::changeBrick, 3);
        gm->deleNum = 1;
        // Shows that the button works while the match is live. No tip means accepted here but
        // ignored after the end, so isDes is checked below to tell the two apart.
        ASSERT_EQ(TipAfterPressing("deleBoxBtn"), std::nullopt) << "a live HUD enters delete mode";
        hud->CancelDelete();
        std::vector<bool> presses;
        EventDispatch::RegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this,
                                              [&](bool b) { presses.push_back(b); });
        if (end == End::Won) {
            // With all the others knocked out the player is the last one left, which decides the
            // match as a win.
            for (KovPlayBase* c : GameLogic::Current()->Competitors())
                if (!c->IsPlayer()) c->OnBeDestory();
        } else {
            Player()->OnBeDestory();
        }
        Run(kFrame);
        ASSERT_TRUE(hud) << "the HUD is still up between the decision and the result";
        for (const char* name : {"deleBoxBtn", "changeBoxBtn", "chooseBoxBtn"})
            EXPECT_EQ(TipAfterPressing(name), std::nullopt) << name << " does nothing";
        hud->DeleteBoxRequest();
        // The player may already be gone when it was the one knocked out, so the pointer is tested
        // first.
        EXPECT_FALSE(GameLogic::Current()->Player && GameLogic::Current()->Player->isDes);
        hud->joysticksPanel->BeginJoysticks(true);
        hud->joysticksPanel->BeginJoysticks(false);
        EXPECT_TRUE(presses.empty()) << "the joystick reaches nobody";
        auto* group = hud->GetComponent<engine::CanvasGroup>();
        ASSERT_TRUE(group);
        // The whole HUD is switched off through its group: its controls take no presses and it no
        // longer catches touches.
        EXPECT_FALSE(group->interactable);
        EXPECT_FALSE(group->blocksRaycasts);
        // The listener writes into presses, which ends with this round, so it must be removed
        // before the next round registers its own.
        EventDispatch::UnRegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this);
    }
}

TEST_F(PlayHudStatesTest, AKnockOutIsShownOverItsSeatAndThePlayersOwnBeforeTheResult) {
    StartWithThePlayerFirst(1);
    std::vector<std::string> played;
    // Replaces the sound output with a recorder, so the test can look for the path that was
    // played.
    gm->SoundPlayer = [&](const std::string& path) { played.push_back(path); };
    Run(1.5f);
    KovPlayBase* bot = nullptr;
    for (KovPlayBase* c : GameLogic::Current()->Competitors())
        if (!c->IsPlayer()) bot = c;
    ASSERT_TRUE(bot);
    // Measured before the knock-out, so nothing the knock-out does to the body can move the
    // expected point.
    engine::Vector3 seat = engine::Camera::main()->WorldToScreenPoint(bot->bodyRig->position());
    bot->OnBeDestory();
    Run(kFrame);
    auto labels = Shown(hud->outMarks.get());
    ASSERT_EQ(labels.size(), 1u) << "one label for one knock-out";
    EXPECT_EQ(labels[0]->GetComponentInChildren<engine::Text>(true)->text, "出局");
    engine::Rect r = engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(labels[0]));
    EXPECT_NEAR(r.center().x, seat.x, 2) << "over its seat";
    EXPECT_NEAR(r.center().y, seat.y, 2);
    // The expected path is built from the game's own pattern; fmt::runtime is needed for a pattern
    // that is not checked at compile time.
    EXPECT_NE(
        std::find(played.begin(), played.end(), fmt::format(fmt::runtime(GameMain::AudioPath), "knockOut")),
        played.end())
        << "with a sound";
    // Held as a Ref because the label is destroyed during the wait, and that is what gets checked.
    Ref<GameObject> label(labels[0]);
    Run(UIPlay::kOutSeconds + 1);
    EXPECT_FALSE(label) << "it fades and goes";

    Player()->OnBeDestory();
    // The status changes within the call, yet the HUD stays open for a while, unlike after a
    // direct switch to this status.
    EXPECT_EQ(gm->GameStatus, Status::OverLoading) << "decided at once";
    Ref<GameObject> window(hud->gameObject());
    Run(kFrame);
    EXPECT_TRUE(hud->playerOutBanner->activeInHierarchy());
    EXPECT_EQ(hud->playerOutBanner->GetComponentInChildren<engine::Text>(true)->text, "你出局了");
    // The bot's label has gone by now, so the single one left belongs to the player.
    EXPECT_EQ(Shown(hud->outMarks.get()).size(), 1u) << "出局 over the player's seat too";
    EXPECT_EQ(Mgr()->GetUIByPath(" Assets/Resources/Game/UI/UIOver.prefab"), nullptr)
        << "the moment comes first";
    // One frame has already run, so this ends shortly before the moment is over and the HUD must
    // still be there.
    Run(GameMain::kPlayerOutSeconds - 0.2f);
    EXPECT_TRUE(window);
    EXPECT_TRUE(
        Until([&] { return Mgr()->GetUIByPath(" Assets/Resources/Game/UI/UIOver.prefab") != nullptr; }, 2))
        << "waited for the result window after the moment";
    // The result window is up first; the HUD's object is given one more frame to be destroyed.
    Run(kFrame);
    EXPECT_FALSE(window) << "the HUD gives way to the result";
}

}  // namespace
