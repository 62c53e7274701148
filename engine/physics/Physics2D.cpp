/*
 * Runs a Box2D world behind the Rigidbody2D and Collider2D components and keeps it in step with
 * their transforms. A collider joins the body found for its object or gets a static Box2D body of
 * its own; a body that arrives later takes over the colliders that belong to it. A step copies
 * moved transforms into Box2D, simulates, writes poses back and then calls the contact receivers
 * from a queue the listener filled. Transform version numbers tell outside moves from simulated
 * ones. The shared state lives in the current Runtime and is reached through impl().
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/PolygonDecompose.h"
#include "engine/physics/Receivers.h"

namespace engine {

namespace {

// Largest ray length handed to Box2D for an "infinite" cast.
constexpr float kMaxRayLength = 1e5f;

b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
Rigidbody2D* RigidbodyOf(const b2Body* b) {
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(b)->GetUserData().pointer);
}

// The z rotation of a rotation, in radians; cheap for pure z rotations.
float ZAngle(const Quaternion& q) {
    // A pure z rotation holds the sine and cosine of half the angle in z and w, so twice their
    // atan2 is the angle. For 90 degrees both are 0.7071, atan2 gives pi/4 and the result is pi/2.
    if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) return 2.0f * std::atan2(q.z, q.w);
    return q.eulerAngles().z * Mathf::Deg2Rad;
}

// The 2D pose of a transform: world x, y and z rotation.
struct Pose2D {
    Vector2 p;
    float angle = 0;  // radians
};

Pose2D PoseOf(const Transform* t) {
    if (!t->parent()) {
        Vector3 lp = t->localPosition();
        return {{lp.x, lp.y}, ZAngle(t->localRotation())};
    }
    Vector3 wp = t->position();
    return {{wp.x, wp.y}, ZAngle(t->rotation())};
}

// Writes a simulated pose, keeping the transform's z and its x/y tilt.
void WritePose(Transform* t, const b2Vec2& p, float angle) {
    // These are the z and w of a pure z rotation, the reverse of ZAngle. They replace the rotation
    // when there is no tilt; otherwise only the z Euler angle is exchanged.
    float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    if (!t->parent()) {
        Vector3 lp = t->localPosition();
        Quaternion q = t->localRotation();
        if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) {
            q = {0, 0, s, c};
        } else {
            Vector3 e = q.eulerAngles();
            q = Quaternion::Euler(e.x, e.y, angle * Mathf::Rad2Deg);
        }
        t->SetLocalPositionAndRotation({p.x, p.y, lp.z}, q);
        return;
    }
    // The world rotation does not depend on the local position: read both first, write once.
    Vector3 wp = t->position();
    Quaternion q = t->rotation();
    if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) {
        q = {0, 0, s, c};
    } else {
        Vector3 e = q.eulerAngles();
        q = Quaternion::Euler(e.x, e.y, angle * Mathf::Rad2Deg);
    }
    t->SetPositionAndRotation({p.x, p.y, wp.z}, q);
}

bool InMask(const Collider2D* c, unsigned mask) {
    int layer = c->gameObject() ? c->gameObject()->layer() : 0;
    // The range test comes before the shift because shifting a 32-bit value by a negative count or
    // by 32 and more is undefined. Layer 5 tests the mask against 32; a layer outside 0 to 31
    // matches no mask.
    return layer >= 0 && layer < 32 && (mask & (1u << layer));
}

}  // namespace

// ---- the world ---------------------------------------------------------------

struct Physics2DImpl : b2ContactListener {
    enum class Kind : uint8_t { Begin, End, TriggerBegin, TriggerEnd };
    struct Event {
        Kind kind;
        Ref<Collider2D> a, b;
        Vector2 velA, velB;
        int pointCount = 0;
        Vector2 normal;  // from a to b
        Vector2 points[b2_maxManifoldPoints];
        float separations[b2_maxManifoldPoints] = {};
    };

    std::unique_ptr<b2World> world;
    Vector2 gravity{0, -9.81f};
    Physics2DSettings settings;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> statics;  // colliders with their own static body
    std::vector<Event> events, delivering;
    Collision2D scratch;
    int nested = 0;  // bodies below another body's object
    bool stepping = false;

    // The nearest enabled Rigidbody2D at or above an object, skipping one that
    // is leaving the world.
    static Rigidbody2D* NearestBody(GameObject* g) {
        for (Transform* t = g->transform(); t; t = t->parent())
            if (auto* rb = t->gameObject()->GetComponent<Rigidbody2D>())
                return rb->isActiveAndEnabled() && !rb->leaving_ ? rb : nullptr;
        return nullptr;
    }

    static Physics2DImpl& Get() { return Runtime::Current().physics2D().get(); }

    b2World* World() {
        // Made on first use, so gravity set earlier is taken up here. The world keeps a raw
        // pointer to this object as its listener, so the object must not move while the world
        // exists.
        if (!world) {
            world = std::make_unique<b2World>(ToB2(gravity));
            world->SetContactListener(this);
            world->SetAllowSleeping(true);
            // Bodies collide discretely, as a 2D body does unless asked otherwise;
            // the time-of-impact pass would cost a twentieth of a whole match.
            world->SetContinuousPhysics(false);
        }
        return world.get();
    }

    // Each body stores its index in the list, which lets RemoveBody work without a search: the
    // last entry moves into the freed slot. With A, B, C in the list, removing A leaves C, B, and
    // C's slot becomes 0. List order is therefore not creation order.
    void AddBody(Rigidbody2D* rb) {
        rb->slot_ = static_cast<int>(bodies.size());
        bodies.push_back(rb);
    }
    void RemoveBody(Rigidbody2D* rb) {
        if (rb->slot_ < 0) return;
        size_t i = static_cast<size_t>(rb->slot_);
        bodies[i] = bodies.back();
        bodies[i]->slot_ = static_cast<int>(i);
        bodies.pop_back();
        rb->slot_ = -1;
    }
    void AddStatic(Collider2D* c) {
        c->staticSlot_ = static_cast<int>(statics.size());
        statics.push_back(c);
    }
    void RemoveStatic(Collider2D* c) {
        if (c->staticSlot_ < 0) return;
        size_t i = static_cast<size_t>(c->staticSlot_);
        statics[i] = statics.back();
        statics[i]->staticSlot_ = static_cast<int>(i);
        statics.pop_back();
        c->staticSlot_ = -1;
    }

    // ---- contact listener (inside b2World::Step or a body's destruction) ----
    void Record(b2Contact* contact, bool begin) {
        // Box2D is locked while it steps, so bodies cannot be created or destroyed from here; the
        // contact is copied into an event and game code runs later from Deliver. A begin is
        // reported before the solver acts, so the velocities are those of the approach, not of the
        // rebound. An end can also come from destroying a fixture outside a step, and then waits
        // for the next one.
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* ca = ColliderOf(fa);
        Collider2D* cb = ColliderOf(fb);
        if (!ca || !cb) return;
        Event& e = events.emplace_back();
        bool trigger = fa->IsSensor() || fb->IsSensor();
        e.kind =
            trigger ? (begin ? Kind::TriggerBegin : Kind::TriggerEnd) : (begin ? Kind::Begin : Kind::End);
        e.a = ca;
        e.b = cb;
        e.velA = FromB2(fa->GetBody()->GetLinearVelocity());
        e.velB = FromB2(fb->GetBody()->GetLinearVelocity());
        // Box2D computes no contact points for sensors, and an ended contact has none left, so the
        // geometry is read only when a solid contact begins.
        if (begin && !trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            e.pointCount = contact->GetManifold()->pointCount;
            e.normal = FromB2(wm.normal);
            for (int i = 0; i < e.pointCount; ++i) {
                e.points[i] = FromB2(wm.points[i]);
                e.separations[i] = wm.separations[i];
            }
        }
    }
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

    // ---- the step -----------------------------------------------------------
    void PreSync(float dt) {
        for (Rigidbody2D* rb : bodies) {
            b2Body* body = rb->body_;
            Transform* t = rb->transform();
            // PostSync stores the version after its own write, so a difference means the transform
            // changed since. The transform then wins over the body's pose, and clearing poseDirty_
            // also drops a position set on the body before.
            if (t->version() != rb->syncedVersion_) {
                // Moved by game code (or a kinematic body's parent): follow it.
                Pose2D pose = PoseOf(t);
                body->SetTransform(ToB2(pose.p), pose.angle);
                body->SetAwake(true);
                rb->syncedVersion_ = t->version();
                rb->poseDirty_ = false;
            }
            // A move becomes the velocity that covers the distance in one step: 0.1 units away
            // with dt 0.02 gives 5 units per second. It is worked out after the transform sync, so
            // that it starts from the body's current place. The division relies on Step refusing a
            // dt of zero.
            if (rb->hasMoveTarget_ || rb->hasMoveRotation_) {
                if (rb->hasMoveTarget_)
                    body->SetLinearVelocity(ToB2((rb->moveTarget_ - FromB2(body->GetPosition())) / dt));
                if (rb->hasMoveRotation_) {
                    float target = rb->moveRotation_ * Mathf::Deg2Rad;
                    body->SetAngularVelocity((target - body->GetAngle()) / dt);
                }
                body->SetAwake(true);
            }
        }
        // Static hosts follow their transforms and are not written back. Only position and angle
        // are carried over; the shapes keep the scale they were built with until they are rebuilt.
        for (Collider2D* c : statics) {
            Transform* t = c->transform();
            if (t->version() != c->syncedVersion_) {
                Pose2D pose = PoseOf(t);
                c->staticBody_->SetTransform(ToB2(pose.p), pose.angle);
                c->syncedVersion_ = t->version();
            }
        }
    }

    void PostSync() {
        for (Rigidbody2D* rb : bodies) {
            b2Body* body = rb->body_;
            if (rb->hasMoveTarget_ || rb->hasMoveRotation_) {
                // The move was one step's velocity; a kinematic body stops there.
                if (body->GetType() == b2_kinematicBody) {
                    if (rb->hasMoveTarget_) body->SetLinearVelocity({0, 0});
                    if (rb->hasMoveRotation_) body->SetAngularVelocity(0);
                }
                // The request is used up for every body type, so MovePosition has to be called
                // again for each step it should act in. A dynamic body keeps the velocity.
                rb->hasMoveTarget_ = rb->hasMoveRotation_ = false;
            } else if (!rb->poseDirty_) {
                // Skipping bodies that did not move leaves their transforms untouched. A body with
                // poseDirty_ set does not come through this test: the pose given by set_position
                // or set_rotation must reach the transform even if the body is asleep, static or
                // idle.
                if (!body->IsAwake() || body->GetType() == b2_staticBody) continue;
                // A kinematic body with no velocity is where its transform put it.
                if (body->GetType() == b2_kinematicBody && body->GetLinearVelocity().LengthSquared() == 0 &&
                    body->GetAngularVelocity() == 0)
                    continue;
            }
            Transform* t = rb->transform();
            WritePose(t, body->GetPosition(), body->GetAngle());
            // Read after the write, because the write changes the version; otherwise the next
            // PreSync would take this pose for an outside move.
            rb->syncedVersion_ = t->version();
            rb->poseDirty_ = false;
        }
        if (nested > 0) {
            // A body below another body's object moved with its parent's write:
            // put it back where the simulation left it.
            for (Rigidbody2D* rb : bodies) {
                Transform* t = rb->transform();
                if (t->version() == rb->syncedVersion_) continue;
                WritePose(t, rb->body_->GetPosition(), rb->body_->GetAngle());
                rb->syncedVersion_ = t->version();
            }
        }
    }

    // Calls `fn` on every component of the object (and of the rigidbody's object)
    // that implements I, for as long as the objects live and stay active.
    template <class I, class F>
    void ForReceivers(const Ref<Collider2D>& own, F&& fn) {
        physics_detail::ForReceivers<I>(own, std::forward<F>(fn));
    }

    void FillCollision(const Event& e, bool sideA) {
        // Builds the contact as one side sees it. For a ball as B falling at (0, -5) onto still
        // ground A, the ball gets impactVelocity (0, -5), relativeVelocity (0, 5) and a normal
        // pointing up; the ground gets relativeVelocity (0, -5) and the normal negated. The one
        // scratch object is refilled each time, so its contents last only until the next call.
        Collider2D* own = sideA ? e.a.get() : e.b.get();
        Collider2D* other = sideA ? e.b.get() : e.a.get();
        Collision2D& c = scratch;
        c.collider = other;
        c.otherCollider = own;
        c.rigidbody = other ? other->attachedRigidbody() : nullptr;
        c.otherRigidbody = own ? own->attachedRigidbody() : nullptr;
        c.gameObject = other ? other->gameObject() : nullptr;
        c.transform = other ? other->transform() : nullptr;
        Vector2 vOwn = sideA ? e.velA : e.velB;
        Vector2 vOther = sideA ? e.velB : e.velA;
        c.impactVelocity = vOwn;
        c.relativeVelocity = vOther - vOwn;
        c.contacts.clear();
        // Box2D's normal points from A to B; the receiver's points from the other to it.
        Vector2 n = sideA ? -e.normal : e.normal;
        for (int i = 0; i < e.pointCount; ++i) c.contacts.push_back({e.points[i], n, e.separations[i]});
    }

    void Deliver() {
        if (events.empty()) return;
        // Callbacks may destroy or disable colliders, which records new events. After the swap
        // these go into the other vector, so the one being walked is not reallocated, and they
        // wait for the next step.
        delivering.swap(events);
        for (const Event& e : delivering) {
            for (int side = 0; side < 2; ++side) {
                const Ref<Collider2D>& own = side == 0 ? e.a : e.b;
                const Ref<Collider2D>& other = side == 0 ? e.b : e.a;
                switch (e.kind) {
                    case Kind::Begin:
                        ForReceivers<ICollisionEnter2D>(own, [&](ICollisionEnter2D* r) {
                            // Tested for each receiver, since one called earlier may have
                            // destroyed the other collider. The data is refilled for the same
                            // reason, so that it shows the current rigidbody and object.
                            if (!other.get()) return;
                            FillCollision(e, side == 0);
                            r->OnCollisionEnter2D(scratch);
                        });
                        break;
                    case Kind::End:
                        ForReceivers<ICollisionExit2D>(own, [&](ICollisionExit2D* r) {
                            if (!other.get()) return;
                            FillCollision(e, side == 0);
                            scratch.contacts.clear();
                            r->OnCollisionExit2D(scratch);
                        });
                        break;
                    case Kind::TriggerBegin:
                        ForReceivers<ITriggerEnter2D>(own, [&](ITriggerEnter2D* r) {
                            if (Collider2D* o = other.get()) r->OnTriggerEnter2D(o);
                        });
                        break;
                    case Kind::TriggerEnd:
                        ForReceivers<ITriggerExit2D>(own, [&](ITriggerExit2D* r) {
                            if (Collider2D* o = other.get()) r->OnTriggerExit2D(o);
                        });
                        break;
                }
            }
        }
        delivering.clear();
        // Keep the points' storage for the next step.
        scratch.contacts.clear();
        scratch.collider = scratch.otherCollider = nullptr;
        scratch.rigidbody = scratch.otherRigidbody = nullptr;
        scratch.gameObject = nullptr;
        scratch.transform = nullptr;
    }

    void ResetWorld() {
        // Components can outlive the world, so their pointers into it are cleared before it goes;
        // a later DestroyBody then finds no body to free. The settings are left alone, but gravity
        // returns to its default, which is why RestartEmptyWorld saves it.
        if (world) {
            for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
                for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                    Collider2D* c = ColliderOf(f);
                    if (!c) continue;
                    if (c->material_) {
                        auto& u = c->material_->users_;
                        u.erase(std::remove(u.begin(), u.end(), c), u.end());
                    }
                    c->fixtures_.clear();
                    c->rb_ = nullptr;
                    c->staticBody_ = nullptr;
                    c->staticSlot_ = -1;
                }
                if (Rigidbody2D* rb = RigidbodyOf(b)) {
                    rb->body_ = nullptr;
                    rb->colliders_.clear();
                    rb->slot_ = -1;
                    rb->nested_ = false;
                }
            }
            // Static hosts whose shapes were all rejected have no fixture to find them by.
            for (Collider2D* c : statics) {
                c->staticBody_ = nullptr;
                c->staticSlot_ = -1;
            }
            world->SetContactListener(nullptr);
            world.reset();
        }
        bodies.clear();
        statics.clear();
        events.clear();
        nested = 0;
        gravity = {0, -9.81f};
    }
};

namespace {
Physics2DImpl& impl() {
    return Physics2DImpl::Get();
}
}  // namespace

// ---- PhysicsMaterial2D ------------------------------------------------------

PhysicsMaterial2D::~PhysicsMaterial2D() = default;

// Fixtures hold their own copy of the friction, so the colliders registered in users_ have to be
// told of a change. Negative values become 0.
void PhysicsMaterial2D::set_friction(float value) {
    friction_ = value < 0 ? 0 : value;
    for (Collider2D* c : users_) c->ApplyMaterial();
}

void PhysicsMaterial2D::set_bounciness(float value) {
    bounciness_ = value < 0 ? 0 : value;
    for (Collider2D* c : users_) c->ApplyMaterial();
}

// Fills a new material and assigns it only at the end, so input that throws leaves v as it was.
// Null clears the pointer, a key left out keeps the value Create gives, and unknown keys or
// negative numbers are errors instead of being skipped or clamped.
void FieldCodec<std::shared_ptr<PhysicsMaterial2D>>::Read(const Json& j,
                                                          std::shared_ptr<PhysicsMaterial2D>& v,
                                                          LoadContext&) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) throw LoadError("expected {\"friction\": f, \"bounciness\": b} or null");
    auto m = PhysicsMaterial2D::Create();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") {
            if (!it->is_string()) throw LoadError("field 'name': expected a string");
            m->name = it->get<std::string>();
            continue;
        }
        if (k != "friction" && k != "bounciness") throw LoadError("unknown field '" + k + "'");
        if (!it->is_number()) throw LoadError("field '" + k + "': expected a number");
        float f = it->get<float>();
        if (f < 0) throw LoadError("field '" + k + "': expected a non-negative number");
        if (k == "friction")
            m->set_friction(f);
        else
            m->set_bounciness(f);
    }
    v = std::move(m);
}

Json FieldCodec<std::shared_ptr<PhysicsMaterial2D>>::Write(const std::shared_ptr<PhysicsMaterial2D>& v) {
    if (!v) return Json();
    return Json{{"friction", v->friction()}, {"bounciness", v->bounciness()}};
}

// ---- Rigidbody2D ------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() {
    DestroyBody();
}

static b2BodyType ToB2Type(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

void Rigidbody2D::OnEnable() {
    CreateBody();
}
void Rigidbody2D::OnDisable() {
    DestroyBody();
}
void Rigidbody2D::OnDestroy() {
    DestroyBody();
}

void Rigidbody2D::CreateBody() {
    if (body_ || !gameObject() || gameObject()->isTemplate()) return;
    b2World* w = impl().World();
    Pose2D pose = PoseOf(transform());
    b2BodyDef def;
    def.type = ToB2Type(bodyType_);
    def.position = ToB2(pose.p);
    def.angle = pose.angle;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.gravityScale = gravityScale_;
    def.fixedRotation = freezeRotation_;
    def.enabled = simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = w->CreateBody(&def);
    // The body was just placed from the transform, so this version counts as synced and the first
    // PreSync does not place it again.
    syncedVersion_ = transform()->version();
    poseDirty_ = false;
    hasMoveTarget_ = hasMoveRotation_ = false;
    impl().AddBody(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Rigidbody2D>()) {
            // Noted once, when the body is made, and paired with the decrement in DestroyBody.
            // PostSync runs its second pass only while the count is above zero.
            nested_ = true;
            ++impl().nested;
            break;
        }
    // Colliders at or below this object that belong to this body join it now
    // (some may have been static until this body came).
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>()) {
        // The list can include colliders that belong to a body further down, and NearestBody
        // filters these out. Detach frees the static host a collider may have had. body_ is
        // already set by now, as CreateFixtures needs it.
        if (!c->isActiveAndEnabled() || Physics2DImpl::NearestBody(c->gameObject()) != this) continue;
        if (c->rb_ == this) continue;
        c->Detach();
        c->CreateFixtures(body_, this);
    }
    // Joining colliders have updated the mass already; this call covers a body that none joined,
    // which still needs its mass set.
    UpdateMass();
}

void Rigidbody2D::DestroyBody() {
    // OnDisable, OnDestroy and the destructor all come here; once body_ is null, further calls do
    // nothing.
    if (!body_) return;
    std::vector<Collider2D*> cols;
    // The list is emptied first and the colliders drop their fixtures directly, because Detach
    // would erase from this list and recompute the mass for each one. Fixtures must go before the
    // body: Box2D frees them with it, and the pointers in fixtures_ would dangle.
    cols.swap(colliders_);
    for (Collider2D* c : cols) {
        c->DestroyFixtures();
        c->rb_ = nullptr;
    }
    impl().RemoveBody(this);
    if (nested_) {
        --impl().nested;
        nested_ = false;
    }
    b2Body* b = body_;
    body_ = nullptr;
    if (impl().world) impl().world->DestroyBody(b);
    // Colliders that stay enabled fall back to a parent body or become static.
    leaving_ = true;
    for (Collider2D* c : cols)
        if (c->IsAlive() && c->isActiveAndEnabled()) c->Attach();
    leaving_ = false;
}

// Spreads mass_ over the solid shapes by area. ComputeMass with density 1 returns the area, so
// mass 6 on boxes of area 1 and 2 gives density 6 / 3 = 2, and they weigh 2 and 4. Sensors count
// for nothing. It has to run after a change of shapes, trigger state, mass or body type.
void Rigidbody2D::UpdateMass() {
    if (!body_) return;
    float area = 0;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.0f);
        area += md.mass;
    }
    float density = area > 0 ? mass_ / area : 0;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        f->SetDensity(f->IsSensor() ? 0 : density);
    body_->ResetMassData();
    if (area <= 0 && body_->GetType() == b2_dynamicBody) {
        // No solid shape: still honour the mass.
        b2MassData md;
        md.mass = mass_ > 0 ? mass_ : 1;
        md.center = {0, 0};
        // A positive inertia lets torque turn a body that has no shapes, unless its rotation is
        // frozen.
        md.I = md.mass * 0.1f;
        body_->SetMassData(&md);
    }
}

void Rigidbody2D::set_bodyType(RigidbodyType2D t) {
    if (bodyType_ == t) return;
    bodyType_ = t;
    if (!body_) return;
    body_->SetType(ToB2Type(t));
    // On a type change Box2D works out the mass from the fixtures alone, so a dynamic body without
    // solid shapes needs its own mass set again.
    UpdateMass();
    body_->SetAwake(true);
}

void Rigidbody2D::set_mass(float m) {
    // The comparison is written so that NaN also ends at the minimum. A mass of zero would give
    // the shapes zero density in UpdateMass.
    mass_ = m > 1e-4f ? m : 1e-4f;
    UpdateMass();
}

void Rigidbody2D::set_drag(float d) {
    drag_ = d < 0 ? 0 : d;
    if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::set_angularDrag(float d) {
    angularDrag_ = d < 0 ? 0 : d;
    if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::set_gravityScale(float g) {
    gravityScale_ = g;
    if (body_) {
        body_->SetGravityScale(g);
        body_->SetAwake(true);
    }
}

void Rigidbody2D::set_freezeRotation(bool f) {
    freezeRotation_ = f;
    if (body_) body_->SetFixedRotation(f);
}

void Rigidbody2D::set_simulated(bool s) {
    simulated_ = s;
    if (body_) body_->SetEnabled(s);
}

Vector2 Rigidbody2D::velocity() const {
    return body_ ? FromB2(body_->GetLinearVelocity()) : Vector2{};
}

void Rigidbody2D::set_velocity(Vector2 v) {
    // Without a body the velocity is dropped, not kept for later, so set it once the component is
    // enabled.
    if (!body_) return;
    body_->SetLinearVelocity(ToB2(v));
    if (v.sqrMagnitude() > 0) body_->SetAwake(true);
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : 0;
}

void Rigidbody2D::set_angularVelocity(float degPerSec) {
    if (!body_) return;
    body_->SetAngularVelocity(degPerSec * Mathf::Deg2Rad);
    if (degPerSec != 0) body_->SetAwake(true);
}

Vector2 Rigidbody2D::position() const {
    if (body_) return FromB2(body_->GetPosition());
    return transform() ? PoseOf(transform()).p : Vector2{};
}

float Rigidbody2D::rotation() const {
    // Box2D does not wrap its angle, so after two full turns from zero this reads 720. Without a
    // body the angle comes from the transform's rotation, which does not count turns.
    if (body_) return body_->GetAngle() * Mathf::Rad2Deg;
    return transform() ? PoseOf(transform()).angle * Mathf::Rad2Deg : 0;
}

void Rigidbody2D::set_position(Vector2 p) {
    if (!body_) {
        if (Transform* t = transform()) {
            Vector3 wp = t->position();
            t->set_position({p.x, p.y, wp.z});
        }
        return;
    }
    // A pending transform move would undo this at the next step: take it first.
    if (transform()->version() != syncedVersion_) {
        Pose2D pose = PoseOf(transform());
        // Only the angle is taken from the transform, since the position is about to be replaced.
        // With the version marked as synced PreSync leaves the new position in place, and
        // poseDirty_ makes PostSync write it to the transform.
        body_->SetTransform(body_->GetPosition(), pose.angle);
        syncedVersion_ = transform()->version();
    }
    body_->SetTransform(ToB2(p), body_->GetAngle());
    body_->SetAwake(true);
    poseDirty_ = true;
}

void Rigidbody2D::set_rotation(float degrees) {
    if (!body_) {
        if (Transform* t = transform()) {
            Vector3 e = t->eulerAngles();
            t->set_rotation(Quaternion::Euler(e.x, e.y, degrees));
        }
        return;
    }
    if (transform()->version() != syncedVersion_) {
        Pose2D pose = PoseOf(transform());
        // The reverse of set_position: the transform's position is taken over and its angle is
        // replaced below.
        body_->SetTransform(ToB2(pose.p), body_->GetAngle());
        syncedVersion_ = transform()->version();
    }
    body_->SetTransform(body_->GetPosition(), degrees * Mathf::Deg2Rad);
    body_->SetAwake(true);
    poseDirty_ = true;
}

void Rigidbody2D::MovePosition(Vector2 p) {
    if (!body_) {
        set_position(p);
        return;
    }
    // Only stores the target. PreSync turns it into a velocity for the next step, so the body
    // travels there instead of jumping, and a second call before that step replaces the first.
    // Without a body the transform is moved at once.
    hasMoveTarget_ = true;
    moveTarget_ = p;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!body_) {
        set_rotation(degrees);
        return;
    }
    hasMoveRotation_ = true;
    moveRotation_ = degrees;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!body_) return;
    // An impulse changes the velocity at once, while a force is summed up and acts during the next
    // step, so a lasting push has to be applied again for each step. Box2D ignores both on bodies
    // that are not dynamic. The final true wakes a sleeping body.
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulseToCenter(ToB2(force), true);
    else
        body_->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
    else
        body_->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyAngularImpulse(torque, true);
    else
        body_->ApplyTorque(torque, true);
}

bool Rigidbody2D::IsSleeping() const {
    return body_ ? !body_->IsAwake() : true;
}
void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}
void Rigidbody2D::Sleep() {
    if (body_) body_->SetAwake(false);
}
Vector2 Rigidbody2D::worldCenterOfMass() const {
    return body_ ? FromB2(body_->GetWorldCenter()) : position();
}

// ---- Collider2D -------------------------------------------------------------

namespace {

// Maps collider-local shapes into the frame of the body they join.
struct BodySink : Collider2D::ShapeSink {
    const Matrix4x4& toWorld;
    Pose2D bodyPose;
    Vector2 offset;
    Vector2 scale;
    std::vector<b2PolygonShape> polys;
    std::vector<b2CircleShape> circles;
    int rejected = 0;
    int unusable = 0;  // pieces with a coordinate Box2D cannot take (infinite, NaN, astronomical)

    // Box2D squares and cubes coordinates for mass and inertia: far beyond this a float overflows.
    static constexpr float kMaxCoordinate = 1e6f;
    static bool Usable(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

    BodySink(const Matrix4x4& m, Pose2D pose, Vector2 off, Vector2 sc)
        : toWorld(m), bodyPose(pose), offset(off), scale(sc) {}

    Vector2 Map(Vector2 local) const {
        // Goes from collider space to world space, then into the body's frame by subtracting its
        // position and turning back by its angle. Scale ends up in the points themselves, because
        // a Box2D body has none. For a body at (2, 0) turned 90 degrees, world point (2, 1)
        // becomes (1, 0).
        Vector3 w = toWorld.MultiplyPoint({local.x + offset.x, local.y + offset.y, 0});
        float c = std::cos(bodyPose.angle), s = std::sin(bodyPose.angle);
        float dx = w.x - bodyPose.p.x, dy = w.y - bodyPose.p.y;
        return {c * dx + s * dy, -s * dx + c * dy};
    }

    void Polygon(std::span<const Vector2> pts) override {
        b2Vec2 v[b2_maxPolygonVertices];
        int n = 0;
        for (Vector2 p : pts) {
            if (n == b2_maxPolygonVertices) break;
            Vector2 m = Map(p);
            if (!Usable(m.x) || !Usable(m.y)) {
                ++unusable;
                return;
            }
            b2Vec2 q{m.x, m.y};
            // Box2D welds points closer than half a linear slop.
            bool dup = false;
            // Welding here first makes n the number of points Box2D would keep, so the test for
            // fewer than three below catches pieces that collapse.
            for (int i = 0; i < n; ++i)
                if (b2DistanceSquared(q, v[i]) < 0.25f * b2_linearSlop * b2_linearSlop) dup = true;
            if (!dup) v[n++] = q;
        }
        float area2 = 0;
        // The cross products add up to twice the signed area: a 1 by 1 square gives 2. The later
        // test takes the absolute value, because a negative scale on one axis reverses the
        // winding.
        for (int i = 0; i < n; ++i) area2 += b2Cross(v[i], v[(i + 1) % n]);
        if (n < 3 || std::fabs(area2) < 1e-6f) {
            ++rejected;  // too small for Box2D
            return;
        }
        b2PolygonShape shape;
        shape.Set(v, n);
        polys.push_back(shape);
    }

    void Circle(Vector2 center, float radius) override {
        // A Box2D circle cannot become an ellipse, so the larger axis scale sets the radius: 0.5
        // under scale (2, -3) gives 1.5.
        float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        const Vector2 c = Map(center);
        if (!Usable(r) || !Usable(c.x) || !Usable(c.y)) {
            ++unusable;
            return;
        }
        if (!(r > b2_linearSlop)) {
            ++rejected;
            return;
        }
        b2CircleShape shape;
        shape.m_p = ToB2(c);
        shape.m_radius = r;
        circles.push_back(shape);
    }
};

}  // namespace

Collider2D::~Collider2D() {
    Detach();
}

void Collider2D::OnEnable() {
    Attach();
}
void Collider2D::OnDisable() {
    Detach();
}
void Collider2D::OnDestroy() {
    Detach();
}

void Collider2D::Attach() {
    // A collider that is already in the world is left alone, so repeated calls do not add a second
    // set of fixtures. Templates stay out of the world.
    if (rb_ || staticBody_ || !gameObject() || gameObject()->isTemplate()) return;
    Rigidbody2D* rb = Physics2DImpl::NearestBody(gameObject());
    if (rb) {
        // Before the body's own OnEnable this waits: the body takes it then.
        if (rb->body_) CreateFixtures(rb->body_, rb);
        return;
    }
    b2World* w = impl().World();
    Pose2D pose = PoseOf(transform());
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(pose.p);
    def.angle = pose.angle;
    staticBody_ = w->CreateBody(&def);
    syncedVersion_ = transform()->version();
    impl().AddStatic(this);
    CreateFixtures(staticBody_, nullptr);
}

void Collider2D::Detach() {
    // Fixtures go first so that UpdateMass spreads the body's mass over the shapes that remain,
    // and rb_ is cleared only after its last use. A collider on a static host owns that body and
    // takes it along.
    DestroyFixtures();
    if (rb_) {
        auto& v = rb_->colliders_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        rb_->UpdateMass();
        rb_ = nullptr;
    }
    if (staticBody_) {
        impl().RemoveStatic(this);
        b2Body* b = staticBody_;
        staticBody_ = nullptr;
        if (impl().world) impl().world->DestroyBody(b);
    }
}

void Collider2D::CreateFixtures(b2Body* body, Rigidbody2D* rb) {
    Transform* t = transform();
    // Shapes are built in the frame of the rigidbody, or of the collider itself on a static host.
    // Both poses come from transforms, not from the Box2D body, so a body pose that is not written
    // back yet does not shift the shape.
    const Transform* bodyT = rb ? rb->transform() : t;
    Matrix4x4 m = t->localToWorldMatrix();
    Vector3 ls = t->lossyScale();
    BodySink sink(m, PoseOf(bodyT), offset_, {ls.x, ls.y});
    BuildShapes(sink);
    b2FixtureDef def;
    def.friction = friction();
    def.restitution = bounciness();
    def.isSensor = isTrigger_;
    // UpdateMass sets the real density once the shapes are on the body; on a static host it stays
    // zero.
    def.density = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    for (auto& s : sink.polys) {
        // CreateFixture clones the shape, so it may point into the sink's local vector.
        def.shape = &s;
        fixtures_.push_back(body->CreateFixture(&def));
    }
    for (auto& s : sink.circles) {
        def.shape = &s;
        fixtures_.push_back(body->CreateFixture(&def));
    }
    if (sink.rejected > 0)
        Debug::LogWarning("Collider2D on '" + gameObject()->name() + "': " + std::to_string(sink.rejected) +
                          " piece(s) too small for the physics world were left out");
    if (sink.unusable > 0)
        Debug::LogError("Collider2D on '" + gameObject()->name() + "': " + std::to_string(sink.unusable) +
                        " piece(s) with infinite, undefined or far too large coordinates were left out");
    if (material_) material_->users_.push_back(this);
    if (rb) {
        rb_ = rb;
        rb->colliders_.push_back(this);
        rb->UpdateMass();
    }
    body->SetAwake(true);
}

void Collider2D::DestroyFixtures() {
    // Comes before the test for empty fixtures, because CreateFixtures registers with the material
    // even when no piece was accepted.
    if (material_) {
        auto& u = material_->users_;
        u.erase(std::remove(u.begin(), u.end(), this), u.end());
    }
    if (fixtures_.empty()) return;
    b2Body* body = fixtures_.front()->GetBody();
    std::vector<b2Fixture*> fs;
    // The member is empty before Box2D starts destroying. Removing a touching fixture calls
    // EndContact, so exit events are queued from here for the next Deliver.
    fs.swap(fixtures_);
    if (impl().world)
        for (b2Fixture* f : fs) body->DestroyFixture(f);
}

void Collider2D::ApplyMaterial() {
    if (fixtures_.empty()) return;
    float f = friction(), r = bounciness();
    for (b2Fixture* fx : fixtures_) {
        fx->SetFriction(f);
        fx->SetRestitution(r);
    }
    // Contacts mix their friction when they start: refresh the touching ones.
    b2Body* body = fixtures_.front()->GetBody();
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        b2Contact* c = e->contact;
        // The list covers the whole body, so contacts of its other colliders are passed over.
        if (ColliderOf(c->GetFixtureA()) == this || ColliderOf(c->GetFixtureB()) == this) {
            c->ResetFriction();
            c->ResetRestitution();
        }
    }
    body->SetAwake(true);
}

void Collider2D::set_isTrigger(bool t) {
    if (isTrigger_ == t) return;
    isTrigger_ = t;
    for (b2Fixture* f : fixtures_) f->SetSensor(t);
    // Sensors carry no mass, so the body's mass has to be shared out again among its solid shapes.
    if (rb_) rb_->UpdateMass();
}

void Collider2D::set_offset(Vector2 o) {
    offset_ = o;
    ShapeChanged();
}

void Collider2D::set_sharedMaterial(std::shared_ptr<PhysicsMaterial2D> m) {
    if (material_ == m) return;
    bool live = !fixtures_.empty();
    if (live && material_) {
        auto& u = material_->users_;
        u.erase(std::remove(u.begin(), u.end(), this), u.end());
    }
    material_ = std::move(m);
    if (live && material_) material_->users_.push_back(this);
    ApplyMaterial();
}

void Collider2D::ShapeChanged() {
    Refresh();
}

void Collider2D::Refresh() {
    // A collider that is not attached has nothing to rebuild and picks up its new values when it
    // attaches. Otherwise the fixtures are replaced, so a pair that still touches afterwards
    // reports an exit and then a new enter.
    if (!rb_ && !staticBody_) return;
    Detach();
    if (isActiveAndEnabled()) Attach();
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(ToB2(worldPoint))) return true;
    return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    if (fixtures_.empty() || !other) return false;
    b2Body* body = fixtures_.front()->GetBody();
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        b2Contact* c = e->contact;
        // Box2D keeps a contact for pairs whose bounding boxes overlap, so being in the list is
        // not yet a touch. The answer reflects the last step.
        if (!c->IsTouching()) continue;
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        if ((a == this && b == other) || (a == other && b == this)) return true;
    }
    return false;
}

// ---- shapes -----------------------------------------------------------------

void BoxCollider2D::set_size(Vector2 s) {
    size_ = s;
    ShapeChanged();
}

void BoxCollider2D::BuildShapes(ShapeSink& sink) const {
    // Size (2, 1) gives half extents 1 and 0.5, and a negative size counts by its magnitude. With
    // a zero side the corners fall together and BodySink rejects the piece.
    float hx = std::fabs(size_.x) * 0.5f, hy = std::fabs(size_.y) * 0.5f;
    Vector2 pts[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    sink.Polygon(pts);
}

void CircleCollider2D::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CircleCollider2D::BuildShapes(ShapeSink& sink) const {
    sink.Circle({0, 0}, std::fabs(radius_));
}

void PolygonCollider2D::set_points(std::vector<Vector2> pts) {
    // The outline lives in points_ while paths_ is empty and in paths_ otherwise, so this writes
    // to whichever one BuildShapes will read.
    if (paths_.empty())
        points_ = std::move(pts);
    else
        paths_[0] = std::move(pts);
    ShapeChanged();
}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
    static const std::vector<Vector2> none;
    if (paths_.empty()) return index == 0 ? points_ : none;
    if (index < 0 || index >= static_cast<int>(paths_.size())) return none;
    return paths_[static_cast<size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> pts) {
    if (index < 0) return;
    if (paths_.empty() && index == 0) {
        points_ = std::move(pts);
    } else {
        // Setting a path beyond index 0 switches the collider to paths_, with the current outline
        // copied to path 0. Setting path 2 on a single outline therefore gives three paths, the
        // middle one empty.
        if (paths_.empty()) paths_.push_back(points_);
        if (static_cast<size_t>(index) >= paths_.size()) paths_.resize(static_cast<size_t>(index) + 1);
        paths_[static_cast<size_t>(index)] = std::move(pts);
    }
    ShapeChanged();
}

void PolygonCollider2D::set_paths(std::vector<std::vector<Vector2>> paths) {
    paths_ = std::move(paths);
    ShapeChanged();
}

void PolygonCollider2D::BuildShapes(ShapeSink& sink) const {
    auto build = [&](const std::vector<Vector2>& outline) {
        // Box2D polygons are convex and have a vertex limit, so an outline is cut into pieces that
        // fit. Paths are cut one by one, so a path inside another adds shapes and does not make a
        // hole.
        for (auto& piece : physics_detail::DecomposeConvex(outline, b2_maxPolygonVertices))
            sink.Polygon(piece);
    };
    if (paths_.empty())
        build(points_);
    else
        for (auto& p : paths_) build(p);
}

// ---- Physics2D --------------------------------------------------------------

Vector2 Physics2D::gravity() {
    return impl().gravity;
}

void Physics2D::set_gravity(Vector2 g) {
    impl().gravity = g;
    if (impl().world) {
        impl().world->SetGravity(ToB2(g));
        // Sleeping bodies are not simulated, so without this they would hang where they are under
        // the new gravity.
        for (b2Body* b = impl().world->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
    }
}

b2World* Physics2D::world() {
    return impl().World();
}

int Physics2D::bodyCount() {
    return impl().world ? impl().world->GetBodyCount() : 0;
}

void Physics2D::Step(float dt) {
    Physics2DImpl& s = impl();
    // The flag stays set through Deliver, so a callback that calls Step cannot start a second step
    // while the events are being walked.
    if (s.stepping) {
        Debug::LogWarning("Physics2D::Step called from inside a physics callback; ignored");
        return;
    }
    if (!(dt > 0)) return;
    b2World* w = s.World();
    s.stepping = true;
    // PreSync must take in outside moves before the solver runs, and PostSync must finish before
    // the callbacks, so that they read transforms that match the simulation. Box2D is unlocked by
    // then, so callbacks can create and destroy bodies.
    s.PreSync(dt);
    w->Step(dt, s.settings.velocityIterations, s.settings.positionIterations);
    s.PostSync();
    s.Deliver();
    s.stepping = false;
}

bool Physics2D::RestartEmptyWorld() {
    Physics2DImpl& s = impl();
    // A world with bodies is kept, because components hold pointers into it. Gravity is carried
    // over and the settings stay, unlike in Reset; events still queued are dropped.
    if (s.stepping || (s.world && s.world->GetBodyCount() > 0)) return false;
    const Vector2 g = s.gravity;
    s.ResetWorld();
    s.gravity = g;
    return true;
}

void Physics2D::Reset() {
    Physics2DImpl& s = impl();
    s.ResetWorld();
    s.settings = {};
}

Physics2DSettings& detail::CurrentPhysics2DSettings() {
    return impl().settings;
}

namespace {

struct PointQuery : b2QueryCallback {
    b2Vec2 p;
    unsigned mask;
    bool all;
    bool triggers = impl().settings.queriesHitTriggers;
    std::vector<Collider2D*> found;
    bool ReportFixture(b2Fixture* f) override {
        // Returning true asks for further fixtures, so a rejected one does not end the search.
        // QueryAABB goes by bounding boxes, hence the exact TestPoint. A collider can own several
        // fixtures but is listed once. After a hit, the all flag decides whether to go on.
        if (f->IsSensor() && !triggers) return true;
        Collider2D* c = ColliderOf(f);
        if (!c || !InMask(c, mask) || !f->TestPoint(p)) return true;
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return all;
    }
};

struct RayQuery : b2RayCastCallback {
    unsigned mask;
    b2Fixture* best = nullptr;
    b2Vec2 point{0, 0}, normal{0, 0};
    float fraction = 1;
    bool triggers = impl().settings.queriesHitTriggers;
    float ReportFixture(b2Fixture* f, const b2Vec2& pt, const b2Vec2& n, float frac) override {
        // Returning -1 makes Box2D ignore the fixture. Returning the fraction cuts the ray at this
        // hit: after hits at 0.8 and then 0.3, one at 0.5 is no longer reported, so the last one
        // stored is the nearest.
        if (f->IsSensor() && !triggers) return -1;
        Collider2D* c = ColliderOf(f);
        if (!c || !InMask(c, mask)) return -1;
        best = f;
        point = pt;
        normal = n;
        fraction = frac;
        return frac;
    }
};

std::vector<Collider2D*> QueryPoint(Vector2 point, unsigned mask, bool all) {
    PointQuery q;
    q.p = ToB2(point);
    q.mask = mask;
    q.all = all;
    if (b2World* w = impl().world.get()) {
        b2AABB box;
        box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
        box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
        w->QueryAABB(&q, box);
    }
    return std::move(q.found);
}

}  // namespace

Collider2D* Physics2D::OverlapPoint(Vector2 point, unsigned layerMask) {
    auto found = QueryPoint(point, layerMask, false);
    return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, unsigned layerMask) {
    return QueryPoint(point, layerMask, true);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, unsigned layerMask) {
    RaycastHit2D hit;
    if (!impl().world) return hit;
    auto fill = [&hit](Collider2D* c) {
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        hit.transform = c->transform();
    };
    Vector2 dir = direction.normalized();
    // A ray starting inside a collider hits it at once.
    if (Collider2D* inside = OverlapPoint(origin, layerMask)) {
        fill(inside);
        hit.point = origin;
        hit.normal = -dir;
        return hit;
    }
    if (dir.sqrMagnitude() == 0 || !(distance > 0)) return hit;
    // Box2D needs finite end points, so an infinite distance is cut to 100000. The fraction is
    // relative to this length: 0.001 of it means a hit 100 units away.
    float len = std::min(distance, kMaxRayLength);
    RayQuery q;
    q.mask = layerMask;
    b2Vec2 p1 = ToB2(origin), p2 = ToB2(origin + dir * len);
    impl().world->RayCast(&q, p1, p2);
    if (!q.best) return hit;
    fill(ColliderOf(q.best));
    hit.point = FromB2(q.point);
    hit.normal = FromB2(q.normal);
    hit.fraction = q.fraction;
    hit.distance = q.fraction * len;
    return hit;
}

void hooks::StepPhysics2D() {
    auto* p = Runtime::Current().physics2D().find();
    // Physics2D::Step would create a world, so a runtime without one is passed over here.
    if (p && p->world && p->settings.autoSimulation) Physics2D::Step(Time::fixedDeltaTime);
}

void hooks::ResetPhysics2D() {
    Physics2D::Reset();
}

}  // namespace engine
