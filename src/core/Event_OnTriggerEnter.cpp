/*
 * Repeated Add calls on one object hand back the same relay, so handlers from different callers
 * share one component until destruction clears them.
 */
#include "core/Event_OnTriggerEnter.h"

Event_OnTriggerEnter* Event_OnTriggerEnter::Add(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* existing = go->GetComponent<Event_OnTriggerEnter>()) return existing;
    return go->AddComponent<Event_OnTriggerEnter>();
}

void Event_OnTriggerEnter::OnDestroy() {
    OnTriggerEnter2DEvent.Clear();
    OnTriggerEnterEvent.Clear();
    OnTriggerStayEvent.Clear();
    OnTriggerExitEvent.Clear();
}
