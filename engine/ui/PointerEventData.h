#pragma once
// What a pointer notification carries: where the pointer is, where it went
// down, how far it moved since the last event, and which objects it concerns.
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // screen pixels, origin top-left
    Vector2 pressPosition;  // where the pointer went down
    Vector2 delta;          // movement since the previous event
    bool dragging = false;
    int clickCount = 0;
    Ref<GameObject> pointerEnter;  // object under the pointer
    Ref<GameObject> pointerPress;  // object that received the down
    Ref<GameObject> pointerDrag;   // object receiving drag events
    bool used = false;
    // Drags start only past the event system's threshold; a handler may switch
    // that off in OnInitializePotentialDrag (sliders follow the finger at once).
    bool useDragThreshold = true;
    bool eligibleForClick = false;
    void Use() { used = true; }
};

// Components that want pointer notifications implement the ones they need;
// the event system finds them on the object hit by the UI raycast.
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Sent to the object that would be dragged, when the pointer goes down.
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};

}  // namespace engine
