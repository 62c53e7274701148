#pragma once
// The transform of UI objects: a rectangle placed relative to the parent's
// rectangle by anchors (fractions of the parent), a pivot (fraction of its own
// size), a size delta and an anchored position. UI space is y-up.
//
//   the parent's anchor box     = parent.rect.min + anchorMin/Max × parent.rect.size
//   own size                    = (anchorMax − anchorMin) × parent size + sizeDelta
//   local position (the pivot)  = lerp(anchor box min, max, pivot) + anchoredPosition
//
// The anchored position is what is kept: when the parent's rectangle changes,
// the local position follows. Writing the local or world position from outside
// (a tween, SetParent keeping the world pose) moves the anchored position.
#include <array>
#include <string>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace engine {

class GameObject;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool Overlaps(const Rect& o) const {
        return o.x < xMax() && o.xMax() > x && o.y < yMax() && o.yMax() > y;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Transform {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    std::string TypeName() const override { return "RectTransform"; }
    const RectTransform* AsRectTransform() const override { return this; }

    // The object's rect transform, swapping a plain transform for one when needed.
    static RectTransform* Ensure(GameObject* g);
    // The object's rect transform, or nullptr.
    static RectTransform* Of(const GameObject* g);

    Vector2 anchorMin() const { return anchorMin_; }
    void set_anchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void set_anchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void set_pivot(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void set_sizeDelta(Vector2 v);
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void set_anchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const {
        return {anchoredPosition_.x, anchoredPosition_.y, localPosition_.z};
    }
    void set_anchoredPosition3D(Vector3 v);
    // The lower-left and upper-right corners relative to the anchor box.
    Vector2 offsetMin() const;
    void set_offsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void set_offsetMax(Vector2 v);

    // The rectangle in local space: its origin is the pivot.
    Rect rect() const;
    // Keeps the anchors and pivot; sets the size along one axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent at `inset` from it with `size` along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Corners in local / world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    template <class F>
    static void Reflect(F& f) {
        f.Field("anchorMin", &RectTransform::anchorMin_);
        f.Field("anchorMax", &RectTransform::anchorMax_);
        f.Field("pivot", &RectTransform::pivot_);
        f.Field("sizeDelta", &RectTransform::sizeDelta_);
        f.Field("anchoredPosition", &RectTransform::anchoredPosition_);
        f.Field("localRotation", &RectTransform::localRotation_);
        f.Field("localScale", &RectTransform::localScale_);
    }

  protected:
    void Changed() override;

  private:
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parentRect) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchoredPosition_{};
    // The local position this rect last wrote; any other value was written from outside.
    Vector3 synced_{};
};

}  // namespace engine
