// The skin shop on the real start scene, opened from the hall: the tabs, the
// recycled grid of cells, what each cell shows, the buy button it sets up, the
// gold and video purchases and their refusals, and more gold for a video.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/ScrollRect.h"
#include "game/GameLogic.h"
#include "game/KovPlayer.h"
#include "hall_fixture.h"
#include "screens/SkinItem.h"
#include "screens/UISkin.h"
#include "screens/UIgetAward.h"
#include "ui/UITextureSprite.h"

using Way = SBGameStatus::UnlockTheWay;

namespace {

// The inherited constructors let the windowed fixture further down pass its own start-up options.
// The helpers look the shop up again at each call instead of storing it, so a test that closes and
// reopens the window never works on an old pointer.
class SkinShopTest : public HallFixture {
  protected:
    using HallFixture::HallFixture;
    // Opens the shop with the hall's button and lets its first frame run.
    UISkin* Open() {
        // One frame runs before the press and one after it, so the returned shop has already had
        // its first frame. The result is null when the press opened nothing, which the tests that
        // keep the pointer can assert on.
        Frames(1);
        HallButton("skin")->Press();
        Frames(1);
        return Shop();
    }
    // The cast gives null both when no window is open under the path and when it is of another
    // type. The closing test relies on that null to see that the shop is gone.
    UISkin* Shop() const { return dynamic_cast<UISkin*>(Mgr()->GetUIByPath(UISkin::Path)); }
    UIgetAward* Award() const { return dynamic_cast<UIgetAward*>(Mgr()->GetUIByPath(UIgetAward::Path)); }
    // Dereferences the shop without a check, so call it only while the shop is open.
    KwBasic::UI::CircularList* List() const { return Shop()->m_List.get(); }
    // The active cell showing this key, or none.
    SkinItem* CellOf(int key) const {
        // The activity check matters because cells are recycled: a hidden cell can still carry the
        // key of a skin it showed earlier. The returned pointer stands for a cell, not for a skin,
        // so after a scroll the same pointer may hold another key.
        for (auto& c : Shop()->skinList)
            if (c && c->gameObject()->activeSelf() && c->myData.key == key) return c.get();
        return nullptr;
    }
    void Tap(int key) {
        SkinItem* c = CellOf(key);
        // A failed assertion here leaves Tap but not the calling test, which goes on to its own
        // checks. The skin must be in the rows now drawn: 2014, for example, needs a scroll by one
        // row first.
        ASSERT_TRUE(c) << "no cell shows " << key;
        c->btn->Press();
    }
    // Presses the button whether or not it is interactable, so tests can also show that a press on
    // a disabled button buys nothing.
    void PressBuy() { Shop()->buyBtn->Press(); }
    void PlayerTab() {
        // Toggle 0 is the player tab and toggle 1 the brick tab. The frame afterwards lets the
        // grid draw the new list before a test looks for its cells.
        Shop()->toggles[0]->set_isOn(true);
        Frames(1);
    }
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }
    static bool Shown(const engine::GameObject* g) { return g && g->activeSelf(); }
    static bool PriceShown(const UISkin* s) {
        // The price is shown and hidden through the label's parent, so the parent is asked and not
        // the label itself.
        return s->goldText->transform()->parent()->gameObject()->activeSelf();
    }
    static bool OwnsBrick(int key) {
        // The record keeps ownership under the key written as text. A missing entry and a stored
        // false both count as not owned, and find is used because operator[] would add an entry
        // while merely asking.
        auto it = Record().ownBrickSkin.find(std::to_string(key));
        return it != Record().ownBrickSkin.end() && it->second;
    }
    static bool OwnsPlayerSkin(int key) {
        auto it = Record().MySkin.find(std::to_string(key));
        return it != Record().MySkin.end() && it->second;
    }
    KovPlayer* Player() const {
        // Gives null while there is no game logic, so tests that need the figure assert on it
        // first.
        GameLogic* logic = gm->GameLogic.get();
        return logic ? logic->Player.get() : nullptr;
    }
    // Which cells show the selection mark, by key.
    std::set<int> Marked() const {
        // Returning the whole set lets one comparison prove two things: the expected cell is
        // marked, and no other visible cell is.
        std::set<int> keys;
        for (auto& c : Shop()->skinList)
            if (c && c->gameObject()->activeSelf() && Shown(c->choose.get())) keys.insert(c->myData.key);
        return keys;
    }
};

TEST_F(SkinShopTest, OpensFromTheHallOnTheBrickTabWithTwelveCellsOverFiveRows) {
    // The gold is stored before the shop opens, because the test checks the number the shop reads
    // on opening.
    Set(GameInfo::Gold, 321);
    UISkin* shop = Open();
    ASSERT_TRUE(shop) << "the hall's skin button opens the shop";
    EXPECT_EQ(shop->transform()->parent(), Mgr()->GetUIParent(KwBasic::UI::UIType::WindowUI));
    EXPECT_EQ(shop->gold->text, "321");
    EXPECT_EQ(shop->skinList.size(), 12u);
    EXPECT_FALSE(shop->uI_ASkin->gameObject()->activeSelf()) << "the template itself is not a cell";
    EXPECT_TRUE(shop->toggles[1]->isOn());
    EXPECT_TRUE(Shown(shop->toggleText[1].get()));
    EXPECT_FALSE(Shown(shop->toggleText[0].get()));
    ASSERT_EQ(shop->skinDatas.size(), 14u);
    EXPECT_EQ(shop->skinDatas[0].dataType, SkinData::DataType::brickSkin);
    EXPECT_EQ(List()->data_xcount, 3);
    // Rows are rounded up: 14 skins fill four rows of three and leave two for a fifth. The twelve
    // cells cover four rows, so the last row has no cell until the grid scrolls.
    EXPECT_EQ(List()->data_ycount, 5) << "14 skins in rows of three";
    // At the top the cells show the first twelve skins, each where its index puts it.
    for (int i = 0; i < 12; ++i) {
        // Columns are 300 apart and rows 340, with y falling downwards. Index 7 is column 1 of row
        // 2 and so stands at (300, -680).
        const SkinData& d = shop->skinDatas[static_cast<size_t>(i)];
        SkinItem* c = CellOf(d.key);
        ASSERT_TRUE(c) << i;
        auto pos = engine::RectTransform::Of(c->gameObject())->anchoredPosition();
        EXPECT_FLOAT_EQ(pos.x, 300.0f * static_cast<float>(i % 3)) << i;
        EXPECT_FLOAT_EQ(pos.y, -340.0f * static_cast<float>(i / 3)) << i;
    }
    // On opening, the mark comes from the stored choice, before anything has been tapped.
    EXPECT_EQ(Marked(), std::set<int>{Record().Get(GameInfo::chooseBrickSkin)});
    // The buy button waits for a tap.
    EXPECT_EQ(shop->otherText->text, "已获得");
    EXPECT_FALSE(shop->buyBtn->interactable);
    EXPECT_FALSE(PriceShown(shop));
}

TEST_F(SkinShopTest, ThirteenSkinsMakeFiveRowsWithOneCellInTheLast) {
    // The skin is removed before the shop opens, since the shop takes its list from this
    // configuration when it builds the grid.
    gm->brickSkinCfg->brickSkin.pop_back();
    UISkin* shop = Open();
    ASSERT_TRUE(shop);
    EXPECT_EQ(List()->data_ycount, 5);
    // Row numbers start at zero, so this brings the second row to the top and the fifth into view.
    List()->GoTo(0, 1);
    Frames(1);
    const int last = shop->skinDatas.back().key;
    EXPECT_TRUE(CellOf(last)) << "the 13th skin has a cell";
    int active = 0;
    // Two of the twelve cells have no skin to show here and must be switched off: 3 + 3 + 3 + 1 =
    // 10 stay active.
    for (auto& c : shop->skinList) active += c->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 10) << "rows 2 to 5: three, three, three and one";
}

// What a cell shows for each kind of skin (brick tab: 2001 owned, 2002 gold,
// 2003 video, 2004 win-unlock), and that a recycled cell shows nothing of its
// previous skin.
TEST_F(SkinShopTest, CellsShowOwnershipPriceVideoOrWinUnlock) {
    UISkin* shop = Open();
    ASSERT_TRUE(shop);
    SkinItem* owned = CellOf(2001);
    ASSERT_TRUE(owned);
    EXPECT_TRUE(Shown(owned->guang.get())) << "the light of an owned skin";
    EXPECT_FALSE(Shown(owned->unLockShow.get()));
    EXPECT_FALSE(Shown(owned->_name->transform()->parent()->gameObject()));
    EXPECT_EQ(owned->_icon->sprite, shop->skinDatas[0].icon);
    // The background textures are indexed by quality. This skin takes entry 0; the checks further
    // down cover entries 1 and 2.
    EXPECT_EQ(owned->bg->sprite->texture, owned->bgs[0]);

    SkinItem* gold = CellOf(2002);
    EXPECT_FALSE(Shown(gold->guang.get()));
    EXPECT_TRUE(Shown(gold->unLockShow.get()));
    EXPECT_TRUE(Shown(gold->gold.get()));
    EXPECT_EQ(gold->gold->text, "200");
    EXPECT_FALSE(Shown(gold->_name.get()));
    EXPECT_FALSE(Shown(gold->adShow.get()));
    // A locked skin shows a texture from infoNo, again picked by quality, where an owned one shows
    // its own icon.
    EXPECT_EQ(gold->_icon->sprite->texture, gold->infoNo[0]) << "the locked silhouette";

    SkinItem* video = CellOf(2003);
    EXPECT_EQ(video->_name->text, "广告解锁");
    EXPECT_TRUE(Shown(video->_name.get()));
    EXPECT_TRUE(Shown(video->adShow.get()));
    EXPECT_FALSE(Shown(video->gold.get()));

    SkinItem* win = CellOf(2004);
    EXPECT_EQ(win->_name->text, "游戏中解锁");
    EXPECT_TRUE(Shown(win->_name.get()));
    EXPECT_FALSE(Shown(win->unLockShow.get())) << "no lock, no price: not for sale";

    // Quality 1 and 2 take their own background and light.
    SkinItem* uncommon = CellOf(2005);
    EXPECT_EQ(uncommon->bg->sprite->texture, uncommon->bgs[1]);
    EXPECT_EQ(uncommon->_icon->sprite->texture, uncommon->infoNo[1]);
    SkinItem* epic = CellOf(2010);
    EXPECT_EQ(epic->bg->sprite->texture, epic->bgs[2]);
    EXPECT_EQ(epic->guang->sprite->texture, epic->showGuang[2]);

    // The cell of 2002 (gold, price shown) renders the win-unlock 2014 after a row scrolls by.
    ASSERT_EQ(CellOf(2014), nullptr);
    // The cell that leaves at the top is reused for the row that comes in below, so the pointer
    // taken for 2002 must now carry 2014. The check before it, that 2014 had no cell, shows that
    // the scroll brought it in.
    SkinItem* recycled = gold;
    List()->GoTo(0, 1);
    Frames(1);
    ASSERT_EQ(recycled->myData.key, 2014);
    EXPECT_EQ(recycled->_name->text, "游戏中解锁");
    EXPECT_TRUE(Shown(recycled->_name.get()));
    EXPECT_FALSE(Shown(recycled->unLockShow.get())) << "the old price went with the lock";
    EXPECT_FALSE(Shown(recycled->choose.get()));
}

TEST_F(SkinShopTest, OwnedCellsTurnTheirLight) {
    Open();
    SkinItem* owned = CellOf(2001);
    ASSERT_TRUE(owned);
    const float before = owned->guang->transform()->localEulerAngles().z;
    Frames(30);
    float turned = owned->guang->transform()->localEulerAngles().z - before;
    // The angle starts again after a full turn. Going from 350 to 20 reads as -330, and adding 360
    // gives the true 30 degrees.
    if (turned < 0) turned += 360;
    EXPECT_NEAR(turned, 30, 0.1f) << "a degree a frame";
}

TEST_F(SkinShopTest, TooLittleGoldShowsThePriceAndRefusesWithATip) {
    // The skin costs 200, so 150 is enough to show a price but not to pay it.
    Set(GameInfo::Gold, 150);
    UISkin* shop = Open();
    Tap(2002);
    EXPECT_TRUE(PriceShown(shop));
    EXPECT_EQ(shop->goldText->text, "200");
    EXPECT_EQ(shop->otherText->text, "");
    EXPECT_TRUE(shop->buyBtn->interactable);
    EXPECT_EQ(Marked(), std::set<int>{2002}) << "the mark moves to the tapped skin";
    PressBuy();
    EXPECT_EQ(Tip(), std::optional<std::string>("没钱了"));
    EXPECT_FALSE(OwnsBrick(2002));
    EXPECT_EQ(Record().Get(GameInfo::Gold), 150);
    EXPECT_EQ(shop->gold->text, "150");
    EXPECT_EQ(Hall()->gold->text, "150");
    EXPECT_EQ(Award(), nullptr);
    // Tapping a skin that is not owned moves the mark but leaves the record alone. The stored
    // choice changes on a purchase or on a tap on an owned skin.
    EXPECT_EQ(Record().Get(GameInfo::chooseBrickSkin), 2001) << "the stored choice stays";
}

TEST_F(SkinShopTest, AWinUnlockSkinIsShownButNotSold) {
    // With 5000 gold the refusal cannot come from a lack of money, so it must come from the kind
    // of skin.
    Set(GameInfo::Gold, 5000);
    UISkin* shop = Open();
    Tap(2004);
    EXPECT_EQ(shop->otherText->text, "游戏中获取");
    EXPECT_FALSE(PriceShown(shop));
    EXPECT_FALSE(shop->buyBtn->interactable);
    EXPECT_EQ(Marked(), std::set<int>{2004});
    EXPECT_EQ(Record().Get(GameInfo::chooseBrickSkin), 2001);
    // Pressed although it is disabled: neither ownership nor gold may change.
    PressBuy();
    EXPECT_FALSE(OwnsBrick(2004));
    EXPECT_EQ(Record().Get(GameInfo::Gold), 5000);
}

TEST_F(SkinShopTest, BuyingAPlayerSkinWithGoldChangesTheFigureAndBothGoldNumbersAtOnce) {
    // The numbers leave a clear remainder: 1000 less the price of 800 is 200, which the record,
    // the shop and the hall must all show.
    Set(GameInfo::Gold, 1000);
    UISkin* shop = Open();
    ASSERT_TRUE(Player());
    PlayerTab();
    ASSERT_EQ(shop->skinDatas[0].dataType, SkinData::DataType::playerSkin);
    EXPECT_TRUE(Shown(shop->toggleText[0].get()));
    EXPECT_FALSE(Shown(shop->toggleText[1].get()));
    EXPECT_EQ(Marked(), std::set<int>{1001});
    Tap(1005);  // 800 gold
    EXPECT_EQ(shop->goldText->text, "800");
    PressBuy();
    EXPECT_TRUE(OwnsPlayerSkin(1005));
    EXPECT_EQ(Record().Get(GameInfo::choosePlayerSkin), 1005);
    ASSERT_TRUE(Player()->playerSkin);
    // The key is part of the name of the figure's skin object, which shows that the model was
    // swapped and not just the stored choice.
    EXPECT_NE(Player()->playerSkin->name().find("1005"), std::string::npos) << "the figure wears it now";
    EXPECT_EQ(Record().Get(GameInfo::Gold), 200);
    EXPECT_EQ(shop->gold->text, "200");
    EXPECT_EQ(Hall()->gold->text, "200") << "the hall's number fell without reopening the hall";
    // The award window presents it; the button says it is had.
    ASSERT_TRUE(Award());
    EXPECT_EQ(Award()->topType->text, "新皮肤");
    // Index 4 is the fifth entry of the player list, skin 1005.
    EXPECT_EQ(Award()->Info->sprite, shop->skinDatas[4].showIcon);
    EXPECT_EQ(shop->otherText->text, "已获得");
    EXPECT_FALSE(shop->buyBtn->interactable);
    EXPECT_FALSE(PriceShown(shop));
    EXPECT_EQ(Marked(), std::set<int>{1005});
    SkinItem* cell = CellOf(1005);
    EXPECT_TRUE(Shown(cell->guang.get())) << "drawn as owned";
    // Closing the award shows the cell's unlock effect with its sound.
    std::vector<std::string> played;
    // The recorder is installed after the purchase, so the list holds only sounds played from the
    // closing of the award onwards.
    gm->SoundPlayer = [&](const std::string& path) { played.push_back(path); };
    Award()->Close();
    Frames(1);
    EXPECT_TRUE(Shown(cell->jieSuoShow.get()));
    EXPECT_NE(std::find(played.begin(), played.end(), "Assets/Resources/Game/Sound/showSkin"), played.end());
    // Tapping it again only selects it.
    Tap(1001);
    Tap(1005);
    EXPECT_EQ(shop->otherText->text, "已获得");
    EXPECT_FALSE(shop->buyBtn->interactable);
    EXPECT_EQ(Record().Get(GameInfo::Gold), 200);
}

TEST_F(SkinShopTest, ABrickSkinBoughtWithAVideoIsTheOneThePlayerDropsNext) {
    Set(GameInfo::Gold, 50);
    UISkin* shop = Open();
    Tap(2003);
    EXPECT_EQ(shop->otherText->text, "广告获取");
    EXPECT_FALSE(PriceShown(shop));
    EXPECT_TRUE(shop->buyBtn->interactable);
    // The reward is checked without running a frame: on this fixture's platform the video has
    // granted the skin by the time the press returns.
    PressBuy();
    EXPECT_TRUE(OwnsBrick(2003));
    EXPECT_EQ(Record().Get(GameInfo::chooseBrickSkin), 2003);
    // This key decides which brick the player drops, so the purchase has to reach the running
    // player as well as the record.
    EXPECT_EQ(Player()->BrickSkinKey(), "2003");
    EXPECT_EQ(Record().Get(GameInfo::Gold), 50) << "a video costs no gold";
    ASSERT_TRUE(Award());
    EXPECT_EQ(Award()->topType->text, "砖块皮肤");
    EXPECT_EQ(Marked(), std::set<int>{2003});
    EXPECT_EQ(shop->otherText->text, "已获得");
}

TEST_F(SkinShopTest, AVideoThatFailsGrantsNothing) {
    // The failing platform is in place before the shop opens, and so before any video is asked
    // for.
    OppoSDK::Platform() = std::make_unique<FailingVideoPlatform>();
    Open();
    Tap(2003);
    PressBuy();
    EXPECT_FALSE(OwnsBrick(2003));
    EXPECT_EQ(Award(), nullptr);
    EXPECT_EQ(Tip(), std::optional<std::string>("广告还没准备好"));
}

TEST_F(SkinShopTest, TappingAnOwnedSkinSelectsIt) {
    // Ownership is written before the shop opens, so the cell is drawn as owned from the start and
    // a tap selects it without a purchase.
    Record().SeveBrickSkin("2005");
    UISkin* shop = Open();
    Tap(2005);
    EXPECT_EQ(Record().Get(GameInfo::chooseBrickSkin), 2005);
    EXPECT_EQ(Player()->BrickSkinKey(), "2005");
    EXPECT_EQ(shop->otherText->text, "已获得");
    EXPECT_FALSE(shop->buyBtn->interactable);
    EXPECT_EQ(Marked(), std::set<int>{2005});
    // A skin the player owns never costs gold again.
    Set(GameInfo::Gold, 900);
    PressBuy();
    EXPECT_EQ(Record().Get(GameInfo::Gold), 900);
}

TEST_F(SkinShopTest, AVideoForGoldAddsFourHundredToBothDisplays) {
    Set(GameInfo::Gold, 10);
    UISkin* shop = Open();
    // The button is found by its object name. If none carries that name nothing is pressed, and
    // the gold checks below fail with 10 in place of 410.
    for (auto& b : shop->M_Buttons)
        if (b && b->gameObject()->name() == "getMoney") b->Press();
    EXPECT_EQ(Record().Get(GameInfo::Gold), 410);
    EXPECT_EQ(shop->gold->text, "410");
    EXPECT_EQ(Hall()->gold->text, "410");
}

TEST_F(SkinShopTest, SelectingKeepsTheGridWhereItStandsAndTabsStartAtTheTop) {
    UISkin* shop = Open();
    List()->GoTo(0, 1);
    Frames(1);
    Tap(2014);  // the last row
    Frames(1);
    // One row is 340 units high, so a container at 340 is scrolled by exactly one row. Selecting
    // redraws the marks and must not send the grid back to the top.
    EXPECT_FLOAT_EQ(List()->_container->anchoredPosition().y, 340) << "the tapped cell stays in view";
    EXPECT_EQ(Marked(), std::set<int>{2014});
    PlayerTab();
    // Changing tabs loads another list, and the position of the old one must not carry over.
    EXPECT_FLOAT_EQ(List()->_container->anchoredPosition().y, 0);
    EXPECT_EQ(shop->skinDatas.size(), 14u);
    EXPECT_TRUE(CellOf(1001));
}

TEST_F(SkinShopTest, ClosingTheShopLeavesTheHallsGoldHandler) {
    UISkin* shop = Open();
    // The handler is a shared list that both windows add to, so closing the shop must take out its
    // own entry and leave the hall's.
    ASSERT_EQ(SkinItem::changeGold.size(), 2u) << "the hall's, then the shop's";
    shop->Close();
    Frames(1);
    EXPECT_EQ(Shop(), nullptr);
    ASSERT_EQ(SkinItem::changeGold.size(), 1u);
    // The count alone does not tell whose handler is left. With the record and the label both at
    // zero, the call below can bring 70 to the hall only through the hall's own handler.
    Set(GameInfo::Gold, 0);
    Hall()->gold->text = "0";
    SkinItem::changeGold(70);
    EXPECT_EQ(Hall()->gold->text, "70");
    // Opened again, it installs itself once more.
    Open();
    EXPECT_EQ(SkinItem::changeGold.size(), 2u);
}

// Scrolling by one row draws one row of cells again, on the shop's own grid
// and its scroll view, whether moved by code or dragged by a finger.
TEST_F(SkinShopTest, ScrollingTheGridByOneRowRendersAtMostOneRow) {
    UISkin* shop = Open();
    int renders = 0;
    // This copy of the grid's callback is taken before the counter replaces it. The counter passes
    // each call on to the copy, so cells are still drawn; calling the list's own callback from
    // inside would call the counter again without end.
    auto draw = List()->_onRender;
    List()->_onRender = [&](int cell, int data, engine::Vector3 pos) {
        ++renders;
        draw(cell, data, pos);
    };
    List()->GoTo(0, 1);
    Frames(3);
    // The fifth row holds just two skins, yet three renders are expected: the empty place in the
    // row is rendered too.
    EXPECT_EQ(renders, 3);
    renders = 0;
    List()->GoTo(0, 0);
    Frames(3);
    EXPECT_EQ(renders, 3);

    // A slow drag of one row (340 canvas units) with the finger held at the end.
    auto* view = shop->m_List->transform()->parent()->gameObject()->GetComponent<engine::ScrollRect>();
    ASSERT_TRUE(view);
    auto corners = engine::RectTransform::Of(view->gameObject())->GetWorldCorners();
    // The view is 900 units wide, three columns of 300. If it covers 450 pixels the scale is 0.5,
    // and the drag of 340 units becomes 170 pixels.
    const float scale = (corners[2].x - corners[0].x) / 900.0f;  // screen pixels per canvas unit
    const float cx = (corners[0].x + corners[2].x) / 2;
    // The corners count from the bottom of the screen and the pointer from the top, so y is turned
    // over. The x value needs no change.
    const float cy = engine::Screen::height() - (corners[0].y + corners[2].y) / 2;
    renders = 0;
    engine::Input::QueuePointer(0, engine::TouchPhase::Began, {cx, cy});
    Frames(1);
    const int steps = 17;
    for (int i = 1; i <= steps; ++i) {
        // Seventeen moves of 20 units make up the 340. The pointer's y falls, so the finger goes
        // up and pulls the lower rows into view.
        engine::Input::QueuePointer(0, engine::TouchPhase::Moved, {cx, cy - 340 * scale * i / steps});
        Frames(1);
    }
    Frames(10);  // held still: no glide after the release
    engine::Input::QueuePointer(0, engine::TouchPhase::Ended, {cx, cy - 340 * scale});
    // Three seconds let the view settle, so that any late movement or extra render would show in
    // the checks below.
    Frames(180);
    const float y = List()->_container->anchoredPosition().y;
    EXPECT_GE(y, 340 - 1) << "moved a row";
    EXPECT_LT(y, 2 * 340) << "not two";
    EXPECT_EQ(renders, 3) << "one row of three cells";
}

// The shop drawn in a window: the hall's 3D scene behind it is drawn once
// and kept while the shop is open, drawn again when a purchase changes the
// figure, and live again once the shop closes.
class SkinShopInAWindow : public SkinShopTest {
  protected:
    SkinShopInAWindow() : SkinShopTest(testsupport::WithWindow()) {}
    void SetUp() override {
        // The skip returns from here before the scene is prepared, and the test body then does not
        // run, so machines without graphics report a skip and not a failure.
        if (!runtime().windowOpen()) GTEST_SKIP() << "no offscreen GL context: " << runtime().windowError();
        // Registered before the base set-up runs, so the render components are known by the time
        // the scene is prepared.
        engine::RegisterRenderComponents();
        SkinShopTest::SetUp();
    }
    static const engine::RenderStats& Drawn() { return engine::RenderSystem::stats(); }
};

TEST_F(SkinShopInAWindow, TheHallsSceneIsDrawnOnceWhileTheShopCoversIt) {
    Set(GameInfo::Gold, 1000);
    Frames(2);
    // This is the baseline: without it, the later zero for renderers could also mean that nothing
    // was ever drawn.
    EXPECT_FALSE(Drawn().worldFromKept);
    EXPECT_GT(Drawn().renderers, 0) << "the hall's scene is drawn";
    ASSERT_TRUE(Open());
    Frames(1);
    EXPECT_TRUE(Drawn().worldFromKept);
    // While the kept picture is used, no renderer of the scene may run, so the count falls to
    // zero.
    EXPECT_EQ(Drawn().renderers, 0);
    PlayerTab();
    Tap(1005);
    PressBuy();
    ASSERT_TRUE(OwnsPlayerSkin(1005));
    // The purchase makes the kept picture out of date. Exactly one frame draws the scene anew, and
    // the next one goes back to the kept picture.
    Frames(1);
    EXPECT_FALSE(Drawn().worldFromKept) << "the new figure is drawn behind the shop";
    Frames(1);
    EXPECT_TRUE(Drawn().worldFromKept);
    Award()->Close();
    Shop()->Close();
    Frames(2);
    // Closing has to release the hold itself as well as draw a live frame, so the two are checked
    // apart.
    EXPECT_FALSE(engine::RenderSystem::worldHeld());
    EXPECT_FALSE(Drawn().worldFromKept);
    EXPECT_GT(Drawn().renderers, 0);
}

}  // namespace
