/*
 * Turns pointer events from a relay into joystick state and callbacks. Start measures the radius,
 * the rest position and the pixel-to-canvas scale; OnEnable attaches the handlers and OnDisable
 * takes them off again. During a drag, OnDrag puts the handle under the pointer, derives the
 * knob's place from angle and distance, and publishes the three readings. OnEndDrag returns the
 * pieces to rest and reports the end through BeginJoysticks.
 */
#include "core/JoysticksPanel.h"

#include <cmath>

#include "core/Event_OnPointerEvent.h"
#include "core/GameServices.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"

using engine::PointerEventData;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

using Callback = engine::Delegate<void(PointerEventData&)>;

// Unsigned angle between two directions in degrees; 0 when either is zero.
float UnsignedAngle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    // Guards the division below: a zero vector has no direction and would give NaN.
    if (denom < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1, where acos returns NaN, hence the clamp.
    float cosine = engine::Mathf::Clamp(Vector2::Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(cosine) * engine::Mathf::Rad2Deg;
}

Vector2 Flat(Vector3 v) {
    return {v.x, v.y};
}

// The five (relay delegate, handler) pairs for one mode.
template <class Fn>
void ForEachBinding(Event_OnPointerEvent& relay, JoysticksPanel* self, bool floating, Fn&& fn) {
    // The begin handler is the one binding that depends on the mode: floating also moves the
    // centre under the pointer before announcing the start.
    fn(relay.OnBeginDragEvent, floating ? Callback::Make(self, &JoysticksPanel::OnParentPanelPointEnter)
                                        : Callback::Make(self, &JoysticksPanel::OnBeginDragEvent));
    fn(relay.OnDragEvent, Callback::Make(self, &JoysticksPanel::OnDrag));
    fn(relay.OnEndDragEvent, Callback::Make(self, &JoysticksPanel::OnEndDrag));
    fn(relay.OnPointerClickEvent, Callback::Make(self, &JoysticksPanel::OnOnPointerClick));
    fn(relay.OnPointerEventUpEvent, Callback::Make(self, &JoysticksPanel::OnOnPointerUp));
}

}  // namespace

RectTransform* JoysticksPanel::Centre() const {
    return rectTransform ? rectTransform.get() : RectTransform::Of(gameObject());
}

void JoysticksPanel::Start() {
    if (RectTransform* own = RectTransform::Of(gameObject())) {
        // Half the width of this object's own rectangle, even when rectTransform names another one
        // as the centre.
        radius = 0.5f * own->rect().width;
        oldPos = Vector3(own->anchoredPosition());
    } else {
        engine::Debug::LogError("JoysticksPanel " + gameObject()->name() + ": not on a UI rectangle");
    }

    if (IGameRoot::Root)
        if (engine::GameObject* canvas = IGameRoot::Root->RootCanvas())
            canvasRect = engine::Ref<RectTransform>(RectTransform::Of(canvas));

    // Taken once: a later resolution change is not followed.
    engine::Camera* cam = engine::Camera::main();
    float pixelW = static_cast<float>(cam ? cam->pixelWidth() : engine::Screen::width());
    float pixelH = static_cast<float>(cam ? cam->pixelHeight() : engine::Screen::height());
    if (RectTransform* canvas = canvasRect.get(); canvas && pixelW > 0 && pixelH > 0) {
        engine::Rect r = canvas->rect();
        // Canvas units per screen pixel: a canvas 1920 wide on 960 pixels gives 2, so a pointer at
        // pixel 100 lands at canvas x 200.
        xSreenWRadio = r.width / pixelW;
        yScreenHRadio = r.height / pixelH;
    } else {
        engine::Debug::LogWarning("JoysticksPanel: no canvas rectangle; screen pixels used as canvas units");
        xSreenWRadio = 1;
        yScreenHRadio = 1;
    }
}

void JoysticksPanel::OnEnable() {
    engine::Transform* parent = transform()->parent();
    engine::GameObject* target = isMove ? (parent ? parent->gameObject() : nullptr) : gameObject();
    if (!target) {
        engine::Debug::LogError("JoysticksPanel " + gameObject()->name() +
                                ": floating mode needs a parent panel");
        return;
    }
    Event_OnPointerEvent* relay = Event_OnPointerEvent::Add(target);
    ForEachBinding(*relay, this, isMove, [](Callback& slot, const Callback::Handler& h) {
        // Skips a handler that is already attached, so enabling again cannot make one event call
        // it twice.
        if (!slot.Contains(h)) slot.Add(h);
    });
    // Remembers the relay actually used, so OnDisable detaches from that one even if isMove or the
    // parent has changed since.
    listening_ = engine::Ref<Event_OnPointerEvent>(relay);
}

void JoysticksPanel::OnDisable() {
    Event_OnPointerEvent* relay = listening_.get();
    listening_.reset();
    if (!relay) return;
    // Both modes' begin handlers: isMove may have changed while enabled.
    ForEachBinding(*relay, this, isMove, [](Callback& slot, const Callback::Handler& h) { slot.Remove(h); });
    ForEachBinding(*relay, this, !isMove, [](Callback& slot, const Callback::Handler& h) { slot.Remove(h); });
}

void JoysticksPanel::TransfomToUguiPos(RectTransform* target) {
    if (!target) return;
    // The pointer is in screen pixels from the top-left; the canvas counts up from the bottom-left.
    // The canvas starts where the screen's column does.
    Vector2 p = engine::Screen::ToBottomLeft(engine::Input::mousePosition());
    // The column offset is in pixels, so it comes off before the scaling to canvas units.
    p.x -= static_cast<float>(engine::Screen::columnX());
    target->set_anchoredPosition({p.x * xSreenWRadio, p.y * yScreenHRadio});
}

void JoysticksPanel::OnBeginDragEvent(PointerEventData&) {
    BeginJoysticks.Invoke(true);
}

void JoysticksPanel::OnParentPanelPointEnter(PointerEventData&) {
    TransfomToUguiPos(Centre());
    BeginJoysticks.Invoke(true);
}

void JoysticksPanel::OnDrag(PointerEventData&) {
    RectTransform* handle = handlerbarRect.get();
    RectTransform* knob = barRect.get();
    RectTransform* centre = Centre();
    if (!handle || !knob || !centre) return;

    // Direction to where the previous step left the handle.
    Vector2 d = Flat(handle->localPosition() - centre->localPosition()).normalized();
    float theta = UnsignedAngle(d, {0, 1});
    // The unsigned angle cannot tell left from right, so the sign of x decides: (1, 0) gives 90,
    // (-1, 0) gives 360 - 90 = 270. Straight up, or a handle exactly on the centre, has x = 0 and
    // gives 360, not 0.
    float a = d.x > 0 ? theta : 360.0f - theta;

    // Moved after the angle is taken, so the knob combines the previous step's direction with the
    // current distance.
    TransfomToUguiPos(handle);

    float r = Vector2::Distance(handle->anchoredPosition(), centre->anchoredPosition());
    if (r >= radius) r = radius;
    float rad = a * 0.017453292f;
    // Sine goes with x and cosine with y because the angle runs clockwise from up: at 90 degrees
    // and r = 50 the knob sits at about (50, 0) from the centre.
    knob->set_anchoredPosition(centre->anchoredPosition() + Vector2{r * std::sin(rad), r * std::cos(rad)});

    angle_ = a;
    if (radius > 0) {
        // Read from the handle, so with radius 100 a pointer 150 to the right gives 1.5; the
        // vertical value comes from the knob, which stops at the radius.
        horizontal_ = (handle->localPosition().x - centre->localPosition().x) / radius;
        vertical_ = (knob->localPosition().y - centre->localPosition().y) / radius;
    } else {
        horizontal_ = 0;
        vertical_ = 0;
    }
    // All three values are stored before the first callback, so a subscriber that reads the
    // accessors sees one consistent step.
    UpdateAngle.Invoke(angle_);
    UpdateVertical.Invoke(vertical_);
    UpdateHorizontal.Invoke(horizontal_);
}

void JoysticksPanel::OnEndDrag(PointerEventData&) {
    RectTransform* handle = handlerbarRect.get();
    RectTransform* knob = barRect.get();
    if (handle) handle->set_localPosition(Vector3::zero());
    if (knob) knob->set_localPosition(Vector3::zero());
    // The readings drop to zero without an Update callback, and angle_ keeps its last value;
    // subscribers learn of the release from BeginJoysticks(false).
    horizontal_ = 0;
    vertical_ = 0;
    if (isMove) {
        // In floating mode the anchored rest position from Start replaces the local zero set
        // above, for the centre as well.
        Vector2 home = Flat(oldPos);
        if (RectTransform* centre = Centre()) centre->set_anchoredPosition(home);
        if (handle) handle->set_anchoredPosition(home);
        if (knob) knob->set_anchoredPosition(home);
    }
    BeginJoysticks.Invoke(false);
}

void JoysticksPanel::OnOnPointerUp(PointerEventData&) {
    // OnEndDrag also sends false, so a subscriber must accept it more than once per gesture.
    BeginJoysticks.Invoke(false);
}

void JoysticksPanel::OnOnPointerClick(PointerEventData& e) {
    OnPointEnter.Invoke(e);
}
