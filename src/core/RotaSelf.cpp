/*
 * Adds a rotation step each frame, scaled by frame time so the speed doesn't depend on the frame
 * rate.
 */
#include "core/RotaSelf.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void RotaSelf::Update() {
    engine::Vector3 step = direction * (engine::Time::deltaTime * speed);
    engine::Transform* t = transform();
    // Multiplying on the right turns about the object's own axes, not its parent's.
    t->set_localRotation(t->localRotation() * engine::Quaternion::Euler(step));
}
