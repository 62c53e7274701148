#pragma once
// Pins a target to the top of the camera's view: every frame the target goes
// to the point `yRange` of the way up the view, 20 units in front of the
// camera, flattened onto z = 0 and raised by `offsetY`. Runs after the
// frame's tweens have moved the camera, so the target never lags a frame.
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class PlayerCamera : public engine::Component {
  public:
    engine::Ref<engine::Camera> m_camera;
    float yRange = 1;
    engine::Ref<engine::Transform> target;
    float offsetY = 0;
    engine::Vector3 worldPos;  // the last point computed, before offsetY

    void LateUpdate() override;
    // One refit now.
    void Follow();

    template <class F>
    static void Reflect(F& f) {
        f.Field("m_camera", &PlayerCamera::m_camera);
        f.Field("yRange", &PlayerCamera::yRange);
        f.Field("target", &PlayerCamera::target);
        f.Field("offsetY", &PlayerCamera::offsetY);
    }
};
