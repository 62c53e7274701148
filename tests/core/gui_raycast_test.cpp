// Whether the pointer is over the UI: game code asks before treating a touch as aiming.
#include "../engine/ui_fixture.h"
#include "core/MonoBehavierEx.h"

namespace {

using uitest::UITest;

TEST_F(UITest, GuiRaycastSeesUiUnderThePointerOnly) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    // A 200 x 200 image at the centre of the 1080 x 1920 screen.
    MakeImage("Panel", canvas, {0, 0}, {200, 200});
    Down({540, 960});
    EXPECT_TRUE(MonoBehavierEx::CheckGuiRaycastObjects());
    Move({100, 100});
    EXPECT_FALSE(MonoBehavierEx::CheckGuiRaycastObjects());
    engine::Image* hidden = MakeImage("Hidden", canvas, {-440, 860}, {100, 100});
    hidden->raycastTarget = false;
    Move({100, 100});
    EXPECT_FALSE(MonoBehavierEx::CheckGuiRaycastObjects()) << "images that take no raycasts are passed over";
}

}  // namespace
