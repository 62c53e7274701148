// Rect transform layout (anchors, pivot, stretch, offsets), the canvas scaler
// rule, screen fitting and rect transforms read from prefabs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Prefab.h"
#include "engine/ui_fixture.h"
#include "support/case_name.h"

namespace uitest {
namespace {

// Checks where rects end up, from anchors, pivot and offsets alone through canvas scaling to rects
// loaded from prefab JSON. The plain layout tests hang a child under a root rect centred at the
// origin, so expected world corners can be worked out by hand. The canvas tests compare screen
// rects instead, whose origin is the top-left with y down, while local and world y point up. Reads
// follow a write at once with no frame stepped, except where a new screen size has to reach a
// canvas through Step(). ExpectNear compares both axes to within a thousandth of a unit and names
// the value that was off.
void ExpectNear(Vector2 got, Vector2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// One row of the anchor table. The size is (anchorMax - anchorMin) * parent size + sizeDelta, and
// the pivot lands on the matching point of the anchor area plus anchoredPosition. For "left
// column" the size is 0 + 200 by 500 - 100, or 200 x 400. Its pivot is at (-500 + 20, 0), halfway
// up the left edge, so the bottom-left corner is (-480, 0 - 200).
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vector2 size;        // expected rect size
    Vector2 bottomLeft;  // expected world corner (the parent is 1000 x 500 centred at the origin)
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class RectLayout : public UITest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectInItsParent) {
    const LayoutCase& c = GetParam();
    // With no parent and a zero position this rect is centred at the origin, so its edges are at x
    // -500 and 500 and y -250 and 250.
    RectTransform* parent = MakeRect("Parent", nullptr, {}, {1000, 500});
    RectTransform* rt =
        MakeRect("Child", parent, c.anchoredPosition, c.sizeDelta, c.anchorMin, c.anchorMax, c.pivot);
    ExpectNear(rt->rect().size(), c.size, std::string(c.name) + " size");
    // Corners are used by index in these tests: 0 is the bottom-left, 1 the top-left and 2 the
    // top-right.
    auto corners = rt->GetWorldCorners();
    ExpectNear({corners[0].x, corners[0].y}, c.bottomLeft, std::string(c.name) + " bottom-left");
    ExpectNear({corners[2].x, corners[2].y}, c.bottomLeft + c.size, std::string(c.name) + " top-right");
    // The pivot is where the local position puts the transform.
    Vector3 pivotWorld = rt->position();
    // Going from the bottom-left corner by size * pivot must reach the transform's position. For
    // "top bar" that is (-500 + 1000 * 0.5, 130 + 120 * 1) = (0, 250), the middle of the parent's
    // top edge.
    ExpectNear({pivotWorld.x, pivotWorld.y},
               {c.bottomLeft.x + c.size.x * c.pivot.x, c.bottomLeft.y + c.size.y * c.pivot.y},
               std::string(c.name) + " pivot");
}

// The names hold spaces and commas, which GoogleTest does not take in a test name, so they go
// through CaseName first. PrintTo still shows the plain text.
INSTANTIATE_TEST_SUITE_P(
    Table, RectLayout,
    ::testing::Values(
        LayoutCase{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {100, 50}, {-50, -25}},
        LayoutCase{"centred, moved",
                   {.5f, .5f},
                   {.5f, .5f},
                   {.5f, .5f},
                   {100, 50},
                   {30, -40},
                   {100, 50},
                   {-20, -65}},
        LayoutCase{
            "bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {100, 50}, {-490, -230}},
        LayoutCase{"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {100, 50}, {390, 180}},
        LayoutCase{"pivot top-left", {.5f, .5f}, {.5f, .5f}, {0, 1}, {100, 50}, {0, 0}, {100, 50}, {0, -50}},
        LayoutCase{"full stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {1000, 500}, {-500, -250}},
        LayoutCase{
            "stretch with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-40, -20}, {0, 0}, {960, 480}, {-480, -240}},
        LayoutCase{"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 120}, {0, 0}, {1000, 120}, {-500, 130}},
        LayoutCase{"left column", {0, 0}, {0, 1}, {0, .5f}, {200, -100}, {20, 0}, {200, 400}, {-480, -200}},
        LayoutCase{"quarter box", {.25f, .5f}, {.75f, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {500, 250}, {-250, 0}}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return CaseName(i.param.name); });

TEST_F(UITest, OffsetsMoveTheEdgesOfAStretchedRect) {
    RectTransform* parent = MakeRect("Parent", nullptr, {}, {1000, 500});
    RectTransform* rt = MakeRect("Child", parent, {}, {}, {0, 0}, {1, 1});
    // offsetMin is measured from the lower-left anchor and offsetMax from the upper-right one, so
    // an inset is positive in the first and negative in the second.
    rt->set_offsetMin({10, 20});
    rt->set_offsetMax({-30, -40});
    ExpectNear(rt->rect().size(), {960, 440}, "size");
    // Size delta is offsetMax - offsetMin: -30 - 10 = -40 and -40 - 20 = -60. The anchored
    // position is offsetMin + pivot * size delta: 10 - 20 = -10 and 20 - 30 = -10.
    ExpectNear(rt->sizeDelta(), {-40, -60}, "size delta");
    ExpectNear(rt->anchoredPosition(), {-10, -10}, "anchored position");
    ExpectNear(rt->offsetMin(), {10, 20}, "offsetMin read back");
    ExpectNear(rt->offsetMax(), {-30, -40}, "offsetMax read back");
    auto c = rt->GetWorldCorners();
    ExpectNear({c[0].x, c[0].y}, {-490, -230}, "bottom-left");
    ExpectNear({c[2].x, c[2].y}, {470, 210}, "top-right");
}

TEST_F(UITest, ChildrenFollowWhenTheParentIsResized) {
    RectTransform* parent = MakeRect("Parent", nullptr, {}, {1000, 500});
    RectTransform* corner = MakeRect("Corner", parent, {-10, -10}, {100, 100}, {1, 1}, {1, 1}, {1, 1});
    RectTransform* fill = MakeRect("Fill", parent, {}, {}, {0, 0}, {1, 1});
    RectTransform* inner = MakeRect("Inner", fill, {}, {-20, -20}, {0, 0}, {1, 1});
    // Only the root is written; the children must follow without being touched. The parent's
    // top-right corner moves to (300, 400), so the inset child's corner is expected at (290, 390),
    // and the grandchild gets its size through the stretched rect between them.
    parent->set_sizeDelta({600, 800});
    auto c = corner->GetWorldCorners();
    ExpectNear({c[2].x, c[2].y}, {290, 390}, "corner keeps its inset from the top-right");
    ExpectNear(fill->rect().size(), {600, 800}, "stretched child");
    ExpectNear(inner->rect().size(), {580, 780}, "grandchild");
    ExpectNear(corner->anchoredPosition(), {-10, -10}, "anchored position kept");
}

TEST_F(UITest, WritingThePositionFromOutsideMovesTheAnchoredPosition) {
    RectTransform* parent = MakeRect("Parent", nullptr, {}, {1000, 500});
    RectTransform* rt = MakeRect("Child", parent, {}, {100, 100}, {0, 0}, {0, 0});
    // What a tween or set_position does.
    rt->set_localPosition({-400, -200, 5});
    // The anchor is the parent's bottom-left corner at (-500, -250), so a local position of (-400,
    // -200) is (100, 50) away from it.
    ExpectNear(rt->anchoredPosition(), {100, 50}, "anchored from local");
    rt->set_position({0, 0, 0});
    ExpectNear(rt->anchoredPosition(), {500, 250}, "anchored from world");
    // A parent resize keeps that anchored position.
    parent->set_sizeDelta({2000, 1000});
    ExpectNear({rt->localPosition().x, rt->localPosition().y}, {-500, -250}, "local follows the anchor");
    // Layout works on x and y. The z of 5 was replaced by set_position, and the resize must not
    // bring it back.
    EXPECT_FLOAT_EQ(rt->localPosition().z, 0);
}

TEST_F(UITest, ReparentingKeepsTheWorldPlaceOrTheAnchoredPosition) {
    RectTransform* a = MakeRect("A", nullptr, {}, {1000, 500});
    RectTransform* b = MakeRect("B", nullptr, {}, {200, 200});
    b->set_position({300, 100, 0});
    RectTransform* child = MakeRect("Child", a, {50, 60}, {40, 40}, {0, 0}, {0, 0});
    Vector3 before = child->position();
    // Keeping the world place means the anchored position has to change. The child's pivot is at
    // (-450, -190) and b's bottom-left at (200, 0), so it becomes (-650, -190).
    child->SetParent(b, true);
    EXPECT_NEAR((child->position() - before).magnitude(), 0, 1e-3f);
    Vector2 keep = child->anchoredPosition();
    child->SetParent(b, false);
    ExpectNear(child->anchoredPosition(), keep, "anchored position kept without worldPositionStays");
    auto c = child->GetWorldCorners();
    // b's bottom-left is (200, 0); the child's pivot sits at the anchor plus its anchored position.
    ExpectNear({c[0].x + 20, c[0].y + 20}, {200 + keep.x, 0 + keep.y}, "placed in the new parent");
}

TEST_F(UITest, SizeAlongAnAxisAndInsetFromAnEdge) {
    RectTransform* parent = MakeRect("Parent", nullptr, {}, {1000, 500});
    RectTransform* rt = MakeRect("Child", parent, {}, {}, {0, 0}, {1, 1});
    // The anchors stay stretched, so the width is reached through the size delta: 300 - 1000 =
    // -700. The height is left alone.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    ExpectNear(rt->rect().size(), {300, 500}, "width set, height still stretched");
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 40, 120);
    auto c = rt->GetWorldCorners();
    // The parent's top edge is at y 250. An inset of 40 puts the top at 210, and a height of 120
    // puts the bottom at 90, which is 250 - 160.
    EXPECT_NEAR(c[1].y, 250 - 40, 1e-3f);
    EXPECT_NEAR(c[0].y, 250 - 160, 1e-3f);
}

// ---- canvas scaler --------------------------------------------------------------

struct ScaleCase {
    Vector2 screen;
    // 0 follows the width ratio, 1 the height ratio, and values between blend the two.
    float match;
    float scale;
};
std::string Name(const ScaleCase& c) {
    return std::to_string(static_cast<int>(c.screen.x)) + "x" + std::to_string(static_cast<int>(c.screen.y)) +
           "_match" + std::to_string(static_cast<int>(std::lround(c.match * 100)));
}
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << Name(c);
}

// MatchScale is a static function of plain numbers, so this fixture needs no canvas and does not
// use UITest.
class ScalerRule : public testsupport::RuntimeTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScalerRule, BlendsWidthAndHeightRatiosInLogSpace) {
    // The rule is (width / 1080)^(1 - match) * (height / 1920)^match. For 2160 x 1920 at 0.5 the
    // ratios are 2 and 1 and the result is the square root of 2, about 1.414, where a plain
    // average would give 1.5.
    const ScaleCase& c = GetParam();
    EXPECT_NEAR(CanvasScaler::MatchScale(c.screen, {1080, 1920}, c.match), c.scale, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

INSTANTIATE_TEST_SUITE_P(Table, ScalerRule,
                         ::testing::Values(ScaleCase{{1080, 1920}, 0, 1}, ScaleCase{{540, 960}, 0, 0.5f},
                                           ScaleCase{{540, 960}, 1, 0.5f}, ScaleCase{{1080, 2400}, 0, 1},
                                           ScaleCase{{1080, 2400}, 1, 1.25f},
                                           ScaleCase{{1080, 2400}, 0.5f, 1.118034f},
                                           ScaleCase{{720, 1920}, 0.5f, 0.8164966f},
                                           ScaleCase{{2160, 1920}, 0.5f, 1.4142136f},
                                           ScaleCase{{1440, 1920}, 0.25f, 1.2408064f}),
                         [](const ::testing::TestParamInfo<ScaleCase>& i) { return Name(i.param); });

TEST_F(UITest, ScalerModesAndTheCanvasItSizes) {
    Screen::SetResolution(1080, 2400);
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    // This screen has ratios of 1 for the width and 1.25 for the height. Expand takes the smaller
    // one and Shrink the larger one.
    scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    EXPECT_FLOAT_EQ(scaler->ComputeScale({1080, 2400}), 1);
    scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Shrink;
    EXPECT_FLOAT_EQ(scaler->ComputeScale({1080, 2400}), 1.25f);
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    // In this mode the factor is used as it is and the screen size passed to ComputeScale plays no
    // part.
    scaler->scaleFactor = 2;
    EXPECT_FLOAT_EQ(scaler->ComputeScale({1080, 2400}), 2);

    // Matching the width on a 540 x 960 screen: half scale, the canvas keeps 1080 x 1920 units.
    Screen::SetResolution(540, 960);
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
    scaler->matchWidthOrHeight = 0;
    // Applies the new mode and screen size at once, so the checks below need no frame in between.
    scaler->Apply();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    ExpectNear(canvas->rectTransform()->rect().size(), {1080, 1920}, "canvas units");
    Rect screen = RectTransformUtility::ScreenRect(canvas->rectTransform());
    EXPECT_NEAR(screen.x, 0, 1e-3f);
    EXPECT_NEAR(screen.y, 0, 1e-3f);
    EXPECT_NEAR(screen.width, 540, 1e-3f);
    EXPECT_NEAR(screen.height, 960, 1e-3f);
    // A 100-unit box 50 units in from the top-left corner lands at 25 px, 50 px wide.
    RectTransform* box = MakeRect("Box", canvas, {50, -50}, {100, 100}, {0, 1}, {0, 1}, {0, 1});
    Rect r = RectTransformUtility::ScreenRect(box);
    EXPECT_NEAR(r.x, 25, 1e-3f);
    EXPECT_NEAR(r.y, 25, 1e-3f);
    EXPECT_NEAR(r.width, 50, 1e-3f);

    // The screen changes size: the next frame refits the canvas and the box with it.
    Screen::SetResolution(1080, 1920);
    // Apply() is not called here, so the refit has to come from the frame itself. At scale 1 the
    // box's 50 and 100 units are again 50 and 100 pixels.
    Step();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
    r = RectTransformUtility::ScreenRect(box);
    EXPECT_NEAR(r.x, 50, 1e-3f);
    EXPECT_NEAR(r.width, 100, 1e-3f);
}

TEST_F(UITest, ScreenPointsAndLocalPoints) {
    Canvas* canvas = MakeCanvas("Canvas");
    // On screen the box covers x 540 to 740 and y 710 to 810, because a canvas y of +200 moves it
    // up from 960 to 760.
    RectTransform* box = MakeRect("Box", canvas, {100, 200}, {200, 100});  // centre at screen (640, 760)
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {640, 760}, nullptr, local));
    ExpectNear(local, {0, 0}, "centre");
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {540, 710}, nullptr, local));
    ExpectNear(local, {-100, 50}, "top-left corner (y up locally)");
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {700, 780}));
    // One pixel past the right edge at 740; the next point is ten pixels above the top edge.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {741, 760}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {640, 700}));
    // Rotated a quarter turn: the wide box stands up.
    box->set_localEulerAngles({0, 0, 90});
    // Turned, the box covers x 590 to 690 and y 660 to 860. The first point was outside before the
    // turn and the second was inside, so a test that ignored rotation would fail on both.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {640, 670}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {720, 760}));
}

// ---- prefabs ---------------------------------------------------------------------

TEST_F(UITest, PrefabsCarryRectTransformsAndUIComponents) {
    Json doc = Json::parse(R"({
        "name": "Window",
        "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "CanvasGroup", "fields": {"alpha": 0.5}}],
        "children": [
            {"name": "Ok",
             "transform": {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                           "pivot": [0.5, 0], "anchoredPosition": [0, 40], "sizeDelta": [300, 140]},
             "components": [{"type": "Image", "fields": {"color": "#FF8A3D", "type": 1}},
                            {"type": "Button", "fields": {"targetGraphic": "Ok"}}],
             "children": [{"name": "Label",
                           "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                         "sizeDelta": [0, 0]},
                           "components": [{"type": "Text", "fields": {"text": "确定", "fontSize": 52,
                                                                       "alignment": 4}}]}]}
        ]})");
    // Builds a template that is copied twice below, so asset has to stay alive until the second
    // Instantiate.
    auto asset = detail::BuildPrefab(doc, "Game/UI/Window.prefab", "Window");
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* w = Instantiate(asset->root.get(), canvas->transform());
    ASSERT_NE(w, nullptr);
    RectTransform* ok = RectTransform::Of(w->transform()->Find("Ok")->gameObject());
    ASSERT_NE(ok, nullptr);
    Rect r = RectTransformUtility::ScreenRect(ok);
    EXPECT_NEAR(r.x, 540 - 150, 1e-3f);
    // Screen y counts from the top: the button's bottom edge is 40 above the canvas bottom at
    // 1920, and its top edge another 140 higher, at 1740.
    EXPECT_NEAR(r.y, 1920 - 40 - 140, 1e-3f);
    EXPECT_NEAR(r.width, 300, 1e-3f);
    auto* button = ok->gameObject()->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The JSON names the target by object name. In the copy it must point to the copy's own Image,
    // since a pointer left on the template would tint the wrong object.
    EXPECT_EQ(button->targetGraphic.get(), ok->gameObject()->GetComponent<Image>());
    // Enum fields are given as numbers in the JSON: type 1 is Sliced here, and alignment 4 is
    // MiddleCenter below.
    EXPECT_EQ(ok->gameObject()->GetComponent<Image>()->type, Image::Type::Sliced);
    auto* label = w->transform()->Find("Ok/Label")->gameObject()->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "确定");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    // The label has no group of its own; the 0.5 comes from the CanvasGroup on the window, two
    // levels up.
    EXPECT_FLOAT_EQ(CanvasGroup::Of(label->gameObject()).alpha, 0.5f);

    // A second copy under a differently sized parent lays out against that parent.
    RectTransform* half = MakeRect("Half", canvas, {}, {540, 960});
    GameObject* w2 = Instantiate(asset->root.get(), half);
    Rect r2 = RectTransformUtility::ScreenRect(RectTransform::Of(w2->transform()->Find("Ok")->gameObject()));
    EXPECT_NEAR(r2.x, 540 - 150, 1e-3f);
    // The half-size parent is centred on the screen, so its bottom edge is at 960 + 480 = 1440 and
    // the button's top at 1260. The x is unchanged because both parents share the same centre
    // line.
    EXPECT_NEAR(r2.y, 960 + 480 - 40 - 140, 1e-3f);
}

TEST_F(UITest, PrefabRectTransformErrorsNameTheField) {
    // Returns the message of the LoadError, or an empty string if the prefab loads. Any other
    // exception type passes through and fails the test.
    auto build = [](const char* text) {
        try {
            detail::BuildPrefab(Json::parse(text), "Game/UI/Bad.prefab", "Bad");
        } catch (const LoadError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // A load that wrongly succeeds fails this check too, because nothing is found in an empty
    // message.
    EXPECT_NE(build(R"({"transform": {"type": "RectTransform", "sizeDelta": "wide"}})").find("sizeDelta"),
              std::string::npos);
    // The value is a well-formed vector; it is the field itself that a RectTransform entry must
    // refuse.
    EXPECT_NE(build(R"({"transform": {"type": "RectTransform", "localPosition": [1, 2, 3]}})")
                  .find("localPosition"),
              std::string::npos);
    EXPECT_NE(build(R"({"components": [{"type": "Text", "fields": {"fontSize": "big"}}]})").find("fontSize"),
              std::string::npos);
    // A valid field gives no message, which shows that the errors above come from the bad values
    // and not from such a short document.
    EXPECT_EQ(build(R"({"transform": {"type": "RectTransform", "pivot": [0, 1]}})"), "");
}

}  // namespace
}  // namespace uitest
