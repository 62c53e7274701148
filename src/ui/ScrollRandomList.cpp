/*
 * Lays elements out at a fixed step and moves the content by the opposite offset to bring one of
 * them into place. Both use the same Spaceing, so changing it means running Init again before
 * scrolling.
 */
#include "ui/ScrollRandomList.h"

#include "engine/Tween.h"

namespace KwBasic::UI {

void ScrollRandomList::Init() {
    for (size_t i = 0; i < Datas.size(); ++i) {
        engine::RectTransform* rt = Datas[i].get();
        // An empty slot still uses up its step, so later elements keep the place ScrollToIndex
        // expects.
        if (!rt) continue;
        rt->set_sizeDelta(CellSize);
        const float fi = static_cast<float>(i);
        rt->set_anchoredPosition({-Spaceing.x * fi, Spaceing.y * fi});
    }
}

void ScrollRandomList::ScrollToIndex(int index) {
    engine::RectTransform* c = content.get();
    if (!c) return;
    engine::Ref<engine::RectTransform> ref(c);
    const bool horizontal = type == AxisType::H;
    // Cancels the offset Init gave the element: with a step of 110, element 3 sits at x -330 and
    // the content goes to 330.
    const float end =
        horizontal ? Spaceing.x * static_cast<float>(index) : -Spaceing.y * static_cast<float>(index);
    engine::Ref<ScrollRandomList> self(this);
    engine::To(
        [ref, horizontal] {
            if (!ref) return 0.0f;
            return horizontal ? ref->anchoredPosition().x : ref->anchoredPosition().y;
        },
        [ref, horizontal](float v) {
            if (!ref) return;
            engine::Vector2 p = ref->anchoredPosition();
            (horizontal ? p.x : p.y) = v;
            ref->set_anchoredPosition(p);
        },
        end, time)
        .SetTarget(c)
        .SetId(GetInstanceID())
        .OnComplete([self, index] {
            if (self) self->SelectdToIndex(index);
        });
}

}  // namespace KwBasic::UI
