#pragma once
// A recycling grid: a large data set shown in a scrolled container through a
// fixed set of cell objects. A cell is rendered again only when the data index
// it shows changes as the content moves, so scrolling by one row re-renders
// one row. The screen owns the cells and draws each in its render callback.
//
// Put it on (or point _container at) the content of a ScrollRect: the scroll
// view drags, glides and springs the content; this follows its position.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace KwBasic::UI {

enum class RankType { Horizontal = 0, Vertical = 1 };

class CircularList : public engine::Component {
  public:
    // (cell index, data index, position of the cell's top-left in the container).
    using RenderCallback = std::function<void(int, int, engine::Vector3)>;

    engine::Vector2 _cellSize{100, 100};
    RankType _rankType = RankType::Horizontal;
    engine::Ref<engine::RectTransform> _container;  // empty: its own rect
    RenderCallback _onRender;
    int data_xcount = 0, data_ycount = 0;
    int cell_xcount = 0, cell_ycount = 0;
    std::vector<int> recordArr;  // per cell object: the data index it shows (-1: none)
    engine::Vector2 oldPos{};

    std::string TypeName() const override { return "CircularList"; }

    // Takes the callback and the size of the cell grid; moves the container's
    // pivot and anchors to its top-left without moving it on screen.
    void InitData(int cellcountX, int cellcountY, RenderCallback onRender);
    // A data grid of x by y cells: sizes the container and renders every cell.
    void RefreshData(int x, int y);
    // Scrolls so that data column x and row y are the first shown.
    void GoTo(int x, int y);
    // Renders the cells whose data index changed; with force, every cell.
    // Without force nothing happens until the container has moved a quarter cell.
    void UpdateRender(bool force);

    int DataIndex(int x, int y) const;
    int CellIndex(int x, int y) const;

    void LateUpdate() override { UpdateRender(false); }

    template <class F>
    static void Reflect(F& f) {
        f.Field("_cellSize", &CircularList::_cellSize);
        f.Field("_rankType", &CircularList::_rankType);
        f.Field("_container", &CircularList::_container);
    }

  private:
    int firstX_ = 0, firstY_ = 0;  // the first data column and row shown at the last pass
};

}  // namespace KwBasic::UI
