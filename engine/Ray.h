#pragma once
// A half-line from an origin along a direction. Cameras make them from screen
// points; the physics ray casts take them.
#include "engine/Math.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};  // unit length when made through the constructor

    constexpr Ray() = default;
    // The direction is normalised; a zero direction stays zero.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}

    // The point `distance` units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
