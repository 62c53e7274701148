// 2D physics: bodies, colliders, materials, contact callbacks and queries.
#include "engine/physics/Physics.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/quiet_console.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

// Records the four 2D contact callbacks so that a test can look at them after the steps have run.
// The two destroy options make it remove objects from inside a callback, while the physics step is
// still delivering contacts. Recorded pointers are not cleared when their object is destroyed, so
// they must not be followed after that.
struct Contacts : Component, ICollisionEnter2D, ICollisionExit2D, ITriggerEnter2D, ITriggerExit2D {
    std::vector<Collision2D> enters;
    std::vector<Collider2D*> exits;
    std::vector<Collider2D*> triggerEnters;
    std::vector<Collider2D*> triggerExits;
    bool destroySelfOnEnter = false;
    std::string destroyOtherNamed;  // destroys the incoming object of this name
    void OnCollisionEnter2D(const Collision2D& c) override {
        // Recorded before either destruction below, because both may invalidate what the collision
        // refers to.
        enters.push_back(c);
        if (!destroyOtherNamed.empty() && c.gameObject->name() == destroyOtherNamed)
            DestroyImmediate(c.gameObject);
        // Must stay the last statement: it destroys the object that owns this component, so no
        // member may be touched afterwards.
        if (destroySelfOnEnter) DestroyImmediate(gameObject());
    }
    void OnCollisionExit2D(const Collision2D& c) override { exits.push_back(c.collider); }
    void OnTriggerEnter2D(Collider2D* other) override { triggerEnters.push_back(other); }
    void OnTriggerExit2D(Collider2D* other) override { triggerExits.push_back(other); }
};

class Physics2DTest : public testsupport::RuntimeTest {
  protected:
    static void Run(float seconds) {
        // Rounds to the nearest whole frame, so a product that lands just below an integer does
        // not lose one. Half a second gives 30 steps, and 0.05 s gives 3.
        int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) Scene::Current().Step(1 / 60.f);
    }
    // A static floor whose top is at y = 0.
    static BoxCollider2D* Ground(float width = 40) {
        GameObject* g = GameObject::Create("Ground");
        // The box is 1 high and centred on its object, so a centre at -0.5 puts its top at 0.
        // Having no Rigidbody2D is what makes it static.
        g->transform()->set_localPosition({0, -0.5f, 0});
        auto* c = g->AddComponent<BoxCollider2D>();
        c->set_size({width, 1});
        return c;
    }
    static Rigidbody2D* Box(const char* name, Vector3 pos, Vector2 size = {1, 1}) {
        GameObject* g = GameObject::Create(name);
        g->transform()->set_localPosition(pos);
        // The body comes before the collider, so the shape joins it at once and does not start out
        // as a static one. The body type is left at its default, which falls under gravity.
        auto* rb = g->AddComponent<Rigidbody2D>();
        g->AddComponent<BoxCollider2D>()->set_size(size);
        return rb;
    }
};

TEST_F(Physics2DTest, DynamicBoxFallsLandsAndWritesItsPose) {
    Ground();
    Rigidbody2D* box = Box("Box", {0.3f, 4, 7});
    Transform* t = box->transform();
    // Free fall for 0.5 s covers about 1.2 m and reaches about 4.9 m/s, so the box is near y = 2.8
    // and still clear of the floor.
    Run(0.5f);
    EXPECT_LT(t->position().y, 3.5f) << "falling";
    EXPECT_LT(box->velocity().y, -2.0f);
    // The 3.5 m drop takes about 0.85 s in all, which leaves some two seconds for the box to
    // settle and fall asleep. It then rests at 0.5, half its height.
    Run(2.5f);
    Vector3 p = t->position();
    EXPECT_NEAR(p.y, 0.5f, 0.03f) << "resting on the floor";
    EXPECT_NEAR(p.x, 0.3f, 0.01f);
    EXPECT_FLOAT_EQ(p.z, 7) << "the z position is the game's";
    EXPECT_NEAR(t->eulerAngles().z, 0, 0.5f);
    EXPECT_TRUE(box->IsSleeping()) << "a settled body sleeps";
}

TEST_F(Physics2DTest, KinematicBodyFollowsItsTransformAndParent) {
    GameObject* carrier = GameObject::Create("Carrier");
    GameObject* held = GameObject::Create("Held", carrier->transform());
    auto* rb = held->AddComponent<Rigidbody2D>();
    rb->set_bodyType(RigidbodyType2D::Kinematic);
    held->AddComponent<BoxCollider2D>();
    held->transform()->set_localPosition({0, -2, 0});
    Run(0.1f);
    EXPECT_NEAR(rb->position().y, -2, 1e-4f);
    // Moves and turns the parent alone, by 0.1 units and one degree a frame, and ends at (3, 5)
    // and 30 degrees. The body has to pick this up through the hierarchy, since the child's own
    // local pose never changes.
    for (int i = 1; i <= 30; ++i) {
        carrier->transform()->set_position({i * 0.1f, 5, 0});
        carrier->transform()->set_rotation(Quaternion::Euler(0, 0, i * 1.0f));
        Scene::Current().Step(1 / 60.f);
    }
    // A few frames without new motion, so the comparison does not depend on when within a step the
    // body reads its transform.
    Run(0.05f);
    Vector3 want = held->transform()->position();
    EXPECT_NEAR(rb->position().x, want.x, 1e-4f);
    EXPECT_NEAR(rb->position().y, want.y, 1e-4f);
    EXPECT_NEAR(rb->rotation(), 30, 0.01f);
    // The held object hangs 2 below its parent and turns with it, which gives y = 5 - 2 cos 30,
    // about 3.27. Falling would show up as a lower value.
    EXPECT_NEAR(held->transform()->position().y, 5 - 2 * std::cos(30 * Mathf::Deg2Rad), 1e-3f)
        << "gravity does not pull a kinematic body";
}

TEST_F(Physics2DTest, ReleasingAHeldBodyKeepsItsPoseThenItFalls) {
    GameObject* hand = GameObject::Create("Hand");
    hand->transform()->set_position({2, 6, 3});
    hand->transform()->set_rotation(Quaternion::Euler(0, 0, 40));
    GameObject* brick = GameObject::Create("Brick", hand->transform());
    auto* rb = brick->AddComponent<Rigidbody2D>();
    auto* col = brick->AddComponent<BoxCollider2D>();
    rb->set_bodyType(RigidbodyType2D::Kinematic);
    // With its collider off the brick has a body but no shape in the world, so mass and contacts
    // have to be set up again on release.
    col->set_enabled(false);
    EXPECT_FALSE(col->inWorld());
    Run(0.2f);

    // Release: detach keeping the world pose, flatten z, make dynamic.
    Vector3 before = brick->transform()->position();
    brick->transform()->SetParent(nullptr, true);
    Vector3 p = brick->transform()->position();
    brick->transform()->set_position({p.x, p.y, 0});
    rb->set_bodyType(RigidbodyType2D::Dynamic);
    // Set while the collider is still disabled. The check of GetMass further down proves that the
    // value survives until the shape arrives.
    rb->set_mass(2.5f);
    col->set_enabled(true);
    EXPECT_TRUE(col->inWorld());
    // Steps the physics directly, once, so that hardly any motion hides a jump in the pose. One
    // step of 0.02 s under gravity moves the body about 0.004, well inside the 0.01 allowed.
    Physics2D::Step(0.02f);
    EXPECT_NEAR(rb->position().x, before.x, 1e-3f);
    EXPECT_NEAR(rb->position().y, before.y, 0.01f) << "one step of fall at most";
    EXPECT_NEAR(rb->rotation(), 40, 0.01f);
    EXPECT_NEAR(rb->body()->GetMass(), 2.5f, 1e-4f);
    Run(0.5f);
    EXPECT_LT(brick->transform()->position().y, before.y - 0.8f);
    EXPECT_FLOAT_EQ(brick->transform()->position().z, 0);
}

TEST_F(Physics2DTest, MassIsTheTotalWhateverTheShapes) {
    struct Case {
        Vector2 size;
        float mass;
    } cases[] = {{{1, 1}, 1}, {{3, 0.5f}, 2.5f}, {{0.2f, 0.2f}, 10}};
    for (const Case& c : cases) {
        Rigidbody2D* rb = Box("Box", {0, 10, 0}, c.size);
        rb->set_mass(c.mass);
        EXPECT_NEAR(rb->body()->GetMass(), c.mass, c.mass * 1e-4f);
        // A second collider spreads the same mass.
        rb->gameObject()->AddComponent<CircleCollider2D>()->set_radius(1);
        EXPECT_NEAR(rb->body()->GetMass(), c.mass, c.mass * 1e-4f);
        // Box2D keeps no mass for a kinematic body, so the requested total must be applied again
        // when the body turns dynamic.
        rb->set_bodyType(RigidbodyType2D::Kinematic);
        rb->set_bodyType(RigidbodyType2D::Dynamic);
        EXPECT_NEAR(rb->body()->GetMass(), c.mass, c.mass * 1e-4f) << "kept across a kinematic spell";
    }
}

TEST_F(Physics2DTest, DragAndGravityScaleChangeTheFall) {
    struct Case {
        float drag, gravityScale;
        Rigidbody2D* rb = nullptr;
    } cases[] = {{0, 1}, {3, 1}, {0, 0}, {0, 2}};
    float x = 0;
    for (Case& c : cases) {
        c.rb = Box("Faller", {x, 100, 0});
        c.rb->set_drag(c.drag);
        c.rb->set_gravityScale(c.gravityScale);
        // Three units apart, so the one-unit boxes cannot touch and disturb each other's fall.
        x += 3;
    }
    Run(1.0f);
    // The distance fallen from the common start at y = 100. The checks below pick cases by index,
    // so the order of the table matters.
    auto fallen = [](const Case& c) { return 100 - c.rb->transform()->position().y; };
    float free = fallen(cases[0]);
    EXPECT_NEAR(free, 0.5f * 9.81f * 1.0f, 0.3f);
    // With a drag of 3 the speed levels off near 9.81 / 3 = 3.3 m/s. The box covers about 2.2 m in
    // the second, against 4.9 m in free fall, which is below the factor of 0.6.
    EXPECT_LT(fallen(cases[1]), free * 0.6f) << "drag slows the fall";
    EXPECT_GT(fallen(cases[1]), 0.5f);
    EXPECT_NEAR(fallen(cases[2]), 0, 1e-4f) << "no gravity";
    EXPECT_NEAR(fallen(cases[3]), 2 * free, 0.2f);
    // Settled drag read back from the body.
    EXPECT_FLOAT_EQ(cases[1].rb->body()->GetLinearDamping(), 3);
}

TEST_F(Physics2DTest, FrictionChangeReachesAContactAlreadyTouching) {
    // A 20 degree slope; a box with friction 0.1 slides, with 1.0 it holds.
    auto run = [&](bool raise) {
        GameObject* slope = GameObject::Create("Slope");
        slope->transform()->set_rotation(Quaternion::Euler(0, 0, 20));
        auto* slopeCol = slope->AddComponent<BoxCollider2D>();
        slopeCol->set_size({40, 1});
        GameObject* g = GameObject::Create("Sliding");
        float a = 20 * Mathf::Deg2Rad;
        // The slope and the box are both 1 thick, so their centres must be 1 apart along the
        // slope's normal (-sin 20, cos 20), which is about (-0.34, 0.94). The box therefore starts
        // with its face on the surface.
        g->transform()->set_position({-std::sin(a) * 1.0f, std::cos(a) * 1.0f, 0});
        g->transform()->set_rotation(Quaternion::Euler(0, 0, 20));
        auto* rb = g->AddComponent<Rigidbody2D>();
        auto* col = g->AddComponent<BoxCollider2D>();
        auto mat = PhysicsMaterial2D::Create(0.1f, 0);
        col->set_sharedMaterial(mat);
        Run(0.6f);
        EXPECT_TRUE(col->IsTouching(slopeCol));
        EXPECT_GT(rb->velocity().magnitude(), 0.3f) << "sliding";
        // Box2D stores the mixed friction in the contact when it begins. A change to the material
        // has to be passed on to existing contacts, or the box would keep sliding with the old
        // value.
        if (raise) mat->set_friction(1.0f);  // the material itself, not a new one
        Run(1.0f);
        float speed = rb->velocity().magnitude();
        // Both objects go before the lambda returns, so the second run does not start on top of
        // the first one's slope.
        DestroyImmediate(g);
        DestroyImmediate(slope);
        return speed;
    };
    EXPECT_GT(run(false), 1.0f) << "keeps sliding with the low friction";
    EXPECT_LT(run(true), 0.05f) << "stops once the friction is raised";
}

TEST_F(Physics2DTest, CollisionEnterGivesEveryPointAndTheImpactSpeed) {
    BoxCollider2D* ground = Ground();
    auto* groundLog = ground->gameObject()->AddComponent<Contacts>();
    Rigidbody2D* box = Box("Box", {0, 0.5f + 1.25f, 0});  // falls 1.25 m
    auto* log = box->gameObject()->AddComponent<Contacts>();
    Run(1.0f);
    ASSERT_EQ(log->enters.size(), 1u) << "one begin, though it rests on";
    // The fields are seen from the receiver: collider, rigidbody and gameObject belong to the
    // object that was hit, and the two with "other" in their name belong to the receiver. The
    // floor has no Rigidbody2D, hence the null below.
    const Collision2D& c = log->enters[0];
    EXPECT_EQ(c.collider, ground);
    EXPECT_EQ(c.otherCollider, box->GetComponent<BoxCollider2D>());
    EXPECT_EQ(c.otherRigidbody, box);
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.gameObject, ground->gameObject());
    ASSERT_EQ(c.contactCount(), 2) << "a flat landing touches at both corners";
    std::vector<float> xs;
    for (const ContactPoint2D& p : c.contacts) {
        EXPECT_NEAR(p.point.y, 0, 0.06f);
        EXPECT_NEAR(p.normal.y, 1, 1e-3f) << "from the floor towards the box";
        EXPECT_LE(p.separation, 0.02f);
        xs.push_back(p.point.x);
    }
    // The box is 1 wide, so its two corners are 1 apart. The absolute value is taken because the
    // order of the points is not fixed.
    EXPECT_NEAR(std::fabs(xs[0] - xs[1]), 1.0f, 0.05f);
    // The speed after a fall of 1.25 m is sqrt(2 * 9.81 * 1.25), about 4.95 m/s.
    float expected = std::sqrt(2 * 9.81f * 1.25f);
    EXPECT_NEAR(c.impactSpeed(), expected, expected * 0.08f) << "the speed before the solver stopped it";
    // Positive although the box moves down: this is the other side's velocity minus the
    // receiver's, 0 - (-4.95).
    EXPECT_NEAR(c.relativeVelocity.y, expected, expected * 0.08f);
    EXPECT_LT(box->velocity().magnitude(), 0.5f) << "while the body itself has stopped";

    ASSERT_EQ(groundLog->enters.size(), 1u) << "the other side hears it too";
    EXPECT_EQ(groundLog->enters[0].collider, box->GetComponent<BoxCollider2D>());
    EXPECT_NEAR(groundLog->enters[0].contacts[0].normal.y, -1, 1e-3f);
    // The impact speed counts the receiver's own motion, not the relative speed, so the two sides
    // of one hit can report different values.
    EXPECT_NEAR(groundLog->enters[0].impactSpeed(), 0, 1e-6f) << "the floor does not move";

    // A ball meets the floor at one point.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position({5, 2, 0});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>()->set_radius(0.5f);
    auto* ballLog = ball->AddComponent<Contacts>();
    Run(1.0f);
    ASSERT_FALSE(ballLog->enters.empty());
    EXPECT_EQ(ballLog->enters[0].contactCount(), 1);
}

TEST_F(Physics2DTest, CollisionExitWhenABodyLeavesOrIsDeactivated) {
    BoxCollider2D* ground = Ground();
    auto* groundLog = ground->gameObject()->AddComponent<Contacts>();
    Rigidbody2D* box = Box("Box", {0, 0.6f, 0});
    Run(0.5f);
    ASSERT_EQ(groundLog->enters.size(), 1u);
    // Deactivated between steps while still touching. The floor must be told of the exit although
    // the box has left the world, and the collider it receives must still be the right one.
    box->gameObject()->SetActive(false);
    Run(0.1f);
    ASSERT_EQ(groundLog->exits.size(), 1u);
    EXPECT_EQ(groundLog->exits[0], box->GetComponent<BoxCollider2D>());
}

TEST_F(Physics2DTest, TriggersReportEnterAndExitAndStopNothing) {
    GameObject* zone = GameObject::Create("Zone");
    zone->transform()->set_position({0, 5, 0});
    auto* zc = zone->AddComponent<BoxCollider2D>();
    zc->set_size({4, 1});
    zc->set_isTrigger(true);
    auto* zoneLog = zone->AddComponent<Contacts>();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position({0, 8, 0});
    ball->AddComponent<Rigidbody2D>();
    auto* bc = ball->AddComponent<CircleCollider2D>();
    auto* ballLog = ball->AddComponent<Contacts>();
    // After 0.8 s the ball has fallen about 3.1 and is near y = 4.9, inside the zone from 4.5 to
    // 5.5. That is why an enter but no exit is expected here.
    Run(0.8f);
    ASSERT_EQ(zoneLog->triggerEnters.size(), 1u);
    EXPECT_EQ(zoneLog->triggerEnters[0], bc);
    ASSERT_EQ(ballLog->triggerEnters.size(), 1u);
    EXPECT_EQ(ballLog->triggerEnters[0], zc);
    EXPECT_TRUE(zoneLog->triggerExits.empty());
    // At 1.4 s the fall is about 9.6, far below the zone. No floor is created, so just a solid
    // zone could have held the ball up.
    Run(0.6f);
    ASSERT_EQ(zoneLog->triggerExits.size(), 1u);
    EXPECT_EQ(zoneLog->triggerExits[0], bc);
    EXPECT_LT(ball->transform()->position().y, 3.5f) << "fell through";
    EXPECT_TRUE(zoneLog->enters.empty()) << "no collision with a trigger";
}

TEST_F(Physics2DTest, PointAndRayQueriesHonourLayerMasks) {
    // The names are registered before GetMask looks them up.
    LayerMask::SetLayerName(8, "3DRay");
    LayerMask::SetLayerName(9, "kuai");
    unsigned kuai = LayerMask::GetMask({"kuai"});
    unsigned ray3d = LayerMask::GetMask({"3DRay"});
    Rigidbody2D* brick = Box("Brick", {2, 3, 0});
    brick->gameObject()->set_layer(9);
    // Without gravity the boxes stay where the query points below expect them.
    brick->set_gravityScale(0);
    Rigidbody2D* other = Box("Other", {-2, 3, 0});
    other->gameObject()->set_layer(8);
    other->set_gravityScale(0);
    Run(0.05f);
    Collider2D* bc = brick->GetComponent<Collider2D>();

    // The brick covers x from 1.5 to 2.5 and y from 2.5 to 3.5, so the point is inside it but off
    // its centre.
    EXPECT_EQ(Physics2D::OverlapPoint({2.2f, 3.3f}, kuai), bc);
    EXPECT_EQ(Physics2D::OverlapPoint({2.2f, 3.3f}, ray3d), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({-2, 3}, kuai), nullptr) << "the other brick is not on that layer";
    EXPECT_EQ(Physics2D::OverlapPoint({0, 3}), nullptr) << "between the bricks";
    EXPECT_EQ(Physics2D::OverlapPointAll({2, 3}).size(), 1u);

    // A zero-length cast is a point test.
    RaycastHit2D hit = Physics2D::Raycast({2.1f, 2.9f}, {0, 0}, 100, kuai);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, bc);
    EXPECT_EQ(hit.rigidbody, brick);
    EXPECT_EQ(hit.transform, brick->transform());
    EXPECT_FALSE(Physics2D::Raycast({2.1f, 2.9f}, {0, 0}, 100, ray3d));

    // A real cast from above stops at the top face.
    hit = Physics2D::Raycast({2, 10}, {0, -1}, 20, kuai);
    ASSERT_TRUE(hit);
    // The top face is at 3 + 0.5 = 3.5 and the ray starts at 10, so it travels 6.5. This is also
    // why a length of 5 misses below.
    EXPECT_NEAR(hit.point.y, 3.5f, 0.02f);
    EXPECT_NEAR(hit.distance, 6.5f, 0.02f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    EXPECT_FALSE(Physics2D::Raycast({2, 10}, {0, -1}, 5, kuai)) << "too short";
    EXPECT_FALSE(Physics2D::Raycast({2, 10}, {0, -1}, 20, ray3d));
    // Both boxes lie on this line and the default mask lets both through. The left face of the
    // other box, at x = -2.5, comes first.
    hit = Physics2D::Raycast({-10, 3}, {1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, other->GetComponent<Collider2D>()) << "the nearest along the ray";
}

TEST_F(Physics2DTest, QueriesCanSkipTriggers) {
    GameObject* zone = GameObject::Create("Zone");
    auto* zc = zone->AddComponent<CircleCollider2D>();
    zc->set_isTrigger(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), zc);
    // A static switch that affects point and ray queries alike. The collider itself does not
    // change, so the first lookup above shows that it can be found.
    Physics2D::queriesHitTriggers = false;
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 10));
}

// An L: a 3 x 3 square with its top-right 2 x 2 removed.
std::vector<Vector2> LShape() {
    // Listed counter-clockwise. The inward corner at (1, 1) makes the outline concave, and a Box2D
    // polygon must be convex, so it cannot become a single shape.
    return {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
}

TEST_F(Physics2DTest, ConcaveOutlineIsOneSolidWithItsNotch) {
    Ground();
    GameObject* l = GameObject::Create("L");
    // Centres the L on x = 0: the upright arm covers x from -1.5 to -0.5, the lower arm covers y
    // from 0 to 1, and the notch is above it from x = -0.5.
    l->transform()->set_position({-1.5f, 0.01f, 0});
    auto* rb = l->AddComponent<Rigidbody2D>();
    auto* poly = l->AddComponent<PolygonCollider2D>();
    poly->set_points(LShape());
    EXPECT_GE(poly->shapeCount(), 2) << "split into convex pieces";
    rb->set_mass(4);
    EXPECT_NEAR(rb->body()->GetMass(), 4, 1e-3f);
    Run(1.0f);
    // Inside the arms it is solid; in the notch it is not.
    EXPECT_EQ(Physics2D::OverlapPoint({-1.0f, 2.5f}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({1.0f, 0.5f}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 2.0f}), nullptr) << "the notch is empty";
    // A ball dropped into the notch rests on the lower arm, not on the hull.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position({0.5f, 4, 0});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>()->set_radius(0.3f);
    Run(2.0f);
    // The lower arm's top at 1 plus the radius of 0.3. On a convex hull the slanted edge would
    // pass at about y = 2 here and hold the ball higher.
    EXPECT_NEAR(ball->transform()->position().y, 1.3f, 0.05f);
    EXPECT_NEAR(l->transform()->position().x, -1.5f, 0.05f) << "the L stood still";
    // Compared as an angle difference, because a tilt of -0.1 degrees may read as 359.9.
    EXPECT_NEAR(Mathf::DeltaAngle(0, l->transform()->eulerAngles().z), 0, 1.0f);
}

TEST_F(Physics2DTest, SeveralPathsAndBigOutlinesAreAccepted) {
    GameObject* g = GameObject::Create("Multi");
    auto* poly = g->AddComponent<PolygonCollider2D>();
    // A cross of 12 corners and a separate square.
    std::vector<Vector2> cross = {{-1, -3}, {1, -3}, {1, -1}, {3, -1}, {3, 1},   {1, 1},
                                  {1, 3},   {-1, 3}, {-1, 1}, {-3, 1}, {-3, -1}, {-1, -1}};
    std::vector<Vector2> square = {{10, 0}, {11, 0}, {11, 1}, {10, 1}};
    // The cross is concave and has more corners than the eight that a Box2D polygon holds by
    // default, so it must be split. It needs at least two pieces and the square needs one, which
    // gives the minimum of three.
    poly->set_paths({cross, square});
    EXPECT_EQ(poly->pathCount(), 2);
    EXPECT_GE(poly->shapeCount(), 3);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({2.5f, 0.5f}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({2.5f, 2.5f}), nullptr) << "between the arms";
    EXPECT_EQ(Physics2D::OverlapPoint({10.5f, 0.5f}), poly);
    // A degenerate outline gives no shapes and no crash.
    poly->set_paths({{{0, 0}, {1, 1}, {2, 2}}});
    // Three points on one line enclose no area. The count of zero also shows that setting new
    // paths removes the shapes of the old ones.
    EXPECT_EQ(poly->shapeCount(), 0);
}

TEST_F(Physics2DTest, DeactivatedBodyLeavesTheWorldAndReturns) {
    Ground();
    Rigidbody2D* brick = Box("Brick", {0, 3, 0});
    Run(1.0f);
    int count = Physics2D::bodyCount();
    // The floor counts as well: a collider without a Rigidbody2D is held by a static body.
    EXPECT_EQ(count, 2);
    brick->gameObject()->SetActive(false);
    EXPECT_EQ(Physics2D::bodyCount(), 1);
    EXPECT_FALSE(brick->inWorld());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0.5f}), nullptr);
    // Reused from a pool: moved while inactive, it comes back there.
    brick->transform()->set_position({5, 4, 0});
    brick->gameObject()->SetActive(true);
    EXPECT_EQ(Physics2D::bodyCount(), 2);
    // Checked before a step is run, so activation itself must place the body at the transform's
    // current position.
    EXPECT_NEAR(brick->position().x, 5, 1e-5f);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 4}), brick->GetComponent<Collider2D>());
    Run(1.5f);
    EXPECT_NEAR(brick->transform()->position().y, 0.5f, 0.03f) << "and collides again";
}

TEST_F(Physics2DTest, ColliderBelowABodyJoinsItWhicheverIsEnabledFirst) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Shape", root->transform());
    child->transform()->set_localPosition({1, 0, 0});
    auto* col = child->AddComponent<BoxCollider2D>();
    EXPECT_EQ(col->attachedRigidbody(), nullptr) << "static until a body comes";
    // Adding a body to the parent must take over a collider that is already in the world.
    // Otherwise the shape would stay behind as an immovable one.
    auto* rb = root->AddComponent<Rigidbody2D>();
    EXPECT_EQ(col->attachedRigidbody(), rb);
    EXPECT_EQ(Physics2D::bodyCount(), 1) << "the static host is gone";
    // The root has no shape of its own, so the centre of mass lies at the child's offset of 1.
    EXPECT_NEAR(rb->worldCenterOfMass().x, 1, 1e-4f) << "the shape sits where the child is";
    // Switching the whole tree off and on enables body and collider again, and the result must not
    // depend on which of them comes first.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(col->attachedRigidbody(), rb);
    EXPECT_EQ(Physics2D::bodyCount(), 1);
    DestroyImmediate(rb);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    EXPECT_TRUE(col->inWorld()) << "static again";
}

TEST_F(Physics2DTest, DestroyingObjectsInsideCallbacksIsSafe) {
    Ground();
    // One brick destroys itself when it lands, one destroys what it hits.
    Rigidbody2D* a = Box("SelfDestroying", {0, 2, 0});
    a->gameObject()->AddComponent<Contacts>()->destroySelfOnEnter = true;
    Rigidbody2D* b = Box("Breaker", {5, 4, 0});
    Rigidbody2D* target = Box("Target", {5, 1, 0});
    auto* breakLog = b->gameObject()->AddComponent<Contacts>();
    breakLog->destroyOtherNamed = "Target";
    // These references turn false once their object is destroyed. The raw pointers would dangle
    // after the run and must not be used to ask.
    Ref<GameObject> aRef(a->gameObject()), targetRef(target->gameObject());
    Run(2.0f);
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(targetRef);
    EXPECT_FALSE(breakLog->enters.empty());
    // Deferred destruction of a touching pair from outside a callback too.
    Rigidbody2D* c = Box("C", {-5, 0.5f, 0});
    // One box stands exactly on the other, so the pair is touching when both are destroyed.
    Rigidbody2D* d = Box("D", {-5, 1.5f, 0});
    Run(0.5f);
    Destroy(c->gameObject());
    Destroy(d->gameObject());
    Run(0.5f);
    // Six bodies were made in this test: one destroyed itself, one was destroyed by the breaker
    // and two were removed from outside.
    EXPECT_EQ(Physics2D::bodyCount(), 2) << "the floor and the breaker";
}

TEST_F(Physics2DTest, MovePositionPushesWhatIsInTheWay) {
    Ground();
    Rigidbody2D* pusher = Box("Pusher", {-3, 0.5f, 0});
    pusher->set_bodyType(RigidbodyType2D::Kinematic);
    Rigidbody2D* box = Box("Box", {0, 0.5f, 0});
    Run(0.3f);
    for (int i = 0; i < 50; ++i) {
        // A target holds for a single step, so it is given again before each one. Steps of 0.05 in
        // 0.02 s make the pusher move at 2.5 units a second.
        pusher->MovePosition({-3 + i * 0.05f, 0.5f});
        Physics2D::Step(0.02f);
    }
    EXPECT_NEAR(pusher->position().x, -3 + 49 * 0.05f, 1e-3f);
    EXPECT_NEAR(pusher->velocity().x, 0, 1e-5f) << "a kinematic move lasts one step";
    // The pusher ends at x = -0.55 with its right face at -0.05, while the box's left face began
    // at -0.5. The box must have given way by about 0.45.
    EXPECT_GT(box->position().x, 0.4f) << "pushed along";
}

TEST_F(Physics2DTest, PrefabCarriesBodiesCollidersAndMaterials) {
    // Makes the component types known by name, before the prefab document refers to them.
    RegisterPhysicsComponents();
    Json doc = Json::parse(R"({
        "name": "Brick", "layer": 9,
        "components": [
            {"type": "Rigidbody2D", "fields": {"bodyType": 0, "mass": 3, "drag": 0.5, "gravityScale": 2}},
            {"type": "PolygonCollider2D", "fields": {
                "points": [[0,0],[3,0],[3,1],[1,1],[1,3],[0,3]],
                "sharedMaterial": {"friction": 0.7, "bounciness": 0.1}}}
        ]})");
    auto prefab = detail::BuildPrefab(doc, "Brick.prefab", "Brick");
    ASSERT_TRUE(prefab && prefab->root);
    EXPECT_EQ(Physics2D::bodyCount(), 0) << "templates stay out of the world";
    GameObject* a = Instantiate(prefab->root.get());
    GameObject* b = Instantiate(prefab->root.get());
    auto* rb = a->GetComponent<Rigidbody2D>();
    ASSERT_TRUE(rb && rb->inWorld());
    EXPECT_NEAR(rb->body()->GetMass(), 3, 1e-3f);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 2);
    auto* poly = a->GetComponent<PolygonCollider2D>();
    EXPECT_GE(poly->shapeCount(), 2);
    EXPECT_FLOAT_EQ(poly->friction(), 0.7f);
    // Compares the pointers: editing this material through one copy would change the other copy
    // too.
    EXPECT_EQ(poly->sharedMaterial(), b->GetComponent<PolygonCollider2D>()->sharedMaterial())
        << "copies share the template's material";
    EXPECT_EQ(Physics2D::bodyCount(), 2);

    Json bad = Json::parse(R"({"components": [{"type": "PolygonCollider2D",
        "fields": {"sharedMaterial": {"friction": "high"}}}]})");
    try {
        detail::BuildPrefab(bad, "Bad.prefab", "Bad");
        // Reached just when no exception is thrown. An exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "a bad material loads";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("friction"), std::string::npos) << e.what();
    }
}

TEST_F(Physics2DTest, ResetLeavesComponentsSafe) {
    Ground();
    Rigidbody2D* box = Box("Box", {0, 3, 0});
    Run(0.2f);
    // Throws the world away while the components still live, so they must let go of their Box2D
    // bodies and not use them later.
    Physics2D::Reset();
    EXPECT_FALSE(box->inWorld());
    EXPECT_EQ(Physics2D::bodyCount(), 0);
    // Deactivation has to cope with a component that has no body left, and activation then has to
    // build a new one.
    box->gameObject()->SetActive(false);
    box->gameObject()->SetActive(true);
    EXPECT_TRUE(box->inWorld()) << "re-enabled into a new world";
    Run(0.2f);
    DestroyImmediate(box->gameObject());
}

}  // namespace

// A collider scaled past what a float can square (or to infinity) would trip Box2D's own checks
// and abort; it is left out with an error instead, and the world goes on.
TEST_F(Physics2DTest, CollidersWithUnusableCoordinatesAreRefusedWithAnError) {
    std::vector<std::string> errors;
    int token = Debug::AddLogHandler([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Error) errors.push_back(m);
    });
    testsupport::QuietConsole quiet;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vector3 scale;
        int kind;  // 0 polygon, 1 box, 2 circle
    };
    // 3e38 is finite but close to the float maximum of about 3.4e38, so its square overflows.
    // Infinity and NaN cover coordinates that are unusable from the start.
    for (const Case& c :
         {Case{"polygon scaled 3e38", {3e38f, 3e38f, 1}, 0}, Case{"box scaled 3e38", {3e38f, 1, 1}, 1},
          Case{"polygon scaled to infinity", {inf, 1, 1}, 0},
          Case{"circle scaled 3e38", {3e38f, 3e38f, 1}, 2},
          Case{"box scaled NaN", {std::nanf(""), 1, 1}, 1}}) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the first error checked below belongs to the current collider.
        errors.clear();
        Ground();
        Rigidbody2D* ok = Box("Fine", {0, 2, 0});
        GameObject* g = GameObject::Create("Huge");
        // The scale is set before a collider exists, so the shape is built from the unusable size
        // right away.
        g->transform()->set_localScale(c.scale);
        g->AddComponent<Rigidbody2D>();
        Collider2D* col = nullptr;
        if (c.kind == 0) {
            auto* poly = g->AddComponent<PolygonCollider2D>();
            poly->set_points(LShape());
            col = poly;
        } else if (c.kind == 1) {
            col = g->AddComponent<BoxCollider2D>();
        } else {
            col = g->AddComponent<CircleCollider2D>();
        }
        EXPECT_EQ(col->shapeCount(), 0);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find("Huge"), std::string::npos) << errors[0];
        Run(1.0f);
        EXPECT_NEAR(ok->transform()->position().y, 0.5f, 0.05f) << "the rest of the world still runs";
        // Removes the floor and both objects, so the next case does not run among leftovers.
        Scene::Current().Clear(true);
    }
    Debug::RemoveLogHandler(token);
}
