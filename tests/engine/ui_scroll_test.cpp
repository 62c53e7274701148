// Scroll views: dragging the content, clamped and elastic edges, the spring
// back after release, inertia, normalised positions and clipping of hits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui_fixture.h"

namespace uitest {
namespace {

// A 500 x 500 view centred on the screen (x 290..790, y 710..1210), a column
// of content 1500 tall anchored at its top.
class Scrolling : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        canvas = MakeCanvas("Canvas");
        RectTransform* view = MakeRect("View", canvas, {}, {500, 500});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        content = MakeRect("Content", view, {}, {0, 1500}, {0, 1}, {1, 1}, {0.5f, 1});
        scroll->content = Ref<RectTransform>(content);
        scroll->onValueChanged.Add(this, [this](Vector2) { ++changes; });
        Step();
    }
    float y() const { return content->anchoredPosition().y; }
    // A drag from the view's centre by dy screen pixels (positive: finger moves up), in steps.
    void DragUp(float dy, int steps, bool release = true) {
        Vector2 p{540, 960};
        Down(p);
        for (int i = 1; i <= steps; ++i) Move({540, 960 - dy * i / steps});
        if (release) Up({540, 960 - dy});
    }
    Canvas* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    int changes = 0;
};

TEST_F(Scrolling, DraggingMovesTheContentWithTheFinger) {
    DragUp(300, 6, false);
    EXPECT_NEAR(y(), 300, 1e-3f);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_GT(changes, 0);
    // Sideways movement is ignored: horizontal scrolling is off.
    Move({700, 660});
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
    Up({700, 660});
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(Scrolling, ClampedContentStopsAtTheEdges) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    DragUp(-200, 4, false);  // pull the top down into view
    EXPECT_FLOAT_EQ(y(), 0);
    Move({540, 960 - 1500});  // far past the bottom
    EXPECT_NEAR(y(), 1000, 1e-3f);
    Up({540, -540});
    Step(30);
    EXPECT_NEAR(y(), 1000, 1e-3f);
}

TEST_F(Scrolling, ElasticContentStretchesAndSpringsBack) {
    DragUp(-200, 4, false);
    // Pulled 200 past the top edge of a 500 view: the rubber band gives less.
    float expected = -ScrollRect::RubberDelta(200, 500);
    EXPECT_NEAR(expected, -(1 - 1 / (200 * 0.55f / 500 + 1)) * 500, 1e-3f);
    EXPECT_NEAR(y(), expected, 1e-3f);
    EXPECT_GT(y(), -200);
    EXPECT_LT(y(), 0);
    Up({540, 1160});
    float prev = y();
    Step(5);
    EXPECT_GT(y(), prev) << "springs back towards the edge";
    Step(60);
    EXPECT_NEAR(y(), 0, 0.5f);
    EXPECT_LE(y(), 1e-3f) << "never overshoots";
    // Same at the far end.
    DragUp(1300, 10);
    Step(90);
    EXPECT_NEAR(y(), 1000, 0.5f);
}

TEST_F(Scrolling, AFlickGlidesOnAndSlowsDown) {
    // Three quick moves of 40 px per frame, then release.
    Down({540, 960});
    Move({540, 920});
    Move({540, 880});
    Move({540, 840});
    Up({540, 840});
    float released = y();
    EXPECT_GT(scroll->velocity().y, 100);
    Step(10);
    EXPECT_GT(y(), released + 10) << "inertia carries the content on";
    float v1 = scroll->velocity().y;
    Step(10);
    EXPECT_LT(scroll->velocity().y, v1) << "and slows it down";
    Step(600);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    EXPECT_GE(y(), 0);
    EXPECT_LE(y(), 1000 + 0.5f);
    // Without inertia the content stops where it is let go.
    scroll->inertia = false;
    scroll->set_verticalNormalizedPosition(1);
    Down({540, 960});
    Move({540, 920});
    Move({540, 880});
    Up({540, 880});
    float stop = y();
    Step(20);
    EXPECT_FLOAT_EQ(y(), stop);
}

TEST_F(Scrolling, NormalisedPositionsMapTheScrollRange) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f) << "at the top";
    scroll->set_verticalNormalizedPosition(0);
    EXPECT_NEAR(y(), 1000, 1e-3f);
    scroll->set_verticalNormalizedPosition(0.25f);
    EXPECT_NEAR(y(), 750, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.25f, 1e-4f);
    // Content shorter than the view stays put at its top.
    content->set_sizeDelta({0, 300});
    Step(60);
    EXPECT_NEAR(y(), 0, 0.5f);
}

TEST_F(Scrolling, HitsOutsideTheViewDoNotReachScrolledAwayContent) {
    // A button in the content, 100 units below the view's bottom edge.
    RectTransform* item = MakeRect("Item", content, {0, -700}, {200, 100}, {0.5f, 1}, {0.5f, 1});
    item->gameObject()->AddComponent<Image>();
    auto* button = item->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add(this, [&] { ++clicks; });
    // Screen y of the item's centre: view top 710 + 700 + 50.
    Tap({540, 1460});
    EXPECT_EQ(clicks, 0) << "masked out";
    scroll->set_verticalNormalizedPosition(0.5f);  // content up by 500
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    // Drawn with the view's rectangle as clip.
    std::vector<DrawList> lists;
    BuildUIDrawLists(lists);
    ASSERT_EQ(lists.size(), 1u);
    bool clipped = false;
    for (auto& cmd : lists[0].commands)
        if (cmd.clip) {
            clipped = true;
            EXPECT_NEAR(cmd.clipRect.x, 290, 1e-3f);
            EXPECT_NEAR(cmd.clipRect.y, 710, 1e-3f);
            EXPECT_NEAR(cmd.clipRect.w, 500, 1e-3f);
            EXPECT_NEAR(cmd.clipRect.h, 500, 1e-3f);
        }
    EXPECT_TRUE(clipped);
}

}  // namespace
}  // namespace uitest
