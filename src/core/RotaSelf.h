#pragma once
// Spins its object about its own axes: `direction` x `speed` degrees per second.
#include "engine/Component.h"
#include "engine/Math.h"

class RotaSelf : public engine::Component {
  public:
    engine::Vector3 direction{0, 0, 1};
    float speed = 360;

    void Update() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("direction", &RotaSelf::direction);
        f.Field("speed", &RotaSelf::speed);
    }
};
