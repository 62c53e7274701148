#pragma once
// 3D physics over Bullet.
//
// A Rigidbody on an object makes a body; every enabled non-trigger Collider on
// that object or below it (up to the next Rigidbody) becomes part of its shape,
// and the body's centre of mass is the volume-weighted centre of those shapes.
// Colliders with no Rigidbody above them are static. Trigger colliders never
// push anything; they report overlaps with other colliders when at least one of
// the two has a Rigidbody.
//
// Fixed steps run from the frame loop before the 2D world's. Each step: bodies
// whose transform moved are moved to it (kinematic bodies follow their
// transform; a kinematic body's `position` may also be driven directly, e.g. by
// a tween), drags are applied, Bullet steps, awake bodies write their pose to
// their transform, then trigger callbacks are delivered on the main thread to
// the components of the collider's object (and of its rigidbody's object)
// implementing ITriggerEnter3D / ITriggerStay3D / ITriggerExit3D.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ray.h"
#include "engine/Reflection.h"
#include "engine/Setting.h"

class btRigidBody;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btHingeConstraint;

namespace engine {

namespace physics_detail {
// Deletes Bullet objects where their types are complete, so these headers need
// no Bullet headers.
struct BtDelete {
    void operator()(btRigidBody* p) const noexcept;
    void operator()(btCollisionObject* p) const noexcept;
    void operator()(btCollisionShape* p) const noexcept;
    void operator()(btCompoundShape* p) const noexcept;
    void operator()(btHingeConstraint* p) const noexcept;
};
template <class T>
using BtPtr = std::unique_ptr<T, BtDelete>;
}  // namespace physics_detail

class Collider;
class Rigidbody;
class HingeJoint;
class Transform;

// Bit values as the editor numbers them.
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) == static_cast<unsigned>(flag);
}

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

struct ITriggerEnter3D {
    virtual ~ITriggerEnter3D() = default;
    virtual void OnTriggerEnter(Collider* other) = 0;
};
struct ITriggerStay3D {
    virtual ~ITriggerStay3D() = default;
    virtual void OnTriggerStay(Collider* other) = 0;
};
struct ITriggerExit3D {
    virtual ~ITriggerExit3D() = default;
    virtual void OnTriggerExit(Collider* other) = 0;
};

class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;
    bool WantsUpdates() const override { return false; }

    bool isKinematic() const { return isKinematic_; }
    void set_isKinematic(bool k);
    float mass() const { return mass_; }
    void set_mass(float m);
    float drag() const { return drag_; }  // linear damping: v *= 1 / (1 + drag * dt) per step
    void set_drag(float d) { drag_ = d < 0 ? 0 : d; }
    float angularDrag() const { return angularDrag_; }
    void set_angularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }
    bool useGravity() const { return useGravity_; }
    void set_useGravity(bool g);
    RigidbodyConstraints constraints() const { return constraints_; }
    void set_constraints(RigidbodyConstraints c);

    Vector3 velocity() const;
    void set_velocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second
    void set_angularVelocity(Vector3 w);

    // The pose of the body's transform origin. Setting it teleports a dynamic
    // body at once; a kinematic body moves there through the next step, pushing
    // and carrying what it meets. The transform follows at the step's write-back.
    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    void MovePosition(Vector3 p) { set_position(p); }
    void MoveRotation(Quaternion q) { set_rotation(q); }

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();
    Vector3 worldCenterOfMass() const;

    bool inWorld() const { return body_ != nullptr; }
    btRigidBody* body() const { return body_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("isKinematic", &Rigidbody::isKinematic_);
        f.Field("mass", &Rigidbody::mass_);
        f.Field("drag", &Rigidbody::drag_);
        f.Field("angularDrag", &Rigidbody::angularDrag_);
        f.Field("useGravity", &Rigidbody::useGravity_);
        f.Field("constraints", &Rigidbody::constraints_);
    }

  private:
    friend class Collider;
    friend class HingeJoint;
    friend struct Physics3DImpl;
    void Rebuild();  // shape, mass and world membership from the attached colliders
    void RemoveBody();
    void ApplyFlags();

    bool isKinematic_ = false;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

    physics_detail::BtPtr<btRigidBody> body_;
    physics_detail::BtPtr<btCompoundShape> shape_;
    std::vector<Collider*> colliders_;
    std::vector<HingeJoint*> joints_;  // joints built on this body (either side)
    Vector3 com_;                      // centre of mass in the transform's frame (unscaled)
    unsigned syncedVersion_ = 0;
    bool poseDirty_ = false;  // moved through `position`; the transform follows
    // A kinematic body's next pose: it moves there during the next step, so what
    // it carries or pushes is moved consistently.
    bool hasTarget_ = false;
    Vector3 targetPos_;
    Quaternion targetRot_;
    bool leaving_ = false;  // handing its colliders on while it leaves the world
    int slot_ = -1;
};

class Collider : public Component {
  public:
    ~Collider() override;
    bool WantsUpdates() const override { return false; }

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool t);
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    Rigidbody* attachedRigidbody() const { return rb_; }
    bool inWorld() const { return inWorld_; }

    // The point of this collider nearest to `worldPoint` (the point itself when inside).
    virtual Vector3 ClosestPoint(Vector3 worldPoint) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("isTrigger", &Collider::isTrigger_);
        f.Field("center", &Collider::center_);
    }

  protected:
    // A Bullet shape of this collider scaled by `scale`, centred at its own origin.
    virtual physics_detail::BtPtr<btCollisionShape> MakeShape(Vector3 scale) const = 0;
    // Volume at unit scale, for the centre of mass.
    virtual float Volume(Vector3 scale) const = 0;
    void ShapeChanged();

  private:
    friend class Rigidbody;
    friend struct Physics3DImpl;
    void Attach();
    void Detach();
    void BuildOwnObject();  // static colliders and triggers
    void RemoveOwnObject();

    bool isTrigger_ = false;
    Vector3 center_;

    Rigidbody* rb_ = nullptr;
    bool inWorld_ = false;
    physics_detail::BtPtr<btCollisionObject> object_;  // own object (static or trigger)
    physics_detail::BtPtr<btCollisionShape> ownShape_;
    physics_detail::BtPtr<btCollisionShape> childShape_;  // part of the body's compound
    int childIndex_ = -1;
    unsigned syncedVersion_ = 0;
    int slot_ = -1;
};

class BoxCollider : public Collider {
  public:
    Vector3 size() const { return size_; }
    void set_size(Vector3 s);
    Vector3 ClosestPoint(Vector3 worldPoint) const override;

    template <class F>
    static void Reflect(F& f) {
        Collider::Reflect(f);
        f.Field("size", &BoxCollider::size_);
    }

  protected:
    physics_detail::BtPtr<btCollisionShape> MakeShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

  private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void set_radius(float r);
    Vector3 ClosestPoint(Vector3 worldPoint) const override;

    template <class F>
    static void Reflect(F& f) {
        Collider::Reflect(f);
        f.Field("radius", &SphereCollider::radius_);
    }

  protected:
    physics_detail::BtPtr<btCollisionShape> MakeShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

  private:
    float radius_ = 0.5f;
};

// `direction`: 0 = x, 1 = y, 2 = z; `height` includes both caps.
class CapsuleCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void set_radius(float r);
    float height() const { return height_; }
    void set_height(float h);
    int direction() const { return direction_; }
    void set_direction(int d);
    Vector3 ClosestPoint(Vector3 worldPoint) const override;

    template <class F>
    static void Reflect(F& f) {
        Collider::Reflect(f);
        f.Field("radius", &CapsuleCollider::radius_);
        f.Field("height", &CapsuleCollider::height_);
        f.Field("direction", &CapsuleCollider::direction_);
    }

  protected:
    physics_detail::BtPtr<btCollisionShape> MakeShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// Hinge angle limits in degrees. `bounciness` 0 stops dead at a limit.
struct JointLimits {
    float min = 0;
    float max = 0;
    float bounciness = 0;
    template <class F>
    static void Reflect(F& f) {
        f.Field("min", &JointLimits::min);
        f.Field("max", &JointLimits::max);
        f.Field("bounciness", &JointLimits::bounciness);
    }
};

// Joins this object's Rigidbody to `connectedBody` (or to the world when empty)
// with one free rotation about `axis` through `anchor`, both in this object's
// local space. The angle is measured from the pose when the joint was made:
// the rotation of this body relative to the connected one about the axis.
class HingeJoint : public Component {
  public:
    ~HingeJoint() override;
    bool WantsUpdates() const override { return false; }

    Ref<Rigidbody> connectedBody() const { return connectedBody_; }
    void set_connectedBody(Ref<Rigidbody> b);
    Vector3 anchor() const { return anchor_; }
    void set_anchor(Vector3 a);
    Vector3 axis() const { return axis_; }
    void set_axis(Vector3 a);
    bool useLimits() const { return useLimits_; }
    void set_useLimits(bool u);
    JointLimits limits() const { return limits_; }
    void set_limits(JointLimits l);
    bool enableCollision() const { return enableCollision_; }
    void set_enableCollision(bool e);

    float angle() const;     // degrees
    float velocity() const;  // degrees per second, of the angle
    bool built() const { return constraint_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("connectedBody", &HingeJoint::connectedBody_);
        f.Field("anchor", &HingeJoint::anchor_);
        f.Field("axis", &HingeJoint::axis_);
        f.Field("useLimits", &HingeJoint::useLimits_);
        f.Field("limits", &HingeJoint::limits_);
        f.Field("enableCollision", &HingeJoint::enableCollision_);
    }

  private:
    friend class Rigidbody;
    friend struct Physics3DImpl;
    bool TryBuild();
    void Unbuild();
    void Rebuild();
    void ApplyLimits();

    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 axis_{1, 0, 0};
    bool useLimits_ = false;
    JointLimits limits_;
    bool enableCollision_ = false;

    physics_detail::BtPtr<btHingeConstraint> constraint_;
    Rigidbody* bodyA_ = nullptr;  // Bullet's A: the connected body (null: the world)
    Rigidbody* bodyB_ = nullptr;  // Bullet's B: this object's body
    int slot_ = -1;
};

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

// The 3D world's settings in one runtime; the values here are where every runtime starts
// (and where Physics3D::Reset puts them back).
struct Physics3DSettings {
    bool queriesHitTriggers = true;
    bool autoSimulation = true;
};

namespace detail {
Physics3DSettings& CurrentPhysics3DSettings();
}

template <auto F>
using Physics3DSetting = Setting<F, &detail::CurrentPhysics3DSettings>;

class Physics3D {
  public:
    static constexpr unsigned AllLayers = 0xFFFFFFFFu;

    static Vector3 gravity();
    static void set_gravity(Vector3 g);
    // Whether ray queries see trigger colliders.
    static inline Physics3DSetting<&Physics3DSettings::queriesHitTriggers> queriesHitTriggers;
    // When false the frame loop does not step the world (call Step yourself).
    static inline Physics3DSetting<&Physics3DSettings::autoSimulation> autoSimulation;

    // The nearest collider on one of the mask's layers along the ray within
    // maxDistance; fills `hit` and answers true, or answers false.
    static bool Raycast(const Ray& ray, float maxDistance, unsigned layerMask, RaycastHit& hit);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e6f,
                        unsigned layerMask = AllLayers) {
        return Raycast(ray, maxDistance, layerMask, hit);
    }

    static void Step(float dt);
    static void Reset();
    static int bodyCount();  // rigid bodies in the world
};

}  // namespace engine
