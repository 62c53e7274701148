#pragma once
// 2D physics over Box2D.
//
// A Rigidbody2D on an object makes a body; every enabled Collider2D on that
// object or below it (up to the next Rigidbody2D) adds its shapes to that body.
// A collider with no Rigidbody2D above it is static. Bodies enter the world when
// their component is enabled and leave it when it is disabled or destroyed (an
// object deactivated into a pool leaves the world and comes back with it).
//
// Fixed steps (Time::fixedDeltaTime) run from the frame loop. Each step:
//   1. bodies whose transform moved since the last step are moved to it
//      (kinematic bodies follow their transform this way);
//   2. Box2D steps;
//   3. awake bodies write their pose to their transform (x, y and the z
//      rotation; the transform's z position is kept);
//   4. contact callbacks are delivered, on the main thread, to every component
//      of the collider's object (and of its rigidbody's object) implementing
//      ICollisionEnter2D / ICollisionExit2D / ITriggerEnter2D / ITriggerExit2D.
// Angles are degrees; positions are world units.
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/Setting.h"

class b2Body;
class b2Fixture;
class b2World;

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;
class GameObject;

// Friction and bounciness shared by the colliders that use it. Changing a value
// reaches every collider using the material at once, including contacts that
// are already touching.
class PhysicsMaterial2D {
  public:
    explicit PhysicsMaterial2D(float friction = 0.4f, float bounciness = 0.0f)
        : friction_(friction), bounciness_(bounciness) {}
    ~PhysicsMaterial2D();
    PhysicsMaterial2D(const PhysicsMaterial2D&) = delete;
    PhysicsMaterial2D& operator=(const PhysicsMaterial2D&) = delete;

    static std::shared_ptr<PhysicsMaterial2D> Create(float friction = 0.4f, float bounciness = 0.0f) {
        return std::make_shared<PhysicsMaterial2D>(friction, bounciness);
    }

    float friction() const { return friction_; }
    void set_friction(float value);
    float bounciness() const { return bounciness_; }
    void set_bounciness(float value);

    std::string name;

  private:
    friend class Collider2D;
    friend struct Physics2DImpl;
    float friction_;
    float bounciness_;
    std::vector<Collider2D*> users_;  // colliders whose shapes are in the world
};

// In prefabs: {"friction": 0.4, "bounciness": 0} (a new material) or null.
// Clones share their template's material, as a shared material should.
template <>
struct FieldCodec<std::shared_ptr<PhysicsMaterial2D>> {
    static void Read(const Json& j, std::shared_ptr<PhysicsMaterial2D>& v, LoadContext& ctx);
    static void Copy(const std::shared_ptr<PhysicsMaterial2D>& s, std::shared_ptr<PhysicsMaterial2D>& d,
                     CloneContext&) {
        d = s;
    }
    static Json Write(const std::shared_ptr<PhysicsMaterial2D>& v);
};

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

// One point of a contact, seen from the receiving collider.
struct ContactPoint2D {
    Vector2 point;         // world position
    Vector2 normal;        // unit, pointing from the incoming collider towards the receiving one
    float separation = 0;  // negative while the shapes overlap
};

// What a collision callback receives. Names as the genre uses them: `collider`
// and `rigidbody` are the INCOMING side (the other object), `otherCollider` and
// `otherRigidbody` are the receiver's own. Valid only during the call.
struct Collision2D {
    Collider2D* collider = nullptr;         // the incoming collider
    Collider2D* otherCollider = nullptr;    // the receiver's own collider
    Rigidbody2D* rigidbody = nullptr;       // the incoming collider's body (null when static)
    Rigidbody2D* otherRigidbody = nullptr;  // the receiver's own body (null when static)
    GameObject* gameObject = nullptr;       // the incoming collider's object
    Transform* transform = nullptr;         // the incoming collider's transform
    // Every point of the contact manifold (1 or 2 in 2D); empty for exits.
    std::vector<ContactPoint2D> contacts;
    // Velocities when the contact began, before the solver resolved it.
    Vector2 relativeVelocity;  // incoming body's velocity minus the receiver's
    Vector2 impactVelocity;    // the receiver's own body velocity (zero when static)
    float impactSpeed() const { return impactVelocity.magnitude(); }
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct ICollisionEnter2D {
    virtual ~ICollisionEnter2D() = default;
    virtual void OnCollisionEnter2D(const Collision2D& collision) = 0;
};
struct ICollisionExit2D {
    virtual ~ICollisionExit2D() = default;
    virtual void OnCollisionExit2D(const Collision2D& collision) = 0;
};
// `other` is the collider that entered or left (the trigger itself when the
// receiver is the non-trigger side).
struct ITriggerEnter2D {
    virtual ~ITriggerEnter2D() = default;
    virtual void OnTriggerEnter2D(Collider2D* other) = 0;
};
struct ITriggerExit2D {
    virtual ~ITriggerExit2D() = default;
    virtual void OnTriggerExit2D(Collider2D* other) = 0;
};

class Rigidbody2D : public Component {
  public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;
    bool WantsUpdates() const override { return false; }

    RigidbodyType2D bodyType() const { return bodyType_; }
    void set_bodyType(RigidbodyType2D t);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void set_isKinematic(bool k) { set_bodyType(k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

    // Total mass; the colliders' areas only spread it.
    float mass() const { return mass_; }
    void set_mass(float m);
    float drag() const { return drag_; }  // linear damping
    void set_drag(float d);
    float angularDrag() const { return angularDrag_; }
    void set_angularDrag(float d);
    float gravityScale() const { return gravityScale_; }
    void set_gravityScale(float g);
    bool freezeRotation() const { return freezeRotation_; }
    void set_freezeRotation(bool f);
    // A body that is not simulated stays in place and touches nothing.
    bool simulated() const { return simulated_; }
    void set_simulated(bool s);

    Vector2 velocity() const;
    void set_velocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void set_angularVelocity(float degPerSec);

    // The body's pose (the transform's while not in the world).
    Vector2 position() const;
    float rotation() const;  // degrees
    // Teleports the body (and its transform at the next step's write-back).
    void set_position(Vector2 p);
    void set_rotation(float degrees);
    // Moves through the world during the next step, pushing what is in the way.
    void MovePosition(Vector2 p);
    void MoveRotation(float degrees);

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void WakeUp();
    void Sleep();
    Vector2 worldCenterOfMass() const;

    // In the world now (enabled and active).
    bool inWorld() const { return body_ != nullptr; }
    // The Box2D body while in the world (for tools and benchmarks).
    b2Body* body() const { return body_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("bodyType", &Rigidbody2D::bodyType_);
        f.Field("mass", &Rigidbody2D::mass_);
        f.Field("drag", &Rigidbody2D::drag_);
        f.Field("angularDrag", &Rigidbody2D::angularDrag_);
        f.Field("gravityScale", &Rigidbody2D::gravityScale_);
        f.Field("freezeRotation", &Rigidbody2D::freezeRotation_);
        f.Field("simulated", &Rigidbody2D::simulated_);
    }

  private:
    friend class Collider2D;
    friend struct Physics2DImpl;
    void CreateBody();
    void DestroyBody();
    void UpdateMass();

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1;
    bool freezeRotation_ = false;
    bool simulated_ = true;

    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;  // attached, shapes in the body
    int slot_ = -1;                       // index in the world's body list
    unsigned syncedVersion_ = 0;          // transform version last written or read
    bool hasMoveTarget_ = false;
    bool hasMoveRotation_ = false;
    Vector2 moveTarget_;
    float moveRotation_ = 0;
    bool poseDirty_ = false;  // teleported; the transform follows at the write-back
    bool nested_ = false;     // below another Rigidbody2D's object
    bool leaving_ = false;    // handing its colliders on while it leaves the world
};

class Collider2D : public Component {
  public:
    ~Collider2D() override;
    bool WantsUpdates() const override { return false; }

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool t);
    Vector2 offset() const { return offset_; }
    void set_offset(Vector2 o);
    // Null means the default (friction 0.4, bounciness 0).
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void set_sharedMaterial(std::shared_ptr<PhysicsMaterial2D> m);
    float friction() const { return material_ ? material_->friction() : 0.4f; }
    float bounciness() const { return material_ ? material_->bounciness() : 0.0f; }

    // The body this collider's shapes belong to, or null when static.
    Rigidbody2D* attachedRigidbody() const { return rb_; }
    // Whether the shapes are in the world, and how many convex pieces they are.
    bool inWorld() const { return !fixtures_.empty(); }
    int shapeCount() const { return static_cast<int>(fixtures_.size()); }
    bool OverlapPoint(Vector2 worldPoint) const;
    bool IsTouching(const Collider2D* other) const;
    // Rebuilds the shapes from the current fields and transform scale.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("isTrigger", &Collider2D::isTrigger_);
        f.Field("offset", &Collider2D::offset_);
        f.Field("sharedMaterial", &Collider2D::material_);
    }

    // Receives convex pieces in the collider's local space (before offset).
    struct ShapeSink {
        virtual ~ShapeSink() = default;
        virtual void Polygon(std::span<const Vector2> convexPoints) = 0;
        virtual void Circle(Vector2 center, float radius) = 0;
    };

  protected:
    virtual void BuildShapes(ShapeSink& sink) const = 0;
    // Subclasses call this when their geometry changes.
    void ShapeChanged();

  private:
    friend class Rigidbody2D;
    friend class PhysicsMaterial2D;
    friend struct Physics2DImpl;
    void Attach();
    void Detach();
    void CreateFixtures(b2Body* body, Rigidbody2D* rb);
    void DestroyFixtures();
    void ApplyMaterial();

    bool isTrigger_ = false;
    Vector2 offset_;
    std::shared_ptr<PhysicsMaterial2D> material_;

    Rigidbody2D* rb_ = nullptr;
    b2Body* staticBody_ = nullptr;  // own body when no Rigidbody2D holds the collider
    int staticSlot_ = -1;
    unsigned syncedVersion_ = 0;
    std::vector<b2Fixture*> fixtures_;
};

class BoxCollider2D : public Collider2D {
  public:
    Vector2 size() const { return size_; }
    void set_size(Vector2 s);

    template <class F>
    static void Reflect(F& f) {
        Collider2D::Reflect(f);
        f.Field("size", &BoxCollider2D::size_);
    }

  protected:
    void BuildShapes(ShapeSink& sink) const override;

  private:
    Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void set_radius(float r);

    template <class F>
    static void Reflect(F& f) {
        Collider2D::Reflect(f);
        f.Field("radius", &CircleCollider2D::radius_);
    }

  protected:
    void BuildShapes(ShapeSink& sink) const override;

  private:
    float radius_ = 0.5f;
};

// Closed outlines in local space, convex or not; each is split into convex
// pieces Box2D can take. "points" is one outline; "paths" several (used
// instead of "points" when given).
class PolygonCollider2D : public Collider2D {
  public:
    // The most points a file may give (all paths together); real outlines have a few dozen.
    static constexpr size_t kMaxOutlinePoints = 1024;
    const std::vector<Vector2>& points() const { return paths_.empty() ? points_ : paths_[0]; }
    void set_points(std::vector<Vector2> pts);
    int pathCount() const {
        return paths_.empty() ? (points_.empty() ? 0 : 1) : static_cast<int>(paths_.size());
    }
    const std::vector<Vector2>& GetPath(int index) const;
    void SetPath(int index, std::vector<Vector2> pts);
    void set_paths(std::vector<std::vector<Vector2>> paths);

    template <class F>
    static void Reflect(F& f) {
        Collider2D::Reflect(f);
        f.Field("points", &PolygonCollider2D::points_, MaxPoints{kMaxOutlinePoints});
        f.Field("paths", &PolygonCollider2D::paths_, MaxPoints{kMaxOutlinePoints});
    }

  protected:
    void BuildShapes(ShapeSink& sink) const override;

  private:
    std::vector<Vector2> points_;
    std::vector<std::vector<Vector2>> paths_;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Transform* transform = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// The 2D world's settings in one runtime; the values here are where every runtime starts
// (and where Physics2D::Reset puts them back).
struct Physics2DSettings {
    int velocityIterations = 8;
    int positionIterations = 3;
    // Whether point and ray queries see trigger colliders.
    bool queriesHitTriggers = true;
    // When false the frame loop does not step the world (call Step yourself).
    bool autoSimulation = true;
};

namespace detail {
Physics2DSettings& CurrentPhysics2DSettings();
}

template <auto F>
using Physics2DSetting = Setting<F, &detail::CurrentPhysics2DSettings>;

class Physics2D {
  public:
    static constexpr unsigned AllLayers = 0xFFFFFFFFu;

    static Vector2 gravity();
    static void set_gravity(Vector2 g);
    static inline Physics2DSetting<&Physics2DSettings::velocityIterations> velocityIterations;
    static inline Physics2DSetting<&Physics2DSettings::positionIterations> positionIterations;
    static inline Physics2DSetting<&Physics2DSettings::queriesHitTriggers> queriesHitTriggers;
    static inline Physics2DSetting<&Physics2DSettings::autoSimulation> autoSimulation;

    // The first collider under the point on one of the mask's layers, or null.
    static Collider2D* OverlapPoint(Vector2 point, unsigned layerMask = AllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, unsigned layerMask = AllLayers);
    // The nearest hit along the ray. A collider containing the origin is hit at
    // distance 0; a zero direction or distance is a point test at the origin.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = INFINITY,
                                unsigned layerMask = AllLayers);

    // One step: transform sync, Box2D step, pose write-back, callbacks.
    static void Step(float dt);
    // Destroys the world; components keep living but leave it (tests).
    static void Reset();
    // With no body left in the world, starts a fresh one (settings kept), so
    // the bodies that come next are numbered and paired the same whatever
    // the world held before: a run repeats bit for bit. False, and nothing
    // done, while bodies remain.
    static bool RestartEmptyWorld();

    static int bodyCount();
    // The Box2D world, created on first use (for tools and benchmarks).
    static b2World* world();
};

}  // namespace engine
