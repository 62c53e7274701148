/*
 * Eases the hint towards tarPoint each frame, covering a share of the remaining gap.
 */
#include "game/HintFollow.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

void HintFollow::set_IsHintOn(bool on) {
    if (hint) hint->gameObject()->SetActive(on);
    isHintOn = on;
}

void HintFollow::SetHintX(float X) {
    if (!hint) return;
    engine::Vector3 s = hint->localScale();
    hint->set_localScale({X, s.y, s.z});
}

void HintFollow::Update() {
    if (!isHintOn || !hint || !tarPoint) return;
    engine::Vector3 from = hint->position();
    engine::Vector3 to = tarPoint->position();
    if (engine::Vector3::Distance(from, to) < kSnapDistance) return;
    // A frame of 0.02 s covers 0.02 * 10 = 0.2 of the gap, so the hint slows as it nears.
    hint->set_position(engine::Vector3::Lerp(from, to, engine::Time::deltaTime * kFollowRate));
}
