#pragma once
// The aim hint under the player's brick: trails a target point of the
// competitor and is sized to the shape in hand.
#include "engine/Component.h"
#include "engine/Transform.h"

class HintFollow : public engine::Component {
  public:
    static constexpr float kSnapDistance = 0.02f;
    static constexpr float kFollowRate = 10.0f;

    bool isHintOn = false;
    engine::Ref<engine::Transform> hint;      // set in the template
    engine::Ref<engine::Transform> tarPoint;  // set in the template

    bool IsHintOn() const { return isHintOn; }
    void set_IsHintOn(bool on);
    void SetHintX(float X);

    void Update() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("hint", &HintFollow::hint);
        f.Field("tarPoint", &HintFollow::tarPoint);
    }
};
