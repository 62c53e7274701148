#pragma once
// The event system: each frame (early, before any Update) it reads the touches
// from Input, hit-tests the canvases and sends pointer notifications to the
// components that implement the handler interfaces of PointerEventData.h.
//
// - Enter/exit go to every object from the hit up to where the old and new
//   hover chains meet.
// - Down, up, click, begin drag, drag and end drag bubble: they go to the
//   first object, from the hit upwards, with an enabled handler for them.
// - A click is sent when the pointer goes up over the object that took the
//   down, unless a drag began in between.
// - A drag begins once the pointer has moved dragThreshold pixels from where
//   it went down (at once when the drag target switched the threshold off);
//   the object that took the down then gets its up and no click.
#include <map>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Setting.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class GameObject;
class Graphic;
class Canvas;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas it sorts with
    int sortingOrder = 0;
    int depth = 0;
    Vector3 worldPosition;
};

// The event system's settings in one runtime; the values here are where every runtime starts.
struct EventSystemSettings {
    // Pixels a pointer must move before a drag begins.
    float dragThreshold = 10;
    // Off: no notifications are sent (touches still reach Input).
    bool enabled = true;
};

namespace detail {
EventSystemSettings& CurrentEventSettings();
}

template <auto F>
using EventSystemSetting = Setting<F, &detail::CurrentEventSettings>;

class EventSystem {
  public:
    static inline EventSystemSetting<&EventSystemSettings::dragThreshold> dragThreshold;
    static inline EventSystemSetting<&EventSystemSettings::enabled> enabled;

    // Adds the per-frame system to the scene (once; canvases do it when enabled).
    static void Install();
    // One frame of pointer handling (what the system runs).
    static void Process();
    // Forgets every pointer (scene changes), without notifications.
    static void Reset();
    // Pointers the system follows (pressed, hovering or remembered for a double click).
    static size_t TrackedPointers();

    // Everything under the point, the first hit first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    // Whether a pointer (any when -1) is over a UI object that takes hits.
    static bool IsPointerOverGameObject(int pointerId = -1);
    // The object the pointer went down on, for tests and tools.
    static GameObject* pressedObject(int pointerId = 0);
    static GameObject* hoveredObject(int pointerId = 0);

    // Sends one notification to the enabled handlers on g; false when it has none.
    template <class Handler>
    static bool Execute(GameObject* g, PointerEventData& e, void (Handler::*fn)(PointerEventData&));
    // The first object from g upwards with an enabled handler, or nullptr.
    template <class Handler>
    static GameObject* GetEventHandler(GameObject* g);
    // Execute on that object; returns it.
    template <class Handler>
    static GameObject* ExecuteHierarchy(GameObject* g, PointerEventData& e,
                                        void (Handler::*fn)(PointerEventData&));
};

// The objects under a screen point (render-target pixels, origin top-left),
// topmost first: what game code asks when it wants to know whether a touch
// landed on the UI.
std::vector<GameObject*> UIRaycast(Vector2 screenPoint);

}  // namespace engine

#include "engine/GameObject.h"

namespace engine {

template <class Handler>
bool EventSystem::Execute(GameObject* g, PointerEventData& e, void (Handler::*fn)(PointerEventData&)) {
    if (!g || g->IsDestroyed() || !g->activeInHierarchy()) return false;
    std::vector<Ref<Component>> targets;
    for (auto& c : g->components())
        if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) (dynamic_cast<Handler*>(c)->*fn)(e);
    return !targets.empty();
}

template <class Handler>
GameObject* EventSystem::GetEventHandler(GameObject* g) {
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return o;
    }
    return nullptr;
}

template <class Handler>
GameObject* EventSystem::ExecuteHierarchy(GameObject* g, PointerEventData& e,
                                          void (Handler::*fn)(PointerEventData&)) {
    GameObject* h = GetEventHandler<Handler>(g);
    if (h) Execute<Handler>(h, e, fn);
    return h;
}

}  // namespace engine
