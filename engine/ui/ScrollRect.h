#pragma once
// A scroll view: drags move the content inside the viewport. Past the edges
// an elastic view gives a rubber-band resistance and springs back on release;
// a clamped one stops at the edges. Released drags glide on (inertia) and slow
// down by decelerationRate per second.
#include <string>

#include "engine/Delegate.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: its own rect
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    Delegate<void(Vector2)> onValueChanged;

    std::string TypeName() const override { return "ScrollRect"; }
    void Awake() override { RectTransform::Ensure(gameObject()); }
    void OnDisable() override;
    void LateUpdate() override;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    Vector2 velocity() const { return velocity_; }
    void set_velocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // 0..1 per axis: (0, 0) shows the bottom-left of the content, (0, 1) its top-left.
    Vector2 normalizedPosition() const;
    void set_normalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void set_horizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void set_verticalNormalizedPosition(float v);

    RectTransform* viewRect() const;
    // How far the content must move (per axis) to sit inside the view after moving by delta.
    Vector2 CalculateOffset(Vector2 delta) const;
    // The rubber-band distance for pulling `overStretch` past the edge of a view of viewSize.
    static float RubberDelta(float overStretch, float viewSize);

    template <class F>
    static void Reflect(F& f) {
        f.Field("content", &ScrollRect::content);
        f.Field("viewport", &ScrollRect::viewport);
        f.Field("horizontal", &ScrollRect::horizontal);
        f.Field("vertical", &ScrollRect::vertical);
        f.Field("movementType", &ScrollRect::movementType);
        f.Field("elasticity", &ScrollRect::elasticity);
        f.Field("inertia", &ScrollRect::inertia);
        f.Field("decelerationRate", &ScrollRect::decelerationRate);
    }

  private:
    struct Bounds {
        Vector2 min, max;
    };
    Bounds ContentBounds() const;  // in the view's local space
    void SetContentAnchoredPosition(Vector2 p);

    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 pointerStart_{};
    Vector2 contentStart_{};
    Vector2 prevPosition_{};
    bool havePrev_ = false;
};

}  // namespace engine
