/*
 * Shows a window of a large data grid through a fixed pool of cells. InitData sets the pool and
 * must come before RefreshData, which sizes the container and draws; afterwards LateUpdate
 * compares the container's position with the last pass and hands changed cells to the callback.
 */
#include "ui/CircularList.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/ScrollRect.h"

namespace KwBasic::UI {

void CircularList::InitData(int cellcountX, int cellcountY, RenderCallback onRender) {
    _onRender = std::move(onRender);
    if (!_container) _container = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(gameObject()));
    if (engine::RectTransform* c = _container.get()) {
        // Pivot and anchors at the top-left, keeping the rectangle where it is,
        // so positions count from the first row and column.
        const engine::Vector2 size = c->rect().size();
        const engine::Vector2 pivot = c->pivot();
        const engine::Vector3 lp = c->localPosition();
        // A 200 by 100 rectangle with a centred pivot at (0, 0) has its top-left at (-100, 50).
        const engine::Vector2 topLeft{lp.x - pivot.x * size.x, lp.y + (1 - pivot.y) * size.y};
        engine::Vector2 ref{};
        if (auto* parent = dynamic_cast<engine::RectTransform*>(c->parent())) {
            const engine::Rect pr = parent->rect();
            ref = {pr.xMin(), pr.yMax()};
        }
        c->set_pivot({0, 1});
        c->set_anchorMin({0, 1});
        c->set_anchorMax({0, 1});
        // Must follow the anchors: sizeDelta equals the full size only when both anchors coincide.
        c->set_sizeDelta(size);
        c->set_anchoredPosition({topLeft.x - ref.x, topLeft.y - ref.y});
        oldPos = c->anchoredPosition();
    }
    cell_xcount = std::max(cellcountX, 0);
    cell_ycount = std::max(cellcountY, 0);
    recordArr.assign(static_cast<size_t>(cell_xcount * cell_ycount), -1);
}

void CircularList::RefreshData(int x, int y) {
    data_xcount = std::max(x, 0);
    data_ycount = std::max(y, 0);
    if (engine::RectTransform* c = _container.get())
        c->set_sizeDelta(
            {_cellSize.x * static_cast<float>(data_xcount), _cellSize.y * static_cast<float>(data_ycount)});
    UpdateRender(true);
}

void CircularList::GoTo(int x, int y) {
    engine::RectTransform* c = _container.get();
    if (!c) return;
    // A glide still running would carry the content away from where it was sent.
    if (auto* scroll = c->gameObject()->GetComponentInParent<engine::ScrollRect>())
        if (scroll->content.get() == c) scroll->StopMovement();
    // With 100-unit cells, row 3 puts the content at y = 300. The cells follow at the next
    // UpdateRender.
    c->set_anchoredPosition({-_cellSize.x * static_cast<float>(x), _cellSize.y * static_cast<float>(y)});
}

int CircularList::DataIndex(int x, int y) const {
    // With 5 data columns, Horizontal maps (2, 1) to 7; with 4 data rows, Vertical maps it to 9.
    return _rankType == RankType::Horizontal ? x + y * data_xcount : y + x * data_ycount;
}

int CircularList::CellIndex(int x, int y) const {
    if (cell_xcount <= 0 || cell_ycount <= 0) return -1;
    // Wrapping lets an entering row reuse the cells of the one that left: in a pool of 4 rows,
    // data row 4 takes over row 0's cells.
    return (y % cell_ycount) * cell_xcount + (x % cell_xcount);
}

void CircularList::UpdateRender(bool force) {
    engine::RectTransform* c = _container.get();
    if (!c || recordArr.empty() || _cellSize.x <= 0 || _cellSize.y <= 0) return;
    const engine::Vector2 pos = c->anchoredPosition();
    // Content moves left and up as it scrolls, hence the opposite signs. The clamp holds the
    // window on the data while the content springs past an edge: 10 rows with a pool of 6 start at
    // row 4 at most.
    const int fx = std::clamp(static_cast<int>(std::floor(-pos.x / _cellSize.x)), 0,
                              std::max(0, data_xcount - cell_xcount));
    const int fy = std::clamp(static_cast<int>(std::floor(pos.y / _cellSize.y)), 0,
                              std::max(0, data_ycount - cell_ycount));
    // Small moves wait for a quarter cell, unless a row or column came into
    // view: that one is drawn at once, or it would show blank at the edge.
    if (!force && std::fabs(pos.x - oldPos.x) < 0.25f * _cellSize.x &&
        std::fabs(pos.y - oldPos.y) < 0.25f * _cellSize.y && fx == firstX_ && fy == firstY_)
        return;
    oldPos = pos;
    firstX_ = fx;
    firstY_ = fy;
    for (int x = fx; x < fx + cell_xcount; ++x) {
        for (int y = fy; y < fy + cell_ycount; ++y) {
            // Data smaller than the pool still fills it: 3 by 2 data in a 3 by 4 pool also yields
            // indices 6 to 11, so the callback must expect indices past the data.
            const int data = DataIndex(x, y);
            const int cell = CellIndex(x, y);
            int& shown = recordArr[static_cast<size_t>(cell)];
            // Force redraws matching indices too, since the data behind an index may have changed.
            if (shown == data && !force) continue;
            shown = data;
            if (_onRender)
                _onRender(cell, data,
                          {_cellSize.x * static_cast<float>(x), -_cellSize.y * static_cast<float>(y), 0});
        }
    }
}

}  // namespace KwBasic::UI
