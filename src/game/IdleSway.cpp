/*
 * Adds a sine offset to the local position saved on enable, so the motion does not accumulate.
 */
#include "game/IdleSway.h"

#include <cmath>

#include "engine/Time.h"

void IdleSway::OnEnable() {
    if (target) base_ = target->localPosition();
    phase_ = 0;
}

void IdleSway::OnDisable() {
    if (target) target->set_localPosition(base_);
}

void IdleSway::Update() {
    if (!target || period <= 0) return;
    // Wrapped to one bob, so the phase stays below 1.
    phase_ = std::fmod(phase_ + engine::Time::deltaTime / period, 1.0f);
    float y = amplitude * std::sin(phase_ * 2 * engine::Mathf::PI);
    target->set_localPosition(base_ + engine::Vector3(0, y, 0));
}
