#pragma once
// Position, rotation and scale of a scene object relative to its parent, and
// the parent/child tree.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

class Transform : public Component {
  public:
    Transform() = default;
    bool WantsUpdates() const override { return false; }
    std::string TypeName() const override { return "Transform"; }

    Vector3 localPosition() const { return localPosition_; }
    void set_localPosition(Vector3 p) {
        localPosition_ = p;
        Changed();
    }
    Quaternion localRotation() const { return localRotation_; }
    void set_localRotation(Quaternion q) {
        localRotation_ = q;
        Changed();
    }
    // Both at once, one change for whoever watches (physics writes a body's pose every step).
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
        localPosition_ = p;
        localRotation_ = q;
        Changed();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 s) {
        localScale_ = s;
        Changed();
    }

    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    // Both world values at once, one change: the same local values as
    // set_position then set_rotation.
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    Matrix4x4 localToWorldMatrix() const;
    // Rebuilt and inverted on each call; for many points, take the matrix once.
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    // Rotation only: position and scale have no effect on a direction.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }

    Transform* parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, else the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // "a/b/c" below this transform, inactive objects included; nullptr when absent.
    Transform* Find(const std::string& path) const;
    // The path from the root ("Canvas/Main/UIHall").
    std::string GetPath() const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    // This transform as a rect transform, or nullptr: cheaper than a cast in
    // the layout's walks up the tree.
    virtual const RectTransform* AsRectTransform() const { return nullptr; }

    // Bumped whenever this transform or an ancestor moves; physics bodies and
    // renderers compare it to know when to resync.
    unsigned version() const { return version_; }

    // Hands out the fields themselves, not the setters, so a write through these pointers does not
    // raise version_.
    template <class F>
    static void Reflect(F& f) {
        f.Field("localPosition", &Transform::localPosition_);
        f.Field("localRotation", &Transform::localRotation_);
        f.Field("localScale", &Transform::localScale_);
    }

  protected:
    // Virtual so that a subclass can react to a move; an override has to call this one, or
    // version_ and the children are left behind.
    virtual void Changed();
    Vector3 localPosition_{};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();

  private:
    friend class GameObject;
    friend class Scene;
    // Plain pointers: this class neither creates nor deletes the transforms it links.
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // Compare for inequality, not order, as the counter may wrap.
    unsigned version_ = 0;
};

}  // namespace engine
