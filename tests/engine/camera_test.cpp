// Camera conversions between world, viewport and screen points, the matrices
// the renderer draws with, and the screen size they depend on.
#include "engine/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

// Default tolerance, in world or viewport units. Pixel comparisons pass a wider one, because there
// the same error is multiplied by the screen size.
constexpr float kTol = 1e-3f;

// Compares each component on its own, so a failure names the axis. It is reported at these lines,
// not at the caller's, hence the SCOPED_TRACE in the loops.
void ExpectNear(Vector3 a, Vector3 b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A camera placement shared by the tests, with the rotation in degrees.
struct Pose {
    const char* name;
    Vector3 position;
    Vector3 euler;
    bool orthographic;
};

// Built on first use and kept for the whole run, so references into it stay valid. Tests also pick
// entries by index: 0 sits at the origin, 1 is moved but not rotated, 2 is rotated perspective.
// Add new poses at the end, or those tests change their meaning.
const std::vector<Pose>& Poses() {
    static const std::vector<Pose> poses = {
        {"origin", {0, 0, 0}, {0, 0, 0}, false},
        {"game view", {0, 4, -20}, {0, 0, 0}, false},
        {"tilted and turned", {3, -2, 7}, {20, -35, 10}, false},
        {"looking back", {1, 1, 1}, {0, 180, 0}, false},
        {"orthographic", {2, 5, -10}, {0, 0, 0}, true},
        {"orthographic turned", {-1, 2, 3}, {15, 40, -5}, true},
    };
    return poses;
}

class CameraTest : public testsupport::RuntimeTest {
  protected:
    // Sets only the pose and the projection type; field of view, orthographic size and clip planes
    // keep their defaults, and some tests rely on that. The object is left untagged, so it does
    // not become Camera::main. Cameras from earlier loop passes stay in the scene.
    Camera* Make(const Pose& p) {
        GameObject* g = GameObject::Create(p.name);
        g->transform()->set_position(p.position);
        g->transform()->set_eulerAngles(p.euler);
        Camera* c = g->AddComponent<Camera>();
        c->orthographic = p.orthographic;
        return c;
    }
};

TEST_F(CameraTest, PointStraightAheadMapsToTheScreenCentre) {
    for (const Pose& p : Poses()) {
        SCOPED_TRACE(p.name);
        Camera* c = Make(p);
        Transform* t = c->transform();
        for (float d : {0.5f, 5.0f, 120.0f}) {
            Vector3 s = c->WorldToScreenPoint(t->position() + t->forward() * d);
            // (270, 480) is the middle of the 540 x 960 default screen. z carries the distance
            // along the view direction unchanged, in both projections.
            ExpectNear(s, {270, 480, d});
            Vector3 v = c->WorldToViewportPoint(t->position() + t->forward() * d);
            ExpectNear(v, {0.5f, 0.5f, d});
        }
    }
}

TEST_F(CameraTest, WorldScreenViewportRoundTrips) {
    // Some offsets lie outside the view on purpose. At depth 8 the perspective view is about 2.6
    // wide to each side, so x = 3 gives a viewport x near 1.08; conversions must not clamp it.
    const std::vector<Vector3> offsets = {
        {0, 0, 10}, {3, -2, 8}, {-6, 5, 30}, {0.2f, 0.1f, 0.5f}, {9, 9, 200}};
    for (const Pose& p : Poses()) {
        SCOPED_TRACE(p.name);
        Camera* c = Make(p);
        Transform* t = c->transform();
        for (Vector3 o : offsets) {
            // The offset is in the camera's own axes: rotating it and adding the position gives
            // the world point, and o.z stays the depth.
            Vector3 world = t->position() + t->rotation() * o;
            Vector3 screen = c->WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, o.z, kTol);  // z is the distance ahead of the camera
            ExpectNear(c->ScreenToWorldPoint(screen), world, 2e-3f);
            Vector3 viewport = c->WorldToViewportPoint(world);
            ExpectNear(c->ViewportToWorldPoint(viewport), world, 2e-3f);
            // In pixels, so the tolerance is wider: 0.05 of 960 is an error of about 0.00005 in
            // viewport units.
            ExpectNear(c->ViewportToScreenPoint(viewport), screen, 0.05f);
            ExpectNear(c->ScreenToViewportPoint(screen), viewport);
        }
    }
}

TEST_F(CameraTest, ScreenOriginIsTheTopLeftCorner) {
    Camera* c = Make(Poses()[1]);
    Transform* t = c->transform();
    const float d = 10;
    // 30 is half the default field of view of 60 degrees. At depth 10 this gives halfH of about
    // 5.77 and, with the aspect of 0.5625, halfW of about 3.25. The pose has no rotation, so these
    // can be added straight to the eye position.
    float halfH = d * std::tan(30 * Mathf::Deg2Rad);
    float halfW = halfH * c->aspect();
    Vector3 eye = t->position();
    // Corners of the view at depth d, in world space (camera looks along +z, y up).
    ExpectNear(c->WorldToScreenPoint(eye + Vector3{-halfW, halfH, d}), {0, 0, d}, 0.05f);
    // The lower right corner of the view is the largest screen point, (540, 960): screen y grows
    // downwards while world y grows upwards.
    ExpectNear(c->WorldToScreenPoint(eye + Vector3{halfW, -halfH, d}), {540, 960, d}, 0.05f);
    ExpectNear(c->WorldToScreenPoint(eye + Vector3{-halfW, -halfH, d}), {0, 960, d}, 0.05f);
    // Viewport keeps y up: the top-left corner is (0, 1).
    ExpectNear(c->WorldToViewportPoint(eye + Vector3{-halfW, halfH, d}), {0, 1, d});
    // Higher in the world is nearer the top of the screen.
    EXPECT_LT(c->WorldToScreenPoint(eye + Vector3{0, 1, d}).y,
              c->WorldToScreenPoint(eye + Vector3{0, -1, d}).y);
    ExpectNear(c->ScreenToWorldPoint({0, 0, d}), eye + Vector3{-halfW, halfH, d});
}

TEST_F(CameraTest, FieldOfViewSetsTheVerticalExtent) {
    Camera* c = Make(Poses()[0]);
    for (float fov : {30.0f, 60.0f, 90.0f, 120.0f}) {
        SCOPED_TRACE(fov);
        c->fieldOfView = fov;
        const float d = 7;
        // Half the view's height at depth d: with 90 degrees and d = 7 it is 7, and that point
        // must sit exactly on the top edge.
        float top = d * std::tan(fov * 0.5f * Mathf::Deg2Rad);
        EXPECT_NEAR(c->WorldToViewportPoint({0, top, d}).y, 1.0f, kTol);
        EXPECT_NEAR(c->WorldToViewportPoint({0, -top, d}).y, 0.0f, kTol);
        // The horizontal extent is the vertical one times the aspect.
        EXPECT_NEAR(c->WorldToViewportPoint({top * c->aspect(), 0, d}).x, 1.0f, kTol);
    }
    // A wider view makes the same point sit nearer the centre.
    c->fieldOfView = 40;
    // At 40 degrees the half height at depth 10 is about 3.64, which puts y near 0.64; at 80
    // degrees it is about 8.39 and y is near 0.56.
    float narrow = c->WorldToViewportPoint({0, 1, 10}).y;
    c->fieldOfView = 80;
    float wide = c->WorldToViewportPoint({0, 1, 10}).y;
    EXPECT_GT(narrow, wide);
    EXPECT_GT(wide, 0.5f);
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
    Camera* c = Make(Poses()[0]);
    EXPECT_FLOAT_EQ(c->aspect(), 540.0f / 960.0f);
    EXPECT_EQ(c->pixelWidth(), 540);
    EXPECT_EQ(c->pixelHeight(), 960);
    // The aspect is not stored when the camera is made: it turns from 0.5625 into 2 as soon as the
    // screen changes.
    ASSERT_TRUE(Screen::SetResolution(1000, 500));
    EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
    EXPECT_EQ(c->pixelWidth(), 1000);
    c->set_aspect(1.5f);
    EXPECT_FLOAT_EQ(c->aspect(), 1.5f);
    // Zero and negative values leave the 1.5 set above in place.
    c->set_aspect(0);
    c->set_aspect(-3);
    EXPECT_FLOAT_EQ(c->aspect(), 1.5f);  // nonsense ignored
    // The aspect widens the view sideways only.
    float halfH = 10 * std::tan(30 * Mathf::Deg2Rad);
    // At depth 10 halfH is about 5.77, so x = 8.66 now reaches the right edge while y still
    // reaches the top at 5.77.
    EXPECT_NEAR(c->WorldToViewportPoint({1.5f * halfH, halfH, 10}).x, 1.0f, kTol);
    EXPECT_NEAR(c->WorldToViewportPoint({1.5f * halfH, halfH, 10}).y, 1.0f, kTol);
    c->ResetAspect();
    // Back to following the present screen of 1000 x 500, not the one the camera started with.
    EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeightAtAnyDepth) {
    Camera* c = Make(Poses()[0]);
    c->orthographic = true;
    c->orthographicSize = 4;
    for (float d : {1.0f, 50.0f}) {
        // Height 4 reaches the top edge at depth 1 and at depth 50 alike, since nothing is divided
        // by depth.
        ExpectNear(c->WorldToViewportPoint({0, 4, d}), {0.5f, 1, d});
        ExpectNear(c->WorldToViewportPoint({-4 * c->aspect(), -4, d}), {0, 0, d});
    }
    // Depth 0 is the plane through the camera, still the full view.
    ExpectNear(c->ViewportToWorldPoint({1, 1, 0}), {4 * c->aspect(), 4, 0});
}

TEST_F(CameraTest, PerspectiveDepthZeroCollapsesOntoTheCamera) {
    Camera* c = Make(Poses()[2]);
    // A perspective view has no width at depth 0, so whatever pixel is given, the result is the
    // camera's own position.
    ExpectNear(c->ScreenToWorldPoint({0, 0, 0}), c->transform()->position());
    ExpectNear(c->ViewportToWorldPoint({1, 1, 0}), c->transform()->position());
    // A point level with the camera stays finite.
    Vector3 v = c->WorldToViewportPoint(c->transform()->position() + c->transform()->right());
    // The point has a depth of about 0, where a plain division by depth could give infinity. The
    // values themselves are left open; they just have to be finite.
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepth) {
    Camera* c = Make(Poses()[1]);
    // The camera stands at z = -20 looking along +z, so a point at z = -30 has depth -10. The sign
    // is how callers can tell that a point is behind.
    EXPECT_LT(c->WorldToScreenPoint({0, 4, -30}).z, 0);
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughTheProjectedPoint) {
    for (const Pose& p : Poses()) {
        SCOPED_TRACE(p.name);
        Camera* c = Make(p);
        Transform* t = c->transform();
        Vector3 world = t->position() + t->rotation() * Vector3{2.5f, -1.5f, 12};
        Vector3 screen = c->WorldToScreenPoint(world);
        // Only the pixel goes in; the depth is replaced by 0, so the ray has to meet the world
        // point without knowing how far away it is.
        Ray ray = c->ScreenPointToRay({screen.x, screen.y, 0});
        EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-4f);
        // The ray starts on the near plane, ahead of the camera.
        EXPECT_NEAR(c->WorldToViewportPoint(ray.origin).z, c->nearClipPlane, kTol);
        // The direction has length 1, as checked above, so the dot product is the distance along
        // the ray to the point nearest to world. If the ray is right, that point is world itself.
        float along = Vector3::Dot(world - ray.origin, ray.direction);
        EXPECT_GT(along, 0);
        ExpectNear(ray.GetPoint(along), world, 2e-3f);
        // Orthographic rays are parallel: the pixel moves the origin and leaves the direction
        // alone.
        if (p.orthographic) ExpectNear(ray.direction, t->forward());
    }
}

TEST_F(CameraTest, RayThroughTheCentreLooksForward) {
    Camera* c = Make(Poses()[2]);
    Ray ray = c->ScreenPointToRay({270, 480, 0});
    ExpectNear(ray.direction, c->transform()->forward());
    ExpectNear(ray.origin, c->transform()->position() + c->transform()->forward() * c->nearClipPlane);
    // Top-left corner of the screen: the ray leans left and up.
    Ray corner = c->ViewportPointToRay({0, 1, 0});
    // Undoing the camera's rotation brings the direction into its own axes, where the signs read
    // as left, up and ahead whatever the pose.
    Vector3 local = c->transform()->rotation().Inverse() * corner.direction;
    EXPECT_LT(local.x, 0);
    EXPECT_GT(local.y, 0);
    EXPECT_GT(local.z, 0);
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
    for (const Pose& p : Poses()) {
        SCOPED_TRACE(p.name);
        Camera* c = Make(p);
        // Set before the projection matrix is read below, because the matrix is built from them.
        // The values 0.5 and 300 return in the plane checks at the end of the loop.
        c->nearClipPlane = 0.5f;
        c->farClipPlane = 300;
        Transform* t = c->transform();
        Matrix4x4 view = c->worldToCameraMatrix();
        Matrix4x4 proj = c->projectionMatrix();
        for (Vector3 o : {Vector3{0, 0, 10}, Vector3{2, -3, 25}, Vector3{-1, 4, 0.5f}, Vector3{0, 0, 300}}) {
            Vector3 world = t->position() + t->rotation() * o;
            Vector3 eye = view.MultiplyPoint(world);
            // The view matrix uses the opposite z sign from the conversions: 10 units ahead is -10
            // here but +10 in WorldToViewportPoint.
            EXPECT_NEAR(eye.z, -o.z, kTol);  // looks down -z
            ExpectNear(c->cameraToWorldMatrix().MultiplyPoint(eye), world, 2e-3f);
            // The view matrix applies first, then the projection. The result runs from -1 to 1,
            // and (n + 1) / 2 brings it to viewport range: -1 becomes 0 and 0 becomes 0.5.
            Vector3 ndc = (proj * view).MultiplyPoint(world);
            Vector3 v = c->WorldToViewportPoint(world);
            EXPECT_NEAR((ndc.x + 1) * 0.5f, v.x, kTol);
            EXPECT_NEAR((ndc.y + 1) * 0.5f, v.y, kTol);
        }
        // Near and far planes land on the ends of clip depth.
        Vector3 nearPt = (proj * view).MultiplyPoint(t->position() + t->forward() * 0.5f);
        Vector3 farPt = (proj * view).MultiplyPoint(t->position() + t->forward() * 300.0f);
        // Clip depth runs from -1 at the near plane to 1 at the far plane, for both projection
        // types.
        EXPECT_NEAR(nearPt.z, -1, 1e-3f);
        EXPECT_NEAR(farPt.z, 1, 1e-2f);
    }
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    Camera* other = Make(Poses()[0]);
    // A camera without the tag is not picked as a fallback, even when it is the only one.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* mainCam = Make(Poses()[1]);
    mainCam->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), mainCam);
    // main() has to follow the object's active state each time it is asked; a remembered pointer
    // would fail here, and would dangle after the destruction below.
    mainCam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    mainCam->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), mainCam);
    DestroyImmediate(mainCam->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    // The destroyed camera has left the list and the untagged one is still in it.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], other);
}

// Uses no fixture, so the first checks rely on the screen being at its defaults, and Reset at the
// end puts them back for whatever runs next.
TEST(ScreenTest, ResolutionDensityAndOrigins) {
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    // A zero or negative side is refused, and the size in force stays at 540 wide.
    EXPECT_FALSE(Screen::SetResolution(0, 960));
    EXPECT_FALSE(Screen::SetResolution(540, -1));
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_TRUE(Screen::SetResolution(720, 1280));
    EXPECT_EQ(Screen::height(), 1280);
    // The flip is height minus y: 1280 - 0 = 1280. Doing it twice restores the point, as 400
    // becomes 880 and then 400 again.
    EXPECT_EQ(Screen::ToBottomLeft({10, 0}), (Vector2{10, 1280}));
    EXPECT_EQ(Screen::ToTopLeft(Screen::ToBottomLeft({33, 400})), (Vector2{33, 400}));
    // A negative density selects the default instead of being stored.
    Screen::set_dpi(-5);
    EXPECT_FLOAT_EQ(Screen::dpi(), Screen::kDefaultDpi);
    Screen::set_dpi(440);
    EXPECT_FLOAT_EQ(Screen::dpi(), 440);
    Screen::Reset();
    EXPECT_EQ(Screen::width(), 540);
}

}  // namespace
