#pragma once
// Relays the UI toolkit's pointer notifications on this object to plain
// callback fields, so code can attach handlers at run time (the joystick
// does). Each notification is forwarded with its event data when its
// callback is set.
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/ui/PointerEventData.h"

class Event_OnPointerEvent : public engine::Component,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerExitHandler,
                             public engine::IBeginDragHandler,
                             public engine::IPointerClickHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler {
  public:
    using Callback = engine::Delegate<void(engine::PointerEventData&)>;

    Callback OnPointerEventUpEvent;
    Callback OnPointerEnterEvent;
    Callback OnPointerEventExitEvent;
    Callback OnBeginDragEvent;
    Callback OnPointerClickEvent;
    Callback OnDragEvent;
    Callback OnEndDragEvent;

    // The relay already on the object, or a new one; nullptr for no object.
    static Event_OnPointerEvent* Add(engine::GameObject* go);

    bool WantsUpdates() const override { return false; }

    void OnPointerEnter(engine::PointerEventData& e) override { OnPointerEnterEvent.Invoke(e); }
    void OnPointerUp(engine::PointerEventData& e) override { OnPointerEventUpEvent.Invoke(e); }
    void OnPointerExit(engine::PointerEventData& e) override { OnPointerEventExitEvent.Invoke(e); }
    void OnBeginDrag(engine::PointerEventData& e) override { OnBeginDragEvent.Invoke(e); }
    void OnPointerClick(engine::PointerEventData& e) override { OnPointerClickEvent.Invoke(e); }
    void OnDrag(engine::PointerEventData& e) override { OnDragEvent.Invoke(e); }
    void OnEndDrag(engine::PointerEventData& e) override { OnEndDragEvent.Invoke(e); }
};
