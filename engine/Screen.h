#pragma once
// The render target as the game sees it: its size in pixels, the display
// density and the orientation. The window (or the offscreen renderer) sets the
// size when it makes or resizes the target; until then it is 540 x 960.
//
// Screen points are pixels of the render target with the origin at the
// top-left corner and y growing downwards, as touches, pointer events and the
// automation protocol give them. UI layout works with y growing upwards from
// the bottom-left corner; ToBottomLeft/ToTopLeft convert between the two.
#include "engine/Math.h"

namespace engine {

enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

class Screen {
  public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static constexpr float kDefaultDpi = 160;

    static int width();
    static int height();
    // Sets the render target size. Sizes below one pixel are refused (logged)
    // and leave the size unchanged; returns whether it was taken.
    static bool SetResolution(int w, int h);

    // Dots per inch of the display; the baseline phone density until the window knows better.
    static float dpi();
    static void set_dpi(float value);

    // The game fixes portrait at start-up; the window keeps a portrait target.
    static ScreenOrientation orientation();
    static void set_orientation(ScreenOrientation o);

    // The column the game is laid out in: the whole height of the target and,
    // when the target is wider than `columnAspect` (width / height) allows, a
    // centred part of its width; the rest are bars beside it. 0 (the default)
    // lets the column fill the target. Cameras draw into the column and
    // screen-space canvases fit it.
    static float columnAspect();
    static void set_columnAspect(float widthOverHeight);
    static int columnX();      // pixels from the left edge of the target
    static int columnWidth();  // pixels; the column's height is height()

    // Flips a point between top-left (screen) and bottom-left (UI) origins.
    static Vector2 ToBottomLeft(Vector2 topLeftPoint);
    static Vector2 ToTopLeft(Vector2 bottomLeftPoint);

    // Back to 540 x 960, default density, portrait, the column filling the target (tests).
    static void Reset();
};

}  // namespace engine
