/*
 * Computes world poses from local ones and edits the parent/child tree. Only local values are
 * stored: world reads climb the parents on each call, and world writes are converted into the
 * parent's space first. Pose changes and reparenting go through Changed(), which versions the
 * whole subtree. Reparenting also keeps the scene's root list and the objects' active state in
 * step with the tree.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

// Descendants are bumped too, because their world pose moves with this one though their local
// values stay the same. The cost grows with the subtree.
void Transform::Changed() {
    ++version_;
    for (Transform* c : children_) c->Changed();
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    // Parent on the left: a point goes through the local transform first, then outwards through
    // each ancestor. Nothing is cached.
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

void Transform::set_position(Vector3 p) {
    set_localPosition(parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(p) : p);
}

Quaternion Transform::rotation() const {
    // Normalized so rounding errors don't build up along a deep chain.
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::set_rotation(Quaternion q) {
    // Solves world = parent * local for local, hence the inverse on the left.
    set_localRotation(parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (!parent_) return SetLocalPositionAndRotation(p, q);
    SetLocalPositionAndRotation(parent_->worldToLocalMatrix().MultiplyPoint(p),
                                (parent_->rotation().Inverse() * q).Normalized());
}

// A per-axis product up the chain that ignores rotation, so under rotated, unevenly scaled parents
// it is only approximate.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;  // no cycles
    GameObject* g = gameObject();
    bool wasActive = g->activeInHierarchy();
    // The world pose must be taken before the links change, since it is computed through the old
    // parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    // Templates are not part of the scene, so they skip its root list and the activation messages.
    Scene* scene = g->isTemplate() ? nullptr : &Scene::Current();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (scene) {
        scene->MarkRoot(g, false);
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else if (scene)
        scene->MarkRoot(g, true);
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(wp) : wp;
        localRotation_ = parent_ ? (parent_->rotation().Inverse() * wr).Normalized() : wr;
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // A zero parent scale cannot be divided out, so the world scale is kept: 2 under a parent
        // of 4 gives 0.5, under 0 it stays 2.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    Changed();
    bool nowActive = g->activeInHierarchy();
    // Moving under an inactive parent, or out of one, can flip the active state without the
    // object's own flag changing.
    if (scene && wasActive != nowActive) g->PropagateActivation(nowActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index is the place in the list after removal: with A, B, C, moving A to 1 gives B, A, C.
// Out-of-range values clamp to the ends. Roots are left alone.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this transform. The
// first live child with a matching name is taken with no backtracking: a later sibling of the same
// name is not tried if the rest of the path fails.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const Transform* next = nullptr;
            for (Transform* c : cur->children_)
                if (c->gameObject()->name() == part && !c->gameObject()->IsDestroyed()) {
                    next = c;
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

std::string Transform::GetPath() const {
    std::string p = gameObject()->name();
    for (Transform* t = parent_; t; t = t->parent_) p = t->gameObject()->name() + "/" + p;
    return p;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself; a null `other` gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

}  // namespace engine
