/*
 * Places a rectangle relative to its parent's rectangle. The anchors choose a span and a reference
 * point in the parent, sizeDelta_ is added to the span, and anchoredPosition_ is the pivot's
 * distance from that point; Changed turns them into localPosition_. synced_ holds the last
 * position written here, which lets Changed recognise one set from outside. Code that writes
 * anchoredPosition_ must therefore set synced_ to localPosition_ before calling Changed, or its
 * value is overwritten.
 */
#include "engine/ui/RectTransform.h"

#include <memory>

#include "engine/GameObject.h"

namespace engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vector2 LerpV(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
}  // namespace

RectTransform* RectTransform::Of(const GameObject* g) {
    return g && g->transform() ? const_cast<RectTransform*>(g->transform()->AsRectTransform()) : nullptr;
}

RectTransform* RectTransform::Ensure(GameObject* g) {
    if (!g) return nullptr;
    if (auto* rt = Of(g)) return rt;
    auto* rt = static_cast<RectTransform*>(g->ReplaceTransform(std::make_unique<RectTransform>()));
    rt->Changed();
    return rt;
}

Rect RectTransform::ParentRect() const {
    if (const RectTransform* p = parent() ? parent()->AsRectTransform() : nullptr) return p->rect();
    return {};
}

// With a parent from x = -100, 200 wide, anchors 0 and 1 and pivot 0.25, the point is at -50.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    Vector2 a = LerpV(anchorMin_, anchorMax_, pivot_);
    return pr.min() + Mul(a, pr.size());
}

// The pivot is the local origin. A parent width of 200, anchors 0.25 and 0.75 and a sizeDelta_ of
// 20 give 120; with pivot 0.5 the rectangle starts at -60.
Rect RectTransform::rect() const {
    Rect pr = ParentRect();
    Vector2 size = Mul(anchorMax_ - anchorMin_, pr.size()) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// With the reference at 50 and an anchored 10 the local position is 60; if outside code made it
// 80, the anchored value becomes 30.
void RectTransform::Changed() {
    const Rect pr = ParentRect();
    const Vector2 ref = AnchorReference(pr);
    if (!(localPosition_ == synced_)) {
        // Moved from outside: keep the new place.
        anchoredPosition_ = {localPosition_.x - ref.x, localPosition_.y - ref.y};
    }
    localPosition_ = {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z};
    synced_ = localPosition_;
    Transform::Changed();
}

// The anchored position and sizeDelta_ stay as they are, so new anchors can move and resize the
// rectangle.
void RectTransform::set_anchorMin(Vector2 v) {
    anchorMin_ = v;
    Changed();
}
void RectTransform::set_anchorMax(Vector2 v) {
    anchorMax_ = v;
    Changed();
}
void RectTransform::set_pivot(Vector2 v) {
    pivot_ = v;
    Changed();
}
void RectTransform::set_sizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Changed();
}
void RectTransform::set_anchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    // Our own write: keep synced_ equal so Changed() takes the anchored value.
    synced_ = localPosition_;
    Changed();
}
void RectTransform::set_anchoredPosition3D(Vector3 v) {
    anchoredPosition_ = {v.x, v.y};
    localPosition_.z = v.z;
    synced_ = localPosition_;
    Changed();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Mul(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Mul(sizeDelta_, Vector2::one() - pivot_);
}

// Moves only the min corner. From size 100, pivot 0.5 and position 0, going from -50 to -30 gives
// size 80 and position 10, so offsetMax stays 50.
void RectTransform::set_offsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta_ -= d;
    anchoredPosition_ += Mul(d, Vector2::one() - pivot_);
    synced_ = localPosition_;
    Changed();
}

void RectTransform::set_offsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta_ += d;
    anchoredPosition_ += Mul(d, pivot_);
    synced_ = localPosition_;
    Changed();
}

// An anchor span of 100 and a wanted size of 120 store a sizeDelta_ of 20. The pivot stays where
// it is.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect pr = ParentRect();
    int i = static_cast<int>(axis);
    float anchorSpan =
        i == 0 ? (anchorMax_.x - anchorMin_.x) * pr.width : (anchorMax_.y - anchorMin_.y) * pr.height;
    Vector2 sd = sizeDelta_;
    (i == 0 ? sd.x : sd.y) = size - anchorSpan;
    set_sizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool far = edge == Edge::Right || edge == Edge::Top;
    const float a = far ? 1.0f : 0.0f;
    Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
    float& mn = vertical ? amin.y : amin.x;
    float& mx = vertical ? amax.y : amax.x;
    // Both anchors meet on the edge, so the span is 0 and the size no longer follows the parent.
    mn = mx = a;
    (vertical ? sd.y : sd.x) = size;
    // For the right edge, inset 10, size 50 and pivot 0.5 give -35, which puts the right side at
    // -10.
    const float p = vertical ? pivot_.y : pivot_.x;
    (vertical ? ap.y : ap.x) = far ? -inset - size * (1 - p) : inset + size * p;
    anchorMin_ = amin;
    anchorMax_ = amax;
    sizeDelta_ = sd;
    anchoredPosition_ = ap;
    synced_ = localPosition_;
    Changed();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto c = GetLocalCorners();
    Matrix4x4 m = localToWorldMatrix();
    for (auto& v : c) v = m.MultiplyPoint(v);
    return c;
}

}  // namespace engine
