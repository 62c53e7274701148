#pragma once
// On a child of the player's competitor with a trigger collider: warns while
// the competitor touches one of the arena's range markers (objects on the
// layer "movingRang" with a line) and shows that marker's line.
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/physics/Physics3D.h"

class PlayerMovingRange : public engine::Component,
                          public engine::ITriggerEnter3D,
                          public engine::ITriggerExit3D {
  public:
    static constexpr int kTipMatches = 3;  // the HUD tip shows in the first matches only

    engine::Delegate<void(bool)> tipsEent;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
