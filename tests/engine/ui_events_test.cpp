// The event system: hit order across canvases, what passes hits through,
// bubbling, enter/exit, drag thresholds; and the controls driven by it:
// button looks and clicks, toggle groups, sliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui_fixture.h"

namespace uitest {
namespace {

// Feeds pointer input to canvases built in code and checks which objects react, in what order and
// with what result. Down, Move and Up queue an event for pointer 0 and then step a frame, so the
// handlers have run by the time the next assertion reads the outcome. Recorder and HoverRecorder
// append "tag:event" strings to one vector owned by the test, which turns the order across several
// objects into a single list to compare. The Routing, Toggles and Sliders fixtures build a scene
// in SetUp and gather callbacks in counters or vectors. Those add up through a test unless it
// clears them, so later expectations build on earlier steps.
struct Recorder : Component,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
    // Borrowed from the test, which must keep the vector alive while events can still arrive. Null
    // is allowed here: Put then records nothing.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    // Turning this off silences the log only; the drag interfaces are still implemented and OnDrag
    // still stores the position.
    bool drags = true;  // off: only pointer events are logged
    Vector2 lastDragPosition;
    void Put(const char* what) {
        if (log) log->push_back(tag + ":" + what);
    }
    void OnPointerEnter(PointerEventData&) override { Put("enter"); }
    void OnPointerExit(PointerEventData&) override { Put("exit"); }
    void OnPointerDown(PointerEventData&) override { Put("down"); }
    void OnPointerUp(PointerEventData&) override { Put("up"); }
    void OnPointerClick(PointerEventData&) override { Put("click"); }
    void OnBeginDrag(PointerEventData&) override {
        if (drags) Put("begin");
    }
    void OnDrag(PointerEventData& e) override {
        lastDragPosition = e.position;
        if (drags) Put("drag");
    }
    void OnEndDrag(PointerEventData&) override {
        if (drags) Put("end");
    }
};

// Only enter and exit.
struct HoverRecorder : Component, IPointerEnterHandler, IPointerExitHandler {
    // Put has no counterpart here: the handlers dereference this without a null check, so set it
    // before the first pointer event.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void OnPointerEnter(PointerEventData&) override { log->push_back(tag + ":enter"); }
    void OnPointerExit(PointerEventData&) override { log->push_back(tag + ":exit"); }
};

// Middle of the fixture's 1080 x 1920 screen, in top-left based screen points.
const Vector2 kCentre{540, 960};

// Compares each axis on its own, with a tolerance of a thousandth of a pixel for rounding in the
// coordinate conversions.
void ExpectNearPoint(Vector2 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

// Two 400 x 400 buttons lie exactly on top of each other, covering x 340 to 740 and y 760 to 1160,
// on canvases with sorting orders 0 and 5. Whichever counter moves tells which canvas won the hit.
class Routing : public UITest {
  protected:
    void SetUp() override {
        // Has to come first: it sets the resolution that MakeButton reads to turn a screen point
        // into canvas units.
        UITest::SetUp();
        lower = MakeCanvas("Lower", 0);
        upper = MakeCanvas("Upper", 5);
        a = MakeButton("A", lower, kCentre, {400, 400});
        b = MakeButton("B", upper, kCentre, {400, 400});
        a->onClick.Add(this, [this] { ++aClicks; });
        b->onClick.Add(this, [this] { ++bClicks; });
    }
    Canvas* lower = nullptr;
    Canvas* upper = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    int aClicks = 0, bClicks = 0;
};

TEST_F(Routing, TheHigherSortingOrderGetsTheClick) {
    Tap(kCentre);
    EXPECT_EQ(bClicks, 1);
    EXPECT_EQ(aClicks, 0);
    // Puts Upper below Lower's 0, so the next tap reaches A while B's count stays at 1.
    upper->sortingOrder = -1;
    Tap(kCentre);
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 1);
    // Equal orders: the canvas later in the hierarchy draws last and is hit first.
    upper->sortingOrder = 0;
    Tap(kCentre);
    EXPECT_EQ(bClicks, 2);
    // Created last, with the same order 0 as the other two canvases. C is smaller than B but
    // covers the tapped point, so hierarchy order alone decides in its favour.
    Canvas* top = MakeCanvas("Later", 0);
    Button* c = MakeButton("C", top, kCentre, {100, 100});
    int cClicks = 0;
    c->onClick.Add(this, [&] { ++cClicks; });
    Tap(kCentre);
    EXPECT_EQ(cClicks, 1);
    EXPECT_EQ(bClicks, 2);
    // Outside every button nothing is clicked.
    Tap({20, 20});
    // One click for A, two for B and one for C so far; a tap in the empty corner must leave the
    // sum at 4.
    EXPECT_EQ(aClicks + bClicks + cClicks, 4);
}

TEST_F(Routing, HitsListTopmostFirst) {
    // The raycast returns the whole stack under the point, not just the winner, so the covered
    // button A is listed too.
    auto hits = UIRaycast(kCentre);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], b->gameObject());
    EXPECT_EQ(hits[1], a->gameObject());
    EXPECT_TRUE(UIRaycast({20, 20}).empty());
    // The edge belongs to the rect; one pixel past it does not.
    EXPECT_EQ(UIRaycast({740, 960}).size(), 2u);
    // The right edge is 540 + 200 = 740, hence two hits at 740 and none at 741.
    EXPECT_TRUE(UIRaycast({741, 960}).empty());
}

TEST_F(Routing, ARaycastTargetSwitchedOffLetsTheHitThrough) {
    // The Image is what gets hit, not the Button beside it, so this flag alone opens the way to A.
    b->GetComponent<Image>()->raycastTarget = false;
    Tap(kCentre);
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 0);
    // Invisible but a target: still takes the hit.
    b->GetComponent<Image>()->raycastTarget = true;
    b->GetComponent<Image>()->color = Color::clear();
    Tap(kCentre);
    EXPECT_EQ(bClicks, 1);
}

TEST_F(Routing, CanvasGroupsBlockOrLockWhatIsBelowThem) {
    // The group sits on the canvas object and therefore governs B, which is a child of it.
    auto* group = upper->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    Tap(kCentre);
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 0);
    // Blocking but not interactable: B takes the hit and does nothing with it.
    group->blocksRaycasts = true;
    // A's count must stay at 1 as well: a locked button swallows the tap instead of passing it
    // down to the next canvas.
    group->interactable = false;
    Tap(kCentre);
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 0);
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Disabled);
    // A group that ignores its parents starts afresh.
    group->interactable = true;
    group->blocksRaycasts = false;
    auto* own = b->gameObject()->AddComponent<CanvasGroup>();
    // The outer group still has blocksRaycasts off. B takes the tap again only because its own
    // group cuts it loose from that setting.
    own->ignoreParentGroups = true;
    Tap(kCentre);
    EXPECT_EQ(bClicks, 1);
}

TEST_F(Routing, ANestedCanvasThatOverridesSortingRisesAboveOthers) {
    // Centred and as large as the screen, so the position MakeButton computes from the screen
    // centre also holds for children of this nested canvas.
    GameObject* nested = MakeRect("Popup", lower, {}, {1080, 1920})->gameObject();
    auto* nc = nested->AddComponent<Canvas>();
    Button* p = MakeButton("P", nc, kCentre, {200, 200});
    int pClicks = 0;
    p->onClick.Add(this, [&] { ++pClicks; });
    // Without override it draws with Lower (order 0), under Upper.
    Tap(kCentre);
    EXPECT_EQ(bClicks, 1);
    EXPECT_EQ(pClicks, 0);
    // The order of 10 competes with Upper's 5 only together with this flag; without it the popup
    // is sorted as part of Lower.
    nc->overrideSorting = true;
    nc->sortingOrder = 10;
    Tap(kCentre);
    EXPECT_EQ(pClicks, 1);
    EXPECT_EQ(bClicks, 1);
    // A raycaster switched off takes the canvas out of hit tests.
    auto* ray = nested->AddComponent<GraphicRaycaster>();
    // The override to order 10 is still in force, so P would win if the raycaster were on. The tap
    // lands on B, the next canvas down.
    ray->set_enabled(false);
    Tap(kCentre);
    EXPECT_EQ(bClicks, 2);
    EXPECT_EQ(pClicks, 1);
    // Switched back on so that the next tap shows the effect of the disabled canvas component
    // alone.
    ray->set_enabled(true);
    // A disabled canvas component draws with its parent again.
    nc->set_enabled(false);
    Tap(kCentre);
    EXPECT_EQ(bClicks, 3);
}

TEST_F(Routing, InactiveOrDisabledObjectsAreNotHit) {
    b->gameObject()->SetActive(false);
    Tap(kCentre);
    EXPECT_EQ(aClicks, 1);
    // Undone before the next step, so that the disabled Image is the one reason left for B to be
    // passed over.
    b->gameObject()->SetActive(true);
    b->GetComponent<Image>()->set_enabled(false);
    Tap(kCentre);
    EXPECT_EQ(aClicks, 2);
    upper->set_enabled(false);
    EXPECT_EQ(UIRaycast(kCentre).size(), 1u);
}

// The child reacts to hover only, so down, up and click climb to the parent's Recorder, while
// enter and exit are delivered along the chain from child to parent.
TEST_F(UITest, EventsBubbleToTheFirstHandlerAndHoverWalksTheChain) {
    std::vector<std::string> log;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* parent = MakeRect("Parent", canvas, {}, {600, 600});
    parent->gameObject()->AddComponent<Image>();
    auto* pr = parent->gameObject()->AddComponent<Recorder>();
    pr->log = &log;
    pr->tag = "P";
    // The slide below may count as a drag on the parent; keeping drags out of the log leaves the
    // expected lists to pointer events.
    pr->drags = false;
    RectTransform* child = MakeRect("Child", parent, {}, {200, 200});
    child->gameObject()->AddComponent<Image>();
    auto* cr = child->gameObject()->AddComponent<HoverRecorder>();
    cr->log = &log;
    cr->tag = "C";

    // The exits after the click come from the touch ending: a lifted finger no longer hovers over
    // anything.
    Tap(kCentre);
    EXPECT_EQ(log, (std::vector<std::string>{"C:enter", "P:enter", "P:down", "P:up", "P:click", "C:exit",
                                             "P:exit"}));

    // Sliding from the child onto the parent leaves the child only.
    log.clear();
    Down(kCentre);
    // x 740 is past the child's right edge at 640 but inside the parent's at 840. The parent was
    // entered together with the child, so it gets no second enter.
    Move({540 + 200, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"C:enter", "P:enter", "P:down", "C:exit"}));
    // Releasing outside both: up, but no click.
    log.clear();
    // Beyond the parent on both axes, so it is left at this move. The later up still goes to the
    // parent, because that is where the press was taken.
    Move({1000, 100});
    Up({1000, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"P:exit", "P:up"}));
}

TEST_F(UITest, DragsBeginPastTheThreshold) {
    std::vector<std::string> log;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* r = MakeRect("Pad", canvas, {}, {800, 800});
    r->gameObject()->AddComponent<Image>();
    auto* rec = r->gameObject()->AddComponent<Recorder>();
    rec->log = &log;
    rec->tag = "R";

    Down(kCentre);
    Move({546, 960});  // 6 px
    // Distance counts from the press, not from the last position: this is 9 px from (540, 960),
    // yet almost 11 px from the previous move to (546, 960).
    Move({540, 969});  // 9 px from the press
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:begin"), 0);
    // Reaching 10 px exactly is enough. Begin and the first drag arrive in the same frame, which
    // is why the log already ends with a drag.
    Move({550, 960});  // 10 px
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:begin"), 1);
    EXPECT_EQ(log.back(), "R:drag");
    ExpectNearPoint(rec->lastDragPosition, {550, 960});
    // Once the drag runs, a move sends one more drag event and no further begin.
    Move({560, 900});
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:drag"), 2);
    Step(3);  // holding still sends no drag
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:drag"), 2);
    Up({560, 900});
    // The drag target took the down as well, so it still gets its click.
    ASSERT_GE(log.size(), 4u);
    // Fixes the order on release: up and click come before the end of the drag, and the exit is
    // last. The release point is still inside the 800 x 800 pad.
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{"R:up", "R:click", "R:end", "R:exit"}));

    // A larger threshold waits longer.
    log.clear();
    EventSystem::dragThreshold = 40;
    Down(kCentre);
    // 30 px from the press falls short of the new threshold of 40; the following move to x 580
    // meets it exactly.
    Move({570, 960});
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:begin"), 0);
    Move({580, 960});
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:begin"), 1);
    Up({580, 960});
}

// The button lies inside a list that handles drags. A press goes to the button first, but once the
// pointer passes the threshold the list takes it over, as when scrolling a list of buttons.
TEST_F(UITest, DraggingAwayFromAButtonCancelsItsClick) {
    std::vector<std::string> log;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* list = MakeRect("List", canvas, {}, {800, 800});
    list->gameObject()->AddComponent<Image>();
    auto* rec = list->gameObject()->AddComponent<Recorder>();
    rec->log = &log;
    rec->tag = "L";
    RectTransform* item = MakeRect("Item", list, {}, {300, 120});
    item->gameObject()->AddComponent<Image>();
    auto* button = item->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add(this, [&] { ++clicks; });

    Down(kCentre);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    // 30 px up is past the threshold but still on the item, whose y range is 900 to 1020. So the
    // click is lost to the drag, not to leaving the button.
    Move({540, 930});
    EXPECT_TRUE(button->isPointerInside());
    EXPECT_FALSE(button->isPointerDown()) << "the drag took the pointer from the button";
    Up({540, 930});
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "L:begin"), log.end());
    // A small wobble under the threshold still clicks.
    Down(kCentre);
    // 4 px across and 3 px up make a distance of 5 px, too short to start a drag, so the button
    // keeps the pointer.
    Move({544, 957});
    Up({544, 957});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, AHandlerMayDestroyWhatWasHit) {
    Canvas* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton("Close", canvas, kCentre, {200, 200});
    int clicks = 0;
    b->onClick.Add(this, [&] {
        ++clicks;
        // Removes the button while its own click is being delivered. Keep this as the last
        // statement of the handler, and do not use b afterwards; the rest of the test works by
        // screen position.
        DestroyImmediate(b->gameObject());
    });
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UIRaycast(kCentre).empty());
}

TEST_F(UITest, APointerThatVanishesIsLetGoWithoutAClick) {
    Canvas* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton("B", canvas, kCentre, {200, 200});
    int clicks = 0;
    b->onClick.Add(this, [&] { ++clicks; });
    Down(kCentre);
    EXPECT_TRUE(b->isPointerDown());
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
    // Drops the touch without queueing an Ended event. The next frame finds the pointer gone, so
    // the button must be released without counting a click.
    Input::Reset();
    Step();
    EXPECT_FALSE(b->isPointerDown());
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    EXPECT_EQ(clicks, 0);
    // A press and release inside one frame still clicks.
    Input::QueuePointer(0, TouchPhase::Began, kCentre);
    Input::QueuePointer(0, TouchPhase::Ended, kCentre);
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, WorldSpaceCanvasesAreHitThroughTheirCamera) {
    GameObject* camObj = GameObject::Create("Main Camera");
    // The canvas is given no camera of its own, so the hit test has to find this one by its tag.
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>();  // at the origin, looking along +z
    GameObject* g = GameObject::Create("WorldCanvas");
    auto* c = g->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    RectTransform* rt = RectTransform::Of(g);
    rt->set_sizeDelta({10, 10});
    rt->set_localScale(Vector3::one());
    rt->set_position({0, 0, 10});
    Button* b = MakeButton("B", c, kCentre, {4, 4});
    // MakeButton works in pixels from the screen centre, which means nothing on a canvas measured
    // in world units, so the position is set outright.
    b->GetComponent<RectTransform>()->set_anchoredPosition({});
    int clicks = 0;
    b->onClick.Add(this, [&] { ++clicks; });
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);
    Tap({540, 100});  // well above the button
    EXPECT_EQ(clicks, 1);
    // Behind the camera nothing is hit.
    rt->set_position({0, 0, -10});
    EXPECT_TRUE(UIRaycast(kCentre).empty());
}

// ---- buttons ---------------------------------------------------------------------

// Every vertex of the draw lists (screen pixels, y up); these tests draw one graphic.
std::vector<UIVertex> DrawnVertices() {
    std::vector<DrawList> lists;
    BuildUIDrawLists(lists);
    // Flattened in draw order. For a single quad, vertex 0 is the bottom-left corner and vertex 2
    // the top-right, so their difference gives width and height.
    std::vector<UIVertex> out;
    for (auto& l : lists)
        for (auto& v : l.vertices) out.push_back(v);
    return out;
}

TEST_F(UITest, ButtonsLookPressedAndDisabled) {
    Canvas* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton("B", canvas, kCentre, {400, 200});
    Image* img = b->GetComponent<Image>();
    // Three different channel values, so that equal channels further down can only come from the
    // disabled look and not from the colour itself.
    img->color = {1, 0.5f, 0.25f, 1};
    int clicks = 0;
    b->onClick.Add(this, [&] { ++clicks; });

    auto normal = DrawnVertices();
    ASSERT_EQ(normal.size(), 4u);
    EXPECT_NEAR(normal[2].position.x - normal[0].position.x, 400, 1e-3f);
    EXPECT_EQ(normal[0].color, img->color);

    Down(kCentre);
    Selectable::Look look = b->CurrentLook();
    EXPECT_FLOAT_EQ(look.scale, 0.94f);
    auto pressed = DrawnVertices();
    ASSERT_EQ(pressed.size(), 4u);
    // 400 x 200 shrinks to 376 x 188, and the midpoint staying at 540 shows that it shrinks evenly
    // from both sides.
    EXPECT_NEAR(pressed[2].position.x - pressed[0].position.x, 400 * 0.94f, 1e-2f);
    EXPECT_NEAR(pressed[2].position.y - pressed[0].position.y, 200 * 0.94f, 1e-2f);
    EXPECT_NEAR((pressed[0].position.x + pressed[2].position.x) * 0.5f, 540, 1e-2f)
        << "scaled about its centre";
    EXPECT_LT(pressed[0].color.r, img->color.r);
    EXPECT_LT(pressed[0].color.g, img->color.g);
    EXPECT_FLOAT_EQ(pressed[0].color.a, 1);
    // The transform itself is untouched (tweens on it stay correct).
    EXPECT_EQ(b->transform()->localScale(), Vector3::one());
    Up(kCentre);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(DrawnVertices()[0].color, img->color);

    b->interactable = false;
    // No frame is stepped after the change: the draw lists are built from the current state, so
    // the grey look shows at once.
    auto disabled = DrawnVertices();
    EXPECT_FLOAT_EQ(disabled[0].color.r, disabled[0].color.g);
    EXPECT_FLOAT_EQ(disabled[0].color.g, disabled[0].color.b);
    EXPECT_NE(disabled[0].color, img->color);
    Tap(kCentre);
    EXPECT_EQ(clicks, 1) << "a disabled button does not click";
    EXPECT_FLOAT_EQ(b->CurrentLook().scale, 1) << "nor does it look pressed";
    b->interactable = true;
    Tap(kCentre);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UITest, ChildrenOfAPressedButtonShrinkAndDarkenWithIt) {
    Canvas* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton("B", canvas, kCentre, {400, 200});
    RectTransform* icon = MakeRect("Icon", b, {100, 0}, {50, 50});
    Image* iconImg = icon->gameObject()->AddComponent<Image>();
    iconImg->raycastTarget = false;
    b->GetComponent<Image>()->color = Color::clear();  // invisible, but still the hit target
    Down(kCentre);
    std::vector<DrawList> lists;
    BuildUIDrawLists(lists);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].vertices.size(), 4u) << "the invisible button draws nothing, the icon does";
    // The icon's centre moves towards the button's centre by the same factor.
    const UIVertex* v = &lists[0].vertices[0];
    float cx = (v[0].position.x + v[2].position.x) * 0.5f;
    // The icon's offset shrinks along with its size: 100 becomes 94, which puts the centre at 634,
    // and the width of 50 becomes 47.
    EXPECT_NEAR(cx, 540 + 100 * 0.94f, 1e-2f);
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 50 * 0.94f, 1e-2f);
    // The icon's own colour is never set here, so the 0.8 is the pressed tint handed down from the
    // button.
    EXPECT_NEAR(v[0].color.r, 0.8f, 1e-4f);
    Up(kCentre);
}

// ---- toggles ---------------------------------------------------------------------

class Toggles : public UITest {
  protected:
    // Builds three toggles of 200 x 100 at screen x 240, 540 and 840. They are siblings of the
    // group object, not its children, so they belong to it through set_group alone.
    void SetUp() override {
        UITest::SetUp();
        canvas = MakeCanvas("Canvas");
        RectTransform* g = MakeRect("Group", canvas, {}, {1080, 300});
        group = g->gameObject()->AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            Vector2 centre{240.0f + 300 * i, 960};
            // Subtracting 540 turns the screen x into an offset from the canvas centre: -300, 0
            // and 300.
            RectTransform* rt = MakeRect("T" + std::to_string(i), canvas, {centre.x - 540, 0}, {200, 100});
            rt->gameObject()->AddComponent<Image>();
            RectTransform* mark = MakeRect("Check", rt, {}, {50, 50});
            Image* markImg = mark->gameObject()->AddComponent<Image>();
            // The mark covers the spot the tests tap; this leaves the hit to the toggle's own
            // Image.
            markImg->raycastTarget = false;
            auto* t = rt->gameObject()->AddComponent<Toggle>();
            t->graphic = Ref<Graphic>(markImg);
            // The state is set before the toggle joins the group, so exactly one is on from the
            // start, and before the listener is added, so the record starts empty.
            t->SetIsOnWithoutNotify(i == 0);
            t->set_group(group);
            // The index is captured by value because the loop variable is gone when the callback
            // runs. Entries read "1+" for toggle 1 going on and "1-" for it going off.
            t->onValueChanged.Add(
                this, [this, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
            toggles.push_back(t);
            centres.push_back(centre);
        }
        Step();
    }
    Canvas* canvas = nullptr;
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<Vector2> centres;
    std::vector<std::string> changes;
};

TEST_F(Toggles, OneIsOnAtATime) {
    EXPECT_TRUE(toggles[0]->isOn());
    Tap(centres[1]);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->graphic->enabled());
    EXPECT_TRUE(toggles[1]->graphic->enabled());
    // The toggle that loses its place reports before the one that takes it.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "1+"}));
    EXPECT_EQ(group->GetFirstActiveToggle(), toggles[1]);
    // Tapping the one that is on leaves it on: switching off is not allowed.
    changes.clear();
    Tap(centres[1]);
    EXPECT_TRUE(toggles[1]->isOn());
    // Not even an off and on pair is reported; the refused tap goes unnoticed by listeners.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
}

TEST_F(Toggles, SwitchingOffWhenAllowed) {
    group->allowSwitchOff = true;
    Tap(centres[0]);
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"0-"}));
    group->allowSwitchOff = false;
    // With nothing on and switching off forbidden again, the group picks its first toggle to
    // restore the rule.
    group->EnsureValidState();
    EXPECT_TRUE(toggles[0]->isOn());
    // Clears the group although allowSwitchOff is false at this point: this call overrides the
    // rule that taps must obey.
    group->SetAllTogglesOff(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(Toggles, SettingInCodeFollowsTheGroupAndLeavingTheGroupFreesIt) {
    toggles[2]->set_isOn(true);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    toggles[2]->SetIsOnWithoutNotify(false);  // the last one on stays on
    EXPECT_TRUE(toggles[2]->isOn());
    // Takes toggle 1 out, leaving 0 and 2 as members. From here on its state and theirs do not
    // affect each other.
    toggles[1]->set_group(nullptr);
    toggles[1]->set_isOn(true);
    EXPECT_TRUE(toggles[2]->isOn()) << "a toggle outside the group does not turn the group's off";
    EXPECT_EQ(group->toggles().size(), 2u);
    // A toggle without a group is a plain switch.
    Tap(centres[1]);
    EXPECT_FALSE(toggles[1]->isOn());
    // A destroyed toggle takes itself out of the group, so the two members drop to one.
    DestroyImmediate(toggles[0]->gameObject());
    EXPECT_EQ(group->toggles().size(), 1u);
}

// ---- sliders ---------------------------------------------------------------------

class Sliders : public UITest {
  protected:
    // Background, fill area and handle area stretch over the slider by anchors from 0 to 1 with
    // zero extra size, which makes an anchor x inside them equal to the normalized value.
    void SetUp() override {
        UITest::SetUp();
        canvas = MakeCanvas("Canvas");
        // 1000 units wide, centred: x from 40 to 1040 on screen.
        RectTransform* rt = MakeRect("Slider", canvas, {}, {1000, 80});
        slider = rt->gameObject()->AddComponent<Slider>();
        RectTransform* bg = MakeRect("Background", rt, {}, {}, {0, 0}, {1, 1});
        bg->gameObject()->AddComponent<Image>();
        RectTransform* fillArea = MakeRect("Fill Area", rt, {}, {}, {0, 0}, {1, 1});
        // Both x anchors start at 0, so the fill has no width until the slider moves its right
        // anchor.
        fill = MakeRect("Fill", fillArea, {}, {}, {0, 0}, {0, 1});
        fill->gameObject()->AddComponent<Image>();
        RectTransform* handleArea = MakeRect("Handle Slide Area", rt, {}, {}, {0, 0}, {1, 1});
        // 60 units wide with both x anchors together, so moving the anchors slides the handle
        // without resizing it.
        handle = MakeRect("Handle", handleArea, {}, {60, 0}, {0, 0}, {0, 1});
        handle->gameObject()->AddComponent<Image>();
        slider->fillRect = Ref<RectTransform>(fill);
        slider->handleRect = Ref<RectTransform>(handle);
        slider->onValueChanged.Add(this, [this](float v) { values.push_back(v); });
        // Set after the rects and the listener are in place so that fill and handle follow; the
        // change it reports is then cleared, and tests start at 0.5 with an empty record.
        slider->set_value(0.5f);
        values.clear();
    }
    Canvas* canvas = nullptr;
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> values;
};

TEST_F(Sliders, PressingAndDraggingSetTheValue) {
    // The press is 250 of 1000 units from the left end, hence 0.25. It misses the handle, which
    // covers 510 to 570, so the value jumps to the finger.
    Down({40 + 250, 960});
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    EXPECT_NEAR(fill->anchorMax().x, 0.25f, 1e-4f);
    EXPECT_NEAR(handle->anchorMin().x, 0.25f, 1e-4f);
    Move({40 + 260, 960});  // no threshold for sliders: the value follows at once
    EXPECT_NEAR(slider->value(), 0.26f, 1e-4f);
    Move({40 + 750, 1200});  // off the slider vertically still drags
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    // x 1500 would be 1.46 of the track and is held at 1.
    Move({1500, 960});
    EXPECT_FLOAT_EQ(slider->value(), 1);
    Up({1500, 960});
    // One entry for the press and one for each of the three moves; releasing at the same spot adds
    // none.
    EXPECT_EQ(values.size(), 4u);
    Rect fillRect = RectTransformUtility::ScreenRect(fill);
    EXPECT_NEAR(fillRect.width, 1000, 1e-2f);
}

TEST_F(Sliders, GrabbingTheHandleKeepsTheGripPoint) {
    // The handle sits at 0.5 (screen x 540); grab it 20 px right of its centre.
    Down({560, 960});
    EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
    // The 20 px offset is kept: 660 - 20 = 640, and (640 - 40) / 1000 gives 0.6. Without it the
    // value would be 0.62.
    Move({660, 960});
    EXPECT_NEAR(slider->value(), 0.6f, 1e-4f);
    Up({660, 960});
}

TEST_F(Sliders, RangesWholeNumbersDirectionsAndLocks) {
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // 0.74 of a range of 10 is 7.4, which rounds to 7.
    Down({40 + 740, 960});
    EXPECT_FLOAT_EQ(slider->value(), 7);
    Up({40 + 740, 960});
    slider->direction = Slider::Direction::RightToLeft;
    // Screen x 140 is 900 units from the right end, so counting from the right gives 9.
    Tap({40 + 100, 960});
    EXPECT_FLOAT_EQ(slider->value(), 9);
    // The fill now hangs on the right end: its left anchor is 1 - 0.9 = 0.1 and its right anchor
    // stays at 1.
    EXPECT_NEAR(fill->anchorMin().x, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
    slider->set_value(42);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    // Not a number cannot be clamped into the range, so the call must leave the old value of 10 in
    // place.
    slider->set_value(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->interactable = false;
    Tap({540, 960});
    EXPECT_FLOAT_EQ(slider->value(), 10);
    values.clear();
    // Being locked stops the user, not the code: the value changes to 3 although interactable is
    // false, and no listener hears of it.
    slider->SetValueWithoutNotify(3);
    EXPECT_TRUE(values.empty());
    EXPECT_FLOAT_EQ(slider->value(), 3);
}

}  // namespace
}  // namespace uitest
