#pragma once
// Lays its active children out in a row, left to right, from its left edge:
// left padding, each child's own width with `spacing` between them, right
// padding; its own width follows the row. Children keep their heights and are
// centred vertically.
#include <string>

#include "engine/Component.h"

namespace KwBasic::UI {

class HorizontalLayoutGroup : public engine::Component {
  public:
    float paddingLeft = 0;
    float paddingRight = 0;
    float spacing = 0;

    std::string TypeName() const override { return "HorizontalLayoutGroup"; }
    void Awake() override;
    void LateUpdate() override { Arrange(); }
    // Places the children now.
    void Arrange();
};

}  // namespace KwBasic::UI
