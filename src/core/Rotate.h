#pragma once
// Turns its object about the y axis at 100 degrees per second, from the Euler
// angles it had when it started.
#include "engine/Component.h"
#include "engine/Math.h"

class Rotate : public engine::Component {
  public:
    engine::Vector3 angle;  // Euler angles, taken at start and advanced every frame

    void Start() override;
    void Update() override;
};
