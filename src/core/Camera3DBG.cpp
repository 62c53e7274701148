/*
 * Places a mesh in front of the camera and scales it to the frustum's cross-section there.
 */
#include "core/Camera3DBG.h"

#include <cmath>

#include "engine/Log.h"

void Camera3DBG::Init() {
    engine::Camera* cam = m_camera ? m_camera.get() : engine::Camera::main();
    if (!cam || !meshRenderer) {
        engine::Debug::LogWarning("Camera3DBG " + gameObject()->name() + ": needs a camera and a mesh");
        return;
    }
    aspect = cam->aspect();
    // Twice the distance times the tangent of half the angle: 60 degrees at 100 gives about 115.5.
    frustumHeight = distance * 2.0f * std::tan(cam->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    frustumWeight = aspect * frustumHeight;
    worldPos = cam->transform()->TransformPoint({0, 0, distance});
    engine::Transform* t = meshRenderer->transform();
    t->set_position(worldPos);
    t->set_localScale({frustumWeight, frustumHeight, 1});
}
