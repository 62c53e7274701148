#pragma once
// A slider: a value between minValue and maxValue set by pressing or dragging
// along its area. The fill rect stretches from the start to the value; the
// handle sits at the value (both through their anchors).
#include <string>

#include "engine/Delegate.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Delegate<void(float)> onValueChanged;

    std::string TypeName() const override { return "Slider"; }
    void OnEnable() override { UpdateVisuals(); }

    float value() const { return value_; }
    void set_value(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void set_normalizedValue(float n);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

    // The rect that pointer positions are measured against.
    RectTransform* clickRect() const;
    void UpdateVisuals();

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
        f.Field("fillRect", &Slider::fillRect);
        f.Field("handleRect", &Slider::handleRect);
        f.Field("direction", &Slider::direction);
        f.Field("minValue", &Slider::minValue);
        f.Field("maxValue", &Slider::maxValue);
        f.Field("wholeNumbers", &Slider::wholeNumbers);
        f.Field("value", &Slider::value_);
    }

  private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateDrag(const PointerEventData& e);
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    int axis() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    }
    float value_ = 0;
    Vector2 offset_{};  // where on the handle it was grabbed
};

}  // namespace engine
