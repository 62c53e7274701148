// 3D physics: bodies moved by the game, hinge limits, triggers and ray casts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Prefab.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

// Collects trigger callbacks for a test, optionally limited to partners on one layer. With the
// destroy option it removes the partner from inside the enter callback, so the recorded pointer
// must then not be followed.
struct TriggerLog : Component, ITriggerEnter3D, ITriggerStay3D, ITriggerExit3D {
    std::vector<Collider*> enters, exits;
    int stays = 0;
    int layer = -1;  // only objects on this layer, when set
    bool destroyOtherOnEnter = false;
    // A negative layer lets everything through. The filter applies to enter, stay and exit alike,
    // so the three records stay comparable.
    bool Wanted(Collider* c) const { return layer < 0 || c->gameObject()->layer() == layer; }
    void OnTriggerEnter(Collider* other) override {
        if (!Wanted(other)) return;
        enters.push_back(other);
        if (destroyOtherOnEnter) DestroyImmediate(other->gameObject());
    }
    void OnTriggerStay(Collider* other) override { stays += Wanted(other) ? 1 : 0; }
    void OnTriggerExit(Collider* other) override {
        if (Wanted(other)) exits.push_back(other);
    }
};

class Physics3DTest : public testsupport::RuntimeTest {
  protected:
    static void Run(float seconds) {
        // Rounds to whole frames: 0.02 s is 1.2 frames and gives a single step.
        int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) Scene::Current().Step(1 / 60.f);
    }
    static BoxCollider* StaticBox(const char* name, Vector3 pos, Vector3 size) {
        GameObject* g = GameObject::Create(name);
        g->transform()->set_position(pos);
        // No Rigidbody is added, so the collider is static.
        auto* c = g->AddComponent<BoxCollider>();
        c->set_size(size);
        return c;
    }
    // A kinematic carrier with a rope hanging from a hinge about z, as a
    // competitor carries its rope: the rope object is a child of the carrier.
    struct Rig {
        Rigidbody* carrier;
        Rigidbody* rope;
        HingeJoint* joint;
    };
    static Rig MakeRig(Vector3 at) {
        GameObject* body = GameObject::Create("Body");
        body->transform()->set_position(at);
        auto* carrier = body->AddComponent<Rigidbody>();
        carrier->set_isKinematic(true);
        body->AddComponent<SphereCollider>()->set_radius(0.3f);
        // The rope's origin coincides with the carrier's, where the hinge sits. Tests can
        // therefore measure how well the joint holds by the distance between the two.
        GameObject* ropeObj = GameObject::Create("Rope (1)", body->transform());
        auto* rope = ropeObj->AddComponent<Rigidbody>();
        auto* cap = ropeObj->AddComponent<CapsuleCollider>();
        cap->set_radius(0.1f);
        cap->set_height(2);
        // Puts the capsule's centre 1 below the hinge, so gravity pulls the rope back to hanging
        // straight down.
        cap->set_center({0, -1, 0});
        // Leaves movement in x and y and the turn about z, which keeps the swing in one plane.
        rope->set_constraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                              RigidbodyConstraints::FreezeRotationY);
        // The joint belongs to the carrier and the rope is its connected body. Its angle therefore
        // describes the carrier relative to the rope, so it falls when the rope turns in the
        // positive direction.
        auto* joint = body->AddComponent<HingeJoint>();
        joint->set_axis({0, 0, 1});
        joint->set_connectedBody(rope);
        return {carrier, rope, joint};
    }
};

TEST_F(Physics3DTest, DynamicBodyFallsAndLandsOnAStaticCollider) {
    StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position({1, 5, 2});
    auto* rb = ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->set_radius(0.5f);
    Run(0.5f);
    EXPECT_LT(ball->transform()->position().y, 4.0f);
    EXPECT_LT(rb->velocity().y, -3.0f);
    Run(2.5f);
    // The floor's top is at y = 0, so the ball's centre rests one radius above it.
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.06f);
    EXPECT_NEAR(ball->transform()->position().x, 1, 0.05f);
    EXPECT_NEAR(ball->transform()->position().z, 2, 0.05f);
}

TEST_F(Physics3DTest, DragAndGravitySwitchShapeTheFall) {
    struct Case {
        float drag;
        bool gravity;
        Rigidbody* rb = nullptr;
    } cases[] = {{0, true}, {4, true}, {0, false}};
    float x = 0;
    for (Case& c : cases) {
        GameObject* g = GameObject::Create("Faller");
        // The sum is stored back, so the three boxes start at x = 5, 10 and 15 and do not meet.
        g->transform()->set_position({x += 5, 100, 0});
        c.rb = g->AddComponent<Rigidbody>();
        g->AddComponent<BoxCollider>();
        c.rb->set_drag(c.drag);
        c.rb->set_useGravity(c.gravity);
    }
    Run(1.0f);
    auto fallen = [](const Case& c) { return 100 - c.rb->position().y; };
    EXPECT_NEAR(fallen(cases[0]), 4.9f, 0.3f);
    // With a drag of 4 the speed levels off near 2.5 m/s, and the box covers about 1.9 m against
    // 4.9 m in free fall.
    EXPECT_LT(fallen(cases[1]), fallen(cases[0]) * 0.6f);
    EXPECT_NEAR(fallen(cases[2]), 0, 1e-4f);
}

TEST_F(Physics3DTest, KinematicPositionDrivesTheBodyAndTheRopeSwingsBehind) {
    Rig rig = MakeRig({0, 5, 0});
    Run(0.5f);
    Transform* ropeT = rig.rope->transform();
    EXPECT_NEAR(ropeT->position().x, 0, 1e-3f) << "hangs still";
    // A tween-like drive of the carrier's position: 3 units in 1 s.
    for (int i = 1; i <= 60; ++i) {
        // Sixty moves of 0.05 add up to 3 units. The position is set on the body, not on the
        // transform, so the transform has to be updated from it.
        rig.carrier->set_position({i * 0.05f, 5, 0});
        EXPECT_NEAR(rig.carrier->position().x, i * 0.05f, 1e-5f) << "reads back what was set";
        Scene::Current().Step(1 / 60.f);
    }
    Run(0.02f);
    Transform* carrierT = rig.carrier->transform();
    EXPECT_NEAR(carrierT->position().x, 3.0f, 1e-3f) << "the transform follows the body";
    // The rope trails: tilted back, but still on its hinge.
    EXPECT_GT(std::fabs(ropeT->up().x), 0.05f) << "tilted while carried";
    // Taken without its sign, since the check is about the size of the swing and not its
    // direction.
    EXPECT_GT(std::fabs(rig.joint->angle()), 3.0f);
    EXPECT_NEAR((ropeT->position() - carrierT->position()).magnitude(), 0, 0.02f) << "still on its hinge";
    // Left alone with a strong drag it settles under the pivot again.
    rig.rope->set_drag(10);
    // Long enough for the strong drag to take the swing out of the rope, after which gravity
    // leaves it hanging at angle 0.
    Run(5.0f);
    EXPECT_NEAR(ropeT->up().x, 0, 0.02f);
    EXPECT_NEAR(rig.joint->angle(), 0, 1.5f);
}

TEST_F(Physics3DTest, HingeLimitsHoldUnderAPush) {
    // The free case has limits of 0 and 0 that must be ignored. The uneven range from -10 to 35
    // shows that the lower and upper limits are not swapped, which a symmetric range would hide.
    struct Case {
        bool useLimits;
        float min, max;
        float push;  // angular velocity given to the rope about z
        float expectLo, expectHi;
    } cases[] = {
        {false, 0, 0, 12, -180, 180}, {true, -20, 20, 12, -20, 20},  {true, -20, 20, -12, -20, 20},
        {true, -10, 35, 12, -10, 35}, {true, -10, 35, -12, -10, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        SCOPED_TRACE(c.push);
        // Starts each case in a new runtime, so an earlier rig at the same place cannot get in the
        // way.
        FreshRuntime();
        Rig rig = MakeRig({0, 5, 0});
        rig.joint->set_useLimits(c.useLimits);
        rig.joint->set_limits({c.min, c.max, 0});
        Run(0.1f);
        rig.rope->set_angularVelocity({0, 0, c.push});
        // Both start at 0, the angle of a rope at rest, and widen as the rope swings over the next
        // 1.5 s.
        float lo = 0, hi = 0;
        for (int i = 0; i < 90; ++i) {
            Scene::Current().Step(1 / 60.f);
            lo = std::min(lo, rig.joint->angle());
            hi = std::max(hi, rig.joint->angle());
        }
        if (!c.useLimits) {
            EXPECT_GT(hi - lo, 60) << "swings far when free";
            continue;
        }
        // Three degrees of slack, because a limit may give a little when the rope hits it.
        EXPECT_GE(lo, c.expectLo - 3);
        EXPECT_LE(hi, c.expectHi + 3);
        // The push reaches the limit on its side.
        if (c.push > 0)
            EXPECT_NEAR(lo, c.expectLo, 3) << "a positive push on the rope lowers this body's angle";
        else
            EXPECT_NEAR(hi, c.expectHi, 3);
    }
}

TEST_F(Physics3DTest, HingeToTheWorldMeasuresThisBodysTurn) {
    // A plank hinged at its left end about z: gravity turns it clockwise
    // (negative about z) until the lower limit holds it.
    GameObject* plank = GameObject::Create("Plank");
    plank->transform()->set_position({0, 5, 0});
    auto* rb = plank->AddComponent<Rigidbody>();
    plank->AddComponent<BoxCollider>()->set_size({2, 0.2f, 0.2f});
    // No connected body is set, so the plank hangs from a fixed point in the world.
    auto* joint = plank->AddComponent<HingeJoint>();
    // The plank is 2 long and centred on its object, so -1 is its left end, at (-1, 5) in the
    // world.
    joint->set_anchor({-1, 0, 0});
    joint->set_axis({0, 0, 1});
    joint->set_useLimits(true);
    joint->set_limits({-30, 10, 0});
    Run(2.0f);
    EXPECT_NEAR(joint->angle(), -30, 3);
    // Euler angles are read here from 0 to 360, so a turn of -30 appears as 330.
    EXPECT_NEAR(plank->transform()->eulerAngles().z, 330, 3);
    Vector3 tip = plank->transform()->TransformPoint({-1, 0, 0});
    EXPECT_NEAR(tip.x, -1, 0.03f) << "turns about its anchor";
    EXPECT_NEAR(tip.y, 5, 0.03f);
    // Changes a joint already in use, with the plank resting on its limit. The new setting must
    // reach the running joint, and the body must not stay asleep.
    joint->set_useLimits(false);
    Run(2.0f);
    EXPECT_LT(joint->angle(), -60) << "free, it hangs down";
    EXPECT_FALSE(rb->isKinematic());
}

TEST_F(Physics3DTest, TriggerReportsEnterStayAndExitAgainstAStaticMarker) {
    LayerMask::SetLayerName(10, "movingRang");
    BoxCollider* marker = StaticBox("Range", {4, 0, 0}, {1, 5, 1});
    marker->gameObject()->set_layer(10);
    Rig rig = MakeRig({0, 0, 0});
    GameObject* sensor = GameObject::Create("MovingRange", rig.carrier->transform());
    auto* trig = sensor->AddComponent<SphereCollider>();
    trig->set_isTrigger(true);
    trig->set_radius(0.5f);
    auto* log = sensor->AddComponent<TriggerLog>();
    log->layer = 10;  // the rope passes through the sensor too
    auto* markerLog = marker->gameObject()->AddComponent<TriggerLog>();
    // The sensor has no body of its own and joins the one on its parent, so moving the carrier
    // moves it.
    EXPECT_EQ(trig->attachedRigidbody(), rig.carrier);
    Run(0.2f);
    EXPECT_TRUE(log->enters.empty());
    // The sensor's radius of 0.5 meets the marker's face at x = 3.5 when the carrier is near 3,
    // about 30 frames in. The loop ends with the carrier inside the marker at 4.
    for (int i = 1; i <= 40; ++i) {
        rig.carrier->set_position({i * 0.1f, 0, 0});
        Scene::Current().Step(1 / 60.f);
    }
    Run(0.2f);
    ASSERT_EQ(log->enters.size(), 1u);
    EXPECT_EQ(log->enters[0], marker);
    EXPECT_EQ(log->enters[0]->gameObject()->layer(), LayerMask::NameToLayer("movingRang"));
    ASSERT_EQ(markerLog->enters.size(), 1u) << "the marker hears it too";
    EXPECT_EQ(markerLog->enters[0], trig);
    EXPECT_GT(log->stays, 0);
    // The closest point of the marker to the competitor.
    Vector3 cp = marker->ClosestPoint({4, 10, 0});
    // The marker is 5 high and centred on 0, so a point far above it is brought down to 2.5.
    EXPECT_NEAR(cp.y, 2.5f, 1e-4f);
    EXPECT_TRUE(log->exits.empty());
    // Leaves in a single jump. The exit must be noticed although the sensor never passes the
    // positions between.
    rig.carrier->set_position({-3, 0, 0});
    Run(0.1f);
    ASSERT_EQ(log->exits.size(), 1u);
    EXPECT_EQ(log->exits[0], marker);
    EXPECT_EQ(markerLog->exits.size(), 1u);
    // Nothing was pushed by the trigger.
    EXPECT_NEAR(marker->transform()->position().x, 4, 1e-6f);
}

TEST_F(Physics3DTest, TwoStaticObjectsNeverTrigger) {
    BoxCollider* a = StaticBox("A", {0, 0, 0}, {1, 1, 1});
    a->set_isTrigger(true);
    auto* log = a->gameObject()->AddComponent<TriggerLog>();
    // The two boxes overlap from x = -0.3 to 0.5, so the missing callback is due to neither having
    // a body and not to a gap.
    StaticBox("B", {0.2f, 0, 0}, {1, 1, 1});
    Run(0.2f);
    EXPECT_TRUE(log->enters.empty());
}

TEST_F(Physics3DTest, DestroyingInsideATriggerCallbackIsSafe) {
    BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {4, 1, 4});
    zone->set_isTrigger(true);
    auto* log = zone->gameObject()->AddComponent<TriggerLog>();
    log->destroyOtherOnEnter = true;
    std::vector<Ref<GameObject>> balls;
    for (int i = 0; i < 3; ++i) {
        GameObject* b = GameObject::Create("Ball");
        // Different heights make the balls arrive one after another, so later contacts follow
        // earlier destructions.
        b->transform()->set_position({i * 1.0f - 1, 2 + i * 0.5f, 0});
        b->AddComponent<Rigidbody>();
        b->AddComponent<SphereCollider>();
        balls.emplace_back(b);
    }
    Run(1.5f);
    EXPECT_EQ(log->enters.size(), 3u);
    for (auto& b : balls) EXPECT_FALSE(b);
    EXPECT_TRUE(log->exits.empty()) << "no exit for a destroyed partner";
    // The zone still exists, so this count leaves out static colliders, unlike the 2D count, which
    // includes the floor.
    EXPECT_EQ(Physics3D::bodyCount(), 0);
}

TEST_F(Physics3DTest, RaycastFindsTheNearestColliderOnTheMaskedLayer) {
    LayerMask::SetLayerName(8, "3DRay");
    BoxCollider* wall = StaticBox("Wall", {0, 0, 10}, {20, 20, 1});
    wall->gameObject()->set_layer(8);
    BoxCollider* front = StaticBox("Front", {0, 0, 5}, {2, 2, 1});  // default layer, in the way
    GameObject* dyn = GameObject::Create("Dynamic");
    dyn->transform()->set_position({5, 0, 3});
    auto* rb = dyn->AddComponent<Rigidbody>();
    rb->set_useGravity(false);
    // One body with parts on two layers: the box is on layer 8 and the sphere on the default
    // layer. A query must filter by the collider's own object, not by the body's.
    GameObject* part = GameObject::Create("Part", dyn->transform());
    part->set_layer(8);
    auto* partBox = part->AddComponent<BoxCollider>();
    dyn->AddComponent<SphereCollider>()->set_center({0, 3, 0});  // default layer

    unsigned mask = LayerMask::GetMask({"3DRay"});
    RaycastHit hit;
    ASSERT_TRUE(Physics3D::Raycast(Ray({0, 0, -10}, {0, 0, 1}), 100, mask, hit));
    EXPECT_EQ(hit.collider, wall) << "the box in front is on another layer";
    // The wall is 1 thick around z = 10, so its near face is at 9.5, which is 19.5 from the start
    // of the ray. The cast of length 15 below cannot reach it.
    EXPECT_NEAR(hit.point.z, 9.5f, 0.05f);
    EXPECT_NEAR(hit.distance, 19.5f, 0.05f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_EQ(hit.transform, wall->transform());
    ASSERT_TRUE(Physics3D::Raycast(Ray({0, 0, -10}, {0, 0, 1}), 100, Physics3D::AllLayers, hit));
    EXPECT_EQ(hit.collider, front);
    EXPECT_FALSE(Physics3D::Raycast(Ray({0, 0, -10}, {0, 0, 1}), 15, mask, hit)) << "out of reach";
    EXPECT_FALSE(Physics3D::Raycast(Ray({0, 0, -10}, {0, 0, 1}), 100, LayerMask::GetMask({"nothing"}), hit));

    // The part of a body on the layer, not its other part.
    ASSERT_TRUE(Physics3D::Raycast(Ray({5, 0, -10}, {0, 0, 1}), 100, mask, hit));
    EXPECT_EQ(hit.collider, partBox);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.z, 2.5f, 0.05f);
    ASSERT_TRUE(Physics3D::Raycast(Ray({5, 3, -10}, {0, 0, 1}), 100, mask, hit));
    // The ray passes through the sphere at (5, 3, 3) and must go on to the wall behind it.
    EXPECT_EQ(hit.collider, wall) << "the sphere part is not on the layer";

    // Where a moved static collider is now.
    front->transform()->set_position({0, 0, 8});
    ASSERT_TRUE(Physics3D::Raycast(Ray({0, 0, -10}, {0, 0, 1}), 100, Physics3D::AllLayers, hit));
    // No step runs between the move and the cast, so the query itself must see the new position: 8
    // - 0.5 = 7.5.
    EXPECT_NEAR(hit.point.z, 7.5f, 0.05f);
}

TEST_F(Physics3DTest, DeactivatedRigLeavesTheWorldAndReturnsJointed) {
    Rig rig = MakeRig({0, 5, 0});
    Run(0.2f);
    EXPECT_EQ(Physics3D::bodyCount(), 2);
    EXPECT_TRUE(rig.joint->built());
    rig.carrier->gameObject()->SetActive(false);
    // The rope is a child of the carrier, so both bodies leave together and the joint cannot stay.
    EXPECT_EQ(Physics3D::bodyCount(), 0);
    EXPECT_FALSE(rig.joint->built());
    rig.carrier->transform()->set_position({3, 5, 0});
    rig.carrier->gameObject()->SetActive(true);
    Run(1.0f);
    EXPECT_EQ(Physics3D::bodyCount(), 2);
    EXPECT_TRUE(rig.joint->built());
    // The rope was moved along as a child while inactive. The joint must be rebuilt from the
    // current poses, or it would pull the rope towards the old place.
    EXPECT_NEAR(rig.rope->position().x, 3, 0.02f) << "hangs from the carrier where it came back";
    EXPECT_NEAR(rig.rope->position().y, 5, 0.02f);
    // Destroying the rope undoes the joint, not the carrier.
    DestroyImmediate(rig.rope->gameObject());
    // The joint sits on the surviving carrier and has to notice that its partner is gone before
    // the next step.
    EXPECT_FALSE(rig.joint->built());
    Run(0.2f);
    EXPECT_EQ(Physics3D::bodyCount(), 1);
}

TEST_F(Physics3DTest, PrefabCarriesARigWithItsJoint) {
    RegisterPhysicsComponents();
    // The raw string needs its own delimiter, because the name "Rope (1)" contains a closing
    // bracket followed by a quote, which would end a plain one.
    Json doc = Json::parse(R"json({
        "name": "Bot",
        "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": true}},
            {"type": "SphereCollider", "fields": {"radius": 0.3}},
            {"type": "HingeJoint", "fields": {"connectedBody": "Rope (1)", "axis": [0, 0, 1],
                "useLimits": true, "limits": {"min": -30, "max": 30, "bounciness": 0}}}
        ],
        "children": [
            {"name": "Rope (1)", "components": [
                {"type": "Rigidbody", "fields": {"mass": 0.5, "drag": 2, "constraints": 56}},
                {"type": "CapsuleCollider", "fields": {"radius": 0.1, "height": 2, "center": [0, -1, 0]}}
            ]}
        ]})json");
    auto prefab = detail::BuildPrefab(doc, "Bot.prefab", "Bot");
    GameObject* bot = Instantiate(prefab->root.get());
    bot->transform()->set_position({0, 5, 0});
    auto* joint = bot->GetComponent<HingeJoint>();
    ASSERT_TRUE(joint);
    Rigidbody* rope = bot->transform()->Find("Rope (1)")->gameObject()->GetComponent<Rigidbody>();
    // The document names the connected body by its object, and the link must point into the new
    // copy. Otherwise the copies would share one rope.
    EXPECT_EQ(joint->connectedBody().get(), rope) << "the copy's rope, not the template's";
    EXPECT_TRUE(joint->useLimits());
    EXPECT_FLOAT_EQ(joint->limits().max, 30);
    EXPECT_FLOAT_EQ(rope->drag(), 2);
    Run(0.5f);
    EXPECT_TRUE(joint->built());
    // The bot was moved up to y = 5 after it was created, so this also checks that the rope and
    // its hinge came along.
    EXPECT_NEAR(rope->position().y, 5, 0.05f);
}

}  // namespace
