#pragma once
// Sizes a background mesh to fill the camera's view at `distance` in front of
// it, once, when the object starts.
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/MeshRenderer.h"

class Camera3DBG : public engine::Component {
  public:
    engine::Ref<engine::Camera> m_camera;  // the main camera when left empty
    engine::Ref<engine::MeshRenderer> meshRenderer;
    float distance = 100;

    // Computed by Init.
    float aspect = 0;
    float frustumHeight = 0;
    float frustumWeight = 0;
    engine::Vector3 worldPos;

    void Start() override { Init(); }
    void Init();

    template <class F>
    static void Reflect(F& f) {
        f.Field("m_camera", &Camera3DBG::m_camera);
        f.Field("meshRenderer", &Camera3DBG::meshRenderer);
        f.Field("distance", &Camera3DBG::distance);
    }
};
