#pragma once
// A camera: what the renderer draws the scene through. Perspective by default;
// the field of view is vertical, in degrees.
//
// The camera looks along its transform's forward (+z) with +y up. Three kinds
// of point:
//   world    - scene units;
//   viewport - (0,0) bottom-left to (1,1) top-right of the view, z = distance
//              in front of the camera along its forward, in world units;
//   screen   - pixels of the render target, ORIGIN AT THE TOP-LEFT, y down
//              (as touches and automation give them), z as for viewport.
// Scale on the camera's transform is ignored. A point behind the camera comes
// out with a negative z (and mirrored x/y under perspective).
//
// For the renderer, worldToCameraMatrix and projectionMatrix follow the OpenGL
// convention: camera space looks down -z, clip space z runs -1..1.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ray.h"

namespace engine {

class Scene;

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units, when orthographic
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int cullingMask = -1;  // layers drawn (bit per layer), all by default
    int depth = 0;         // cameras draw in ascending depth

    // Width / height. Follows the screen's column (Screen::columnWidth /
    // Screen::height) until set_aspect; ResetAspect returns to following it.
    // Non-positive values are ignored.
    float aspect() const;
    void set_aspect(float value);
    void ResetAspect();
    // The part of the render target the camera draws into: the screen's
    // column (the whole target unless Screen::columnAspect narrows it).
    // Viewport (0, 0)-(1, 1) spans it; screen points count from the target's
    // top-left corner.
    int pixelX() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // World -> camera space (OpenGL style, looking down -z) and back.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    // Camera space -> clip space (OpenGL style).
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // z is the distance in front of the camera: z = 0 under perspective gives the camera position.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    // A ray from the near plane through the point (z is ignored).
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

    ~Camera() override;
    std::string TypeName() const override { return "Camera"; }
    bool WantsUpdates() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera whose object is tagged "MainCamera", or nullptr.
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    template <class F>
    static void Reflect(F& f) {
        f.Field("fieldOfView", &Camera::fieldOfView);
        f.Field("nearClipPlane", &Camera::nearClipPlane);
        f.Field("farClipPlane", &Camera::farClipPlane);
        f.Field("orthographic", &Camera::orthographic);
        f.Field("orthographicSize", &Camera::orthographicSize);
        f.Field("backgroundColor", &Camera::backgroundColor);
        f.Field("cullingMask", &Camera::cullingMask);
        f.Field("depth", &Camera::depth);
    }

  private:
    Scene* listedIn_ = nullptr;  // whose list of enabled cameras holds this one
    float aspect_ = 0;           // 0: follow the screen
    // Camera-local point (x right, y up, z forward) <-> viewport.
    Vector3 LocalToViewport(Vector3 local) const;
    Vector3 ViewportToLocal(Vector3 viewport) const;
};

}  // namespace engine
