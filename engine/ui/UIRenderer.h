#pragma once
// Turns the canvases into draw lists, and gives the event system the same
// order to hit-test in.
//
// Canvases draw in ascending sorting order (ties: hierarchy order); inside a
// canvas graphics draw in hierarchy order (depth first), so later siblings
// cover earlier ones. The pointer hits the last drawn graphic first.
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIMesh.h"

namespace engine {

class Canvas;
class Graphic;

// One graphic in draw order with what its ancestors do to it.
struct UIElement {
    Graphic* graphic = nullptr;
    float alpha = 1;                           // canvas groups above
    bool blocksRaycasts = true;                // canvas groups above
    Selectable::Look look;                     // pressed / disabled controls above (colours)
    Matrix4x4 visual = Matrix4x4::identity();  // pressed controls above (scale), applied to world space
    bool clipped = false;
    Rect clip;      // the masks above, in the list's space (see toListSpace)
    int depth = 0;  // draw index inside its canvas
};

struct UISortedCanvas {
    Canvas* canvas = nullptr;  // sorts alone: a root canvas or one that overrides sorting
    Canvas* root = nullptr;
    int sortingOrder = 0;
    bool screenSpace = true;
    // World space -> draw-list space: identity for screen space (pixels, y up),
    // the canvas's world-to-local matrix for world-space canvases.
    Matrix4x4 toListSpace = Matrix4x4::identity();
    std::vector<UIElement> elements;
};

// Every visible canvas in draw order, with its graphics in draw order.
// Root screen-space canvases are fitted to the screen first.
std::vector<UISortedCanvas> CollectUI();

// Fills one draw list per sorting canvas (engine/render/DrawList.h):
// screen-space lists in render-target pixels (origin bottom-left, y up),
// world-space lists in the canvas's local units; masks become clip rects.
// Graphics of one texture and clip share a command when nothing drawn between
// them overlaps the later one: the picture is the same as in hierarchy order,
// with far fewer texture switches (a grid of cells draws in a few commands).
void BuildUIDrawLists(std::vector<DrawList>& out);
// Hands the canvases to the renderer as its draw-list provider (RegisterUIComponents does it).
void InstallUIDrawListProvider();

}  // namespace engine
