#include "core/FullScreenWorldCanvas.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

using engine::Vector3;

void FullScreenWorldCanvas::UpdateFullScreenWorldCanvas() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Transform* t = transform();
    // The view's extent at depth 0. Under perspective that is a single point
    // (the camera itself), so there the view is measured at the canvas's own
    // depth instead.
    float depth = 0;
    if (!cam->orthographic) {
        depth = cam->WorldToViewportPoint(t->position()).z;
        if (depth <= 0) return;  // behind the camera: nothing sensible to cover
    }
    Vector3 a = cam->ViewportToWorldPoint({0, 0, depth});
    Vector3 b = cam->ViewportToWorldPoint({1, 1, depth});
    float w = b.x - a.x;
    float h = b.y - a.y;
    Vector3 pos = t->position();
    t->set_position({a.x + 0.5f * w + w * _offsetXPercent, a.y + 0.5f * h + h * _offsetYPercent, pos.z});
    Vector3 scale = t->localScale();
    if (scale.x == 0 || scale.y == 0) return;
    if (auto* rect = engine::RectTransform::Of(gameObject())) {
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w / scale.x);
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, h / scale.y);
    }
}
