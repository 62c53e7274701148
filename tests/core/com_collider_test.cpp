/*
 * Checks screen-space collision between circles: colliders are projected to pixels, sorted into
 * rectangular regions of the screen and tested against others in the same region. The fixture sets
 * up a camera and the system, and Circle adds a collider together with a recorder that writes its
 * notifications to a shared journal. A test sets the grid with SetRanksCounts, builds it with
 * SetRegion, moves colliders, advances frames and compares the journal. Until SetRegion has run,
 * no pair is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ComCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "support/runtime_test.h"

using namespace KwBasic::Common;
using engine::Vector2;
using engine::Vector3;

namespace {

using Journal = std::vector<std::string>;

// Writes "<own name> <event> <other name>" for every notification.
class Recorder : public engine::Component,
                 public IComColliderStay,
                 public IComColliderEnter,
                 public IComColliderExit {
  public:
    // All recorders of a test share one journal by reference, so it also shows the order of events
    // between colliders.
    explicit Recorder(Journal& j) : journal_(j) {}
    void OnColliderStay(ComCollider* o) override { Add("stay", o); }
    void OnColliderEnter(ComCollider* o) override { Add("enter", o); }
    void OnColliderExit(ComCollider* o) override { Add("exit", o); }

  private:
    void Add(const char* what, ComCollider* o) {
        journal_.push_back(gameObject()->name() + " " + what + " " + o->gameObject()->name());
    }
    Journal& journal_;
};

// Positions convert to pixels as x * 48 + 270 and y * 48 + 480: world (-3, 3) lies at (126, 624).
// The region tests choose their positions with this.
class CollisionRegions : public testsupport::RuntimeTest {
  protected:
    CollisionRegions() {
        // An orthographic camera 10 units back: one world unit is 48 pixels on a 540 x 960 screen.
        auto* camGo = engine::GameObject::Create("Main Camera");
        // Sets the tag by which engine code can find the main camera.
        camGo->tag = "MainCamera";
        cam = camGo->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 10;
        camGo->transform()->set_position({0, 0, -10});
        sysGo = engine::GameObject::Create("ComColliderSystem");
        sys = sysGo->AddComponent<ComColliderSystem>();
    }
    // The recorder sits on the same object as the collider, which is how it comes to be notified.
    // The radius is in world units.
    ComCollider* Circle(const std::string& name, Vector3 pos, float radius = 0.5f) {
        auto* g = engine::GameObject::Create(name);
        g->transform()->set_position(pos);
        auto* c = g->AddComponent<ComCollider>();
        c->radius = radius;
        g->AddComponent<Recorder>(journal);
        return c;
    }
    static void MoveTo(ComCollider* c, Vector3 p) { c->transform()->set_position(p); }

    engine::Camera* cam = nullptr;
    engine::GameObject* sysGo = nullptr;
    ComColliderSystem* sys = nullptr;
    Journal journal;
};

// Spacing is the screen divided by the number of lines: 1080 / 4 = 270 and 1920 / 5 = 384. Four by
// five lines enclose 3 * 4 = 12 regions.
TEST_F(CollisionRegions, ATallScreenWithFourByFiveLinesGivesTwelveRegions) {
    engine::Screen::SetResolution(1080, 1920);
    sys->SetRanksCounts({4, 5});
    sys->SetRegion();
    EXPECT_EQ(sys->Spaceing(), (Vector2{270, 384}));
    ASSERT_EQ(sys->comRegions.size(), 12u);
    EXPECT_EQ(sys->grids.size(), 4u);
    EXPECT_EQ(sys->grids[0].size(), 5u);
    // Grid points lie 10 units in front of the camera, at their pixels.
    Vector3 p = sys->grids[3][4];
    Vector3 back = cam->WorldToScreenPoint(p);
    EXPECT_NEAR(back.x, 810, 0.01);
    EXPECT_NEAR(back.y, 1536, 0.01);
    EXPECT_NEAR(back.z, 10, 0.001);
    // Column 2 starts at 540 and would end at 810, row 3 starts at 1152 and would end at 1536;
    // both are stretched so that no strip of the screen is without a region.
    const ComRegion& last = sys->comRegions.back();
    // The last column and row reach the screen's edge.
    EXPECT_EQ(last.LeftAndRight, (Vector2{540, 1080}));
    EXPECT_EQ(last.UpAndDown, (Vector2{1152, 1920}));
    EXPECT_EQ(sys->comRegions[0].LeftAndRight, (Vector2{0, 270}));
    EXPECT_EQ(sys->comRegions[0].UpAndDown, (Vector2{0, 384}));
    EXPECT_EQ(sys->comRegions[1].UpAndDown, (Vector2{384, 768}));  // rows within a column
    for (size_t i = 0; i < sys->comRegions.size(); ++i)
        EXPECT_EQ(sys->comRegions[i].index, static_cast<int>(i));

    // Moves the grid points alone: column 2 now lies at 2 * 100 = 200 pixels.
    sys->SetSpaceing({100, 50});
    EXPECT_EQ(sys->comRegions.size(), 12u);  // regions stay as built
    EXPECT_NEAR(cam->WorldToScreenPoint(sys->grids[2][3]).x, 200, 0.01);
    sys->ClearRegion();
    EXPECT_TRUE(sys->comRegions.empty());
    EXPECT_TRUE(sys->grids.empty());
}

// The two circles are 9.6 pixels apart with radii of 24, so they would meet if pairs were tested.
TEST_F(CollisionRegions, BeforeTheRegionsExistCollidersProjectButNothingIsTested) {
    ComCollider* a = Circle("a", {0, 0, 0});
    ComCollider* b = Circle("b", {0.2f, 0, 0});
    Frames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_NEAR(a->ColiderCenterPos().x, 270, 0.01);
    EXPECT_NEAR(a->ColiderCenterPos().y, 480, 0.01);
    EXPECT_NEAR(a->perspectiveRadius, 24, 0.01);  // 0.5 units of 48 pixels
    EXPECT_NEAR(b->ColiderCenterPos().x, 270 + 0.2f * 48, 0.01);
}

// The colliders project with the camera read once a frame: the same points as the camera gives.
TEST_F(CollisionRegions, CollidersProjectAsTheCameraDoesWhateverItsLens) {
    ComCollider* a = Circle("a", {1.5f, -2, 4}, 0.7f);
    // Uneven scale, to show what enters the radius: the expected value below is doubled for the
    // scale of 2, while the center offset is added unscaled.
    a->transform()->set_localScale({1, 2, 1});
    a->center = {0.2f, 0.1f, -0.5f};
    // Works out the expected center and radius with the camera's own projection, after one frame
    // in which the collider made its own. The radius is the pixel distance between the center and
    // a point one radius along the camera's right.
    auto check = [&](const char* what) {
        Frames(1);
        Vector3 world = a->transform()->position() + a->center;
        Vector3 want = cam->WorldToScreenPoint(world);
        Vector3 side = cam->WorldToScreenPoint(world + cam->transform()->right() * a->radius);
        EXPECT_NEAR(a->ColiderCenterPos().x, want.x, 1e-3) << what;
        EXPECT_NEAR(a->ColiderCenterPos().y, want.y, 1e-3) << what;
        EXPECT_NEAR(a->perspectiveRadius, Vector2::Distance({want.x, want.y}, {side.x, side.y}) * 2, 1e-3)
            << what;
    };
    check("orthographic");
    cam->orthographic = false;
    cam->fieldOfView = 50;
    check("perspective");
    cam->transform()->set_eulerAngles({10, -20, 5});
    cam->transform()->set_position({-1, 2, -12});
    check("turned and moved");
    engine::Screen::SetResolution(720, 1280);
    check("another screen");
}

// With radii of 0.5 the circles touch at a distance of 1. They start 2 apart, come to 0.5 and part
// again. On first contact stay is sent before enter.
TEST_F(CollisionRegions, CirclesMeetingInOneRegionGetStayThenEnterAndExitWhenTheyPart) {
    sys->SetRanksCounts({2, 2});  // one region over the whole screen
    sys->SetRegion();
    ASSERT_EQ(sys->comRegions.size(), 1u);
    ComCollider* a = Circle("a", {-3, 3, 0});
    ComCollider* b = Circle("b", {-1, 3, 0});
    Frames(2);
    EXPECT_TRUE(journal.empty());

    MoveTo(b, {-2.5f, 3, 0});
    Frames(1);
    EXPECT_EQ(journal, (Journal{"a stay b", "a enter b", "b stay a", "b enter a"}));
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (Journal{"a stay b", "b stay a"}));
    journal.clear();

    // Each trigger sees the parting in its own update, so the one updated first sees it a frame later.
    MoveTo(b, {-1, 3, 0});
    Frames(2);
    // The two exits may fall in different frames, so their order is not part of the check.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (Journal{"a exit b", "b exit a"}));
    EXPECT_TRUE(a->colliderList.empty());
    EXPECT_TRUE(b->colliderList.empty());
}

// A collider belongs to the region that holds its center. These centers lie at about 169 and 193
// pixels, on either side of the split, so the pair is skipped although the circles overlap.
TEST_F(CollisionRegions, CirclesInDifferentRegionsAreNeverTested) {
    sys->SetRanksCounts({3, 2});  // two regions side by side, split at x = 180 px
    sys->SetRegion();
    ASSERT_EQ(sys->comRegions.size(), 2u);
    // 180 px is world x = -1.875: the circles overlap across the split.
    Circle("a", {-2.1f, 3, 0});
    Circle("b", {-1.6f, 3, 0});
    Frames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(sys->comRegions[0].colliderPools.size(), 1u);
    EXPECT_EQ(sys->comRegions[1].colliderPools.size(), 1u);
}

// Pixel x goes from 126 in region 0 to 270 in region 1. The last move gives y = 480 - 576 = -96,
// and a collider outside all regions has index -1 and sits in no pool.
TEST_F(CollisionRegions, AColliderMovesBetweenRegionPools) {
    sys->SetRanksCounts({3, 2});
    sys->SetRegion();
    ComCollider* a = Circle("a", {-3, 3, 0});
    Frames(1);
    EXPECT_EQ(sys->comRegions[0].colliderPools.size(), 1u);
    EXPECT_EQ(a->regionIndex, 0);
    MoveTo(a, {0, 3, 0});
    Frames(1);
    EXPECT_TRUE(sys->comRegions[0].colliderPools.empty());
    EXPECT_EQ(sys->comRegions[1].colliderPools.size(), 1u);
    MoveTo(a, {0, -12, 0});  // below the screen: in no region
    Frames(1);
    EXPECT_TRUE(sys->comRegions[1].colliderPools.empty());
    EXPECT_EQ(a->regionIndex, -1);
}

// Destroying a collider clears it from its region's pool and from its partner's list, and the
// partner gets no exit. Code that pairs enter with exit has to allow for this.
TEST_F(CollisionRegions, ADestroyedColliderLeavesPoolsAndListsWithoutAnExit) {
    sys->SetRanksCounts({2, 2});
    sys->SetRegion();
    ComCollider* a = Circle("a", {-3, 3, 0});
    ComCollider* b = Circle("b", {-2.6f, 3, 0});
    Frames(1);
    ASSERT_EQ(a->colliderList.size(), 1u);
    journal.clear();
    engine::DestroyImmediate(b->gameObject());
    Frames(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(a->colliderList.empty());
    ASSERT_EQ(sys->comRegions[0].colliderPools.size(), 1u);
    EXPECT_EQ(sys->comRegions[0].colliderPools[0].get(), a);
}

TEST_F(CollisionRegions, ANonTriggerTakesPartWithWhatOtherCodeSetsAndHearsNothing) {
    sys->SetRanksCounts({2, 2});
    sys->SetRegion();
    ComCollider* a = Circle("a", {-3, 3, 0});
    ComCollider* wall = Circle("wall", {100, 100, 0});  // its transform is not looked at
    wall->isTrigger = false;
    // Set by hand, as a collider that is no trigger is not projected.
    wall->perspectiveRadius = 10;
    Frames(1);
    EXPECT_EQ(wall->regionIndex, -1);
    // Assigns the region within the call. The centers are 20 pixels apart and the radii add up to
    // 24 + 10 = 34, so the circles meet.
    wall->SetColiderCenterPos(a->ColiderCenterPos() + Vector2{20, 0});
    EXPECT_EQ(wall->regionIndex, 0);
    Frames(1);
    EXPECT_EQ(journal, (Journal{"a stay wall", "a enter wall"}));
}

// While the system is disabled a moved collider keeps its old region; enabling it again resumes
// the sorting with the next frame.
TEST_F(CollisionRegions, ADisabledSystemStopsReassigningRegions) {
    sys->SetRanksCounts({3, 2});
    sys->SetRegion();
    ComCollider* a = Circle("a", {-3, 3, 0});
    Frames(1);
    sys->set_enabled(false);
    EXPECT_FALSE(sys->onUpdateRegion);
    MoveTo(a, {0, 3, 0});
    Frames(1);
    EXPECT_EQ(a->regionIndex, 0);
    sys->set_enabled(true);
    MoveTo(a, {0.5f, 3, 0});
    Frames(1);
    EXPECT_EQ(a->regionIndex, 1);
}

}  // namespace
