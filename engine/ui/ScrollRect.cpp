/*
 * Scrolls content by writing its anchored position, from drags, from a per-frame glide or spring,
 * and from the normalized setters. All three end in SetContentAnchoredPosition, which respects the
 * enabled axes and raises onValueChanged. ContentBounds measures the content in the view's space,
 * and CalculateOffset turns that into the correction needed to cover the view. OnBeginDrag stores
 * the start points that OnDrag works from, while LateUpdate samples velocity during the drag so
 * the content can glide after OnEndDrag.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
// Critically damped spring towards target (the usual smooth-damp step).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when smoothTime is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // No overshoot past the target.
    if ((target - current > 0) == (out > target)) {
        // Landing exactly on the target also leaves the velocity at 0, so the spring comes to
        // rest.
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

float& Axis(Vector2& v, int a) {
    return a == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int a) {
    return a == 0 ? v.x : v.y;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return RectTransform::Of(gameObject());
}

// The result grows with the pull but stays below viewSize, and it keeps the sign of overStretch.
// Pulling 100 past a view of 200 gives (1 - 1 / 1.275) × 200, about 43.
float ScrollRect::RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    Bounds b;
    if (!view || !c) return b;
    Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    // Going through world space accounts for scale and rotation anywhere between the content and
    // the view.
    Matrix4x4 toView = view->worldToLocalMatrix() * c->localToWorldMatrix();
    for (auto& corner : c->GetLocalCorners()) {
        Vector3 p = toView.MultiplyPoint(corner);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    // Content smaller than the view sits by its pivot instead of floating freely.
    Rect vr = view->rect();
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        float size = Axis(mx, a) - Axis(mn, a);
        float vs = Axis(vr.size(), a);
        // Pads the box up to the view's size, split by the pivot. With a view 200 high, content
        // 100 high and pivot y = 1, the minimum drops by 100 and the maximum stays, so the content
        // rests against the top edge.
        if (size < vs) {
            float diff = vs - size;
            Axis(mn, a) -= diff * Axis(pivot, a);
            Axis(mx, a) += diff * (1 - Axis(pivot, a));
        }
    }
    b.min = mn;
    b.max = mx;
    return b;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    RectTransform* view = viewRect();
    if (!view || !content) return offset;
    Bounds b = ContentBounds();
    Rect vr = view->rect();
    for (int a = 0; a < 2; ++a) {
        if (a == 0 ? !horizontal : !vertical) continue;
        float mn = Axis(b.min, a) + Axis(delta, a);
        float mx = Axis(b.max, a) + Axis(delta, a);
        float vmn = Axis(vr.min(), a), vmx = Axis(vr.max(), a);
        // Padding makes the box at least as large as the view, so beyond rounding only one side
        // can show a gap. If the view starts at 0 and the content would start at 30, the offset is
        // -30. The small tolerance keeps rounding noise from counting as a gap.
        if (mn > vmn + 1e-4f)
            Axis(offset, a) = vmn - mn;
        else if (mx < vmx - 1e-4f)
            Axis(offset, a) = vmx - mx;
    }
    return offset;
}

// The one place that moves the content. A switched-off axis keeps its current coordinate, and an
// unchanged position raises no event.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p == cur) return;
    c->set_anchoredPosition(p);
    // Invoked after the move, so listeners receive the new normalized position.
    onValueChanged.Invoke(normalizedPosition());
}

// Ends the drag too, so that drag events arriving after re-enabling are ignored until a new
// OnBeginDrag.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

// A press stops gliding content even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    RectTransform* view = viewRect();
    // From where the finger went down, so the content stays under it.
    if (!view || !RectTransformUtility::ScreenPointToLocalPointInRectangle(view, e.pressPosition, nullptr,
                                                                           pointerStart_))
        return;
    // Set only once the press point has been mapped; OnDrag measures from this fixed pair of start
    // points, so errors do not build up from event to event.
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    RectTransform* view = viewRect();
    Vector2 local;
    if (!view || !RectTransformUtility::ScreenPointToLocalPointInRectangle(view, e.position, nullptr, local))
        return;
    // Pointer movement in view units, turned into the content parent's units.
    Vector2 pointerDelta = local - pointerStart_;
    // Transformed as a vector, not a point: only the movement matters, so the translation of the
    // matrices must stay out.
    Vector3 wd = view->localToWorldMatrix().MultiplyVector(Vector3(pointerDelta));
    Transform* cp = content->parent();
    Vector3 pd = cp ? cp->worldToLocalMatrix().MultiplyVector(wd) : wd;
    Vector2 position = contentStart_ + Vector2{pd.x, pd.y};
    // The offset is worked out for the wanted position, not the present one. Adding it puts the
    // content exactly at the edge; an unrestricted view gets zero and moves freely.
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect vr = view->rect();
        // Gives back part of the overshoot. Dragged 30 past the edge of a 200 wide view, offset.x
        // is -30 and RubberDelta about -15.2, so the content ends up roughly 15.2 past the edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, vr.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, vr.height);
    }
    SetContentAnchoredPosition(position);
}

// The velocity is left as it is, for LateUpdate to glide on.
void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime;
    // dt is a divisor further down.
    if (dt <= 0) return;
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // The spring takes precedence over the glide on an axis that is out of bounds, and
            // starts from the glide's speed so the handover is smooth.
            if (movementType == MovementType::Elastic && Axis(offset, a) != 0) {
                float speed = Axis(velocity_, a);
                Axis(position, a) =
                    SmoothDamp(Axis(position, a), Axis(position, a) + Axis(offset, a), speed, elasticity, dt);
                // Speeds under one unit per second are cut to 0, otherwise the motion would only
                // fade and never finish.
                if (std::fabs(speed) < 1) speed = 0;
                Axis(velocity_, a) = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 100 falls to about 36.7 after half a second and 13.5 after a whole one.
                Axis(velocity_, a) *= std::pow(decelerationRate, dt);
                if (std::fabs(Axis(velocity_, a)) < 1) Axis(velocity_, a) = 0;
                Axis(position, a) += Axis(velocity_, a) * dt;
            } else {
                Axis(velocity_, a) = 0;
            }
        }
        // Limits the new position before it is written, and kills the speed on an axis that hit
        // its edge.
        if (movementType == MovementType::Clamped) {
            Vector2 o = CalculateOffset(position - c->anchoredPosition());
            position += o;
            if (o.x != 0) velocity_.x = 0;
            if (o.y != 0) velocity_.y = 0;
        }
        SetContentAnchoredPosition(position);
    }
    // Blends the measured speed in gradually, with weight 0.2 at dt = 0.02, so one jerky frame
    // does not decide the glide. havePrev_ guards the first frame, when there is no earlier
    // position to compare with.
    if (dragging_ && inertia && havePrev_) {
        Vector2 v = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, v, dt * 10);
    }
    // Recorded outside drags as well, so a new drag does not measure movement from an old
    // position.
    prevPosition_ = c->anchoredPosition();
    havePrev_ = true;
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* view = viewRect();
    if (!view || !content) return {};
    Bounds b = ContentBounds();
    Rect vr = view->rect();
    Vector2 out;
    for (int a = 0; a < 2; ++a) {
        float size = Axis(b.max, a) - Axis(b.min, a);
        float vs = Axis(vr.size(), a);
        // Nothing to scroll here, and the division below would be by about zero; the answer is
        // only 0 or 1, depending on whether the content starts below the view's edge.
        if (size <= vs + 1e-4f) {
            Axis(out, a) = Axis(vr.min(), a) > Axis(b.min, a) + 1e-4f ? 1.0f : 0.0f;
            continue;
        }
        // Content 500 wide in a view of 200, starting 150 before the view's edge, gives 150 / 300
        // = 0.5. The result is not clamped, so a stretched elastic view reports values outside
        // 0..1.
        Axis(out, a) = (Axis(vr.min(), a) - Axis(b.min, a)) / (size - vs);
    }
    return out;
}

// Each axis is written separately, so listeners may be called twice.
void ScrollRect::set_normalizedPosition(Vector2 v) {
    set_horizontalNormalizedPosition(v.x);
    set_verticalNormalizedPosition(v.y);
}

void ScrollRect::set_horizontalNormalizedPosition(float v) {
    RectTransform* view = viewRect();
    if (!view || !content) return;
    Bounds b = ContentBounds();
    Rect vr = view->rect();
    float hidden = (b.max.x - b.min.x) - vr.width;
    float wanted = vr.xMin() - v * hidden;  // where the content's left edge should be
    Vector2 p = content->anchoredPosition();
    // Shifts the position by the distance between the wanted and the present left edge.
    p.x += wanted - b.min.x;
    bool h = horizontal;
    // SetContentAnchoredPosition ignores a switched-off axis, so it is switched on for this write
    // and then restored.
    horizontal = true;
    SetContentAnchoredPosition(p);
    horizontal = h;
    velocity_.x = 0;
}

// Works as the horizontal setter does. For content 500 high in a view of 200, v = 1 puts the
// bottom edge 300 below the view's, which lines up the top edges.
void ScrollRect::set_verticalNormalizedPosition(float v) {
    RectTransform* view = viewRect();
    if (!view || !content) return;
    Bounds b = ContentBounds();
    Rect vr = view->rect();
    float hidden = (b.max.y - b.min.y) - vr.height;
    float wanted = vr.yMin() - v * hidden;  // where the content's bottom edge should be
    Vector2 p = content->anchoredPosition();
    p.y += wanted - b.min.y;
    bool vv = vertical;
    vertical = true;
    SetContentAnchoredPosition(p);
    vertical = vv;
    // A leftover glide would carry the content away from the position just set.
    velocity_.y = 0;
}

}  // namespace engine
