/*
 * Turns the frame's touches into pointer events on UI objects. Process fits the canvases, lets go
 * of fingers that disappeared, then takes each touch through a raycast, hover, press, drag and
 * release, in that order. What a finger hovers, presses and drags is kept per finger id in the
 * current runtime's state and dropped when the finger lifts. Nothing is processed until Install
 * has run, which the first enabled canvas sees to.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIRenderer.h"

namespace engine {

namespace {

struct PointerState {
    PointerEventData data;
    std::vector<Ref<GameObject>> hovered;  // the hover chain, the hit first
    Ref<GameObject> current;               // the object under the pointer
    // True from Press until Release; Process uses it to tell a continuing touch from a new one.
    bool pressed = false;
    double lastClickTime = -1;
    Ref<GameObject> lastClickObject;
};

}  // namespace

struct detail::EventsState {
    // Keyed by finger id. A std::map keeps references to its entries valid while others come and
    // go, which Process relies on when it holds one across handler calls.
    std::map<int, PointerState> pointers;
    bool installed = false;
    EventSystemSettings settings;
};

namespace {
using State = detail::EventsState;
State& S() {
    return Runtime::Current().events().get();
}

bool Contains(const std::vector<Ref<GameObject>>& chain, const GameObject* g) {
    return std::any_of(chain.begin(), chain.end(), [&](const Ref<GameObject>& r) { return r.get() == g; });
}

std::vector<Ref<GameObject>> ChainOf(GameObject* g) {
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) chain.emplace_back(t->gameObject());
    return chain;
}

void UpdateHover(PointerState& st, GameObject* over) {
    // The chain length is compared as well, so a hit object moved to another depth in the
    // hierarchy gets fresh enter and exit events.
    if (st.current.get() == over && st.hovered.size() == ChainOf(over).size()) return;
    std::vector<Ref<GameObject>> next = ChainOf(over);
    PointerEventData& e = st.data;
    // Exits from the old hit upwards, until the chains meet.
    for (auto& r : std::vector<Ref<GameObject>>(st.hovered)) {
        GameObject* g = r.get();
        if (!g) continue;
        // The chains share everything from the first common ancestor up, so the walk can stop
        // there. Moving from C in A/B/C to D in A/D sends exits to C and B, then an enter to D; A
        // hears nothing.
        if (Contains(next, g)) break;
        EventSystem::Execute<IPointerExitHandler>(g, e, &IPointerExitHandler::OnPointerExit);
    }
    e.pointerEnter = Ref<GameObject>(over);
    for (auto& r : next) {
        GameObject* g = r.get();
        if (!g) continue;
        if (Contains(st.hovered, g)) break;
        EventSystem::Execute<IPointerEnterHandler>(g, e, &IPointerEnterHandler::OnPointerEnter);
    }
    // Replaced only after the enter loop, which needs the old chain to know who was hovered
    // already.
    st.hovered = std::move(next);
    st.current = Ref<GameObject>(over);
}

void Press(PointerState& st, GameObject* over) {
    PointerEventData& e = st.data;
    // The drag threshold is measured from here.
    e.pressPosition = e.position;
    e.delta = {};
    e.dragging = false;
    // Reset before the handlers run, so a handler that clears it affects this press only.
    e.useDragThreshold = true;
    e.eligibleForClick = true;
    e.used = false;
    GameObject* press =
        EventSystem::ExecuteHierarchy<IPointerDownHandler>(over, e, &IPointerDownHandler::OnPointerDown);
    // An object that handles clicks but not pointer-down still becomes the pressed one; Release
    // needs that to send its click.
    if (!press) press = EventSystem::GetEventHandler<IPointerClickHandler>(over);
    // Quick taps on the same object count up.
    const double now = Time::unscaledTime;
    if (press && st.lastClickObject.get() == press && now - st.lastClickTime < 0.3)
        ++e.clickCount;
    else
        e.clickCount = 1;
    e.pointerPress = Ref<GameObject>(press);
    // Looked up apart from the press, so a button inside a scrolling list can be pressed while the
    // list stands ready to drag.
    GameObject* drag = EventSystem::GetEventHandler<IDragHandler>(over);
    e.pointerDrag = Ref<GameObject>(drag);
    if (drag)
        EventSystem::Execute<IInitializePotentialDragHandler>(
            drag, e, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    st.pressed = true;
}

void Drag(PointerState& st) {
    PointerEventData& e = st.data;
    GameObject* drag = e.pointerDrag.get();
    if (!drag) return;
    if (!e.dragging) {
        const float t = S().settings.dragThreshold;
        // Squares are compared to spare a root: with a threshold of 10, a move of (6, 8) gives 100
        // and starts the drag. With useDragThreshold off it starts at once.
        if (!e.useDragThreshold || (e.position - e.pressPosition).sqrMagnitude() >= t * t) {
            EventSystem::Execute<IBeginDragHandler>(drag, e, &IBeginDragHandler::OnBeginDrag);
            e.dragging = true;
        }
    }
    if (!e.dragging) return;
    // A drag takes the pointer away from whatever it pressed.
    if (GameObject* press = e.pointerPress.get(); press && press != drag) {
        // The pressed object gets its pointer-up here and is then forgotten, so Release sends it
        // neither a second one nor a click. An object that is both pressed and dragged keeps its
        // press.
        EventSystem::Execute<IPointerUpHandler>(press, e, &IPointerUpHandler::OnPointerUp);
        e.eligibleForClick = false;
        e.pointerPress.reset();
    }
    // A finger at rest sends no OnDrag, and neither does the frame of the press, whose delta is
    // zero.
    if (e.delta.sqrMagnitude() > 0) EventSystem::Execute<IDragHandler>(drag, e, &IDragHandler::OnDrag);
}

// The order is pointer-up, click, end of drag. The press and drag targets are cleared only
// afterwards, so handlers can still read them from the event data.
void Release(PointerState& st, GameObject* over, bool cancelled) {
    PointerEventData& e = st.data;
    GameObject* press = e.pointerPress.get();
    if (press) EventSystem::Execute<IPointerUpHandler>(press, e, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = EventSystem::GetEventHandler<IPointerClickHandler>(over);
    // The click needs the finger to lift over something whose click handler is the pressed object.
    // Sliding off a button before lifting gives only the pointer-up.
    if (!cancelled && press && press == clickHandler && e.eligibleForClick) {
        EventSystem::Execute<IPointerClickHandler>(press, e, &IPointerClickHandler::OnPointerClick);
        st.lastClickTime = Time::unscaledTime;
        st.lastClickObject = Ref<GameObject>(press);
    }
    if (GameObject* drag = e.pointerDrag.get(); drag && e.dragging)
        EventSystem::Execute<IEndDragHandler>(drag, e, &IEndDragHandler::OnEndDrag);
    e.pointerPress.reset();
    e.pointerDrag.reset();
    e.dragging = false;
    e.eligibleForClick = false;
    st.pressed = false;
}

}  // namespace

void EventSystem::Install() {
    State& s = S();
    if (s.installed) return;
    s.installed = true;
}

void hooks::ProcessUIEvents() {
    // Uses find and tests for null, as there may be no event state at all.
    if (auto* s = Runtime::Current().events().find(); s && s->installed) {
        // Everything one frame's taps change is stored as one: a purchase's skin, selection and
        // gold land together or not at all.
        PlayerPrefs::Transaction together;
        EventSystem::Process();
    }
}

size_t EventSystem::TrackedPointers() {
    auto* s = Runtime::Current().events().find();
    return s ? s->pointers.size() : 0;
}

EventSystemSettings& detail::CurrentEventSettings() {
    return S().settings;
}

void EventSystem::Reset() {
    // Drops the pointers without sending pointer-up or exit events; the settings and the installed
    // flag stay.
    S().pointers.clear();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
    std::vector<RaycastResult> hits;
    std::vector<UISortedCanvas> canvases = CollectUI();
    // Canvases and their elements are both walked backwards from drawing order, so the first hit
    // is the topmost.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const UISortedCanvas& sc = *it;
        // Only a raycaster that is present and switched off blocks hits; a canvas without one
        // takes them.
        if (auto* gr = sc.canvas->GetComponent<GraphicRaycaster>(); gr && !gr->enabled()) continue;
        const Camera* cam = nullptr;
        if (!sc.screenSpace) {
            cam = sc.root->worldCamera.get();
            if (!cam) cam = Camera::main();
            // A world-space canvas cannot be hit without a camera to cast the point through.
            if (!cam) continue;
        }
        for (auto e = sc.elements.rbegin(); e != sc.elements.rend(); ++e) {
            Graphic* g = e->graphic;
            if (!g->raycastTarget || !e->blocksRaycasts) continue;
            RectTransform* rt = g->rectTransform();
            Vector3 world;
            if (!rt || !RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screenPoint, cam, world))
                continue;
            // The rectangle and the graphic's own test work in the graphic's local space, so
            // rotation and scale are already accounted for.
            Vector3 local3 = rt->InverseTransformPoint(world);
            Vector2 local{local3.x, local3.y};
            if (!rt->rect().Contains(local) || !g->IsRaycastLocationValid(local)) continue;
            if (e->clipped) {
                // Clip rectangles are kept in the draw list's space, so the world point is
                // converted before the test. A part of a graphic that is clipped away takes no
                // hits.
                Vector3 lp = sc.toListSpace.MultiplyPoint(world);
                if (!e->clip.Contains({lp.x, lp.y})) continue;
            }
            RaycastResult r;
            r.gameObject = g->gameObject();
            r.graphic = g;
            r.canvas = sc.canvas;
            r.sortingOrder = sc.sortingOrder;
            r.depth = e->depth;
            r.worldPosition = world;
            hits.push_back(r);
        }
    }
    return hits;
}

std::vector<GameObject*> UIRaycast(Vector2 screenPoint) {
    std::vector<GameObject*> out;
    // An object with several hits is listed once, at its topmost place.
    for (auto& h : EventSystem::RaycastAll(screenPoint))
        if (std::find(out.begin(), out.end(), h.gameObject) == out.end()) out.push_back(h.gameObject);
    return out;
}

void EventSystem::Process() {
    // Canvases follow screen size changes even in frames without touches.
    Canvas::FitAll();
    State& s = S();
    // Checked after the fit, so canvases follow the screen even with events switched off.
    if (!s.settings.enabled) return;
    const auto& touches = Input::touches();
    // Pointers that vanished without an end (input reset) are let go quietly.
    for (auto it = s.pointers.begin(); it != s.pointers.end();) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [&](const Touch& t) { return t.fingerId == it->first; });
        if (!present) {
            // Release comes before the hover update, so the pressed object gets its pointer-up
            // before its exit. Passing cancelled means no click.
            Release(it->second, nullptr, true);
            UpdateHover(it->second, nullptr);
            it = s.pointers.erase(it);
        } else {
            ++it;
        }
    }
    // Loops over a copy, so handlers that cause the touch list to change do not disturb it.
    for (const Touch& t : std::vector<Touch>(touches)) {
        PointerState& st = s.pointers[t.fingerId];
        PointerEventData& e = st.data;
        e.pointerId = t.fingerId;
        // Worked out from the position last seen here, before it is overwritten below; a touch not
        // yet pressed has no movement.
        e.delta = st.pressed ? t.position - e.position : Vector2{};
        e.position = t.position;
        auto hits = RaycastAll(t.position);
        GameObject* over = hits.empty() ? nullptr : hits.front().gameObject;
        const bool ending = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        UpdateHover(st, over);
        // A touch first seen when it is already ending still gets a press, so a tap shorter than a
        // frame becomes press, release and click in one pass.
        if (t.phase == TouchPhase::Began || (!st.pressed && ending)) {
            // A finger id that begins again while still held has its old press cancelled first.
            if (st.pressed) Release(st, over, true);
            Press(st, over);
        }
        if (!ending) {
            Drag(st);
            continue;
        }
        // Delivers the last movement before the release, so a drag ends where the finger lifted.
        Drag(st);
        Release(st, over, t.phase == TouchPhase::Canceled);
        // A lifted finger hovers nothing.
        UpdateHover(st, nullptr);
        s.pointers.erase(t.fingerId);
    }
}

// A negative id asks about any pointer. Lifted fingers are no longer tracked, so they do not
// count.
bool EventSystem::IsPointerOverGameObject(int pointerId) {
    for (auto& [id, st] : S().pointers)
        if ((pointerId < 0 || id == pointerId) && st.current) return true;
    return false;
}

GameObject* EventSystem::pressedObject(int pointerId) {
    // Uses find rather than [], which would add an entry for a finger that does not exist; an
    // untracked id gives nullptr.
    auto it = S().pointers.find(pointerId);
    return it == S().pointers.end() ? nullptr : it->second.data.pointerPress.get();
}

GameObject* EventSystem::hoveredObject(int pointerId) {
    auto it = S().pointers.find(pointerId);
    return it == S().pointers.end() ? nullptr : it->second.current.get();
}

}  // namespace engine
