/*
 * Turns pointer positions into a value and shows that value through the anchors of the fill and
 * handle. A press or drag is measured along clickRect, becomes a 0..1 fraction and passes through
 * set_normalizedValue to Set, which clamps, redraws and then notifies.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

float Slider::Clamp(float v) const {
    // Ordering the limits first allows minValue to be above maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. An inverted range works: from 10 to 0, the value 2.5
    // gives -7.5 / -10 = 0.75.
    if (Mathf::Approximately(minValue, maxValue)) return 0;
    return Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::set_normalizedValue(float n) {
    set_value(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n)));
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    v = Clamp(v);
    // No notification for an unchanged value, but the visuals are refreshed because the limits or
    // direction may have changed.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

// Prefers the handle's parent, then the fill's, as their anchors are fractions of it; the slider's
// own rect is the fallback.
RectTransform* Slider::clickRect() const {
    if (RectTransform* h = handleRect.get())
        if (auto* p = dynamic_cast<RectTransform*>(h->parent())) return p;
    if (RectTransform* f = fillRect.get())
        if (auto* p = dynamic_cast<RectTransform*>(f->parent())) return p;
    return RectTransform::Of(gameObject());
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (RectTransform* f = fillRect.get()) {
        Vector2 mn = f->anchorMin(), mx = f->anchorMax();
        float& lo = a == 0 ? mn.x : mn.y;
        float& hi = a == 0 ? mx.x : mx.y;
        // With n = 0.25 a reversed fill spans 0.75 to 1, a normal one 0 to 0.25.
        if (reversed()) {
            lo = 1 - n;
            hi = 1;
        } else {
            lo = 0;
            hi = n;
        }
        if (!(mn == f->anchorMin())) f->set_anchorMin(mn);
        if (!(mx == f->anchorMax())) f->set_anchorMax(mx);
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 mn = h->anchorMin(), mx = h->anchorMax();
        float p = reversed() ? 1 - n : n;
        (a == 0 ? mn.x : mn.y) = p;
        (a == 0 ? mx.x : mx.y) = p;
        if (!(mn == h->anchorMin())) h->set_anchorMin(mn);
        if (!(mx == h->anchorMax())) h->set_anchorMax(mx);
    }
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // Checked again, since the base handler's early return does not stop this one.
    if (!IsInteractable()) return;
    offset_ = {};
    // Grabbing the handle keeps the grip point; anywhere else jumps there.
    if (RectTransform* h = handleRect.get()) {
        if (RectTransformUtility::RectangleContainsScreenPoint(h, e.position)) {
            Vector2 local;
            if (RectTransformUtility::ScreenPointToLocalPointInRectangle(h, e.position, nullptr, local))
                offset_ = local - h->rect().center();
            // The value stays put on a grip; UpdateDrag later subtracts offset_, so the handle
            // does not jump to centre on the pointer.
            return;
        }
    }
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = clickRect();
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, nullptr, local)) return;
    local = local - offset_;
    Rect r = area->rect();
    const int a = axis();
    float size = a == 0 ? r.width : r.height;
    // An area without extent has no fraction to give.
    if (size <= 0) return;
    // In an area 200 wide with xMin -100, local x = 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Positions beyond the ends stick to 0 or 1.
    float n = Mathf::Clamp01(((a == 0 ? local.x - r.xMin() : local.y - r.yMin())) / size);
    if (reversed()) n = 1 - n;
    set_normalizedValue(n);
}

}  // namespace engine
