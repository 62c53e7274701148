// Which collider pairs a 3D trigger reports, and that each is told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

struct TriggerLog : Component, ITriggerEnter3D, ITriggerStay3D, ITriggerExit3D {
    std::vector<Collider*> enters, exits;
    int stays = 0;
    void OnTriggerEnter(Collider* other) override { enters.push_back(other); }
    void OnTriggerStay(Collider*) override { ++stays; }
    void OnTriggerExit(Collider* other) override { exits.push_back(other); }
};

class TriggerPairsTest : public testsupport::RuntimeTest {
  protected:
    static void Run(float seconds) {
        int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) Scene::Current().Step(1 / 60.f);
    }
};

// Who meets whom: a trigger never meets the body it rides on (nor another
// trigger riding on it), two static objects never meet, and everything else
// that overlaps does, seen from both sides.
TEST_F(TriggerPairsTest, TriggerPairsMeetUnlessTheyShareABodyOrAreBothStatic) {
    enum class Partner { OwnBodyCollider, TriggerOnOwnBody, TriggerOnOtherBody, DynamicBody, StaticTrigger };
    struct Case {
        const char* name;
        bool sensorOnBody;  // else the sensor is static
        Partner partner;
        bool meet;
    } cases[] = {
        {"own body's collider", true, Partner::OwnBodyCollider, false},
        {"second trigger on the same body", true, Partner::TriggerOnOwnBody, false},
        {"trigger on another body", true, Partner::TriggerOnOtherBody, true},
        {"static trigger and a body", false, Partner::DynamicBody, true},
        {"two static triggers", false, Partner::StaticTrigger, false},
    };
    auto body = [](const char* name, Vector3 at) {
        GameObject* g = GameObject::Create(name);
        g->transform()->set_position(at);
        g->AddComponent<Rigidbody>()->set_useGravity(false);
        return g->AddComponent<BoxCollider>();
    };
    auto trigger = [](const char* name, Transform* parent, Vector3 at) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform()->set_position(at);
        auto* col = g->AddComponent<BoxCollider>();
        col->set_isTrigger(true);
        return col;
    };
    auto met = [](const TriggerLog* log, const Collider* other) {
        return std::count(log->enters.begin(), log->enters.end(), other) > 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshRuntime();
        BoxCollider* carrier = c.sensorOnBody ? body("Carrier", {0, 0, 0}) : nullptr;
        BoxCollider* sensor = trigger("Sensor", carrier ? carrier->transform() : nullptr, {0.2f, 0, 0});
        BoxCollider* partner = nullptr;
        switch (c.partner) {
            case Partner::OwnBodyCollider:
                partner = carrier;  // its box overlaps the sensor
                break;
            case Partner::TriggerOnOwnBody:
                partner = trigger("Second", carrier->transform(), {-0.2f, 0, 0});
                break;
            case Partner::TriggerOnOtherBody:  // the other body itself is well clear
                partner = trigger("Second", body("Other", {0, 3, 0})->transform(), {0.4f, 0, 0});
                break;
            case Partner::DynamicBody:
                partner = body("Other", {0.5f, 0, 0});
                break;
            case Partner::StaticTrigger:
                partner = trigger("Second", nullptr, {0.5f, 0, 0});
                break;
        }
        auto* log = sensor->gameObject()->AddComponent<TriggerLog>();
        auto* partnerLog = partner->gameObject()->AddComponent<TriggerLog>();
        Run(0.1f);
        EXPECT_EQ(met(log, partner), c.meet);
        EXPECT_EQ(met(partnerLog, sensor), c.meet);
    }
}

// A trigger riding on a moving body meets a static marker as it passes, once
// in and once out, and never its own body on the way.
TEST_F(TriggerPairsTest, ACarriedTriggerPassesAMarkerOnce) {
    GameObject* marker = GameObject::Create("Marker");
    marker->transform()->set_position({3, 0, 0});
    auto* markerBox = marker->AddComponent<BoxCollider>();
    GameObject* carrier = GameObject::Create("Carrier");
    auto* rb = carrier->AddComponent<Rigidbody>();
    rb->set_isKinematic(true);
    auto* own = carrier->AddComponent<SphereCollider>();
    GameObject* sensorObj = GameObject::Create("Sensor", carrier->transform());
    auto* sensor = sensorObj->AddComponent<SphereCollider>();
    sensor->set_isTrigger(true);
    sensor->set_radius(0.6f);
    auto* log = sensorObj->AddComponent<TriggerLog>();
    for (int i = 1; i <= 60; ++i) {
        rb->set_position({i * 0.1f, 0, 0});
        Scene::Current().Step(1 / 60.f);
    }
    ASSERT_EQ(log->enters.size(), 1u);
    EXPECT_EQ(log->enters[0], markerBox);
    ASSERT_EQ(log->exits.size(), 1u);
    EXPECT_EQ(log->exits[0], markerBox);
    EXPECT_EQ(std::count(log->enters.begin(), log->enters.end(), own), 0);
}

}  // namespace
