// Finding the canvas an object draws under, and fitting root canvases to the
// screen frame after frame.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace uitest {
namespace {

// Checks which canvas an object belongs to and how root canvases are resized to the screen.
// Canvas::Of starts at the object itself and climbs through its parents, passing over canvases
// that are disabled or destroyed, whereas GetComponent still returns a disabled one. Stepping the
// scene applies a changed resolution to root canvases, and nested ones keep the size they were
// given.
TEST_F(UITest, OfFindsTheNearestEnabledLiveCanvasAbove) {
    Canvas* root = MakeCanvas("Root");
    RectTransform* panel = MakeRect("Panel", root, {0, 0}, {400, 400});
    Canvas* nested = panel->gameObject()->AddComponent<Canvas>();
    RectTransform* leaf = MakeRect("Leaf", panel, {0, 0}, {10, 10});
    EXPECT_EQ(Canvas::Of(leaf->gameObject()), nested);
    EXPECT_EQ(Canvas::Of(panel->gameObject()), nested);
    EXPECT_EQ(Canvas::Of(root->gameObject()), root);
    EXPECT_EQ(Canvas::Of(nullptr), nullptr);
    EXPECT_EQ(Canvas::Of(GameObject::Create("Loose")), nullptr);
    EXPECT_TRUE(root->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root);
    EXPECT_EQ(leaf->gameObject()->GetComponentInParent<Canvas>(), nested);

    // A second canvas on the same object answers while the first is off.
    Canvas* spare = panel->gameObject()->AddComponent<Canvas>();
    nested->set_enabled(false);
    EXPECT_EQ(Canvas::Of(leaf->gameObject()), spare);
    EXPECT_EQ(panel->gameObject()->GetComponent<Canvas>(), nested) << "off, but still there";
    EXPECT_EQ(panel->gameObject()->GetComponents<Canvas>().size(), 2u);
    spare->set_enabled(false);
    // With both canvases on the panel off, the search goes on to the parent.
    EXPECT_EQ(Canvas::Of(leaf->gameObject()), root);
    // Enabled again first, so that only its destruction can explain why the search passes it over.
    nested->set_enabled(true);
    DestroyImmediate(nested);
    EXPECT_EQ(Canvas::Of(leaf->gameObject()), root) << "a destroyed canvas is passed over";
    EXPECT_EQ(panel->gameObject()->GetComponent<Canvas>(), spare);
    // The one canvas left here is disabled, so the condition matches nothing, and the search
    // doesn't climb to the root.
    EXPECT_EQ(panel->gameObject()->FindComponent<Canvas>([](Canvas* c) { return c->enabled(); }), nullptr);
    EXPECT_EQ(panel->gameObject()->FindComponent<Canvas>([](Canvas*) { return true; }), spare);
    EXPECT_EQ(panel->gameObject()->GetComponent<CanvasGroup>(), nullptr);
    EXPECT_NE(panel->gameObject()->GetComponent<RectTransform>(), nullptr);
}

TEST_F(UITest, RootCanvasesFollowTheScreenEveryFrame) {
    Canvas* root = MakeCanvas("Root");
    auto* scaler = root->gameObject()->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {540, 960};
    RectTransform* panel = MakeRect("Panel", root, {0, 0}, {100, 100});
    Canvas* nested = panel->gameObject()->AddComponent<Canvas>();
    Step();
    RectTransform* rt = root->rectTransform();
    // The screen is 1080 wide, so the scale is 1080 / 540 = 2. The rect then measures 540 canvas
    // units, and its centre sits at pixel 540.
    EXPECT_NEAR(root->scaleFactor(), 2, 1e-5f);
    EXPECT_NEAR(rt->sizeDelta().x, 540, 1e-3f);
    EXPECT_NEAR(rt->position().x, 540, 1e-3f);
    EXPECT_NEAR(panel->sizeDelta().x, 100, 1e-3f) << "a nested canvas keeps its rect";
    // The version moves on when the rect is written, so an equal number after three more frames
    // proves that none of them touched it.
    unsigned version = rt->version();
    Step(3);
    EXPECT_EQ(rt->version(), version) << "an unchanged screen writes nothing";
    Screen::SetResolution(720, 1280);
    Step();
    EXPECT_NEAR(root->scaleFactor(), 720.0f / 540.0f, 1e-5f);
    EXPECT_NEAR(rt->sizeDelta().y, 960, 1e-2f);
    EXPECT_NEAR(rt->position().y, 640, 1e-3f);
    // The scaler switched off: the scale stays where it was, the size follows the screen.
    scaler->set_enabled(false);
    Screen::SetResolution(1080, 1920);
    Step();
    EXPECT_NEAR(root->scaleFactor(), 720.0f / 540.0f, 1e-5f);
    // The scale is still 1.333, so a width of 1080 pixels comes to 810 canvas units.
    EXPECT_NEAR(rt->sizeDelta().x, 1080 / (720.0f / 540.0f), 1e-2f);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_NEAR(panel->sizeDelta().x, 100, 1e-3f);
}

}  // namespace
}  // namespace uitest
