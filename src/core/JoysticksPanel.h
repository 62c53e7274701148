#pragma once
// The on-screen joystick the player aims with. Three UI rectangles: the base
// (`rectTransform`, the centre), the handle that follows the finger exactly
// (`handlerbarRect`) and the knob that follows the handle's direction but
// stays within `radius` of the centre (`barRect`).
//
// Layout it expects: the three rectangles are siblings, anchored at the
// bottom-left corner of a panel that fills the canvas, so an anchored
// position is a canvas point; the panel's pivot sits where the knob rests
// (local zero). In floating mode (`isMove`) the joystick listens on that
// panel and re-centres wherever a drag begins.
//
// Input comes through the pointer-event relay on the listening object (its
// handlers are attached on enable and taken off on disable).
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

class Event_OnPointerEvent;

class JoysticksPanel : public engine::Component {
  public:
    // Editor data.
    bool isMove = false;
    engine::Ref<engine::RectTransform> handlerbarRect;
    engine::Ref<engine::RectTransform> barRect;
    engine::Ref<engine::RectTransform> rectTransform;  // the centre; this object's own when left empty

    // Taken at start.
    engine::Vector3 oldPos;
    float radius = 0;
    // The root canvas: the game root's (IGameRoot::RootCanvas); one assigned
    // beforehand is kept when the root has none.
    engine::Ref<engine::RectTransform> canvasRect;
    float yScreenHRadio = 1;
    float xSreenWRadio = 1;

    // Callbacks, single subscriber each; unset ones are skipped.
    engine::Delegate<void(bool)> BeginJoysticks;
    engine::Delegate<void(float)> UpdateHorizontal;
    engine::Delegate<void(float)> UpdateVertical;
    engine::Delegate<void(float)> UpdateAngle;
    engine::Delegate<void(engine::PointerEventData&)> OnPointEnter;

    // Pointer offset in radii (not clamped), knob height in radii (-1..1),
    // knob direction in degrees clockwise from up (above 0, up to 360).
    float Horizontal() const { return horizontal_; }
    float Vertical() const { return vertical_; }
    float Angle() const { return angle_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Pointer handlers (attached to the relay).
    void OnBeginDragEvent(engine::PointerEventData& e);
    void OnParentPanelPointEnter(engine::PointerEventData& e);
    void OnDrag(engine::PointerEventData& e);
    void OnEndDrag(engine::PointerEventData& e);
    void OnOnPointerUp(engine::PointerEventData& e);
    void OnOnPointerClick(engine::PointerEventData& e);

    // Puts a rectangle under the current pointer (the primary touch), in canvas units.
    void TransfomToUguiPos(engine::RectTransform* target);

    // Whether its handlers are on a relay now (tests, tools).
    Event_OnPointerEvent* listening() const { return listening_.get(); }

    template <class F>
    static void Reflect(F& f) {
        f.Field("isMove", &JoysticksPanel::isMove);
        f.Field("handlerbarRect", &JoysticksPanel::handlerbarRect);
        f.Field("barRect", &JoysticksPanel::barRect);
        f.Field("rectTransform", &JoysticksPanel::rectTransform);
    }

  private:
    float horizontal_ = 0;
    float vertical_ = 0;
    float angle_ = 0;
    engine::Ref<Event_OnPointerEvent> listening_;

    engine::RectTransform* Centre() const;
};
