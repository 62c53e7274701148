/*
 * Reacts to trigger contacts with range markers: entering raises the tip and draws the marker's
 * line, leaving undoes both. The tip depends on the stored game count, the line does not.
 */
#include "game/PlayerMovingRange.h"

#include "data/UserData.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/render/LineRenderer.h"

namespace {
bool IsRangeMarker(engine::Collider* other) {
    return other && other->gameObject()->layer() == engine::LayerMask::NameToLayer("movingRang");
}
bool ShowsTip() {
    return UserData::Instance().Get(GameInfo::NumGames) <= PlayerMovingRange::kTipMatches;
}
}  // namespace

void PlayerMovingRange::OnTriggerEnter(engine::Collider* other) {
    if (!IsRangeMarker(other)) return;
    if (ShowsTip() && tipsEent) tipsEent(true);
    auto* line = other->GetComponent<engine::LineRenderer>();
    if (!line) return;
    engine::Vector3 p = line->GetPosition(1);
    engine::Vector3 closest = other->ClosestPoint(transform()->position());
    // Only the height of point 1 changes, to one unit below the marker's closest point: a closest
    // y of 2.5 gives 1.5.
    line->SetPosition(1, {p.x, closest.y - 1, p.z});
    line->set_enabled(true);
}

void PlayerMovingRange::OnTriggerExit(engine::Collider* other) {
    if (!IsRangeMarker(other)) return;
    if (ShowsTip() && tipsEent) tipsEent(false);
    if (auto* line = other->GetComponent<engine::LineRenderer>()) line->set_enabled(false);
}
