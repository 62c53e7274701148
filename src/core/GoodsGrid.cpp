/*
 * Ties a slot in the scene to the goods it holds and moves those goods as pointer events arrive.
 * SetGoods places them at the slot's centre; drag events then reposition them where the camera ray
 * meets the plane through that centre. On release SlotAt raycasts for the slot under the pointer,
 * and the goods receive both slots and decide the outcome, since nothing here changes _goods after
 * a drag.
 */
#include "core/GoodsGrid.h"

#include "core/CommonTool.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Physics3D.h"

namespace KwBasic::Common {

using engine::Vector3;

void GoodsGrid::SetGoods(IGoosForGrid* goods) {
    // Setting the same goods again returns early, so it doesn't move them back to the centre.
    if (goods == _goods) return;
    _goods = goods;
    if (!goods) return;
    goods->SetPositionByGrid(GetPos());
    goods->SetGoodsGrid(this);
}

Vector3 GoodsGrid::CenterOffset() const {
    const engine::Transform* t = transform();
    return t->right() * _centerOffest.x + t->up() * _centerOffest.y + t->forward() * _centerOffest.z;
}

Vector3 GoodsGrid::_Normal() {
    const engine::Transform* t = transform();
    __normal = _normalType == NormalType::Up      ? t->up()
               : _normalType == NormalType::Right ? t->right()
                                                  : t->forward();
    return __normal;
}

Vector3 GoodsGrid::TargetPosition(engine::Vector2 screenPoint) const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return GetPos();
    engine::Ray ray = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    // The cast is needed because _Normal stores its result in __normal.
    Vector3 normal = const_cast<GoodsGrid*>(this)->_Normal();
    return CommonTool::PointOfLineAndPlane(ray.origin, ray.direction, normal, GetPos());
}

void GoodsGrid::OnBeginDrag(engine::PointerEventData& e) {
    if (!_drag || !_goods) return;
    _goods->OnBeginDrag(this);
    _goods->SetPositionByGrid(TargetPosition(e.position));
}

void GoodsGrid::OnDrag(engine::PointerEventData& e) {
    if (!_drag || !_goods) return;
    _goods->SetPositionByGrid(TargetPosition(e.position));
}

void GoodsGrid::OnEndDrag(engine::PointerEventData& e) {
    if (!_drag || !_goods) return;
    // The target is null when the ray hits nothing or hits an object without a slot, and it can be
    // this very slot.
    _goods->OnEndDrag(this, SlotAt(e.position));
}

void GoodsGrid::OnPointerClick(engine::PointerEventData& e) {
    if (_goods) _goods->OnGridClick(e.dragging && _drag);
}

GoodsGrid* GoodsGrid::SlotAt(engine::Vector2 screenPoint) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics3D::Raycast(cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0}), hit))
        return nullptr;
    if (!hit.collider) return nullptr;
    return hit.collider->gameObject()->GetComponent<GoodsGrid>();
}

bool GoodsGrid::Same(const GoodsGrid* a, const GoodsGrid* b) {
    if (!a || !b) return !a && !b;
    return a->_bagtype == b->_bagtype && a->_id == b->_id;
}

}  // namespace KwBasic::Common
