/*
 * Registers the 2D and 3D physics component types with the type registry, each under a fixed
 * string name.
 */
#include "engine/physics/Physics.h"

#include "engine/Reflection.h"

namespace engine {

void RegisterPhysicsComponents() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a later call returns at once and no type is registered a
    // second time.
    done = true;
    TypeRegistry::Register<Rigidbody2D>("Rigidbody2D");
    TypeRegistry::Register<BoxCollider2D>("BoxCollider2D");
    TypeRegistry::Register<CircleCollider2D>("CircleCollider2D");
    TypeRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
    TypeRegistry::Register<Rigidbody>("Rigidbody");
    TypeRegistry::Register<BoxCollider>("BoxCollider");
    TypeRegistry::Register<SphereCollider>("SphereCollider");
    TypeRegistry::Register<CapsuleCollider>("CapsuleCollider");
    TypeRegistry::Register<HingeJoint>("HingeJoint");
}

}  // namespace engine
