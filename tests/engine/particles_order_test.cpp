// Burst lists and gradient keys are read by time, whatever order they were
// given in, and are left as they were given.
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Render.h"

using namespace engine;

namespace {

// Builds one particle system in a known state, steps the scene frame by frame and compares live
// particle counts, then samples gradients built from shuffled keys. Make supplies a system that
// emits nothing by itself, and Frames advances it by whole sixtieths of a second. The fixture
// resets the shared clock before and after each particle test, while the gradient test needs no
// scene.
class ParticleOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterRenderComponents();
        Time::Reset();
    }
    void TearDown() override {
        Scene::Current().Clear(true);
        Time::Reset();
    }
    static ParticleSystem* Make() {
        GameObject* g = GameObject::Create("Fx");
        // Kept inactive until playOnAwake, the seed and the rate are set, so activation already
        // sees the final values.
        g->SetActive(false);
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->randomSeed = 7;
        ps->emission.rateOverTime = 0;
        g->SetActive(true);
        return ps;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Scene::Current().Step(1.0f / 60.0f);
    }
};

// Bursts fire by time whatever order they are listed in.
TEST_F(ParticleOrder, BurstsFireInTimeOrderHoweverTheyAreListed) {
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
        // Longer than the whole run, so no particle dies and each count is the sum of the bursts
        // fired so far.
        ps->startLifetime = 10;
        ps->emission.bursts = orders[i];
        ps->Play();
        Frames(1);
        EXPECT_EQ(ps->particleCount(), 12);
        // 18 frames in all: past both bursts at 0.25 s, short of the one at 0.4 s.
        Frames(17);  // 0.3 s
        EXPECT_EQ(ps->particleCount(), 12 + 5 + 2);
        Frames(12);  // 0.5 s
        EXPECT_EQ(ps->particleCount(), 12 + 5 + 2 + 1);
        EXPECT_EQ(ps->emission.bursts.size(), orders[i].size()) << "the list itself is left alone";
        // The size alone would not notice a list sorted in place; the first time does, being 0.4
        // in the second order.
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
    struct Probe {
        float t;
        // Times outside the keys clamp to the end colours. At 0.25 the sample is halfway from red
        // at 0 to green at 0.5, hence half of each.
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
    // With no keys there is nothing to blend, and the result is white.
    EXPECT_EQ(Gradient{}.Evaluate(0.3f), Color::white());
}

}  // namespace
