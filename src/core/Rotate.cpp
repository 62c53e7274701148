/*
 * Advances a stored angle and writes it back whole, so rotation set elsewhere after Start is
 * overwritten on the next update.
 */
#include "core/Rotate.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void Rotate::Start() {
    angle = transform()->eulerAngles();
}

void Rotate::Update() {
    angle.y += engine::Time::deltaTime * 100.0f;
    transform()->set_eulerAngles(angle);
}
