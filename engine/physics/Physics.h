#pragma once
// Both physics worlds, and the registration of their component types for
// prefabs and cloning.
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"

namespace engine {

// Registers Rigidbody2D, BoxCollider2D, CircleCollider2D, PolygonCollider2D,
// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and HingeJoint by
// those names. Safe to call more than once.
void RegisterPhysicsComponents();

}  // namespace engine
