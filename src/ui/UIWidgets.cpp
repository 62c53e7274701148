/*
 * Holds the working parts of three independent widgets. The progress bar passes values straight to
 * its fill image and text. The scroll rule compares its own rectangle with the scroll view's, once
 * when it finds the view and again when its own size changes. The follower manager keeps keyed
 * pairs and moves each complete pair every LateUpdate, carrying a position from one camera's view
 * to the other's through screen coordinates.
 */
#include "ui/UIWidgets.h"

#include "core/Tracelet.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace KwBasic::UI {

using engine::Vector3;

// ---- ProgressBar --------------------------------------------------------------

void ProgressBar::SetProgress(float v) {
    // The value is passed on unclamped and is remembered even when there is no fill image.
    if (v == _progress) return;
    _progress = v;
    if (_value) _value->fillAmount = v;
}

void ProgressBar::SetText(const std::string& v) {
    if (_num) _num->text = v;
}

void ProgressBar::OnDestroy() {
    if (_value) _value->sprite.reset();
}

// ---- SizeToDragMode -----------------------------------------------------------

void SizeToDragMode::Awake() {
    engine::RectTransform::Ensure(gameObject());
    // A view assigned beforehand wins, and the first LateUpdate then applies the rule, since
    // lastSize_ starts at -1, -1. Otherwise the nearest ancestor with a ScrollRect is taken.
    if (scrollRect) return;
    for (engine::Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<engine::ScrollRect>()) {
            scrollRect = s;
            OnRectTransformDimensionsChange();
            return;
        }
}

void SizeToDragMode::LateUpdate() {
    auto* rt = engine::RectTransform::Of(gameObject());
    if (!rt) return;
    engine::Vector2 size = rt->rect().size();
    if (size == lastSize_) return;
    // Stored before the call, which returns early without a scroll view; otherwise the same size
    // would log again every frame.
    lastSize_ = size;
    OnRectTransformDimensionsChange();
}

void SizeToDragMode::OnRectTransformDimensionsChange() {
    if (!scrollRect) {
        Tracelet::Log(" scrollRect is null", LogHelper::SYS);
        return;
    }
    auto* own = engine::RectTransform::Of(gameObject());
    auto* view = engine::RectTransform::Of(scrollRect->gameObject());
    if (!own || !view) return;
    lastSize_ = own->rect().size();
    // Strictly larger: content 600 wide in a view 600 wide does not scroll, 601 does.
    scrollRect->horizontal = own->rect().width > view->rect().width;
    scrollRect->vertical = own->rect().height > view->rect().height;
}

// ---- HUDMgr -------------------------------------------------------------------

void HUDMgr::Add(const std::string& key, engine::Camera* targetCamera, engine::Transform* target,
                 engine::Camera* followCamera, engine::Transform* follow) {
    if (itemDic.count(key)) return;
    Item item;
    item.key = key;
    item.targetCamera = targetCamera;
    item.target = target;
    item.followCamera = followCamera;
    item.follow = follow;
    // The depth is measured once, here, so the follower keeps its distance from its camera however
    // the target moves.
    if (followCamera && follow) item.followZ = followCamera->WorldToScreenPoint(follow->position()).z;
    itemDic.emplace(key, std::move(item));
}

void HUDMgr::Remove(const std::string& key) {
    itemDic.erase(key);
}

void HUDMgr::SetTarget(const std::string& key, engine::Transform* target) {
    auto it = itemDic.find(key);
    // A null target keeps the entry but stops its follower until a new target is set.
    if (it != itemDic.end()) it->second.target = target;
}

void HUDMgr::Clear() {
    itemDic.clear();
}

void HUDMgr::LateUpdate() {
    for (auto& [key, item] : itemDic) {
        if (!item.targetCamera || !item.target || !item.followCamera || !item.follow) continue;
        Vector3 screen = item.targetCamera->WorldToScreenPoint(item.target->position());
        // Only x and y come from the target; its depth belongs to the other camera, so the
        // follower's own replaces it before converting back.
        screen.z = item.followZ;
        item.follow->set_position(item.followCamera->ScreenToWorldPoint(screen));
    }
}

}  // namespace KwBasic::UI
