/*
 * Maps screen points onto rects and rects back onto the screen. A point query turns the pixel into
 * a ray, meets it with the plane through the rect's pivot, moves the hit into local space and
 * tests it against rect(); a failure at one stage is passed on as false. ScreenRect goes the other
 * way, projecting the four world corners. Both directions resolve a null camera through CameraFor,
 * so they agree on which camera sees the rect.
 */
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace RectTransformUtility {
namespace {
// The camera that sees the rect: the given one, else a world canvas's camera.
const Camera* CameraFor(const RectTransform* rect, const Camera* cam) {
    if (cam) return cam;
    Canvas* c = rect ? Canvas::Of(rect->gameObject()) : nullptr;
    Canvas* root = c ? c->rootCanvas() : nullptr;
    if (root && root->renderMode == RenderMode::WorldSpace) {
        if (Camera* wc = root->worldCamera.get()) return wc;
        return Camera::main();
    }
    return nullptr;
}
}  // namespace

bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                        Vector3& worldPoint) {
    if (!rect) return false;
    cam = CameraFor(rect, cam);
    Vector3 origin, dir;
    if (cam) {
        Ray r = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
        origin = r.origin;
        dir = r.direction;
    } else {
        Vector2 p = Screen::ToBottomLeft(screenPoint);
        // Without a camera the ray runs straight along z, and since a negative t is accepted
        // below, the starting depth does not limit what can be hit.
        origin = {p.x, p.y, -1000};
        dir = {0, 0, 1};
    }
    const Vector3 n = rect->rotation() * Vector3::forward();
    const float denom = Vector3::Dot(dir, n);
    // A rect seen edge-on has no single hit point, and the division below would blow up.
    if (std::fabs(denom) < 1e-6f) return false;
    const float t = Vector3::Dot(rect->position() - origin, n) / denom;
    // With a camera, a plane behind it is a miss.
    if (cam && t < 0) return false;
    worldPoint = origin + dir * t;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                        Vector2& localPoint) {
    Vector3 w;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, w)) return false;
    Vector3 l = rect->InverseTransformPoint(w);
    localPoint = {l.x, l.y};
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    return rect->rect().Contains(local);
}

// A null cam is taken as screen space here; the canvas is not consulted, so callers resolve the
// camera first, as ScreenRect does.
Vector2 WorldToScreenPoint(const Camera* cam, Vector3 worldPoint) {
    if (cam) {
        Vector3 s = cam->WorldToScreenPoint(worldPoint);
        return {s.x, s.y};
    }
    return Screen::ToTopLeft({worldPoint.x, worldPoint.y});
}

Rect ScreenRect(const RectTransform* rect, const Camera* cam) {
    if (!rect) return {};
    cam = CameraFor(rect, cam);
    auto corners = rect->GetWorldCorners();
    // Inverted extremes, so the first corner replaces both. A rotated rect yields its enclosing
    // upright box.
    Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    for (auto& c : corners) {
        Vector2 s = WorldToScreenPoint(cam, c);
        mn = {std::min(mn.x, s.x), std::min(mn.y, s.y)};
        mx = {std::max(mx.x, s.x), std::max(mx.y, s.y)};
    }
    return Rect::MinMax(mn, mx);
}

}  // namespace RectTransformUtility

}  // namespace engine
