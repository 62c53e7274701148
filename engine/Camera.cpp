/*
 * Converts points among world, viewport and screen space, builds the matrices for drawing, and
 * keeps the camera in its scene's list while enabled. World points pass through camera-local
 * space, where z runs forward, and then viewport space on their way to the screen; the reverse
 * functions undo those steps in the opposite order. The same aspect, field of view and
 * orthographic size feed both the point functions and the projection matrix, so a change to one
 * path must be matched in the other.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace engine {

Camera::~Camera() {
    // Takes the camera off the list even when it is destroyed while still enabled, so no dangling
    // pointer stays there. After an earlier OnDisable this does nothing, because listedIn_ is
    // already null.
    OnDisable();
}

void Camera::OnEnable() {
    // The scene is remembered so that OnDisable removes the camera from the very list it joined.
    if ((listedIn_ = gameObject()->scene())) listedIn_->cameras().Add(this);
}

void Camera::OnDisable() {
    if (listedIn_) listedIn_->cameras().Remove(this);
    listedIn_ = nullptr;
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->isActiveAndEnabled() && c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return Scene::Current().cameras().items();
}

// ---- projection ----------------------------------------------------------------

namespace {
// Keeps a division by a depth of zero finite: such a point lies in the camera's plane.
float SafeDepth(float z) {
    constexpr float kMin = 1e-6f;
    if (std::fabs(z) >= kMin) return z;
    return z < 0 ? -kMin : kMin;
}
}  // namespace

float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    // Either size can be zero or less, and then the ratio falls back to 1 so that later divisions
    // by the aspect stay finite.
    int w = Screen::columnWidth(), h = Screen::height();
    return h > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

void Camera::set_aspect(float value) {
    if (value > 0 && std::isfinite(value)) aspect_ = value;
}

void Camera::ResetAspect() {
    aspect_ = 0;
}

int Camera::pixelX() const {
    return Screen::columnX();
}
int Camera::pixelWidth() const {
    return Screen::columnWidth();
}
int Camera::pixelHeight() const {
    return Screen::height();
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    Transform* t = transform();
    Matrix4x4 pose = t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) : Matrix4x4::identity();
    Matrix4x4 flipZ = Matrix4x4::identity();
    // The transform looks along +z but camera space looks down -z. A point at z = -5 in camera
    // space becomes +5 here, five units ahead of the transform, before the pose is applied.
    flipZ.Set(2, 2, -1);
    return pose * flipZ;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return cameraToWorldMatrix().Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    Matrix4x4 p;
    float a = aspect();
    float n = nearClipPlane, f = farClipPlane;
    float range = f - n;
    // Equal clip planes would otherwise divide by zero below.
    if (std::fabs(range) < 1e-6f) range = 1e-6f;
    if (orthographic) {
        float size = orthographicSize != 0 ? orthographicSize : 1e-6f;
        p.Set(0, 0, 1.0f / (size * a));
        p.Set(1, 1, 1.0f / size);
        p.Set(2, 2, -2.0f / range);
        p.Set(2, 3, -(f + n) / range);
        p.Set(3, 3, 1);
    } else {
        float cot = 1.0f / std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        p.Set(0, 0, cot / a);
        p.Set(1, 1, cot);
        // With n = 1 and f = 3 this entry is -2 and the next -3. A point at z = -1 gets clip z -1
        // and w 1, giving -1; one at z = -3 gets 3 and w 3, giving 1.
        p.Set(2, 2, -(f + n) / range);
        p.Set(2, 3, -2.0f * f * n / range);
        p.Set(3, 2, -1);
    }
    return p;
}

Vector3 Camera::LocalToViewport(Vector3 local) const {
    float a = aspect();
    float halfH, halfW;
    if (orthographic) {
        halfH = orthographicSize;
        halfW = halfH * a;
    } else {
        float d = SafeDepth(local.z);
        // Half the view's height at this depth. At 90 degrees, aspect 2 and depth 10 the halves
        // are 10 and 20, so local (10, 5) lands at viewport (0.75, 0.75). A negative depth makes
        // both halves negative, which is what mirrors points behind the camera.
        halfH = d * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        halfW = halfH * a;
    }
    if (halfH == 0) halfH = 1e-6f;
    if (halfW == 0) halfW = 1e-6f;
    return {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
}

Vector3 Camera::ViewportToLocal(Vector3 v) const {
    float a = aspect();
    // Only multiplies by the depth, so unlike LocalToViewport it needs no guard against zero.
    float halfH = orthographic ? orthographicSize : v.z * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float halfW = halfH * a;
    return {(v.x - 0.5f) * 2.0f * halfW, (v.y - 0.5f) * 2.0f * halfH, v.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Transform* t = transform();
    Vector3 local = t ? t->rotation().Inverse() * (world - t->position()) : world;
    return LocalToViewport(local);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    Transform* t = transform();
    Vector3 local = ViewportToLocal(viewport);
    return t ? t->position() + t->rotation() * local : local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    // With a column at x = 100, 200 wide and 400 high, viewport (0.5, 0.25) gives screen (200,
    // 300): y is flipped, and only x has an offset.
    return {static_cast<float>(pixelX()) + v.x * static_cast<float>(pixelWidth()),
            (1.0f - v.y) * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    // A size of zero counts as one pixel to keep the divisions finite.
    float w = static_cast<float>(std::max(pixelWidth(), 1));
    float h = static_cast<float>(std::max(pixelHeight(), 1));
    return {(s.x - static_cast<float>(pixelX())) / w, 1.0f - s.y / h, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    Transform* t = transform();
    Vector3 forward = t ? t->forward() : Vector3::forward();
    if (orthographic) return Ray(origin, forward);
    Vector3 eye = t ? t->position() : Vector3::zero();
    Vector3 dir = origin - eye;
    // With a near plane of 0 the perspective origin coincides with the eye and leaves no
    // direction, so the ray falls back to forward.
    return Ray(origin, dir.sqrMagnitude() > 0 ? dir : forward);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
