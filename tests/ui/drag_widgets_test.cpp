/*
 * Drives three drag-operated widgets, a paged carousel, a merge grid and a 3D goods slot, and
 * checks what they tell their items and where things end up. Small recording classes stand in for
 * the game's items: their hooks append strings to `calls`, so a test can compare both which hooks
 * ran and in what order. The carousel tests send pointer input through the UI fixture and let
 * frames pass while the content glides or tweens. The grid and slot tests call the drag handlers
 * directly with a hand-built event, and need a main camera because screen points are matched to
 * world positions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/GoodsGrid.h"
#include "engine/Camera.h"
#include "engine/Reflection.h"
#include "engine/physics/Physics3D.h"
#include "engine/ui_fixture.h"
#include "support/case_name.h"
#include "ui/HorizontalLayoutGroup.h"
#include "ui/ScrollViewControllr.h"
#include "ui/UIMerga.h"

using namespace KwBasic::UI;
using engine::Vector2;
using engine::Vector3;
using KwBasic::Common::GoodsGrid;
using KwBasic::Common::IGoosForGrid;

namespace {

// ---- carousel -------------------------------------------------------------------

class Card : public ScrollViewItem<int> {
  public:
    std::vector<std::string> calls;
    // Kept apart from `calls` on purpose: pages are reported during a drag, and logging them there
    // would upset the exact list checks and the tests that look at the last call.
    int shownPage = -1;
    void UpdataThisRenderItem(const int& data) override { calls.push_back("data " + std::to_string(data)); }
    void UpdataItemIndex(int page) override { shownPage = page; }
    void SelectedThisItem() override { calls.push_back("selected"); }
    void UnSelectedThisItem() override { calls.push_back("unselected"); }
};

class Carousel : public ScrollViewControllr<int, Card> {};

TEST(CarouselPagesMath, PagesAndPositionsAreInverses) {
    // A page width of 620 and an origin of 260 put page i at -(260 + 620 * i), so page 2 is at
    // -1500.
    CarouselPages p{620, 260};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.PageOf(p.Target(i), 5), i);
    // PageOf takes the origin off, divides by the page width, rounds and then clamps. Here 310 /
    // 620 is 0.5 and goes to 0, below 930 / 620 is 1.5 and goes to 2, while 900 / 620 is about
    // 1.45 and goes to 1.
    EXPECT_EQ(p.PageOf(-(260 + 310), 5), 0);  // half a page: to even
    EXPECT_EQ(p.PageOf(-(260 + 930), 5), 2);  // one and a half: to even
    EXPECT_EQ(p.PageOf(-(260 + 900), 5), 1);
    EXPECT_EQ(p.PageOf(0, 5), 0);        // before the first page
    // 99740 / 620 is far beyond 4, so the result is clamped to the last of the five pages.
    EXPECT_EQ(p.PageOf(-100000, 5), 4);  // past the last
    EXPECT_EQ(CarouselPages{}.PageOf(-500, 3), 0);
}

// Builds a 1080 wide view with 600 wide cards 20 apart. Tests call Make to fill it; until then the
// carousel has a template but no cards.
class CarouselTest : public uitest::UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        // SetUp runs for each test, but the initialiser of a static local runs once in the
        // process, so the type is registered a single time.
        static bool registered = [] {
            engine::TypeRegistry::Register<Card>("CarouselTestCard");
            return true;
        }();
        (void)registered;
        engine::Canvas* canvas = MakeCanvas("Canvas");
        view = MakeRect("View", canvas, {0, 0}, {1080, 600});
        view->gameObject()->AddComponent<engine::Image>();
        scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
        scroll->vertical = false;
        // The content's origin sits where page 0 is centred: spacing + margin from the view's left.
        content = MakeRect("Content", view, {0, 0}, {0, 400}, {260.0f / 1080, 0.5f}, {260.0f / 1080, 0.5f},
                           {0, 0.5f});
        // With page 0 at x = -260 the content's left edge meets the view's left edge, since its
        // anchor is 260 in. The 240 of padding and half a 600 card then put the card's centre at
        // 540, the middle of the screen.
        layout = content->gameObject()->AddComponent<HorizontalLayoutGroup>();
        layout->spacing = 20;
        scroll->content = content;
        carousel = view->gameObject()->AddComponent<Carousel>();
        carousel->m_ScrollRect = scroll;
        carousel->m_durtingTime = 0.3f;
        tpl = engine::GameObject::CreateTemplate("Card");
        // The template's width decides the page width: 600 plus the spacing of 20 gives 620.
        // Changing either one shifts the numbers the tests expect.
        engine::RectTransform::Ensure(tpl.get())->set_sizeDelta({600, 400});
        carousel->m_itemRendererPrefab = tpl->AddComponent<Card>();
    }
    // Values are ten times the index, so a test that mixed up data and index would fail. The
    // content is placed on page 0 by hand to give a known start, and the Step comes before any
    // corner is measured.
    void Make(int n) {
        std::vector<int> data;
        for (int i = 0; i < n; ++i) data.push_back(i * 10);
        carousel->SetScrollViewItems(data);
        content->set_anchoredPosition({carousel->Pages().Target(0), 0});
        Step();
    }
    // Looks the card up afresh each time, so it is right even after SetScrollViewItems has
    // replaced the list. An index past the end throws instead of reading beyond it.
    Card* Item(size_t i) { return carousel->scrollViewItems.at(i).get(); }
    // The screen x of an item's centre.
    float ScreenX(Card* c) {
        // Corners 0 and 2 lie diagonally opposite, so the mean of their x values is the centre.
        auto corners = engine::RectTransform::Of(c->gameObject())->GetWorldCorners();
        return (corners[0].x + corners[2].x) * 0.5f;
    }

    engine::RectTransform* view = nullptr;
    engine::RectTransform* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    HorizontalLayoutGroup* layout = nullptr;
    Carousel* carousel = nullptr;
    // Owned by the fixture because the carousel makes cards from it again whenever the items are
    // set; the raw pointers above refer to objects living in the scene.
    std::unique_ptr<engine::GameObject> tpl;
};

TEST_F(CarouselTest, ItemsAreMadeFromTheTemplateInARowOfPages) {
    std::vector<std::string> lines;
    int token = engine::Debug::AddLogHandler(
        [&](const std::string& line, const std::string&, engine::LogType) { lines.push_back(line); });
    Make(4);
    // The handler holds a reference to `lines`, so it has to be removed before that local goes
    // away.
    engine::Debug::RemoveLogHandler(token);
    ASSERT_EQ(carousel->scrollViewItems.size(), 4u);
    // 600 + 20 is the page width, (1080 - 600) / 2 = 240 the padding on both sides, and 240 + 20
    // the origin.
    EXPECT_EQ(carousel->m_pageWidth, 620);
    EXPECT_EQ(carousel->m_orginX, 260);
    EXPECT_EQ(layout->paddingLeft, 240);
    EXPECT_EQ(layout->paddingRight, 240);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Item(i)->index, static_cast<int>(i));
        EXPECT_EQ(Item(i)->m_data, static_cast<int>(i) * 10);
        EXPECT_EQ(Item(i)->calls, std::vector<std::string>{"data " + std::to_string(i * 10)});
        EXPECT_TRUE(Item(i)->gameObject()->activeInHierarchy());
        EXPECT_EQ(Item(i)->transform()->parent(), content);
    }
    EXPECT_NEAR(ScreenX(Item(0)), 540, 0.01);  // page 0 in the middle of the screen
    EXPECT_NEAR(ScreenX(Item(1)), 540 + 620, 0.01);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ScrollViewControllr初始化***4");

    // A second call replaces the four cards rather than adding to them.
    carousel->SetScrollViewItems({7});
    ASSERT_EQ(carousel->scrollViewItems.size(), 1u);
    EXPECT_EQ(Item(0)->m_data, 7);
}

TEST_F(CarouselTest, ADragSnapsToThePageItIsLetGoOn) {
    Make(4);
    scroll->inertia = false;
    // About 1.2 pages to the left, slowly.
    Vector2 at{800, 960};
    Down(at);
    // 30 moves of 25 carry the content 750 to the left, from -260 to about -1010. 750 / 620 is
    // about 1.2, which rounds to page 1.
    for (int i = 0; i < 30; ++i) {
        at.x -= 25;
        Move(at);
    }
    EXPECT_EQ(Item(0)->shownPage, 1);  // items hear the page while dragging
    Up(at);
    ASSERT_TRUE(Until([&] { return !Item(1)->calls.empty() && Item(1)->calls.back() == "selected"; }, 10));
    // Longer than the 0.3 set as m_durtingTime, so the snap has finished before the position is
    // compared exactly.
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, carousel->Pages().Target(1));
    EXPECT_NEAR(ScreenX(Item(1)), 540, 0.01);
    EXPECT_TRUE(Item(1)->isSelected);
    EXPECT_FALSE(Item(0)->isSelected);

    // Back to page 0: the page left is unselected.
    Down({300, 960});
    // 600 to the right takes the content from -880 to about -280, only 20 short of page 0, so it
    // snaps there.
    for (int i = 0; i < 30; ++i) Move({300.0f + 20 * static_cast<float>(i + 1), 960});
    Up({900, 960});
    ASSERT_TRUE(Until([&] { return Item(0)->isSelected; }, 10));
    EXPECT_FALSE(Item(1)->isSelected);
    EXPECT_EQ(Item(1)->calls.back(), "unselected");
}

TEST_F(CarouselTest, AFlungCarouselGlidesOnAndSnapsWhereItSlowsDown) {
    Make(5);
    // The speed at or below which a glide gives way to the snap; the check inside Until uses the
    // same 50.
    carousel->m_MaxVelocity = 50;
    Vector2 at{800, 960};
    Down(at);
    for (int i = 0; i < 30; ++i) {
        at.x -= 25;
        Move(at);
    }
    Up(at);
    const int released = carousel->CurrentPage();
    int slowedOn = -1;
    ASSERT_TRUE(Until(
        [&] {
            // Runs repeatedly while waiting. The test for a negative value keeps the page of the
            // first slow frame, so later movement by the snap cannot overwrite it.
            if (slowedOn < 0 && std::abs(scroll->velocity().x) <= 50) slowedOn = carousel->CurrentPage();
            for (auto& r : carousel->scrollViewItems)
                if (r->isSelected) return true;
            return false;
        },
        10));
    Seconds(0.4f);
    // Also fails if no slow frame was seen, as slowedOn would still be -1.
    EXPECT_GT(slowedOn, released);  // it glided on past the page it was let go on
    EXPECT_TRUE(Item(size_t(slowedOn))->isSelected);
    EXPECT_NEAR(ScreenX(Item(size_t(slowedOn))), 540, 0.01);
}

TEST_F(CarouselTest, ScrollToItemTweensThereAndSelectsAValidIndex) {
    Make(4);
    // Set directly on the field, without a scroll, to show that ScrollToItem does not clear a
    // selection made earlier.
    Item(0)->isSelected = true;
    carousel->ScrollToItem(2);
    // Selection is immediate; only the movement takes time, so the position is checked after the
    // wait.
    EXPECT_TRUE(Item(2)->isSelected);
    EXPECT_TRUE(Item(0)->isSelected);  // others keep their state
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -(260 + 620 * 2));
    carousel->ScrollToItem(9);  // out of range: selects nothing
    Seconds(0.4f);
    EXPECT_FALSE(Item(1)->isSelected);
    EXPECT_FALSE(Item(3)->isSelected);
}

// ---- merge grid -------------------------------------------------------------------

class Board : public UIMergaMgr<int> {
  public:
    // Does nothing because the fixture fills mergaItems itself.
    void InitMergaGrids(const std::vector<int>&) override {}
};

// Logs the hooks with their arguments: "view" carries level and data, "merged" the new level, and
// "grid" the slot the cell has moved to.
class Cell : public UIMergaItemBase<int> {
  public:
    std::vector<std::string> calls;

  protected:
    void ApplyItemView(int index, const int& data) override {
        calls.push_back("view " + std::to_string(index) + " " + std::to_string(data));
    }
    void ApplyItemMergeSuccessView(int g) override { calls.push_back("merged " + std::to_string(g)); }
    void ApplyItemOnBeginDrag() override { calls.push_back("begin"); }
    void ApplyItemOnDraged() override { calls.push_back("dragged"); }
    void OnGridIndexChanged(int g) override { calls.push_back("grid " + std::to_string(g)); }
};

// Three cells stand in a row in the world while their images live on the canvas. Tests fill cells
// with AddItem and then use DragTo; a cell left unfilled is empty.
class MergeTest : public uitest::UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        cam = camGo->AddComponent<engine::Camera>();
        camGo->transform()->set_position({0, 0, -10});
        engine::Canvas* canvas = MakeCanvas("Canvas");
        engine::GameObject* boardGo = engine::GameObject::Create("Board");
        board = boardGo->AddComponent<Board>();
        // The top level: two items of level 3 no longer merge.
        board->MaxIndex = 3;
        moveImg = MakeImage("Move", canvas, {}, {100, 100});
        moveImg->gameObject()->SetActive(false);
        for (int i = 0; i < 3; ++i) {
            auto* g = engine::GameObject::Create("GridItem" + std::to_string(i), boardGo->transform());
            // Centres at x = -3, 0 and 3 with boxes 2 wide leave gaps of 1, so a point aimed at
            // one cell's centre cannot hit its neighbour.
            g->transform()->set_position({-3.0f + 3.0f * static_cast<float>(i), 0, 0});
            g->AddComponent<engine::BoxCollider>()->set_size({2, 2, 2});
            Cell* c = g->AddComponent<Cell>();
            c->HostUpgradle = board;
            c->MoveImg = moveImg;
            c->SelfImg = MakeImage("Self" + std::to_string(i), canvas, {}, {100, 100});
            c->SelfImg->sprite = engine::Sprite::Whole(std::make_shared<engine::Texture>(4, 4));
            // Added in creation order, so at the start slot i, sibling i and cells[i] are the same
            // cell. After a swap `cells` keeps this order while mergaItems does not.
            board->mergaItems.emplace_back(c);
            cells.push_back(c);
        }
    }
    Vector2 ScreenOf(Cell* c) {
        Vector3 p = cam->WorldToScreenPoint(c->transform()->position());
        return {p.x, p.y};
    }
    // A drag of `from` that ends at a screen point.
    void DragTo(Cell* from, Vector2 end) {
        // Calls the handlers itself, with no frame in between, so results can be checked at once.
        // There is a single OnDrag, already at the end point, hence one "dragged" in the logs.
        engine::PointerEventData e;
        e.position = ScreenOf(from);
        from->OnBeginDrag(e);
        e.position = end;
        from->OnDrag(e);
        from->OnEndDrag(e);
    }
    engine::Camera* cam = nullptr;
    Board* board = nullptr;
    engine::Image* moveImg = nullptr;
    std::vector<Cell*> cells;
};

TEST_F(MergeTest, DroppedOnAnotherLevelTheTwoChangePlaces) {
    cells[0]->AddItem(1, 100);
    cells[1]->AddItem(2, 200);
    EXPECT_EQ(cells[0]->calls, std::vector<std::string>{"view 1 100"});
    EXPECT_FALSE(cells[0]->IsEmpty());
    // Saved before the drag, because the swap changes the transforms themselves.
    Vector3 p0 = cells[0]->transform()->position(), p1 = cells[1]->transform()->position();
    DragTo(cells[0], ScreenOf(cells[1]));
    EXPECT_EQ(cells[0]->transform()->position(), p1);
    EXPECT_EQ(cells[1]->transform()->position(), p0);
    EXPECT_EQ(cells[0]->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(cells[1]->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(board->mergaItems[0].get(), cells[1]);
    EXPECT_EQ(board->mergaItems[1].get(), cells[0]);
    EXPECT_EQ(cells[0]->calls, (std::vector<std::string>{"view 1 100", "begin", "dragged", "grid 1"}));
    EXPECT_EQ(cells[1]->calls.back(), "grid 0");
    // Index is the item's level, not its slot: the cell now in slot 1 still has level 1, and the
    // one in slot 0 still has level 2. A swap moves the cells and leaves what they hold alone.
    EXPECT_EQ(cells[0]->Index, 1);
    EXPECT_EQ(cells[1]->Index, 2);
    EXPECT_EQ(cells[0]->RaycastItem.get(), nullptr);
}

TEST_F(MergeTest, DroppedOnTheSameLevelTheOtherLevelsUpAndThisEmpties) {
    cells[0]->AddItem(1, 0);
    cells[2]->AddItem(1, 0);
    DragTo(cells[0], ScreenOf(cells[2]));
    // The cell dropped on goes from level 1 to 2 and the board's CurrentIndex follows. The dragged
    // cell gets Index -1, its mark for empty, and its image is hidden.
    EXPECT_EQ(cells[2]->Index, 2);
    EXPECT_EQ(board->CurrentIndex(), 2);
    EXPECT_EQ(cells[2]->calls.back(), "merged 2");
    EXPECT_TRUE(cells[0]->IsEmpty());
    EXPECT_EQ(cells[0]->Index, -1);
    EXPECT_FALSE(cells[0]->SelfImg->gameObject()->activeSelf());
    EXPECT_FALSE(moveImg->gameObject()->activeSelf());
    // An empty item does not drag.
    cells[0]->calls.clear();
    DragTo(cells[0], ScreenOf(cells[2]));
    EXPECT_TRUE(cells[0]->calls.empty());
}

struct StillCase {
    std::string name;
    int level;   // of both items
    int target;  // cell index the drop lands on, -1 for empty space
};
// Cases print by name in test listings and failures.
void PrintTo(const StillCase& c, std::ostream* os) {
    *os << c.name;
}

// Both cells get the same level, so a swap is ruled out and the drop must fail to merge for
// another reason: the level is already MaxIndex, the target is the dragged cell, or there is no
// target.
class MergeStill : public MergeTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(MergeStill, NothingChanges) {
    cells[0]->AddItem(GetParam().level, 0);
    cells[1]->AddItem(GetParam().level, 0);
    // The cells sit halfway down the 1920 high screen, at y = 960, so a point at y = 100 misses
    // them.
    Vector2 end = GetParam().target < 0 ? Vector2{540, 100} : ScreenOf(cells[size_t(GetParam().target)]);
    DragTo(cells[0], end);
    EXPECT_EQ(cells[0]->Index, GetParam().level);
    EXPECT_EQ(cells[1]->Index, GetParam().level);
    EXPECT_FALSE(cells[0]->IsEmpty());
    EXPECT_EQ(cells[0]->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(board->CurrentIndex(), 0);
    // No "merged" or "grid" entry: the drag was started and followed, but the drop changed
    // nothing.
    EXPECT_EQ(cells[0]->calls, (std::vector<std::string>{"view " + std::to_string(GetParam().level) + " 0",
                                                         "begin", "dragged"}));
}

// GoogleTest does not accept spaces in test names, so the readable case names go through CaseName
// first.
INSTANTIATE_TEST_SUITE_P(Cases, MergeStill,
                         ::testing::Values(StillCase{"same level at the top", 3, 1},
                                           StillCase{"dropped on itself", 1, 0},
                                           StillCase{"dropped on nothing", 1, -1}),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(MergeTest, TheDraggedImageFollowsThePointerAtAFifthMore) {
    cells[0]->AddItem(1, 0);
    engine::PointerEventData e;
    e.position = ScreenOf(cells[0]);
    cells[0]->OnBeginDrag(e);
    EXPECT_TRUE(moveImg->gameObject()->activeSelf());
    EXPECT_EQ(moveImg->sprite, cells[0]->SelfImg->sprite);
    e.position = {100, 200};  // top-left based
    cells[0]->OnDrag(e);
    EXPECT_EQ(moveImg->transform()->localScale(), (Vector3{1.1f, 1.1f, 1.1f}));
    // No scaler on this canvas: screen pixels from the centre, y up.
    EXPECT_EQ(moveImg->transform()->localPosition(), (Vector3{100 - 540, (1920 - 200) - 960, 0}));
    EXPECT_EQ(cells[0]->RaycastItem.get(), nullptr);

    auto* scaler = engine::GameObject::Find("Canvas")->AddComponent<engine::CanvasScaler>();
    // Half the 1080 x 1920 screen in each direction, so canvas units are two pixels wide. The top
    // right corner is (540, 960) pixels from the centre and becomes (270, 480).
    scaler->referenceResolution = {540, 960};
    cells[0]->canvasScaler = scaler;
    Step();
    EXPECT_EQ(cells[0]->DragPosition({1080, 0}), (Vector3{540 - 270, 960 - 480, 0}));
}

// ---- 3D slot ----------------------------------------------------------------------

struct Goods : IGoosForGrid {
    Vector3 pos{};
    GoodsGrid* grid = nullptr;
    std::vector<std::string> calls;
    void SetPositionByGrid(Vector3 p) override { pos = p; }
    void SetGoodsGrid(GoodsGrid* g) override { grid = g; }
    void OnGridClick(bool dragging) override { calls.push_back(dragging ? "click dragging" : "click"); }
    void OnBeginDrag(GoodsGrid* g) override { calls.push_back("begin " + g->gameObject()->name()); }
    void OnEndDrag(GoodsGrid* self, GoodsGrid* target) override {
        // The target is null when the drag ends over no slot, so it is checked before its name is
        // read.
        calls.push_back("end " + self->gameObject()->name() + " " +
                        (target ? target->gameObject()->name() : "none"));
    }
};

class SlotTest : public testsupport::RuntimeTest {
  protected:
    // The camera is made in the constructor, not in SetUp, so it relies on RuntimeTest's own
    // constructor having made the runtime ready.
    SlotTest() {
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        cam = camGo->AddComponent<engine::Camera>();
        camGo->transform()->set_position({0, 0, -10});
    }
    GoodsGrid* Slot(const std::string& name, Vector3 at) {
        auto* g = engine::GameObject::Create(name);
        g->transform()->set_position(at);
        g->AddComponent<engine::BoxCollider>()->set_size({2, 2, 0.2f});
        return g->AddComponent<GoodsGrid>();
    }
    Vector2 Screen(Vector3 world) {
        Vector3 p = cam->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    engine::Camera* cam = nullptr;
};

TEST_F(SlotTest, GoodsArePlacedAtTheSlotCentreAlongItsOwnAxes) {
    GoodsGrid* slot = Slot("A", {1, 2, 3});
    slot->transform()->set_eulerAngles({0, 90, 0});  // right is -z, forward is +x
    slot->_centerOffest = {1, 2, 0.5f};
    Goods goods;
    slot->SetGoods(&goods);
    EXPECT_EQ(goods.grid, slot);
    // Right (0, 0, -1) * 1, up (0, 1, 0) * 2 and forward (1, 0, 0) * 0.5 added to (1, 2, 3) give
    // (1.5, 4, 2). The second check uses those plain numbers, so it does not depend on the
    // transform's axes as the first does.
    Vector3 want = Vector3{1, 2, 3} + slot->transform()->right() * 1 + slot->transform()->up() * 2 +
                   slot->transform()->forward() * 0.5f;
    EXPECT_LT((goods.pos - want).magnitude(), 1e-5f);
    EXPECT_LT((goods.pos - Vector3{1.5f, 4, 2}).magnitude(), 1e-5f);
    // Cleared so that a repeated placement would show up as a position other than zero.
    goods.pos = {};
    slot->SetGoods(&goods);  // the same goods: nothing
    EXPECT_EQ(goods.pos, Vector3{});
    slot->SetGoods(nullptr);
    EXPECT_EQ(slot->Goods(), nullptr);

    slot->_normalType = GoodsGrid::NormalType::Up;
    EXPECT_LT((slot->_Normal() - Vector3{0, 1, 0}).magnitude(), 1e-5f);
    slot->_normalType = GoodsGrid::NormalType::Right;
    // The normal follows the slot's rotation: turned 90 degrees about y, its right points along
    // -z.
    EXPECT_LT((slot->_Normal() - Vector3{0, 0, -1}).magnitude(), 1e-5f);
}

TEST_F(SlotTest, DraggedGoodsFollowThePointerOverTheSlotPlaneAndAreOfferedToTheSlotBelow) {
    GoodsGrid* a = Slot("A", {-3, 0, 0});
    GoodsGrid* b = Slot("B", {3, 0, 0});
    Goods goods;
    a->SetGoods(&goods);
    engine::PointerEventData e;
    e.position = Screen({-3, 0, 0});
    a->OnBeginDrag(e);
    // The point is over neither slot. The goods still follow, because the pointer's ray is met
    // with the slot's plane and not with its box.
    e.position = Screen({1, 1.5f, 0});
    a->OnDrag(e);
    EXPECT_LT((goods.pos - Vector3{1, 1.5f, 0}).magnitude(), 1e-3f);  // on the plane z = 0
    e.position = Screen({3, 0, 0});
    a->OnEndDrag(e);
    // Above the gap between the boxes, which reach only from y = -1 to 1, so no target is found.
    e.position = Screen({0, 4, 0});
    a->OnEndDrag(e);
    EXPECT_EQ(goods.calls, (std::vector<std::string>{"begin A", "end A B", "end A none"}));

    e.dragging = true;
    a->OnPointerClick(e);
    // Switches off dragging for the slot but not clicks. The same event now reports a plain
    // "click", and the begin and end calls after it add nothing to the log.
    a->SetDrag(false);
    a->OnPointerClick(e);
    a->OnBeginDrag(e);  // no dragging now
    a->OnEndDrag(e);
    EXPECT_EQ(goods.calls,
              (std::vector<std::string>{"begin A", "end A B", "end A none", "click dragging", "click"}));
    (void)b;
}

TEST_F(SlotTest, SlotsAreEqualByBagTypeAndId) {
    GoodsGrid* a = Slot("A", {});
    GoodsGrid* b = Slot("B", {5, 0, 0});
    EXPECT_TRUE(GoodsGrid::Same(nullptr, nullptr));
    EXPECT_FALSE(GoodsGrid::Same(a, nullptr));
    EXPECT_FALSE(GoodsGrid::Same(nullptr, b));
    // Two separate objects at different places are the same slot as long as bag type and id agree,
    // as they do before either is set.
    EXPECT_TRUE(GoodsGrid::Same(a, b));
    b->SetId(2);
    EXPECT_FALSE(GoodsGrid::Same(a, b));
    a->SetId(2);
    // The ids now match at 2, so the bag type alone makes them differ until b gets 1 as well.
    a->SetBagType(1);
    EXPECT_FALSE(GoodsGrid::Same(a, b));
    b->SetBagType(1);
    EXPECT_TRUE(GoodsGrid::Same(a, b));
}

}  // namespace
