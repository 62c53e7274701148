/*
 * Carries a drag from its first event to its outcome. OnBeginDrag shows a floating copy of the
 * item's image, OnDrag moves it and remembers the item under the pointer in RaycastItem, and
 * OnEndDrag lets Resolve choose between swap, merge and nothing. The items do this work
 * themselves; the manager supplies the top level, the highest level reached and the list whose
 * order follows the swaps. An empty item ignores all three drag events.
 */
#pragma once
// A merge grid: items with a level that are dragged onto each other. Dropped
// on an item of another level (or an empty one) the two change places; on
// one of the same level below the top, that one levels up and the dragged
// one empties. The item under the pointer is found with a physics ray from
// the main camera: its collider's object is named "GridItem...".
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/physics/Physics3D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace KwBasic::UI {

template <class DataType>
class UIMergaItemBase;

template <class DataType>
class UIMergaMgr : public engine::Component {
  public:
    // The top level: two items that have reached it no longer merge. Set it before play, because
    // at 0 no merge can happen.
    int MaxIndex = 0;
    std::vector<DataType> mergeDatas;
    std::vector<engine::Ref<UIMergaItemBase<DataType>>> mergaItems;

    // Resolve raises this when a merge makes a higher level and doesn't lower it. Both accessors
    // are virtual, and Resolve goes through them, so a subclass can keep the value elsewhere.
    virtual int CurrentIndex() const { return currentIndex_; }
    virtual void SetCurrentIndex(int v) { currentIndex_ = v; }

    virtual void InitMergaGrids(const std::vector<DataType>& list) = 0;

    // Exchanges two places of the item list; out of range or equal indices do nothing.
    void ExchangeIndexFromDataList(int a, int b) {
        const int n = static_cast<int>(mergaItems.size());
        // This also takes the -1 that IndexInList gives for an item outside the list, so such a
        // swap leaves the list as it was.
        if (a == b || a < 0 || b < 0 || a >= n || b >= n) return;
        std::swap(mergaItems[static_cast<size_t>(a)], mergaItems[static_cast<size_t>(b)]);
    }
    int IndexInList(const UIMergaItemBase<DataType>* item) const {
        for (size_t i = 0; i < mergaItems.size(); ++i)
            if (mergaItems[i].get() == item) return static_cast<int>(i);
        return -1;
    }

  private:
    int currentIndex_ = 0;
};

template <class DataType>
class UIMergaItemBase : public engine::Component,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
  public:
    using Mgr = UIMergaMgr<DataType>;

    engine::Ref<Mgr> HostUpgradle;
    int Index = -1;  // the item's level; -1 when empty
    engine::Ref<engine::Image> MoveImg;
    engine::Ref<engine::Image> SelfImg;
    engine::Ref<UIMergaItemBase> RaycastItem;
    engine::Ref<engine::RectTransform> canvasRect;
    engine::Ref<engine::CanvasScaler> canvasScaler;
    float width = 0, height = 0;

    bool IsEmpty() const { return isEmpty; }
    // Forgets the level as well, so a caller that still needs Index must read it first.
    void SetIsEmpty(bool empty) {
        isEmpty = empty;
        if (SelfImg) SelfImg->gameObject()->SetActive(!empty);
        Index = -1;
    }

    void AddItem(int index, const DataType& data) {
        isEmpty = false;
        if (SelfImg) SelfImg->gameObject()->SetActive(true);
        Index = index;
        ApplyItemView(index, data);
        // The canvas is looked up by name until found, then kept; DragPosition needs it to convert
        // the pointer into canvas units.
        if (!canvasRect)
            if (engine::GameObject* c = engine::GameObject::Find("Canvas")) {
                canvasRect = engine::RectTransform::Of(c);
                if (!canvasScaler) canvasScaler = c->GetComponent<engine::CanvasScaler>();
            }
    }

    void OnBeginDrag(engine::PointerEventData&) override {
        if (isEmpty) return;
        if (MoveImg) {
            if (SelfImg) MoveImg->sprite = SelfImg->sprite;
            MoveImg->gameObject()->SetActive(true);
        }
        ApplyItemOnBeginDrag();
    }

    void OnDrag(engine::PointerEventData& e) override {
        if (isEmpty) return;
        if (MoveImg) {
            MoveImg->transform()->set_localScale({1.1f, 1.1f, 1.1f});
            MoveImg->transform()->set_localPosition(DragPosition(e.position));
        }
        if (engine::Camera* cam = engine::Camera::main()) {
            engine::RaycastHit hit;
            // A miss clears the target, while a hit on some other object leaves the last one
            // standing. The ray may also find the dragged item itself, which Resolve turns away.
            if (engine::Physics3D::Raycast(cam->ScreenPointToRay({e.position.x, e.position.y, 0}), hit)) {
                engine::GameObject* g = hit.collider ? hit.collider->gameObject() : nullptr;
                if (g && g->name().rfind("GridItem", 0) == 0)
                    if (auto* other = g->GetComponent<UIMergaItemBase>()) RaycastItem = other;
            } else {
                RaycastItem.reset();
            }
        }
    }

    void OnEndDrag(engine::PointerEventData&) override {
        if (isEmpty) return;
        ApplyItemOnDraged();
        if (MoveImg) MoveImg->gameObject()->SetActive(false);
        // Resolve reads RaycastItem, so the target is cleared only afterwards, ready for the next
        // drag.
        Resolve();
        RaycastItem.reset();
    }

    // Where the dragged image sits for a pointer at a screen point (top-left origin).
    engine::Vector3 DragPosition(engine::Vector2 pointer) const {
        const float sw = static_cast<float>(engine::Screen::width());
        const float sh = static_cast<float>(engine::Screen::height());
        engine::Vector2 p = engine::Screen::ToBottomLeft(pointer);
        using Mode = engine::CanvasScaler::ScreenMatchMode;
        // Without a scaler matching width or height, the result is the pixel offset from the
        // screen centre: on a 1920 by 1080 screen, the point (960, 540) gives (0, 0).
        if (!canvasScaler || !canvasRect || canvasScaler->screenMatchMode != Mode::MatchWidthOrHeight)
            return {p.x - sw / 2, p.y - sh / 2, 0};
        const engine::Rect r = canvasRect->rect();
        const engine::Vector2 ref = canvasScaler->referenceResolution;
        // Pixels are scaled to canvas units before half the reference size is taken off. With a
        // screen 1920 wide and a canvas and reference of 1280, x 960 becomes 640 - 640 = 0.
        return {p.x * r.width / sw - ref.x / 2, p.y * r.height / sh - ref.y / 2, 0};
    }

  protected:
    virtual void ApplyItemView(int index, const DataType& data) = 0;
    virtual void ApplyItemMergeSuccessView(int gridIndex) = 0;
    virtual void ApplyItemOnBeginDrag() = 0;
    virtual void ApplyItemOnDraged() = 0;
    virtual void OnGridIndexChanged(int gridIndex) = 0;

  private:
    void Resolve() {
        UIMergaItemBase* other = RaycastItem.get();
        if (!other || other == this) return;
        // An empty target has level -1, which can't equal the level of a filled item, so dropping
        // on it lands here and moves the item.
        if (other->Index != Index) {
            engine::Transform* a = transform();
            engine::Transform* b = other->transform();
            engine::Vector3 pa = a->position();
            a->set_position(b->position());
            b->set_position(pa);
            // Both indices are read before either object moves, since the first move shifts the
            // siblings between them. With a at 1 and b at 3, a goes to 3, which pushes b to 2, and
            // b then goes to 1.
            const int sa = a->GetSiblingIndex(), sb = b->GetSiblingIndex();
            if (Mgr* m = HostUpgradle.get())
                m->ExchangeIndexFromDataList(m->IndexInList(this), m->IndexInList(other));
            a->SetSiblingIndex(sb);
            b->SetSiblingIndex(sa);
            OnGridIndexChanged(a->GetSiblingIndex());
            other->OnGridIndexChanged(b->GetSiblingIndex());
            return;
        }
        Mgr* m = HostUpgradle.get();
        // Without a manager the top is 0, so items of level 0 and up don't merge. With a top of 5,
        // two items of level 4 make one of level 5, and two of level 5 stay as they are.
        const int top = m ? m->MaxIndex : 0;
        if (Index >= top) return;
        other->Index = Index + 1;
        // Raised before the success view runs, so that code already sees the new highest level.
        if (m && other->Index > m->CurrentIndex()) m->SetCurrentIndex(other->Index);
        other->ApplyItemMergeSuccessView(other->transform()->GetSiblingIndex());
        // Comes last because it wipes Index, from which the target's new level was worked out.
        SetIsEmpty(true);
    }

    bool isEmpty = true;
};

}  // namespace KwBasic::UI
