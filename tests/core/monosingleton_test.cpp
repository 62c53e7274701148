/*
 * Checks how the singleton component finds or makes its one instance. An instance already placed
 * in the scene is adopted without Init, whether its object is active or not; with none there, the
 * first Instance() call makes an object, runs Awake and then counts one Init. Probe records both
 * calls, and the tests step or clear the scene to see when a destroyed instance is forgotten.
 */
#include <gtest/gtest.h>

#include "core/MonoSingletion.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/runtime_test.h"

namespace {

class Probe : public MonoSingletion<Probe> {
  public:
    static constexpr const char* kTypeName = "Probe";
    static inline int inits = 0;
    int awakes = 0;
    void Awake() override { ++awakes; }

  protected:
    void Init() override { ++inits; }
};

class MonoSingletionTest : public testsupport::RuntimeTest {
  protected:
    // The counter is static and outlives each test, so it must start from zero for the exact
    // counts below to hold.
    void SetUp() override { Probe::inits = 0; }
};

class PlacedProbe : public MonoSingletionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlacedProbe, IsAdoptedWithoutInit) {
    engine::GameObject* placedGo = engine::GameObject::Create("Placed");
    Probe* placed = placedGo->AddComponent<Probe>();
    placedGo->SetActive(GetParam());

    // Adding the component registers nothing, even on an active object: the instance is known only
    // after Instance() has looked for it.
    EXPECT_FALSE(Probe::HasInstance());
    EXPECT_EQ(Probe::Instance(), placed);
    EXPECT_EQ(Probe::Instance(), placed);
    EXPECT_TRUE(Probe::HasInstance());
    EXPECT_EQ(Probe::inits, 0);
    EXPECT_EQ(engine::FindObjectsOfType<Probe>(true).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(MonoSingletion, PlacedProbe, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Active" : "Inactive";
                         });

TEST_F(MonoSingletionTest, MadeOnDemandWithInitOnce) {
    Probe* p = Probe::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject()->name(), "Probe");
    // No frame has been stepped yet, so Awake ran inside Instance() itself.
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(Probe::inits, 1);

    EXPECT_EQ(Probe::Instance(), p);
    engine::Scene::Current().Step(1 / 60.f);
    EXPECT_EQ(Probe::Instance(), p);
    EXPECT_EQ(Probe::inits, 1);
    EXPECT_EQ(engine::FindObjectsOfType<Probe>(true).size(), 1u);
}

TEST_F(MonoSingletionTest, DestroyedInstanceIsReplaced) {
    Probe* first = Probe::Instance();
    int firstId = first->gameObject()->GetInstanceID();
    engine::Destroy(first->gameObject());
    EXPECT_EQ(Probe::Instance(), first);  // destruction waits for the end of the frame
    engine::Scene::Current().Step(1 / 60.f);

    EXPECT_FALSE(Probe::HasInstance());
    Probe* second = Probe::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsAlive());
    EXPECT_NE(second->gameObject()->GetInstanceID(), firstId);
    // One Init for each instance made on demand.
    EXPECT_EQ(Probe::inits, 2);
}

TEST_F(MonoSingletionTest, ClearingTheSceneForgetsTheInstance) {
    Probe::Instance();
    engine::Scene::Current().Clear(true);
    EXPECT_FALSE(Probe::HasInstance());
    engine::GameObject* placedGo = engine::GameObject::Create("Placed");
    Probe* placed = placedGo->AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), placed);
    // The one Init belongs to the instance made before the clear; the adopted one adds none.
    EXPECT_EQ(Probe::inits, 1);
}

}  // namespace
