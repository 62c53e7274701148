/*
 * Runs the scene's rigid bodies, colliders, triggers, hinges and raycasts on a Bullet dynamics
 * world that is built on first use. Enabled components enter slot-indexed lists, and their Bullet
 * objects point back at them, which is how contacts and ray hits are traced to colliders. A step
 * copies moved transforms into Bullet, simulates, writes body poses back, tests triggers for
 * overlap and then sends trigger messages. Transform version numbers tell a move by game code from
 * one written here. Solid colliders under a body become children of its compound shape, so a
 * change to that set rebuilds the body.
 */
#include "engine/physics/Physics3D.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Receivers.h"

namespace engine {

namespace {

// What a Bullet object's user index says its user pointer is.
constexpr int kBodyObject = 1;      // a Rigidbody's compound body
constexpr int kColliderObject = 2;  // a static or trigger collider's own object

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Negative sizes and mirrored scales still have to give positive extents.
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Bit n of the mask stands for layer n, so layer 3 passes a mask of 8. The range test comes before
// the shift, because shifting by a negative count or by 32 and more is undefined. A collider
// without an object counts as layer 0.
bool InMask(const Collider* c, unsigned mask) {
    int layer = c->gameObject() ? c->gameObject()->layer() : 0;
    return layer >= 0 && layer < 32 && (mask & (1u << layer));
}

// World pose of a transform without scale.
btTransform PoseOf(const Transform* t) {
    return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

// Receivers of trigger messages: the collider's object and its rigidbody's.
template <class I, class F>
void ForReceivers(const Ref<Collider>& own, F&& fn) {
    physics_detail::ForReceivers<I>(own, std::forward<F>(fn));
}

}  // namespace

namespace physics_detail {
// Deleting needs the complete Bullet types, which the Bullet include above supplies.
void BtDelete::operator()(btRigidBody* p) const noexcept {
    delete p;
}
void BtDelete::operator()(btCollisionObject* p) const noexcept {
    delete p;
}
void BtDelete::operator()(btCollisionShape* p) const noexcept {
    delete p;
}
void BtDelete::operator()(btCompoundShape* p) const noexcept {
    delete p;
}
void BtDelete::operator()(btHingeConstraint* p) const noexcept {
    delete p;
}
}  // namespace physics_detail

// ---- the world ---------------------------------------------------------------

struct Physics3DImpl {
    // Declared in dependency order. Members are destroyed in reverse, so the world goes before the
    // solver, broadphase, dispatcher and configuration it holds raw pointers to.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    // Kept outside the world so that it can be set before there is one; World() applies it on
    // creation.
    Vector3 gravity{0, -9.81f, 0};
    Physics3DSettings settings;
    // The three lists don't own their elements. Each element's slot_ is its index in its list,
    // kept up by AddSlot and RemoveSlot.
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> owners;  // colliders with their own object
    std::vector<HingeJoint*> joints;
    // One trigger overlap, carried from step to step. The raw keys serve only for comparison; the
    // Refs are what gets dereferenced, as get() can come back null.
    struct Pair {
        Ref<Collider> trigger, other;
        const Collider* tKey;
        const Collider* oKey;
        bool seen;
        bool entered;  // enter not yet delivered
    };
    std::vector<Pair> pairs;
    // Overlaps that ended, parked by UpdateTriggers until DeliverTriggers takes them.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
    // True for the whole of Step, message delivery included, so that a callback cannot start a
    // step inside a step.
    bool stepping = false;

    static Physics3DImpl& Get() { return Runtime::Current().physics3D().get(); }

    // Builds the world on demand, its parts first because the world keeps pointers to them. Code
    // that must not create a world tests the member instead of calling this.
    btDiscreteDynamicsWorld* World() {
        if (!world) {
            config = std::make_unique<btDefaultCollisionConfiguration>();
            dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
            broadphase = std::make_unique<btDbvtBroadphase>();
            solver = std::make_unique<btSequentialImpulseConstraintSolver>();
            world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                              solver.get(), config.get());
            world->setGravity(ToBt(gravity));
        }
        return world.get();
    }

    // Climbs from g and stops at the first Rigidbody, whatever its state. If that one is disabled
    // or leaving, the answer is null and the search does not go on to a body higher up.
    static Rigidbody* NearestBody(GameObject* g) {
        for (Transform* t = g->transform(); t; t = t->parent())
            if (auto* rb = t->gameObject()->GetComponent<Rigidbody>())
                return rb->isActiveAndEnabled() && !rb->leaving_ ? rb : nullptr;
        return nullptr;
    }

    template <class T>
    static void AddSlot(std::vector<T*>& v, T* x) {
        x->slot_ = static_cast<int>(v.size());
        v.push_back(x);
    }
    // Swaps the last element into the gap, so removal is constant time but list order is not
    // stable: taking b from [a, b, c] leaves [a, c] with c in slot 1. If x is itself last, it
    // briefly gets its own index back, which is why slot_ is set to -1 at the very end.
    template <class T>
    static void RemoveSlot(std::vector<T*>& v, T* x) {
        if (x->slot_ < 0) return;
        size_t i = static_cast<size_t>(x->slot_);
        v[i] = v.back();
        v[i]->slot_ = static_cast<int>(i);
        v.pop_back();
        x->slot_ = -1;
    }

    // The collider behind a Bullet object (and compound child index).
    static Collider* ColliderFor(const btCollisionObject* o, int childIndex) {
        if (!o) return nullptr;
        if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
        if (o->getUserIndex() == kBodyObject) {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            const auto& cols = rb->colliders_;
            if (childIndex >= 0 && childIndex < static_cast<int>(cols.size()))
                return cols[static_cast<size_t>(childIndex)];
            // Without a usable child index the answer is certain only when the body has a single
            // collider.
            if (cols.size() == 1) return cols[0];
        }
        return nullptr;
    }

    // Gives hinges whose bodies were not ready another try. TryBuild changes the bodies' joint
    // lists but not this one, so the loop's iterators hold.
    void TryBuildJoints() {
        for (HingeJoint* j : joints)
            if (!j->constraint_) j->TryBuild();
    }

    // Body transform (centre of mass) of a rigidbody whose origin is at `pose`.
    static btTransform BodyPose(const Rigidbody* rb, const btTransform& pose) {
        // Bullet places a body by its centre of mass, the engine by the transform's origin. With
        // com_ at (0, 1, 0), no rotation and the origin at (5, 0, 0), the Bullet body sits at (5,
        // 1, 0).
        btTransform t = pose;
        t.setOrigin(pose.getOrigin() + pose.getBasis() * ToBt(rb->com_));
        return t;
    }

    // Inverse of BodyPose: takes the rotated com_ off again to find the transform's origin.
    // Recording the version this write produced keeps the next PreSync from reading it as a move
    // by game code.
    static void WriteBack(Rigidbody* rb) {
        const btTransform& bt = rb->body_->getWorldTransform();
        btQuaternion q = bt.getRotation();
        btVector3 origin = bt.getOrigin() - bt.getBasis() * ToBt(rb->com_);
        Transform* t = rb->transform();
        t->SetPositionAndRotation(FromBt(origin), FromBt(q));
        rb->syncedVersion_ = t->version();
        rb->poseDirty_ = false;
    }

    // Does nothing while the transform's version is unchanged, so it is cheap to call before each
    // query. Only the pose is copied here; scale goes into the shape in BuildOwnObject.
    void SyncOwnObject(Collider* c) {
        Transform* t = c->transform();
        if (t->version() == c->syncedVersion_) return;
        btTransform pose(ToBt(t->rotation()), ToBt(t->TransformPoint(c->center_)));
        c->object_->setWorldTransform(pose);
        c->object_->setInterpolationWorldTransform(pose);
        // The broadphase works from stored bounding boxes; without a refresh, rays and contact
        // tests would look for the object at its old place.
        if (world) world->updateSingleAabb(c->object_.get());
        c->syncedVersion_ = t->version();
    }

    // Hinges that became possible are built first, so that the bodies loop below already finds
    // them in joints_ when it wakes what hangs on a kinematic body.
    void PreSync(float dt) {
        TryBuildJoints();
        for (Rigidbody* rb : bodies) {
            btRigidBody* b = rb->body_.get();
            Transform* t = rb->transform();
            if (t->version() != rb->syncedVersion_) {
                // Moved by game code (or a kinematic body's parent): follow it.
                rb->syncedVersion_ = t->version();
                rb->poseDirty_ = false;
                if (rb->isKinematic_) {
                    // A kinematic body does not jump. The new pose becomes a target, and the step
                    // then sees a velocity that contacts and hinges can respond to.
                    rb->hasTarget_ = true;
                    rb->targetPos_ = t->position();
                    rb->targetRot_ = t->rotation();
                } else {
                    // A dynamic body jumps to the transform's pose and keeps its velocity. It is
                    // woken because it may no longer rest on anything there.
                    btTransform pose = BodyPose(rb, PoseOf(t));
                    b->setWorldTransform(pose);
                    b->setInterpolationWorldTransform(pose);
                    b->activate(true);
                }
            }
            if (rb->isKinematic_) {
                if (rb->hasTarget_) {
                    // Bullet takes a kinematic body's velocity from its previous
                    // pose: pretend it came from the mirror of the target, and
                    // leave it where it is until the step is done.
                    const btTransform& now = b->getWorldTransform();
                    btTransform target =
                        BodyPose(rb, btTransform(ToBt(rb->targetRot_), ToBt(rb->targetPos_)));
                    btTransform from;
                    // Mirrors the target through the present position. With the body at x = 2 and
                    // the target at 3, from is 1, and over a dt of 0.02 Bullet measures (2 - 1) /
                    // 0.02 = 50, the same as for the real move from 2 to 3.
                    from.setOrigin(now.getOrigin() * 2 - target.getOrigin());
                    // The same mirror for rotation: from 10 degrees to a target of 30 about one
                    // axis, delta is 20 and the pretended start is -10.
                    btQuaternion delta = target.getRotation() * now.getRotation().inverse();
                    from.setRotation(delta.inverse() * now.getRotation());
                    b->setInterpolationWorldTransform(from);
                    // A sleeping body hanging from this one would be left behind by the move, so
                    // both ends of each hinge are woken.
                    for (HingeJoint* j : rb->joints_)
                        for (Rigidbody* other : {j->bodyA_, j->bodyB_})
                            if (other && other->body_) other->body_->activate(true);
                } else {
                    // Equal poses measure as zero velocity: a kinematic body without a target
                    // stands still.
                    b->setInterpolationWorldTransform(b->getWorldTransform());
                }
                continue;
            }
            if (b->isActive()) {
                // Dividing, rather than subtracting drag * v * dt, can never turn the velocity
                // round, however large the drag. With drag 2 and dt 0.02 the divisor is 1.04, so
                // 10 becomes about 9.62.
                if (rb->drag_ > 0)
                    b->setLinearVelocity(b->getLinearVelocity() * (1.0f / (1.0f + rb->drag_ * dt)));
                if (rb->angularDrag_ > 0)
                    b->setAngularVelocity(b->getAngularVelocity() * (1.0f / (1.0f + rb->angularDrag_ * dt)));
            }
        }
        for (Collider* c : owners) SyncOwnObject(c);
    }

    // Puts a kinematic body at its target now.
    static void ReachTarget(Rigidbody* rb) {
        btRigidBody* b = rb->body_.get();
        btTransform target = BodyPose(rb, btTransform(ToBt(rb->targetRot_), ToBt(rb->targetPos_)));
        b->setWorldTransform(target);
        // Setting both poses alike leaves no difference for Bullet to read as velocity on the next
        // step.
        b->setInterpolationWorldTransform(target);
        rb->hasTarget_ = false;
        // The target may have come from set_position or set_rotation, in which case the transform
        // doesn't have it yet; the flag makes PostSync write it.
        rb->poseDirty_ = true;
    }

    // Runs right after the simulation. Kinematic bodies, which stayed put during the step, now
    // arrive at their targets, and then the moved poses go to the transforms.
    void PostSync() {
        for (Rigidbody* rb : bodies) {
            btRigidBody* b = rb->body_.get();
            if (rb->isKinematic_ && rb->hasTarget_) {
                ReachTarget(rb);
                if (world) world->updateSingleAabb(b);
            }
            // A sleeping dynamic body has not moved and is skipped, unless a setter marked its
            // pose. Kinematic bodies are kept from sleeping, so being active says nothing about
            // them and only the dirty flag counts.
            bool moving = rb->isKinematic_ ? rb->poseDirty_ : (b->isActive() || rb->poseDirty_);
            if (moving) WriteBack(rb);
        }
        // A body below another body's object moved with its parent's write: put
        // it back where the simulation left it (a rope under its carrier).
        for (Rigidbody* rb : bodies)
            if (rb->transform()->version() != rb->syncedVersion_) WriteBack(rb);
    }

    // Finds what one trigger overlaps: needsCollision thins out the candidates, addSingleResult
    // turns each real contact into a call to Seen.
    struct TriggerTest : btCollisionWorld::ContactResultCallback {
        Physics3DImpl* s;
        Collider* trigger;
        btCollisionObject* self;
        // Replaces Bullet's default group and mask test, which would drop other triggers because
        // they are added with a mask of 0.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o == self) return false;
            // Pairs addSingleResult would drop are dropped here, before the
            // narrow phase: a trigger riding on a body never meets that body,
            // and two static objects never meet.
            Rigidbody* ra = trigger->attachedRigidbody();
            // A trigger without a body has a null ra here, so it can meet any body.
            if (o->getUserIndex() == kBodyObject) return static_cast<Rigidbody*>(o->getUserPointer()) != ra;
            if (o->getUserIndex() != kColliderObject) return false;
            auto* other = static_cast<Collider*>(o->getUserPointer());
            // Two colliders without a body both give null and compare equal, which is how static
            // pairs are dropped.
            return other != trigger && other->attachedRigidbody() != ra;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // A positive distance is a gap: Bullet can also report points that are near but not
            // touching.
            if (cp.getDistance() > 0) return 0;
            // The trigger may come in as either side of the contact. For a compound, the other
            // wrapper's m_index is the child index that ColliderFor needs.
            const btCollisionObjectWrapper* ow = w0->getCollisionObject() == self ? w1 : w0;
            Collider* other = ColliderFor(ow->getCollisionObject(), ow->m_index);
            if (!other || other == trigger) return 0;
            Rigidbody* ra = trigger->attachedRigidbody();
            Rigidbody* rb = other->attachedRigidbody();
            if (!ra && !rb) return 0;      // two static objects never meet
            if (ra && ra == rb) return 0;  // parts of one body
            s->Seen(trigger, other);
            return 0;
        }
    };

    void Seen(Collider* t, Collider* o) {
        // A pair of triggers is one overlap, whichever side found it.
        for (auto& p : pairs)
            if ((p.tKey == t && p.oKey == o) || (p.tKey == o && p.oKey == t)) {
                p.seen = true;
                return;
            }
        // Both flags start true: seen carries the pair through the sweep in UpdateTriggers,
        // entered makes its first message an Enter.
        pairs.push_back({Ref<Collider>(t), Ref<Collider>(o), t, o, true, true});
    }

    // Mark and sweep: all pairs are unmarked, each trigger's contact test marks or adds what it
    // touches now, and what stays unmarked is removed. The world must exist, which Step sees to.
    void UpdateTriggers() {
        for (auto& p : pairs) p.seen = false;
        for (Collider* c : owners) {
            if (!c->isTrigger_) continue;
            // PostSync may just have moved the body this trigger rides on, so the pose taken in
            // PreSync can be out of date.
            SyncOwnObject(c);
            TriggerTest cb;
            cb.s = this;
            cb.trigger = c;
            cb.self = c->object_.get();
            world->contactTest(c->object_.get(), cb);
        }
        for (size_t i = 0; i < pairs.size();) {
            Pair& p = pairs[i];
            Collider* t = p.trigger.get();
            Collider* o = p.other.get();
            // A pair also ends when either collider is gone or has left the world, even if this
            // pass marked it.
            bool live = t && o && t->inWorld_ && o->inWorld_;
            if (p.seen && live) {
                ++i;
                continue;
            }
            // An Exit is queued only if the Enter went out, so receivers don't hear of the end of
            // an overlap they were never told about.
            if (!p.entered) exits.emplace_back(p.trigger, p.other);
            // The last pair fills the gap, so i stays where it is and that pair is looked at next.
            // The exit had to be copied first, as p is overwritten here.
            pairs[i] = pairs.back();
            pairs.pop_back();
        }
    }

    void DeliverTriggers() {
        // Pairs can change while delivering; work from a copy of the keys.
        std::vector<std::pair<Ref<Collider>, Ref<Collider>>> enters, stays, leaves;
        // Swapping empties the shared list before a callback runs, so no exit is sent twice.
        leaves.swap(exits);
        for (auto& p : pairs) {
            (p.entered ? enters : stays).emplace_back(p.trigger, p.other);
            // Cleared before delivery starts. A new pair therefore gets its Enter in this step and
            // its first Stay in the next one.
            p.entered = false;
        }
        // Both sides hear of an overlap: for an entry (a, b), receivers on a's side get b, then
        // those on b's side get a.
        auto both = [](auto& list, auto&& call) {
            for (auto& [a, b] : list) {
                call(a, b);
                call(b, a);
            }
        };
        // All enters go out before the stays, and the stays before the exits.
        both(enters, [](const Ref<Collider>& own, const Ref<Collider>& other) {
            ForReceivers<ITriggerEnter3D>(own, [&](ITriggerEnter3D* r) {
                // An earlier receiver may have destroyed the other collider, so the Ref is read
                // afresh for each one.
                if (Collider* o = other.get()) r->OnTriggerEnter(o);
            });
        });
        both(stays, [](const Ref<Collider>& own, const Ref<Collider>& other) {
            ForReceivers<ITriggerStay3D>(own, [&](ITriggerStay3D* r) {
                if (Collider* o = other.get()) r->OnTriggerStay(o);
            });
        });
        both(leaves, [](const Ref<Collider>& own, const Ref<Collider>& other) {
            ForReceivers<ITriggerExit3D>(own, [&](ITriggerExit3D* r) {
                if (Collider* o = other.get()) r->OnTriggerExit(o);
            });
        });
    }

    // Dismantles from users to used: hinges, bodies, colliders' own objects, then the world and
    // its parts. The components live on, so their pointers, slots and flags are cleared by hand; a
    // later RemoveBody or Unbuild then finds nothing to do.
    void ResetWorld() {
        // Without a world there is nothing registered, since each path that fills the lists
        // creates the world first.
        if (world) {
            for (HingeJoint* j : joints) {
                if (j->constraint_) world->removeConstraint(j->constraint_.get());
                j->constraint_.reset();
                j->bodyA_ = j->bodyB_ = nullptr;
                // A stale slot would make a later RemoveSlot index into the emptied list.
                j->slot_ = -1;
            }
            for (Rigidbody* rb : bodies) {
                world->removeRigidBody(rb->body_.get());
                rb->joints_.clear();
                for (Collider* c : rb->colliders_) {
                    c->rb_ = nullptr;
                    c->inWorld_ = false;
                    c->childShape_.reset();
                    c->childIndex_ = -1;
                }
                rb->colliders_.clear();
                // The body refers to the compound, so it is freed first.
                rb->body_.reset();
                rb->shape_.reset();
                rb->slot_ = -1;
                rb->hasTarget_ = false;
            }
            for (Collider* c : owners) {
                world->removeCollisionObject(c->object_.get());
                c->object_.reset();
                c->ownShape_.reset();
                c->rb_ = nullptr;
                c->inWorld_ = false;
                c->slot_ = -1;
            }
        }
        joints.clear();
        bodies.clear();
        owners.clear();
        pairs.clear();
        exits.clear();
        world.reset();
        solver.reset();
        broadphase.reset();
        dispatcher.reset();
        config.reset();
        gravity = {0, -9.81f, 0};
    }
};

namespace {
Physics3DImpl& impl() {
    return Physics3DImpl::Get();
}
}  // namespace

// ---- Rigidbody --------------------------------------------------------------

Rigidbody::~Rigidbody() {
    // RemoveBody returns at once when there is no body, so disabling, destroying and destruction
    // can each call it.
    RemoveBody();
}

// Collects the colliders that belong to this body and builds it in the world. Objects marked as
// templates stay out of physics.
void Rigidbody::OnEnable() {
    if (body_ || !gameObject() || gameObject()->isTemplate()) return;
    impl().World();
    // Colliders at or below this object that belong to this body join it.
    for (Collider* c : gameObject()->GetComponentsInChildren<Collider>()) {
        // NearestBody sorts out colliders further down that belong to another Rigidbody.
        if (!c->isActiveAndEnabled() || Physics3DImpl::NearestBody(c->gameObject()) != this) continue;
        // A trigger only notes which body it rides on. It keeps its own object, as the compound
        // holds solid shapes alone.
        if (c->isTrigger_) {
            c->rb_ = this;
            continue;
        }
        if (c->rb_ == this) continue;
        // A collider enabled earlier may stand in the world as a static object or be part of
        // another body's compound; it has to leave that before it joins here.
        c->Detach();
        c->rb_ = this;
        colliders_.push_back(c);
    }
    // One rebuild after the loop covers all the collected colliders.
    Rebuild();
}

void Rigidbody::OnDisable() {
    RemoveBody();
}
void Rigidbody::OnDestroy() {
    RemoveBody();
}

// Builds the compound anew from colliders_, for a first build as well as for any change in the
// set, and puts the body at the transform's pose.
void Rigidbody::Rebuild() {
    Physics3DImpl& s = impl();
    btDiscreteDynamicsWorld* w = s.World();
    // Joints hold frames relative to the centre of mass: rebuild them after.
    std::vector<HingeJoint*> js = joints_;
    // Unbuild takes the hinge out of joints_, hence the loop over a copy.
    for (HingeJoint* j : js) j->Unbuild();

    Transform* t = transform();
    btTransform origin = PoseOf(t);
    btTransform inv = origin.inverse();
    physics_detail::BtPtr<btCompoundShape> shape(new btCompoundShape());
    // Centre of mass: the volume-weighted centre of the shapes.
    struct Part {
        btTransform local;
        float volume;
    };
    std::vector<Part> parts;
    Vector3 com{};
    float total = 0;
    for (Collider* c : colliders_) {
        Transform* ct = c->transform();
        Vector3 scale = Abs(ct->lossyScale());
        // Poses carry no scale, so scale is baked into the shape.
        c->childShape_ = c->MakeShape(scale);
        btTransform world(ToBt(ct->rotation()), ToBt(ct->TransformPoint(c->center_)));
        Part p{inv * world, c->Volume(scale)};
        com += FromBt(p.local.getOrigin()) * p.volume;
        total += p.volume;
        parts.push_back(p);
    }
    // A volume of 1 at x = 0 and one of 3 at x = 4 give (0 * 1 + 4 * 3) / 4 = 3, and the children
    // then sit at -3 and 1 around it. Without colliders the centre stays at the transform's
    // origin.
    com_ = total > 0 ? com / total : Vector3{};
    for (size_t i = 0; i < colliders_.size(); ++i) {
        btTransform local = parts[i].local;
        local.setOrigin(local.getOrigin() - ToBt(com_));
        shape->addChildShape(local, colliders_[i]->childShape_.get());
        // Child i of the compound is colliders_[i]; ColliderFor depends on this match.
        colliders_[i]->childIndex_ = static_cast<int>(i);
        colliders_[i]->inWorld_ = true;
    }

    btVector3 linVel(0, 0, 0), angVel(0, 0, 0);
    btTransform pose = Physics3DImpl::BodyPose(this, origin);
    // An existing body is kept and only given the new shape. It leaves the world meanwhile,
    // because Bullet's bounds and contacts for it belong to the old one.
    if (body_) {
        linVel = body_->getLinearVelocity();
        angVel = body_->getAngularVelocity();
        w->removeRigidBody(body_.get());
        body_->setCollisionShape(shape.get());
    } else {
        // Mass 0 is a placeholder until ApplyFlags. There is no motion state: poses are read and
        // written directly by the sync methods.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        body_.reset(new btRigidBody(info));
        body_->setUserIndex(kBodyObject);
        body_->setUserPointer(this);
        // Bullet's default thresholds put slow, heavily damped swings to sleep mid-way.
        body_->setSleepingThresholds(0.05f, 0.05f);
        Physics3DImpl::AddSlot(s.bodies, this);
    }
    // The old compound is released only now that the body no longer points at it.
    shape_ = std::move(shape);
    body_->setWorldTransform(pose);
    body_->setInterpolationWorldTransform(pose);
    syncedVersion_ = t->version();
    poseDirty_ = false;
    // Must follow the line that sets shape_, from which inertia is computed, and precede
    // addRigidBody, which picks the collision group from the kinematic flag.
    ApplyFlags();
    w->addRigidBody(body_.get());
    // Velocities survive the rebuild, so a body that gains or loses a collider in flight keeps
    // moving.
    if (!isKinematic_) {
        body_->setLinearVelocity(linVel);
        body_->setAngularVelocity(angVel);
    }
    // Brings back the hinges taken down at the top, now with frames for the new centre of mass.
    s.TryBuildJoints();
}

// Mass, gravity, kinematic state and axis locks. Call with the body out of
// the world when the kinematic state changes (Bullet files it by type).
void Rigidbody::ApplyFlags() {
    btRigidBody* b = body_.get();
    int flags = b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (isKinematic_) {
        b->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass means that forces and contacts cannot move the body.
        b->setMassProps(0, btVector3(0, 0, 0));
        // Bullet measures a kinematic body's velocity only while it is awake, so it must not fall
        // asleep.
        b->setActivationState(DISABLE_DEACTIVATION);
        b->setLinearVelocity({0, 0, 0});
        b->setAngularVelocity({0, 0, 0});
    } else {
        b->setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // Without child shapes there is nothing to derive inertia from, and Bullet takes zero
        // inertia as unable to turn. A tenth of the mass per axis is used instead: mass 2 gives
        // 0.2.
        if (shape_ && shape_->getNumChildShapes() > 0)
            shape_->calculateLocalInertia(mass_, inertia);
        else
            inertia = btVector3(1, 1, 1) * (mass_ * 0.1f);
        b->setMassProps(mass_, inertia);
        // A body that was kinematic is in DISABLE_DEACTIVATION, a state the plain setter does not
        // leave. Forcing it lets the body sleep again.
        b->forceActivationState(ACTIVE_TAG);
        b->activate(true);
    }
    b->setDamping(0, 0);  // drags are applied per step, as v / (1 + drag dt)
    // The flag keeps Bullet from writing the world's gravity over the body's own when it is added
    // to the world.
    int gflags = b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    b->setFlags(useGravity_ ? gflags : (gflags | BT_DISABLE_WORLD_GRAVITY));
    // Bullet stores gravity as a force, so this comes after the mass is set.
    b->setGravity(useGravity_ ? impl().World()->getGravity() : btVector3(0, 0, 0));
    // A factor of 0 blocks an axis and 1 leaves it free: FreezePositionY alone gives the linear
    // factor (1, 0, 1).
    auto lock = [this](RigidbodyConstraints f) { return HasFlag(constraints_, f) ? 0.0f : 1.0f; };
    b->setLinearFactor({lock(RigidbodyConstraints::FreezePositionX),
                        lock(RigidbodyConstraints::FreezePositionY),
                        lock(RigidbodyConstraints::FreezePositionZ)});
    b->setAngularFactor({lock(RigidbodyConstraints::FreezeRotationX),
                         lock(RigidbodyConstraints::FreezeRotationY),
                         lock(RigidbodyConstraints::FreezeRotationZ)});
    b->updateInertiaTensor();
}

// Takes the body out of the world and finds a new place for what depended on it. Its hinges stay
// registered, so they are tried again once a body is back.
void Rigidbody::RemoveBody() {
    if (!body_) return;
    Physics3DImpl& s = impl();
    if (hasTarget_) {
        // Leaving before the move happened: the transform still goes there.
        hasTarget_ = false;
        if (Transform* t = transform()) {
            t->set_position(targetPos_);
            t->set_rotation(targetRot_);
        }
    }
    std::vector<HingeJoint*> js = joints_;
    for (HingeJoint* j : js) j->Unbuild();
    // Emptying colliders_ first means that no collider is still listed here when it attaches
    // elsewhere below.
    std::vector<Collider*> cols;
    cols.swap(colliders_);
    for (Collider* c : cols) {
        c->rb_ = nullptr;
        c->inWorld_ = false;
        c->childIndex_ = -1;
    }
    // Triggers riding on this body keep their own objects.
    std::vector<Collider*> riders;
    for (Collider* c : s.owners)
        if (c->rb_ == this) {
            c->rb_ = nullptr;
            riders.push_back(c);
        }
    if (s.world) s.world->removeRigidBody(body_.get());
    Physics3DImpl::RemoveSlot(s.bodies, this);
    // Freed from user to used: the body refers to the compound, the compound to the child shapes.
    body_.reset();
    shape_.reset();
    for (Collider* c : cols) c->childShape_.reset();
    // Colliders that stay enabled move to a parent body or become static.
    leaving_ = true;
    // This body may still count as enabled here. Without leaving_, NearestBody would return it,
    // and Attach would leave the colliders waiting for a body that is gone.
    for (Collider* c : cols)
        if (c->IsAlive() && c->isActiveAndEnabled()) c->Attach();
    // Triggers kept their objects throughout and only need to learn which body they ride on now.
    for (Collider* c : riders)
        if (c->IsAlive()) c->rb_ = Physics3DImpl::NearestBody(c->gameObject());
    leaving_ = false;
}

void Rigidbody::set_isKinematic(bool k) {
    if (isKinematic_ == k) return;
    // Targets are handled only for kinematic bodies, so a pending move is finished before the
    // switch; otherwise position() would go on returning the target.
    if (body_ && hasTarget_) Physics3DImpl::ReachTarget(this);
    isKinematic_ = k;
    if (!body_) return;
    auto* w = impl().World();
    w->removeRigidBody(body_.get());
    ApplyFlags();
    w->addRigidBody(body_.get());
    // The interpolation pose is where a kinematic body's velocity is measured from.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
}

// Bullet reads mass 0 as immovable, hence the floor. NaN fails the comparison and gets the floor
// too. For a kinematic body the value is just stored, and ApplyFlags uses it once the body turns
// dynamic.
void Rigidbody::set_mass(float m) {
    mass_ = m > 1e-4f ? m : 1e-4f;
    if (body_ && !isKinematic_) ApplyFlags();
}

void Rigidbody::set_useGravity(bool g) {
    useGravity_ = g;
    if (body_) {
        ApplyFlags();
        body_->activate(true);
    }
}

void Rigidbody::set_constraints(RigidbodyConstraints c) {
    constraints_ = c;
    if (body_) ApplyFlags();
}

Vector3 Rigidbody::velocity() const {
    return body_ ? FromBt(body_->getLinearVelocity()) : Vector3{};
}

// Ignored without a body and for kinematic ones, whose velocity comes from their targets. Setting
// zero does not wake a sleeping body.
void Rigidbody::set_velocity(Vector3 v) {
    if (!body_ || isKinematic_) return;
    body_->setLinearVelocity(ToBt(v));
    if (v.sqrMagnitude() > 0) body_->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return body_ ? FromBt(body_->getAngularVelocity()) : Vector3{};
}

void Rigidbody::set_angularVelocity(Vector3 w) {
    if (!body_ || isKinematic_) return;
    body_->setAngularVelocity(ToBt(w));
    if (w.sqrMagnitude() > 0) body_->activate(true);
}

// A pending kinematic target reads back at once, although the body itself gets there only at the
// end of the next step.
Vector3 Rigidbody::position() const {
    if (hasTarget_) return targetPos_;
    if (!body_) return transform() ? transform()->position() : Vector3{};
    const btTransform& t = body_->getWorldTransform();
    return FromBt(t.getOrigin() - t.getBasis() * ToBt(com_));
}

Quaternion Rigidbody::rotation() const {
    if (hasTarget_) return targetRot_;
    if (!body_) return transform() ? transform()->rotation() : Quaternion::identity();
    return FromBt(body_->getWorldTransform().getRotation());
}

void Rigidbody::set_position(Vector3 p) {
    if (!body_) {
        if (transform()) transform()->set_position(p);
        return;
    }
    // A transform move not yet applied would undo this at the next step: take it first.
    bool transformMoved = transform()->version() != syncedVersion_;
    // Only the position is being set, so the rotation comes from whatever moved last: the
    // transform if game code turned it since the last sync, otherwise the body or its pending
    // target.
    Quaternion rot = transformMoved ? transform()->rotation() : rotation();
    syncedVersion_ = transform()->version();
    if (isKinematic_) {
        hasTarget_ = true;
        targetPos_ = p;
        targetRot_ = rot;
        return;
    }
    btTransform t = Physics3DImpl::BodyPose(this, btTransform(ToBt(rot), ToBt(p)));
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    body_->activate(true);
    // Lets raycasts made before the next step find the body at its new place.
    if (impl().world) impl().world->updateSingleAabb(body_.get());
    // The transform is not written here but by the next PostSync; until then position() is ahead
    // of it.
    poseDirty_ = true;
}

// Counterpart of set_position, with the position kept. The turn is about the transform's origin,
// not the centre of mass: for a body at the origin with com_ (0, 1, 0), 90 degrees about z takes
// Bullet's centre to (-1, 0, 0).
void Rigidbody::set_rotation(Quaternion q) {
    if (!body_) {
        if (transform()) transform()->set_rotation(q);
        return;
    }
    bool transformMoved = transform()->version() != syncedVersion_;
    Vector3 p = transformMoved ? transform()->position() : position();
    syncedVersion_ = transform()->version();
    q = q.Normalized();
    if (isKinematic_) {
        hasTarget_ = true;
        targetPos_ = p;
        targetRot_ = q;
        return;
    }
    btTransform t = Physics3DImpl::BodyPose(this, btTransform(ToBt(q), ToBt(p)));
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    body_->activate(true);
    if (impl().world) impl().world->updateSingleAabb(body_.get());
    poseDirty_ = true;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    btVector3 f = ToBt(force);
    // Bullet divides forces and impulses by the mass, so Acceleration multiplies by it first to
    // cancel that, and VelocityChange goes round it. For mass 2, a vector of length 6 and dt 0.02,
    // the velocity changes by 0.06 with Force, 0.12 with Acceleration, 3 with Impulse and 6 with
    // VelocityChange.
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            body_->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + f);
            break;
    }
    body_->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the world inertia tensor cancels Bullet's division by it, as the mass
            // does in AddForce.
            body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + t);
            break;
    }
    body_->activate(true);
}

// No body counts as asleep.
bool Rigidbody::IsSleeping() const {
    return !body_ || !body_->isActive();
}

void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

// Velocities are cleared so that the body does not resume its old motion when woken. Kinematic
// bodies are left out because they have to stay awake.
void Rigidbody::Sleep() {
    if (body_ && !isKinematic_) {
        body_->setLinearVelocity({0, 0, 0});
        body_->setAngularVelocity({0, 0, 0});
        body_->setActivationState(ISLAND_SLEEPING);
    }
}

Vector3 Rigidbody::worldCenterOfMass() const {
    return body_ ? FromBt(body_->getWorldTransform().getOrigin()) : position();
}

// ---- Collider ---------------------------------------------------------------

Collider::~Collider() {
    Detach();
}

void Collider::OnEnable() {
    Attach();
}
void Collider::OnDisable() {
    Detach();
}
void Collider::OnDestroy() {
    Detach();
}

// Gives the collider its place in the world: a child of the nearest body's compound if it is solid
// and has one, otherwise an object of its own. Being in the world already makes it a no-op.
void Collider::Attach() {
    if (inWorld_ || !gameObject() || gameObject()->isTemplate()) return;
    Rigidbody* rb = Physics3DImpl::NearestBody(gameObject());
    if (isTrigger_) {
        // The body is noted so that UpdateTriggers can leave out overlaps with the trigger's own
        // body.
        rb_ = rb;
        BuildOwnObject();
        return;
    }
    if (rb) {
        // Before the body's own OnEnable this waits: the body takes it then.
        if (rb->body_ && rb_ != rb) {
            rb_ = rb;
            rb->colliders_.push_back(this);
            // Rebuild makes the shape and sets childIndex_ and inWorld_ for this collider.
            rb->Rebuild();
        }
        return;
    }
    BuildOwnObject();
}

// Undoes either form of Attach and can be called again, or on a collider that never got in,
// without effect.
void Collider::Detach() {
    if (object_) RemoveOwnObject();
    // Triggers have rb_ set but are not in its colliders_, so there is no compound to rebuild for
    // them.
    if (rb_ && !isTrigger_) {
        Rigidbody* rb = rb_;
        auto& v = rb->colliders_;
        auto it = std::find(v.begin(), v.end(), this);
        if (it != v.end()) {
            v.erase(it);
            rb_ = nullptr;
            inWorld_ = false;
            if (rb->body_) rb->Rebuild();
            // The old compound refers to this shape until Rebuild has replaced it, so it is
            // released afterwards.
            childShape_.reset();
        }
    }
    rb_ = nullptr;
    inWorld_ = false;
    childIndex_ = -1;
}

void Collider::BuildOwnObject() {
    Physics3DImpl& s = impl();
    btDiscreteDynamicsWorld* w = s.World();
    Transform* t = transform();
    ownShape_ = MakeShape(Abs(t->lossyScale()));
    object_.reset(new btCollisionObject());
    object_->setCollisionShape(ownShape_.get());
    btTransform pose(ToBt(t->rotation()), ToBt(t->TransformPoint(center_)));
    object_->setWorldTransform(pose);
    object_->setInterpolationWorldTransform(pose);
    object_->setUserIndex(kColliderObject);
    object_->setUserPointer(this);
    if (isTrigger_) {
        // Triggers never push and never pair in the simulation; they are tested
        // for overlaps after each step.
        object_->setCollisionFlags(object_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   btCollisionObject::CF_STATIC_OBJECT);
        // A mask of 0 matches no group, so the broadphase makes no pairs. Raycasts and trigger
        // tests still reach the object because they bring their own filters.
        w->addCollisionObject(object_.get(), btBroadphaseProxy::SensorTrigger, 0);
    } else {
        object_->setCollisionFlags(object_->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        // The exclusive or clears the static bit from the full mask, so static objects are not
        // paired with each other, nor with kinematic bodies, which Bullet files in the same group.
        w->addCollisionObject(object_.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    syncedVersion_ = t->version();
    Physics3DImpl::AddSlot(s.owners, this);
    inWorld_ = true;
}

// The object leaves the world before it is freed, and its shape goes last since the object points
// at it.
void Collider::RemoveOwnObject() {
    Physics3DImpl& s = impl();
    if (s.world) s.world->removeCollisionObject(object_.get());
    Physics3DImpl::RemoveSlot(s.owners, this);
    object_.reset();
    ownShape_.reset();
    inWorld_ = false;
}

// Shapes are replaced, not resized: leaving and re-entering makes a new one from the current
// values. Outside the world nothing is needed, as the next Attach reads them anyway.
void Collider::ShapeChanged() {
    if (!inWorld_) return;
    Detach();
    if (isActiveAndEnabled()) Attach();
}

void Collider::set_isTrigger(bool t) {
    if (isTrigger_ == t) return;
    bool live = inWorld_;
    // Detach chooses its path by isTrigger_, so it has to run while the flag still has its old
    // value, and Attach after the change.
    if (live) Detach();
    isTrigger_ = t;
    if (live && isActiveAndEnabled()) Attach();
}

void Collider::set_center(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

// ---- shapes -----------------------------------------------------------------

void BoxCollider::set_size(Vector3 s) {
    size_ = s;
    ShapeChanged();
}

physics_detail::BtPtr<btCollisionShape> BoxCollider::MakeShape(Vector3 scale) const {
    // btBoxShape takes half extents. The floor keeps flat boxes from having no thickness: size (2,
    // 0, 1) at unit scale gives (1, 0.001, 0.5).
    Vector3 h = Vector3::Scale(Abs(size_), scale) * 0.5f;
    return physics_detail::BtPtr<btCollisionShape>(
        new btBoxShape(btVector3(std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f))));
}

// Used as the weight in the centre of mass. The floor lets a body made only of flat boxes still
// have a total above zero.
float BoxCollider::Volume(Vector3 scale) const {
    Vector3 s = Vector3::Scale(Abs(size_), scale);
    return std::max(s.x * s.y * s.z, 1e-9f);
}

Vector3 BoxCollider::ClosestPoint(Vector3 worldPoint) const {
    Transform* t = transform();
    // Clamping is done in local space, where the box is aligned with the axes. For a centred cube
    // of size 2, local (3, 0.5, 0) becomes (1, 0.5, 0), and a point inside stays as it is.
    Vector3 p = t->InverseTransformPoint(worldPoint) - center();
    Vector3 h = Abs(size_) * 0.5f;
    Vector3 q{Mathf::Clamp(p.x, -h.x, h.x), Mathf::Clamp(p.y, -h.y, h.y), Mathf::Clamp(p.z, -h.z, h.z)};
    return t->TransformPoint(q + center());
}

void SphereCollider::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}

// A sphere can't be stretched, so the largest axis of the scale decides: radius 0.5 under scale
// (1, 3, 2) becomes 1.5.
static float MaxComponent(Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

physics_detail::BtPtr<btCollisionShape> SphereCollider::MakeShape(Vector3 scale) const {
    return physics_detail::BtPtr<btCollisionShape>(
        new btSphereShape(std::max(std::fabs(radius_) * MaxComponent(scale), 1e-3f)));
}

float SphereCollider::Volume(Vector3 scale) const {
    float r = std::fabs(radius_) * MaxComponent(scale);
    return std::max(4.0f / 3.0f * Mathf::PI * r * r * r, 1e-9f);
}

Vector3 SphereCollider::ClosestPoint(Vector3 worldPoint) const {
    Transform* t = transform();
    Vector3 c = t->TransformPoint(center());
    float r = std::fabs(radius_) * MaxComponent(t->lossyScale());
    Vector3 d = worldPoint - c;
    // A point inside is its own closest point. This also catches a point exactly at the centre,
    // where d has no direction.
    if (d.magnitude() <= r) return worldPoint;
    return c + d.normalized() * r;
}

void CapsuleCollider::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::set_height(float h) {
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::set_direction(int d) {
    // 0, 1 and 2 stand for x, y and z; -1 becomes 0 and 5 becomes 2.
    direction_ = std::clamp(d, 0, 2);
    ShapeChanged();
}

namespace {
// Radius and half length of the straight part of a capsule under a scale.
void CapsuleDims(float radius, float height, int dir, Vector3 scale, float& r, float& half) {
    Vector3 s = Abs(scale);
    float axisScale = dir == 0 ? s.x : (dir == 1 ? s.y : s.z);
    // Scale along the axis changes only the length, while the larger of the other two widens the
    // radius.
    float radScale = dir == 0 ? std::max(s.y, s.z) : (dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    r = std::max(std::fabs(radius) * radScale, 1e-3f);
    // The height includes both caps: radius 0.5 and height 2 at unit scale leave half = 1 - 0.5 =
    // 0.5. A height below the diameter gives 0, which is a sphere.
    half = std::max(std::fabs(height) * axisScale * 0.5f - r, 0.0f);
}
}  // namespace

physics_detail::BtPtr<btCollisionShape> CapsuleCollider::MakeShape(Vector3 scale) const {
    float r, half;
    CapsuleDims(radius_, height_, direction_, scale, r, half);
    // Bullet's capsule height is the straight part without caps, hence half * 2 and not height_.
    switch (direction_) {
        case 0:
            return physics_detail::BtPtr<btCollisionShape>(new btCapsuleShapeX(r, half * 2));
        case 2:
            return physics_detail::BtPtr<btCollisionShape>(new btCapsuleShapeZ(r, half * 2));
        default:
            return physics_detail::BtPtr<btCollisionShape>(new btCapsuleShape(r, half * 2));
    }
}

float CapsuleCollider::Volume(Vector3 scale) const {
    float r, half;
    CapsuleDims(radius_, height_, direction_, scale, r, half);
    // Cylinder plus the two caps, which make one sphere. CapsuleDims keeps r at 0.001 or more, so
    // the result is above zero without a floor.
    return Mathf::PI * r * r * (half * 2) + 4.0f / 3.0f * Mathf::PI * r * r * r;
}

Vector3 CapsuleCollider::ClosestPoint(Vector3 worldPoint) const {
    Transform* t = transform();
    float r, half;
    CapsuleDims(radius_, height_, direction_, t->lossyScale(), r, half);
    Vector3 axis =
        direction_ == 0 ? Vector3{1, 0, 0} : (direction_ == 1 ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
    Vector3 c = t->TransformPoint(center());
    Vector3 d = t->TransformDirection(axis).normalized();
    // Finds the nearest point on the core segment, then goes out by the radius. For an upright
    // capsule at the origin with r and half 0.5, (3, 0.25, 0) gives q = (0, 0.25, 0) and the
    // result (0.5, 0.25, 0).
    float along = Mathf::Clamp(Vector3::Dot(worldPoint - c, d), -half, half);
    Vector3 q = c + d * along;
    Vector3 off = worldPoint - q;
    if (off.magnitude() <= r) return worldPoint;
    return q + off.normalized() * r;
}

// ---- HingeJoint -------------------------------------------------------------

HingeJoint::~HingeJoint() {
    Unbuild();
}

// Registers the hinge even when it can't be built yet; PreSync and Rigidbody::Rebuild try again
// until its bodies are in the world.
void HingeJoint::OnEnable() {
    if (!gameObject() || gameObject()->isTemplate()) return;
    impl().World();
    if (slot_ < 0) Physics3DImpl::AddSlot(impl().joints, this);
    TryBuild();
}

void HingeJoint::OnDisable() {
    // Both steps are needed: Unbuild leaves the hinge in the list, where TryBuildJoints would
    // bring it back.
    Unbuild();
    Physics3DImpl::RemoveSlot(impl().joints, this);
}

void HingeJoint::OnDestroy() {
    Unbuild();
    Physics3DImpl::RemoveSlot(impl().joints, this);
}

// Returns whether the constraint exists afterwards. False changes nothing, so the call can be
// repeated each step.
bool HingeJoint::TryBuild() {
    if (constraint_) return true;
    Rigidbody* own = GetComponent<Rigidbody>();
    if (!own || !own->body_) return false;
    Rigidbody* conn = connectedBody_.get();
    if (connectedBody_ && !conn) return false;  // the connected body is gone
    if (conn && !conn->body_) return false;     // not in the world yet
    if (conn == own) return false;

    // The hinge frame in the world: origin at the anchor, z along the axis.
    Transform* t = transform();
    btVector3 pivot = ToBt(t->TransformPoint(anchor_));
    Vector3 ax = t->TransformDirection(axis_).normalized();
    // A zero axis has no direction, so x is used.
    if (ax.sqrMagnitude() == 0) ax = {1, 0, 0};
    btVector3 z = ToBt(ax), x, y;
    // Fills x and y with unit vectors at right angles to z. btMatrix3x3 takes its values row by
    // row, so the three columns are handed over component by component.
    btPlaneSpace1(z, x, y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btTransform frame(basis, pivot);

    btRigidBody* bOwn = own->body_.get();
    // The same world frame is expressed in each body's own space, so the angle reads 0 in the pose
    // the hinge is built in.
    btTransform inOwn = bOwn->getWorldTransform().inverse() * frame;
    if (conn) {
        // Bullet measures B against A: A is the connected body so the angle is ours.
        btRigidBody* bConn = conn->body_.get();
        btTransform inConn = bConn->getWorldTransform().inverse() * frame;
        constraint_.reset(new btHingeConstraint(*bConn, *bOwn, inConn, inOwn));
        bodyA_ = conn;
        bodyB_ = own;
        conn->joints_.push_back(this);
    } else {
        constraint_.reset(new btHingeConstraint(*bOwn, inOwn));
        bodyA_ = own;
        bodyB_ = nullptr;
    }
    // Each body lists the hinge, so whichever leaves or rebuilds first can take it down.
    own->joints_.push_back(this);
    // A stiff pivot: a rope carried by a moving body should not trail off its hinge.
    constraint_->setParam(BT_CONSTRAINT_ERP, 0.8f);
    // Comes after bodyB_ is set, which decides whether the limits are mirrored.
    ApplyLimits();
    // Bullet's flag disables collisions between the linked bodies, hence the negation.
    impl().World()->addConstraint(constraint_.get(), !enableCollision_);
    bOwn->activate(true);
    if (conn) conn->body_->activate(true);
    return true;
}

// Removes the constraint from the world before freeing it and strikes the hinge from both bodies'
// lists, which is why callers loop over copies of those lists.
void HingeJoint::Unbuild() {
    if (!constraint_) return;
    if (impl().world) impl().world->removeConstraint(constraint_.get());
    for (Rigidbody* rb : {bodyA_, bodyB_})
        if (rb) {
            auto& v = rb->joints_;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
    constraint_.reset();
    bodyA_ = bodyB_ = nullptr;
}

void HingeJoint::Rebuild() {
    Unbuild();
    if (isActiveAndEnabled()) TryBuild();
}

void HingeJoint::ApplyLimits() {
    if (!constraint_) return;
    if (!useLimits_) {
        constraint_->setLimit(1, -1);  // low above high: free
        return;
    }
    // Limits given the wrong way round are put in order, and each end is held to half a turn.
    float lo = Mathf::Clamp(std::min(limits_.min, limits_.max), -180, 180) * Mathf::Deg2Rad;
    float hi = Mathf::Clamp(std::max(limits_.min, limits_.max), -180, 180) * Mathf::Deg2Rad;
    // Bullet measures its A against its B: the connected body against this one,
    // the opposite of our angle; with no connected body, this body against the world.
    if (bodyB_) {
        // Seen from the other body the range is mirrored: -30 to 90 degrees becomes -90 to 30.
        float l = lo;
        lo = -hi;
        hi = -l;
    }
    // 0.9 and 0.3 repeat Bullet's defaults; they are spelled out to reach the last parameter, the
    // relaxation factor, which takes the bounciness.
    constraint_->setLimit(lo, hi, 0.9f, 0.3f, Mathf::Clamp01(limits_.bounciness));
    if (bodyA_ && bodyA_->body_) bodyA_->body_->activate(true);
    if (bodyB_ && bodyB_->body_) bodyB_->body_->activate(true);
}

void HingeJoint::set_connectedBody(Ref<Rigidbody> b) {
    connectedBody_ = b;
    Rebuild();
}
void HingeJoint::set_anchor(Vector3 a) {
    anchor_ = a;
    Rebuild();
}
void HingeJoint::set_axis(Vector3 a) {
    axis_ = a;
    Rebuild();
}
void HingeJoint::set_useLimits(bool u) {
    useLimits_ = u;
    ApplyLimits();
}
void HingeJoint::set_limits(JointLimits l) {
    limits_ = l;
    ApplyLimits();
}
void HingeJoint::set_enableCollision(bool e) {
    enableCollision_ = e;
    Rebuild();
}

// In degrees, 0 while unbuilt. The sign is turned for a connected body just as ApplyLimits mirrors
// the range, so angle and limits agree: a Bullet angle of -20 is returned as 20.
float HingeJoint::angle() const {
    if (!constraint_) return 0;
    float a = constraint_->getHingeAngle() * Mathf::Rad2Deg;
    return bodyB_ ? -a : a;
}

float HingeJoint::velocity() const {
    if (!constraint_) return 0;
    const btRigidBody& a = constraint_->getRigidBodyA();
    const btRigidBody& b = constraint_->getRigidBodyB();
    // Column 2 of the frame is its z, the hinge axis, turned here from A's space into the world.
    btVector3 axis = a.getWorldTransform().getBasis() * constraint_->getAFrame().getBasis().getColumn(2);
    // Our angle is this body against the connected one (Bullet's B against A).
    float w = (b.getAngularVelocity() - a.getAngularVelocity()).dot(axis) * Mathf::Rad2Deg;
    // With no connected body, Bullet's B is a fixed body at rest, so w is minus this body's spin
    // and is turned back.
    return bodyB_ ? w : -w;
}

// ---- Physics3D --------------------------------------------------------------

Vector3 Physics3D::gravity() {
    return impl().gravity;
}

void Physics3D::set_gravity(Vector3 g) {
    Physics3DImpl& s = impl();
    s.gravity = g;
    if (!s.world) return;
    s.world->setGravity(ToBt(g));
    // Bullet's own setGravity passes over sleeping bodies, so each dynamic body is set and woken
    // here.
    for (Rigidbody* rb : s.bodies)
        if (!rb->isKinematic()) {
            rb->body()->setGravity(rb->useGravity() ? ToBt(g) : btVector3(0, 0, 0));
            rb->body()->activate(true);
        }
}

int Physics3D::bodyCount() {
    return static_cast<int>(impl().bodies.size());
}

void Physics3D::Step(float dt) {
    Physics3DImpl& s = impl();
    if (s.stepping) {
        Debug::LogWarning("Physics3D::Step called from inside a physics callback; ignored");
        return;
    }
    // Written this way round so that NaN is refused along with zero and negative steps.
    if (!(dt > 0)) return;
    btDiscreteDynamicsWorld* w = s.World();
    s.stepping = true;
    s.PreSync(dt);
    // With 0 as the number of substeps Bullet advances exactly once by dt, without saving up time
    // or interpolating.
    w->stepSimulation(dt, 0, dt);
    s.PostSync();
    // Runs after the poses are written back, so overlaps are tested, and callbacks read
    // transforms, as this step left them.
    s.UpdateTriggers();
    s.DeliverTriggers();
    s.stepping = false;
}

void Physics3D::Reset() {
    Physics3DImpl& s = impl();
    // Gravity goes back to its default in there, the settings here. Bodies that outlive the reset
    // have no Bullet object until they are enabled again.
    s.ResetWorld();
    s.settings = {};
}

Physics3DSettings& detail::CurrentPhysics3DSettings() {
    return impl().settings;
}

namespace {

// Closest-hit callback that also remembers which collider was hit. Colliders with their own object
// are filtered before the shape test, compound children only once they are hit.
struct RayQuery : btCollisionWorld::ClosestRayResultCallback {
    unsigned mask;
    bool triggers = impl().settings.queriesHitTriggers;
    Collider* hitCollider = nullptr;
    RayQuery(const btVector3& from, const btVector3& to, unsigned m)
        : ClosestRayResultCallback(from, to), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kBodyObject) return true;  // parts filtered one by one below
        if (o->getUserIndex() != kColliderObject) return false;
        auto* c = static_cast<Collider*>(o->getUserPointer());
        if (c->isTrigger() && !triggers) return false;
        return InMask(c, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child index as the triangle index; a single shape
        // comes without shape info.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = Physics3DImpl::ColliderFor(r.m_collisionObject, child);
        // Returning the unchanged fraction lets the ray go on, so a masked collider doesn't hide
        // what lies behind it.
        if (!c || !InMask(c, mask)) return m_closestHitFraction;
        // Bullet reports only hits nearer than the closest so far, so the last collider noted is
        // the nearest.
        hitCollider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

// Returns false for a missing world, a distance that is not above zero or a ray without direction.
// In each case of false, hit is left untouched.
bool Physics3D::Raycast(const Ray& ray, float maxDistance, unsigned layerMask, RaycastHit& hit) {
    Physics3DImpl& s = impl();
    if (!s.world || !(maxDistance > 0)) return false;
    Vector3 dir = ray.direction.normalized();
    if (dir.sqrMagnitude() == 0) return false;
    // The cap keeps the end point finite when maxDistance is infinite.
    float len = std::min(maxDistance, 1e6f);
    // Objects moved since the last step are where game code put them.
    for (Collider* c : s.owners) s.SyncOwnObject(c);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * len);
    RayQuery q(from, to, layerMask);
    s.world->rayTest(from, to, q);
    if (!q.hasHit() || !q.hitCollider) return false;
    hit.collider = q.hitCollider;
    hit.rigidbody = q.hitCollider->attachedRigidbody();
    hit.transform = q.hitCollider->transform();
    hit.point = FromBt(q.m_hitPointWorld);
    hit.normal = FromBt(q.m_hitNormalWorld).normalized();
    // The fraction is of the capped length: 0.2 of 50 is a distance of 10.
    hit.distance = q.m_closestHitFraction * len;
    return true;
}

// Looks the state up instead of calling World(), so a runtime without a physics world doesn't get
// one here. With autoSimulation off, time advances only through direct calls to Step.
void hooks::StepPhysics3D() {
    auto* p = Runtime::Current().physics3D().find();
    if (p && p->world && p->settings.autoSimulation) Physics3D::Step(Time::fixedDeltaTime);
}

void hooks::ResetPhysics3D() {
    Physics3D::Reset();
}

}  // namespace engine
