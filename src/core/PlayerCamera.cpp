/*
 * Recomputes a view-relative world point after each frame's updates and moves the target there.
 */
#include "core/PlayerCamera.h"

#include <cmath>

void PlayerCamera::LateUpdate() {
    Follow();
}

void PlayerCamera::Follow() {
    engine::Camera* cam = m_camera.get();
    if (!cam) return;
    // Half the view height at distance 20, scaled by yRange: 60 degrees and yRange 1 give about
    // 11.5.
    float h = std::tan(cam->fieldOfView * 0.5f * engine::Mathf::Deg2Rad) * 20.0f * yRange;
    engine::Vector3 p = cam->transform()->TransformPoint({0, h, 20});
    worldPos = {p.x, p.y, 0};
    if (engine::Transform* t = target.get()) t->set_position(worldPos + engine::Vector3{0, offsetY, 0});
}
