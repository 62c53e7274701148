// The brick choice window on a real match: what it offers, what a tap does,
// and that it goes with the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/StartScene.h"
#include "data/UserData.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ui/Selectable.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "game/PolyObjectRes.h"
#include "screens/UIChooseBox.h"
#include "screens/UIPlay.h"
#include "screens/UIShowBox.h"
#include "screens/UI_aBox.h"
#include "support/start_scene.h"
#include "ui/UIMgr.h"
#include "ui/UITextureSprite.h"

using Status = SBGameStatus::GameStatus;

namespace {

class ChooseBoxTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_TRUE(gm);
    }
    KwBasic::UI::UIMgr* Mgr() const { return dynamic_cast<KwBasic::UI::UIMgr*>(gm->UIMgr.get()); }
    KovPlayer* Player() const { return GameLogic::Current()->LivePlayer(); }
    // Null when the window is not open, which the tests use as the sign that it has closed.
    UIChooseBox* Window() const { return dynamic_cast<UIChooseBox*>(Mgr()->GetUIByPath(UIChooseBox::Path)); }
    // Returned by reference so that a test can replace the current task's shapes, which the tests
    // do before PlayersTurn starts the match.
    std::vector<int>& TaskShapes() {
        return gm->taskCfg->taskStructs[gm->taskCfg->CurrentTaskIndex()].polyIndexs;
    }
    const PolyStruct& Row(int i) const { return gm->polyPathCfg->polyStructs[static_cast<size_t>(i)]; }
    // A shape counts as owned when its key is present and marked true; an entry holding false is
    // the same as none.
    bool Owned(int i) const {
        auto it = UserData::Instance().ownBox.find(Row(i).key);
        return it != UserData::Instance().ownBox.end() && it->second;
    }
    // The match started and the player's turn come, with choose props in stock.
    void PlayersTurn(int stock = 2) {
        // The stock is stored before the match starts, and the wait allows up to 3 seconds for the
        // player's turn to come. hud is set at the end of this method, so PressHud must follow it.
        UserData::Instance().SeveInfo(GameInfo::chooseBrick, stock);
        gm->SwitchToGameStatus(Status::Play);
        ASSERT_TRUE(Until([&] { return Player() && Player()->status == PlayCtrStatus::TurnOn; }, 3));
        hud = gm->playwindow->GetComponent<UIPlay>();
        ASSERT_TRUE(hud);
    }
    void PressHud(const std::string& name) {
        // Returning from inside the loop is what keeps the failure below for names that match
        // nothing.
        for (auto& b : hud->M_Buttons)
            if (b && b->gameObject()->name() == name) return b->Press();
        FAIL() << "no HUD button " << name;
    }
    // The choices on screen, in order.
    std::vector<UI_aBox*> Choices() const {
        std::vector<UI_aBox*> out;
        for (UI_aBox* box : Window()->dataView->gameObject()->GetComponentsInChildren<UI_aBox>(false))
            out.push_back(box);
        return out;
    }

    GameMain* gm = nullptr;
    UIPlay* hud = nullptr;
};

TEST_F(ChooseBoxTest, TheChoosePropOffersThreeOwnedShapesAndTheTappedOneIsInHand) {
    PlayersTurn();
    PressHud("chooseBoxBtn");
    ASSERT_TRUE(Window()) << "the HUD opens the choice window";
    Frames(1);
    std::vector<UI_aBox*> choices = Choices();
    ASSERT_EQ(choices.size(), 3u);
    std::set<int> rows;
    for (UI_aBox* c : choices) {
        rows.insert(c->myData);
        EXPECT_TRUE(Owned(c->myData)) << Row(c->myData).key;
        EXPECT_NE(std::find(TaskShapes().begin(), TaskShapes().end(), c->myData), TaskShapes().end());
        ASSERT_TRUE(c->boxImage->sprite);
        EXPECT_EQ(c->boxImage->sprite->texture, UITextureSprite::Load(Row(c->myData).iconPoly)->texture);
    }
    EXPECT_EQ(rows.size(), 3u) << "three different shapes";

    UI_aBox* pick = choices[1];
    // The row is copied out before the press, because the closing window takes pick with it and
    // pick must not be read afterwards.
    const int row = pick->myData;
    pick->gameObject()->GetComponent<engine::Button>()->Press();
    Frames(1);
    EXPECT_EQ(Window(), nullptr) << "the window closes after a choice";
    ASSERT_TRUE(Player()->throwPolyObject);
    EXPECT_EQ(Player()->throwPolyObject->Index, row) << "the tapped shape is in hand";
    EXPECT_EQ(UserData::Instance().Get(GameInfo::chooseBrick), 1) << "one choose prop used";
    EXPECT_EQ(gm->chooseNum, 0);
    EXPECT_EQ(hud->propsNum[2]->text, "1");
    // changeEvent is shared by all boxes rather than held by one window, so a listener left behind
    // would still be called after its window is gone.
    EXPECT_TRUE(UI_aBox::changeEvent.empty()) << "the closed window no longer listens";
}

TEST_F(ChooseBoxTest, FewerThanThreeOwnedShapesOfferTheOnesThereAre) {
    // Rows 3, 6 and 7 need unlocking; only 3 and 6 are owned here.
    UserData::Instance().SeveBox(Row(3).key);
    UserData::Instance().SeveBox(Row(6).key);
    ASSERT_FALSE(Owned(7));
    // In the first case 3 and 6 are the distinct owned shapes among six entries, so a draw of
    // three yields two. With nothing owned the result is empty rather than padded.
    struct Case {
        std::vector<int> shapes;
        std::set<int> offered;
    } cases[] = {
        {{3, 6, 3, 7, 7, 7}, {3, 6}},
        {{7, 3, 7}, {3}},
        {{7}, {}},
    };
    for (const Case& c : cases) {
        // Twenty seeds vary the draw, and the outcome has to be the same for each. The set hides
        // order and repeats, so the size is compared as well.
        for (int seed = 0; seed < 20; ++seed) {
            engine::Random::InitState(static_cast<uint32_t>(seed));
            std::vector<int> got = UIChooseBox::DrawChoices(c.shapes, 3);
            EXPECT_EQ(std::set<int>(got.begin(), got.end()), c.offered);
            EXPECT_EQ(got.size(), c.offered.size()) << "no shape twice";
        }
    }

    TaskShapes() = {3, 6, 7, 3, 7};
    PlayersTurn();
    PressHud("chooseBoxBtn");
    Frames(1);
    ASSERT_TRUE(Window());
    std::set<int> shown;
    for (UI_aBox* c : Choices()) shown.insert(c->myData);
    EXPECT_EQ(shown, (std::set<int>{3, 6}));
}

TEST_F(ChooseBoxTest, AnArenaWithNoOwnedShapeClosesTheWindowAtOnceAndUsesNothing) {
    ASSERT_FALSE(Owned(7));
    // Row 7 is not owned, so the draw comes back empty and a window left open would have nothing
    // to tap.
    TaskShapes() = {7, 7};
    PlayersTurn();
    PressHud("chooseBoxBtn");
    Frames(2);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(UI_aBox::changeEvent.empty());
    EXPECT_EQ(UserData::Instance().Get(GameInfo::chooseBrick), 2);
}

TEST_F(ChooseBoxTest, NeverTwiceNeverUnownedAndRepeatedShapesComeOftener) {
    const std::vector<int> shapes = {0, 0, 0, 0, 0, 0, 1, 2, 4, 5, 7, 7, 7};  // 7 is not owned
    ASSERT_FALSE(Owned(7));
    std::map<int, int> first;
    // The fixed seed makes the counts repeatable. Over 3000 draws a share of 0.6 has a standard
    // deviation of about 0.009, so the tolerance of 0.05 is more than five of them.
    engine::Random::InitState(99);
    for (int i = 0; i < 3000; ++i) {
        std::vector<int> got = UIChooseBox::DrawChoices(shapes, 3);
        ASSERT_EQ(got.size(), 3u);
        ASSERT_EQ(std::set<int>(got.begin(), got.end()).size(), 3u);
        for (int r : got) ASSERT_NE(r, 7);
        ++first[got[0]];
    }
    // Six of the ten owned positions hold shape 0: it comes first about 60 % of the time.
    EXPECT_NEAR(first[0] / 3000.0, 0.6, 0.05);
    // Each of these holds one of the ten owned positions, which gives 1/10 for the first draw.
    for (int r : {1, 2, 4, 5}) EXPECT_NEAR(first[r] / 3000.0, 0.1, 0.03) << r;
}

TEST_F(ChooseBoxTest, TheWindowGoesWithTheMatchAndUsesNothing) {
    PlayersTurn();
    PressHud("chooseBoxBtn");
    Frames(1);
    ASSERT_TRUE(Window());
    // The listener is checked while the window is open too, so the later check cannot pass just
    // because none was ever added.
    EXPECT_FALSE(UI_aBox::changeEvent.empty());
    gm->CloseView();
    Frames(1);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(UI_aBox::changeEvent.empty());
    EXPECT_EQ(UserData::Instance().Get(GameInfo::chooseBrick), 2) << "nothing used without a choice";
}

TEST_F(ChooseBoxTest, TheConfirmationRunsTheChosenActionThenCloses) {
    struct Case {
        const char* button;
        int gold, ad;
    } cases[] = {{"sure", 1, 0}, {"cancle", 0, 1}};
    // The second button runs the second action rather than just closing: "cancle" gives ad 1 and
    // gold 0. The names must match the spelling of the button objects.
    for (const Case& c : cases) {
        auto* box = Mgr()->CreateUIByPath<UIShowBox>(UIShowBox::Path, true);
        ASSERT_TRUE(box);
        int gold = 0, ad = 0;
        box->Init([&] { ++gold; }, [&] { ++ad; });
        engine::Button* pressed = nullptr;
        for (auto& b : box->M_Buttons)
            if (b->gameObject()->name() == c.button) pressed = b.get();
        ASSERT_TRUE(pressed) << c.button;
        pressed->Press();
        Frames(1);
        EXPECT_EQ(gold, c.gold) << c.button;
        EXPECT_EQ(ad, c.ad) << c.button;
        EXPECT_EQ(Mgr()->GetUIByPath(UIShowBox::Path), nullptr) << c.button;
    }
}

}  // namespace
