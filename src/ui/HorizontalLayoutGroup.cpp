/*
 * Places the active children one after another along x, then sets the group's own width to the
 * total. The running x is the left edge of the next child, so padding, spacing and widths all go
 * through it.
 */
#include "ui/HorizontalLayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace KwBasic::UI {

using engine::RectTransform;
using engine::Vector2;

void HorizontalLayoutGroup::Awake() {
    RectTransform::Ensure(gameObject());
}

void HorizontalLayoutGroup::Arrange() {
    RectTransform* self = RectTransform::Of(gameObject());
    if (!self) return;
    float x = paddingLeft;
    bool any = false;
    for (engine::Transform* t : transform()->children()) {
        if (!t->gameObject()->activeSelf()) continue;
        RectTransform* rt = RectTransform::Ensure(t->gameObject());
        if (any) x += spacing;
        any = true;
        // Sizes are read before the anchors change, because a stretched child's rect depends on
        // them. With left padding 10, spacing 5, centred pivots and widths 100 and 50, the
        // children go to x 60 and 140.
        const float w = rt->rect().width, h = rt->rect().height;
        rt->set_anchorMin({0, 0.5f});
        rt->set_anchorMax({0, 0.5f});
        rt->set_sizeDelta({w, h});
        rt->set_anchoredPosition({x + w * rt->pivot().x, (rt->pivot().y - 0.5f) * h});
        x += w;
    }
    x += paddingRight;
    // Own width from the row, whatever the anchors stretch.
    self->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, x);
}

}  // namespace KwBasic::UI
