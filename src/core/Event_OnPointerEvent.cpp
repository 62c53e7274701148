/*
 * Gives an object its pointer-event component, reusing one that is already attached.
 */
#include "core/Event_OnPointerEvent.h"

Event_OnPointerEvent* Event_OnPointerEvent::Add(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* existing = go->GetComponent<Event_OnPointerEvent>()) return existing;
    return go->AddComponent<Event_OnPointerEvent>();
}
