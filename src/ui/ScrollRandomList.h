#pragma once
// A list whose content slides to an element with a tween, then tells the
// subclass which element it stopped on.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace KwBasic::UI {

class ScrollRandomList : public engine::Component {
  public:
    enum class AxisType { H = 0, V = 1 };

    AxisType type = AxisType::H;
    float time = 0.5f;
    engine::Vector2 CellSize{100, 100};
    engine::Vector2 Spaceing{110, 110};
    engine::Ref<engine::RectTransform> content;
    std::vector<engine::Ref<engine::RectTransform>> Datas;

    // Sizes every element to the cell and places element i at (-Spaceing.x * i, Spaceing.y * i).
    void Init();
    // Slides the content so element `index` is in place, then SelectdToIndex(index).
    void ScrollToIndex(int index);

  protected:
    virtual void SelectdToIndex(int index) = 0;
};

}  // namespace KwBasic::UI
