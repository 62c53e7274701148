#pragma once
// Between screen points (render-target pixels, origin top-left) and rect
// transforms. With no camera given, the rect's canvas decides: screen-space
// canvases map pixels directly, world-space ones go through their camera (or
// the main camera).
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

namespace RectTransformUtility {

// The point in the rect's local space (the plane z = 0) under the screen point;
// false when the ray misses the plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                        Vector2& localPoint);
bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                        Vector3& worldPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                  const Camera* cam = nullptr);
// The screen point of a world point, for screen-space canvases when cam is null.
Vector2 WorldToScreenPoint(const Camera* cam, Vector3 worldPoint);
// The rect's screen rectangle (x, y of the top-left corner, y down), the bounds of its corners.
Rect ScreenRect(const RectTransform* rect, const Camera* cam = nullptr);

}  // namespace RectTransformUtility

}  // namespace engine
