#pragma once
// A 3D drag-and-drop slot: the goods it holds sit at its centre, follow the
// pointer over the slot's plane while dragged, and are offered to the slot
// under the pointer when let go. Pointer notifications come from whoever
// dispatches them for scene objects; the pressing camera is the main camera.
#include <string>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/ui/PointerEventData.h"

namespace KwBasic::Common {

class GoodsGrid;

struct IGoosForGrid {
    virtual ~IGoosForGrid() = default;
    virtual void SetPositionByGrid(engine::Vector3 pos) = 0;
    virtual void SetGoodsGrid(GoodsGrid* grid) = 0;
    virtual void OnGridClick(bool draging) = 0;
    virtual void OnBeginDrag(GoodsGrid* grid) = 0;
    virtual void OnEndDrag(GoodsGrid* self, GoodsGrid* target) = 0;
};

class GoodsGrid : public engine::Component,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler,
                  public engine::IPointerClickHandler {
  public:
    enum class NormalType { Formard = 0, Up = 1, Right = 2 };

    std::string TypeName() const override { return "GoodsGrid"; }
    bool WantsUpdates() const override { return false; }

    IGoosForGrid* Goods() const { return _goods; }
    // A different, present object is placed at the slot and told its slot.
    void SetGoods(IGoosForGrid* goods);
    bool Drag() const { return _drag; }
    void SetDrag(bool d) { _drag = d; }
    int Id() const { return _id; }
    void SetId(int id) { _id = id; }
    int BagType() const { return _bagtype; }
    void SetBagType(int t) { _bagtype = t; }

    NormalType _normalType = NormalType::Formard;
    engine::Vector3 _centerOffest{};

    // The slot's centre: its position plus the offset along its own axes.
    engine::Vector3 GetPos() const { return transform()->position() + CenterOffset(); }
    engine::Vector3 CenterOffset() const;
    engine::Vector3 _Normal();

    // Where the pointer's ray from the camera meets the slot's plane.
    engine::Vector3 TargetPosition(engine::Vector2 screenPoint) const;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;

    // The slot whose collider is under a screen point, or nullptr.
    static GoodsGrid* SlotAt(engine::Vector2 screenPoint);
    // Equal when both are absent, or both present with the same bag type and id.
    static bool Same(const GoodsGrid* a, const GoodsGrid* b);

  private:
    IGoosForGrid* _goods = nullptr;
    bool _drag = true;
    int _id = 0;
    int _bagtype = 0;
    engine::Vector3 __normal{};
};

}  // namespace KwBasic::Common
