// Particle systems and line renderers simulate and hold their data with no GL:
// emission (rate and bursts), lifetime, size, colour and rotation over life,
// gravity, play/stop/activation, and the line's points, widths and colours.
// Burst lists and gradient keys are read by time, whatever order they were
// given in, and are left as they were given.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Render.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Fixture for systems driven through the runtime's frames. Tests set up a system from Make(), then
// either call Play and step with Frames, where the counts assume 60 frames a second, or call Emit
// and Simulate to move one system by an exact time.
class Particles : public testsupport::RuntimeTest {
  protected:
    void SetUp() override { RegisterRenderComponents(); }
    // A stopped system on an active object, ready to be set up and played.
    ParticleSystem* Make(const char* name = "Fx") {
        // The object is inactive while the component is added, so playOnAwake is already false
        // when activation looks at it. The fixed seed makes runs repeatable, and a rate of 0 means
        // that only what a test asks for is emitted.
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->randomSeed = 7;
        ps->emission.rateOverTime = 0;
        g->SetActive(true);
        return ps;
    }
};

TEST_F(Particles, BurstsAndRateEmitTheRightCountsOverTheCycle) {
    auto* ps = Make();
    ps->duration = 1;
    ps->loop = false;
    // Longer than the whole test, so no particle dies and the live count equals the number
    // emitted.
    ps->startLifetime = 10;
    ps->emission.rateOverTime = 30;
    ps->emission.bursts = {{0, 12}, {0.25f, 5}};
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    Frames(1);
    // At 30 per second one frame is worth 0.5 of a particle. The fraction is carried over to later
    // frames; dropping it each time would mean the rate never emitted anything.
    EXPECT_EQ(ps->particleCount(), 12);  // the burst at 0, and half a particle owed
    Frames(29);                          // 0.5 s
    // After 30 frames the rate has given 30 x 0.5 = 15 and the burst at 0.25 s has fired. The
    // margin of 1 allows for rounding in the carried fraction.
    EXPECT_NEAR(ps->particleCount(), 12 + 5 + 15, 1);
    Frames(40);
    // 70 frames is 1.17 s, past the 1 s cycle, so the rate must stop at 30 particles and not go on
    // to 35.
    EXPECT_NEAR(ps->particleCount(), 12 + 5 + 30, 1);
    // A cycle that does not loop stops emitting; its particles live on.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    int n = ps->particleCount();
    Frames(10);
    EXPECT_EQ(ps->particleCount(), n);
}

TEST_F(Particles, LoopingRestartsBurstsEveryCycle) {
    auto* ps = Make();
    ps->duration = 0.5f;
    ps->loop = true;
    ps->startLifetime = 10;
    ps->emission.bursts = {{0.1f, 3}};
    ps->Play();
    Frames(90);  // 1.5 s: three cycles
    // The burst falls at 0.1, 0.6 and 1.1 s, three particles each time; the next would be at 1.6
    // s, after the 90 frames.
    EXPECT_EQ(ps->particleCount(), 9);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
    auto* ps = Make();
    ps->loop = false;
    ps->duration = 0.1f;
    // Equal ends leave nothing to chance: each particle lives 0.4 s, or 24 frames. All 20 must be
    // there after 23 frames and gone after 26 (0.433 s).
    ps->startLifetime = MinMax(0.4f, 0.4f);
    ps->emission.bursts = {{0, 20}};
    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 20);
    Frames(22);  // 23 frames = 0.383 s
    EXPECT_EQ(ps->particleCount(), 20);
    Frames(3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    // The system reaches the stopped state by itself once its cycle is over and its last particle
    // is dead; nobody calls Stop here.
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, SizeColourAndRotationFollowTheirLifetimeModules) {
    auto* ps = Make();
    ps->startLifetime = 1;
    ps->startSize = 2;
    ps->startSpeed = 0;
    ps->startColor = Color(1, 0.5f, 0, 1);
    ps->sizeOverLifetime.enabled = true;  // 1 -> 0
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::TwoColors(Color(1, 1, 1, 1), Color(0, 0, 0, 0));
    ps->rotationOverLifetime.enabled = true;
    ps->rotationOverLifetime.z = MinMax(2);
    ps->rotationOverLifetime.zMultiplier = 90;  // 180 degrees per second
    ps->Emit(1);
    // Half of the 1 s life. Size goes 2 x 0.5 = 1, green is the start value times the gradient,
    // 0.5 x 0.5 = 0.25, and rotation is 2 x 90 degrees per second for half a second, so 90.
    ps->Simulate(0.5f, false);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.size, 1.0f, 1e-3);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-3);
    EXPECT_NEAR(p.color.g, 0.25f, 1e-3);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3);
    EXPECT_NEAR(p.rotation, 90, 1e-2);
    EXPECT_NEAR(p.angularVelocity, 180, 1e-3);
    // The multiplier is what the spinning dial drives each frame.
    ps->rotationOverLifetime.zMultiplier = 10;
    ps->Simulate(0.25f, false);
    // The multiplier is read on each step and not fixed at birth: the live particle now turns at 2
    // x 10 = 20 degrees per second and gains 5 in a quarter second.
    EXPECT_NEAR(ps->particles()[0].rotation, 90 + 20 * 0.25f, 1e-2);
}

TEST_F(Particles, GravityDragAndSpeedMoveParticles) {
    auto* ps = Make();
    ps->startLifetime = 5;
    ps->startSpeed = 4;
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    // With no angle and no radius the cone shrinks to a line along z, so the whole start speed
    // goes into velocity.z and y is left to gravity alone.
    ps->shape.angle = 0;
    ps->shape.radius = 0;
    ps->gravityModifier = 1;
    ps->Emit(1);
    ps->Simulate(1.0f, false);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.z, 4, 1e-3);  // straight along the cone
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-2);
    EXPECT_NEAR(p.position.z, 4, 1e-2);
    auto* slow = Make("Slow");
    slow->startSpeed = 4;
    slow->startLifetime = 5;
    slow->shape.angle = 0;
    slow->drag = 1;
    slow->Emit(1);
    slow->Simulate(1.0f, false);
    // The bound asks for more than half the speed to be lost in one second. Drag in proportion to
    // speed would leave about 4/e = 1.47, and the slack allows for coarse time steps.
    EXPECT_LT(slow->particles()[0].velocity.z, 2);
}

TEST_F(Particles, StopEitherLetsParticlesFinishOrClearsThem) {
    auto* ps = Make();
    ps->startLifetime = 5;
    ps->emission.rateOverTime = 60;
    ps->Play();
    Frames(30);
    // About 30 particles by now. They live 5 s and the test runs under one, so any later change in
    // the count comes from emission or clearing and not from age.
    int n = ps->particleCount();
    EXPECT_GT(n, 20);
    ps->Stop();
    // By default Stop ends emission only, so the count must hold. The Play that follows adds to
    // the particles still alive and does not start from an empty system.
    Frames(10);
    EXPECT_EQ(ps->particleCount(), n);
    EXPECT_FALSE(ps->isEmitting());
    ps->Play();
    Frames(10);
    EXPECT_GT(ps->particleCount(), n);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, PlayOnAwakeRestartsOnActivationAndDeactivationClears) {
    GameObject* root = GameObject::Create("Effect");
    root->SetActive(false);
    // The parent is inactive, so the system does not start while it is being set up. playOnAwake
    // is left at its default, which the check after activation relies on.
    GameObject* child = GameObject::Create("Sparks", root->transform());
    auto* ps = child->AddComponent<ParticleSystem>();
    ps->startLifetime = 5;
    ps->emission.bursts = {{0, 8}};
    ps->loop = false;
    ps->duration = 1;
    root->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 8);
    root->SetActive(false);
    // Switching off the parent clears the child's particles at once, with no frame in between.
    EXPECT_EQ(ps->particleCount(), 0);
    root->SetActive(true);
    Frames(1);
    // The cycle starts over, so the burst at 0 fires again. The count is 8 and not 16 because the
    // old particles were cleared.
    EXPECT_EQ(ps->particleCount(), 8);
    // A parent's Stop reaches the child system.
    auto* parentPs = root->AddComponent<ParticleSystem>();
    parentPs->playOnAwake = false;
    // The child has 8 live particles at this point, so a count of 0 can only come from the call on
    // the parent.
    parentPs->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, MaxParticlesCapsEmissionAndSeedsRepeat) {
    auto* a = Make("A");
    a->maxParticles = 5;
    a->startLifetime = 5;
    a->Emit(50);
    EXPECT_EQ(a->particleCount(), 5);

    // Two separate systems with the same seed must agree although both run in one process, so the
    // random numbers have to come from each system's own seed and not from a shared generator.
    // Sphere directions and a speed between 1 and 3 give chance something to change.
    auto run = [&](const char* name) {
        auto* ps = Make(name);
        ps->randomSeed = 42;
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->startSpeed = MinMax(1, 3);
        ps->startLifetime = 5;
        ps->Emit(10);
        ps->Simulate(0.3f, false);
        // The lambda's return type is deduced as a plain value, so each run yields its own copy of
        // the particle list.
        return ps->particles();
    };
    auto p1 = run("S1"), p2 = run("S2");
    // Must be fatal, as the loop below uses p1's size to index p2. Positions are compared exactly,
    // with no tolerance.
    ASSERT_EQ(p1.size(), p2.size());
    for (size_t i = 0; i < p1.size(); ++i) EXPECT_EQ(p1[i].position, p2[i].position);
}

// Counts set from code past any sense cost no more than the room left: a huge
// burst or rate used to spin through every particle it could not keep.
TEST_F(Particles, HugeBurstsAndRatesStopAtTheRoomThereIs) {
    auto* burst = Make("Burst");
    burst->maxParticles = 40;
    burst->startLifetime = 5;
    burst->emission.bursts = {{0, INT_MAX}};
    burst->loop = true;
    // Three frames long, so the huge burst comes round again within the ten frames and meets a
    // system that is already full.
    burst->duration = 0.05f;
    burst->Play();
    Frames(10);
    EXPECT_EQ(burst->particleCount(), 40);
    // The request must be cut to the room left, here none. Adding it to the count first would
    // overflow an int, since 40 + INT_MAX does not fit.
    burst->Emit(INT_MAX);
    EXPECT_EQ(burst->particleCount(), 40);

    auto* rate = Make("Rate");
    rate->maxParticles = 1000000000;  // past the system's own cap
    // Six frames, so particles die during the ten frames below and their places are filled again.
    rate->startLifetime = 0.1f;
    rate->loop = true;
    // About 1.7e28 particles owed per frame, far more than an int can hold, so the amount has to
    // be limited before it is converted to a count.
    rate->emission.rateOverTime = 1e30f;
    rate->Play();
    Frames(3);
    EXPECT_EQ(rate->particleCount(), ParticleSystem::kMaxParticles);
    Frames(10);  // they die and the rate refills them, no further
    EXPECT_EQ(rate->particleCount(), ParticleSystem::kMaxParticles);
}

TEST_F(Particles, PausedSystemsStandStill) {
    auto* ps = Make();
    ps->startLifetime = 5;
    ps->startSpeed = 1;
    ps->emission.rateOverTime = 30;
    ps->Play();
    Frames(10);
    int n = ps->particleCount();
    // Held by value, so the later comparison is against the position at the pause and not against
    // the live particle.
    Vector3 pos = ps->particles()[0].position;
    ps->Pause();
    Frames(10);
    EXPECT_EQ(ps->particleCount(), n);
    EXPECT_EQ(ps->particles()[0].position, pos);
    // Play after Pause goes on with the same particles; the count grows from n.
    ps->Play();
    Frames(10);
    EXPECT_GT(ps->particleCount(), n);
}

TEST_F(Particles, ClonesCarryTheModulesAndCanvasQuadsFollowTheParticles) {
    auto tmpl = GameObject::CreateTemplate("Puff");
    auto* ps = tmpl->AddComponent<ParticleSystem>();
    ps->duration = 0.3f;
    ps->emission.bursts = {{0, 6}};
    ps->sizeOverLifetime.enabled = true;
    // The rotation module stays disabled, yet its value must still reach the clone, because code
    // may switch the module on later.
    ps->rotationOverLifetime.zMultiplier = 12;
    GameObject* copy = Instantiate(tmpl.get());
    auto* c = copy->GetComponent<ParticleSystem>();
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->duration, 0.3f);
    ASSERT_EQ(c->emission.bursts.size(), 1u);
    EXPECT_EQ(c->emission.bursts[0].count, 6);
    EXPECT_TRUE(c->sizeOverLifetime.enabled);
    EXPECT_FLOAT_EQ(c->rotationOverLifetime.zMultiplier, 12);
    Frames(1);
    // The clone starts by itself, as playOnAwake is at its default, and fires its own burst at
    // time 0.
    EXPECT_EQ(c->particleCount(), 6);
    DrawList list;
    c->AppendToDrawList(list, Matrix4x4::identity());
    // Six particles make a quad each: 6 x 4 = 24 vertices and 6 x 6 = 36 indices. They share one
    // texture, so they end up in a single command, and with none set that is the default one.
    EXPECT_EQ(list.vertices.size(), 24u);
    EXPECT_EQ(list.indices.size(), 36u);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, ParticleSystem::DefaultTexture());
}

TEST(LineRenderer, PointsWidthsAndColours) {
    RegisterRenderComponents();
    GameObject* g = GameObject::Create("RedLine");
    auto* line = g->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 0);
    line->set_positionCount(2);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {0, 5, 0});
    line->SetPosition(7, {1, 1, 1});  // out of range: ignored
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 5, 0));
    // Reading out of range gives a zero vector, just as writing out of range changes nothing.
    EXPECT_EQ(line->GetPosition(-1), Vector3());
    line->set_positionCount(3);  // grows with copies of the last point
    EXPECT_EQ(line->GetPosition(2), Vector3(0, 5, 0));
    line->set_positionCount(2);

    line->startWidth = 0.2f;
    line->endWidth = 0.1f;
    line->widthMultiplier = 2;
    // Halfway between 0.2 and 0.1 is 0.15, and the multiplier of 2 makes it 0.3.
    EXPECT_NEAR(line->WidthAt(0.5f), 0.3f, 1e-5);
    line->startColor = Color(1, 0, 0, 1);
    line->endColor = Color(1, 0, 0, 0);
    EXPECT_NEAR(line->ColorAt(0.25f).a, 0.75f, 1e-5);

    // Local points follow the object.
    g->transform()->set_position({3, 0, 0});
    // World space is the default: the points are taken as they are, and moving the object by 3
    // does not shift them. Once the flag is off, the same point comes out as (0+3, 5, 0).
    EXPECT_EQ(line->WorldPositions()[1], Vector3(0, 5, 0));
    line->useWorldSpace = false;
    EXPECT_EQ(line->WorldPositions()[1], Vector3(3, 5, 0));

    GameObject* copy = Instantiate(g);
    auto* cl = copy->GetComponent<LineRenderer>();
    EXPECT_EQ(cl->positionCount(), 2);
    EXPECT_FALSE(cl->useWorldSpace);
    EXPECT_FLOAT_EQ(cl->widthMultiplier, 2);
}

// Bursts fire by time whatever order they are listed in.
TEST_F(Particles, BurstsFireInTimeOrderHoweverTheyAreListed) {
    // The same four bursts in three orders. Two share the time 0.25 with different counts, so a
    // list that kept one burst per time would fall short of 5 + 2.
    const std::vector<std::vector<ParticleSystem::Burst>> orders = {
        {{0, 12}, {0.25f, 5}, {0.25f, 2}, {0.4f, 1}},
        {{0.4f, 1}, {0.25f, 5}, {0, 12}, {0.25f, 2}},
        {{0.25f, 2}, {0.4f, 1}, {0.25f, 5}, {0, 12}},
    };
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        auto* ps = Make();
        ps->duration = 1;
        ps->loop = false;
        ps->startLifetime = 10;
        ps->emission.bursts = orders[i];
        ps->Play();
        // The burst at 0 may be listed last. Walking the list in its given order and waiting at
        // the first burst not yet due would leave this count at 0.
        Frames(1);
        EXPECT_EQ(ps->particleCount(), 12);
        Frames(17);  // 0.3 s
        EXPECT_EQ(ps->particleCount(), 12 + 5 + 2);
        Frames(12);  // 0.5 s
        EXPECT_EQ(ps->particleCount(), 12 + 5 + 2 + 1);
        EXPECT_EQ(ps->emission.bursts.size(), orders[i].size()) << "the list itself is left alone";
        // The second order starts with 0.4 and the third with 0.25, so sorting the caller's list
        // in place would put 0 here and fail.
        EXPECT_EQ(ps->emission.bursts[0].time, orders[i][0].time);
        Destroy(ps->gameObject());
        Frames(1);
    }
}

// A gradient reads its keys by time, in whatever order they were given.
TEST(Gradient, KeysInAnyOrderGiveTheSameColours) {
    const GradientKey red{0, Color(1, 0, 0, 1)}, green{0.5f, Color(0, 1, 0, 1)}, blue{1, Color(0, 0, 1, 1)};
    const std::vector<std::vector<GradientKey>> orders = {
        {red, green, blue}, {blue, green, red}, {green, red, blue}, {red, blue, green}};
    // Probes at -1 and 2 lie outside the keys and must give the nearest end colour. Those at 0.25
    // and 0.75 lie halfway between two keys, so 0.25 mixes red and green into (0.5, 0.5, 0).
    struct Probe {
        float t;
        Color want;
    } probes[] = {{-1, red.color},
                  {0, red.color},
                  {0.25f, Color(0.5f, 0.5f, 0, 1)},
                  {0.5f, green.color},
                  {0.75f, Color(0, 0.5f, 0.5f, 1)},
                  {2, blue.color}};
    for (size_t i = 0; i < orders.size(); ++i) {
        Gradient g{orders[i]};
        for (const Probe& p : probes) {
            Color c = g.Evaluate(p.t);
            EXPECT_NEAR(c.r, p.want.r, 1e-5f) << "order " << i << " at " << p.t;
            EXPECT_NEAR(c.g, p.want.g, 1e-5f) << "order " << i << " at " << p.t;
            EXPECT_NEAR(c.b, p.want.b, 1e-5f) << "order " << i << " at " << p.t;
        }
    }
    // With no keys the result is white, which changes nothing when it is multiplied with a start
    // colour.
    EXPECT_EQ(Gradient{}.Evaluate(0.3f), Color::white());
}

}  // namespace
