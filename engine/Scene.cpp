/*
 * Owns the scene's objects and runs their life cycle: creating, waking, updating, resuming
 * routines, destroying and cloning. objects_ holds ownership, while order_, roots_ and updates_
 * hold plain pointers that have to be cleared before an object is freed. Destroy only queues;
 * FlushDestroyed turns the queue into DestroyNow calls, which move ownership to the graveyards,
 * and FreeGraveyard releases the memory. Activation reaches components through
 * PropagateActivation, where the awoken_, enabledCalled_ and started_ flags keep callbacks paired
 * and unrepeated. Callbacks may change the scene while it is being walked, so loops here use
 * copies, fixed counts or null slots.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace engine {

// ---- Scene -------------------------------------------------------------------

Scene& Scene::Current() {
    return Runtime::Current().scene();
}

Scene::~Scene() {
    // Clear empties the destroy queue before it frees the graveyard, so a destructor run there can
    // still queue something; the two calls after it deal with that.
    Clear(true);
    FlushDestroyed();
    FreeGraveyard();
}

// The new object starts as a root with its transform as component 0. ReplaceTransform and
// CloneTree rely on that position.
GameObject* Scene::NewObject(const std::string& name) {
    auto g = std::unique_ptr<GameObject>(new GameObject());
    g->name_ = name;
    g->scene_ = this;
    auto t = std::make_unique<Transform>();
    t->go_ = g.get();
    g->transform_ = t.get();
    g->components_.push_back(std::move(t));
    GameObject* raw = g.get();
    objects_[raw] = std::move(g);
    order_.push_back(raw);
    roots_.push_back(raw);
    return raw;
}

// Can be repeated without harm: a root is not listed twice, and removing one that is not listed
// does nothing.
void Scene::MarkRoot(GameObject* g, bool isRoot) {
    auto it = std::find(roots_.begin(), roots_.end(), g);
    if (isRoot && it == roots_.end()) roots_.push_back(g);
    if (!isRoot && it != roots_.end()) roots_.erase(it);
}

// A negative updateSlot_ means not listed. New entries go to the end, past the count that a
// running update loop took at its start, so they wait for a later pass.
void Scene::RegisterUpdates(Component* c) {
    if (!c->WantsUpdates() || c->updateSlot_ >= 0) return;
    c->updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(c);
}

void Scene::UnregisterUpdates(Component* c) {
    if (c->updateSlot_ < 0) return;
    // The slot is emptied, not erased: an update loop may be going through the list by index, and
    // the other components' slots must stay right. EndFrame closes the gaps.
    updates_[static_cast<size_t>(c->updateSlot_)] = nullptr;
    c->updateSlot_ = -1;
}

// The routineHost_ flag keeps a component from being listed twice. It is cleared when
// ResumeRoutines drops a host with no routines left, so a later routine can list it again.
void Scene::RegisterRoutineHost(Component* c) {
    if (c->routineHost_) return;
    c->routineHost_ = true;
    routineHosts_.push_back(Ref<Component>(c));
}

void Scene::DeferDestroy(Object* o) {
    // The same object may be queued twice; by the second entry it is dead or marked destroyed, and
    // is passed over.
    pendingDestroy_.push_back(Ref<Object>(o));
}

int Scene::AddSystem(FrameStage stage, std::function<void()> fn) {
    int token = nextSystemToken_++;
    // Shared ownership keeps a system's function alive when it is removed during the stage that is
    // running it.
    systems_.push_back(std::make_shared<System>(System{token, stage, std::move(fn)}));
    RebuildStages();
    return token;
}

void Scene::RemoveSystem(int token) {
    systems_.erase(
        std::remove_if(systems_.begin(), systems_.end(), [&](const auto& s) { return s->token == token; }),
        systems_.end());
    RebuildStages();
}

// Builds new lists and leaves the old ones untouched, since RunSystems may be walking one. A
// system removed during its stage can therefore still run once more in that pass, and one added
// waits for the next. Systems without a function are left out here, so RunSystems can call without
// checking. Order within a stage is the order of adding.
void Scene::RebuildStages() {
    for (int i = 0; i <= static_cast<int>(FrameStage::Render); ++i) {
        auto list = std::make_shared<StageList>();
        for (auto& s : systems_)
            if (static_cast<int>(s->stage) == i && s->fn) list->push_back(s);
        stages_[i] = std::move(list);
    }
}

void Scene::RunSystems(FrameStage stage) {
    // Holding the list keeps it whole while a system adds or removes systems.
    std::shared_ptr<const StageList> list = stages_[static_cast<int>(stage)];
    if (!list) return;
    for (auto& s : *list) s->fn();
}

void Scene::Post(std::function<void()> job) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(job));
}

void Scene::RunPostedJobs() {
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(postMutex_);
        // Jobs are taken out under the lock but run without it, so a job may call Post without
        // deadlocking. What it posts waits for the next call.
        jobs.swap(posted_);
    }
    for (auto& j : jobs) j();
}

void Scene::SendApplicationPause(bool paused) {
    // Refs: a handler may destroy objects or add some on the way.
    std::vector<Ref<Component>> targets;
    ForEachObject([&](GameObject* g) {
        if (!g->activeInHierarchy()) return;
        for (const auto& c : g->components())
            if (c && c->enabled()) targets.emplace_back(c.get());
    });
    // Checked again at the call, because an earlier handler may have disabled or destroyed this
    // target after the list was made.
    for (auto& c : targets)
        if (c && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Scene::Step(float dt) {
    runtime_->Step(dt);
}

void Scene::StartComponents() {
    // The count is taken first, so components registered by a Start wait for the next call. The
    // update passes skip them until then, as started_ is still false. Access is by index because
    // registering can reallocate the list.
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates_[i];
        if (c && !c->started_) {
            // Set before the call, so a step nested inside Start does not start the component
            // again.
            c->started_ = true;
            c->Start();
        }
    }
    fixedAccumulator_ += Time::deltaTime;
}

bool Scene::TakeFixedStep() {
    if (!(Time::fixedDeltaTime > 0 && fixedAccumulator_ >= Time::fixedDeltaTime - 1e-6f)) return false;
    fixedAccumulator_ -= Time::fixedDeltaTime;
    Time::fixedTime += Time::fixedDeltaTime;
    return true;
}

void Scene::FixedUpdateComponents() {
    size_t m = updates_.size();
    for (size_t i = 0; i < m; ++i)
        if (Component* c = updates_[i]; c && c->started_) c->FixedUpdate();
}

// As in the fixed and late passes, the slot is read afresh at each index: a component unregistered
// by an earlier one in this pass reads as null and is skipped.
void Scene::UpdateComponents() {
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates_[i]; c && c->started_) c->Update();
}

void Scene::ResumeRoutines() {
    // Routines run from a copy (hosts they add wait for the next frame), kept
    // in a buffer reused from frame to frame; a Step nested in a routine
    // makes its own.
    std::vector<Ref<Component>> hosts;
    hosts.swap(hostsBuffer_);
    hosts.assign(routineHosts_.begin(), routineHosts_.end());
    for (auto& h : hosts) {
        Component* c = h.get();
        if (c && c->isActiveAndEnabled()) c->ResumeRoutines();
    }
    hosts.clear();
    // The larger buffer is kept for the next frame; a nested call may already have left one here.
    if (hostsBuffer_.capacity() < hosts.capacity()) hostsBuffer_.swap(hosts);
    // Pruning waits until the routines have run, since they may have ended, or their hosts died,
    // on the way. Hosts added meanwhile have routines and stay.
    routineHosts_.erase(std::remove_if(routineHosts_.begin(), routineHosts_.end(),
                                       [](const Ref<Component>& r) {
                                           Component* c = r.get();
                                           if (!c) return true;
                                           if (c->routines_.empty()) {
                                               c->routineHost_ = false;
                                               return true;
                                           }
                                           return false;
                                       }),
                        routineHosts_.end());
}

void Scene::LateUpdateComponents() {
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates_[i]; c && c->started_) c->LateUpdate();
}

void Scene::EndFrame() {
    // Destroying comes first because it empties update slots, which the compaction then removes.
    FlushDestroyed();
    // Compact the update list in place, keeping order.
    size_t kept = 0;
    // A list of A, null, B becomes A, B, and B's slot goes from 2 to 1. Slots must be rewritten
    // here, or UnregisterUpdates would later empty another component's entry.
    for (Component* c : updates_)
        if (c) {
            c->updateSlot_ = static_cast<int>(kept);
            updates_[kept++] = c;
        }
    updates_.resize(kept);
    FreeGraveyard();
}

void Scene::FlushDestroyed() {
    // Destroying may queue more (OnDestroy calling Destroy): loop until quiet.
    while (!pendingDestroy_.empty()) {
        // The batch is moved out so that anything OnDestroy queues lands in a fresh list, handled
        // by the next round of the loop.
        auto pending = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : pending) {
            Object* o = r.get();
            // Destroyed by an earlier entry, as when an object and one of its components were both
            // queued.
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o))
                DestroyNow(g);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyNow(c);
        }
    }
}

void Scene::FreeGraveyard() {
    if (graveyard_.empty() && componentGraveyard_.empty()) return;
    // Must run before the graveyards are emptied: the test reads destroyed_ from the objects
    // themselves.
    order_.erase(std::remove_if(order_.begin(), order_.end(), [](GameObject* g) { return g->destroyed_; }),
                 order_.end());
    componentGraveyard_.clear();
    graveyard_.clear();
}

// Ends one component: disable, stop routines, leave the update list, OnDestroy, then mark it dead.
// OnDestroy is called only if Awake was. Ownership moves to the graveyard instead of being freed
// here, because the component's own code may be what called this.
void Scene::DestroyNow(Component* c) {
    if (!c || c->destroyed_) return;
    GameObject* g = c->go_;
    if (g && c == g->transform_) {
        Debug::LogWarning("a transform cannot be destroyed on its own; destroy its object");
        return;
    }
    if (c->enabledCalled_) c->CallDisable();
    // Disabling has stopped the routines already, but OnDisable may have started a new one, and a
    // component that was not enabled skips that path.
    c->StopAllCoroutines();
    UnregisterUpdates(c);
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    c->MarkDead();
    if (g) {
        auto& comps = g->components_;
        for (auto it = comps.begin(); it != comps.end(); ++it)
            if (it->get() == c) {
                componentGraveyard_.push_back(std::move(*it));
                comps.erase(it);
                break;
            }
    }
}

namespace {
// Lists an object before its children. A root with children A and C, where A has child B, gives
// root, A, B, C.
void CollectSubtree(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (Transform* ch : g->transform()->children()) CollectSubtree(ch->gameObject(), out);
}
}  // namespace

// Destroys an object with everything below it. Templates are refused, as they belong to whoever
// made them and not to the scene.
void Scene::DestroyNow(GameObject* g) {
    if (!g || g->destroyed_) return;
    if (g->isTemplate()) return;
    // Disable first (as deactivation would), then destroy, parents before children.
    if (g->activeInHierarchy()) g->PropagateActivation(false);
    std::vector<GameObject*> subtree;
    CollectSubtree(g, subtree);
    // The whole subtree is marked before any OnDestroy runs, so a handler that destroys or
    // switches a member of it finds nothing left to do.
    for (GameObject* o : subtree) o->destroyed_ = true;
    for (GameObject* o : subtree) {
        // By index with the size read each time, since OnDestroy may add components to the object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            c->StopAllCoroutines();
            UnregisterUpdates(c);
            if (c->awoken_ && c != o->transform_) c->OnDestroy();
            c->destroyed_ = true;
            c->MarkDead();
        }
    }
    // Only the top of the subtree is unlinked, from its parent or from the roots; links inside the
    // subtree stay as they are.
    Transform* t = g->transform_;
    if (t->parent_) {
        auto& sib = t->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
        t->parent_ = nullptr;
    } else {
        MarkRoot(g, false);
    }
    for (GameObject* o : subtree) {
        o->MarkDead();
        auto it = objects_.find(o);
        if (it != objects_.end()) {
            graveyard_.push_back(std::move(it->second));
            objects_.erase(it);
        }
    }
    // Inside a frame the memory is kept until EndFrame, as callers up the stack may still be using
    // these objects. Outside a frame it is freed at once.
    if (!inFrame_) FreeGraveyard();
}

void Scene::Clear(bool includePersistent) {
    // A copy, because DestroyNow takes entries out of roots_.
    std::vector<GameObject*> roots = roots_;
    for (GameObject* g : roots) {
        bool keep = false;
        if (!includePersistent)
            for (auto& p : persistent_)
                if (p.get() == g) keep = true;
        if (!keep) DestroyNow(g);
    }
    if (includePersistent) persistent_.clear();
    pendingDestroy_.clear();
    FreeGraveyard();
    // Leftover time would otherwise give the next content fixed steps it did not earn.
    fixedAccumulator_ = 0;
}

// ---- Component --------------------------------------------------------------

Component::~Component() {
    // The list owns the coroutine frames, so those still suspended are destroyed with the
    // component.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

Transform* Component::transform() const {
    return go_ ? go_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && go_ && !go_->isTemplate() && go_->activeInHierarchy();
}

// Looks up the actual derived type; an unregistered type gives an empty string.
std::string Component::TypeName() const {
    const ComponentType* t = TypeRegistry::Find(std::type_index(typeid(*this)));
    return t ? t->name : std::string();
}

void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // On an inactive object or a template only the flag changes. PropagateActivation reads it when
    // the object becomes active.
    if (!go_ || go_->isTemplate() || destroyed_ || !go_->activeInHierarchy()) return;
    if (value) {
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        // Both flags are tested again because Awake may have disabled the component, or switched
        // it off and on and so enabled it already.
        if (!enabledCalled_ && enabled_) CallEnable();
    } else if (enabledCalled_) {
        CallDisable();
    }
}

void Component::CallEnable() {
    // Set before OnEnable, so that a component disabling itself there goes through CallDisable and
    // leaves the update list.
    enabledCalled_ = true;
    if (go_->scene_) go_->scene_->RegisterUpdates(this);
    OnEnable();
}

void Component::CallDisable() {
    enabledCalled_ = false;
    StopAllCoroutines();
    if (go_->scene_) go_->scene_->UnregisterUpdates(this);
    OnDisable();
}

// Runs the routine at once up to its first suspension. The id returned can be given to
// StopCoroutine; 0 means nothing is left running, because the routine was refused, finished
// straight away or was stopped during that first run.
int Component::StartCoroutine(Routine routine) {
    if (!routine.valid()) return 0;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("a routine cannot start on an inactive object: " +
                          (go_ ? go_->name() : std::string()));
        return 0;
    }
    int id = nextRoutineId_++;
    routines_.push_back({id, routine.release()});
    auto it = std::prev(routines_.end());
    go_->scene_->RegisterRoutineHost(this);
    // While this is set, the stop methods only mark the routine. Destroying a coroutine frame that
    // is executing is undefined behaviour, so whoever resumed it destroys it afterwards.
    it->running = true;
    it->handle.resume();
    it->running = false;
    if (it->handle.done() || it->stopped) {
        it->handle.destroy();
        routines_.erase(it);
        return 0;
    }
    return id;
}

void Component::StopCoroutine(int id) {
    for (auto it = routines_.begin(); it != routines_.end(); ++it) {
        if (it->id != id) continue;
        if (it->running) {
            it->stopped = true;
        } else {
            it->handle.destroy();
            routines_.erase(it);
        }
        return;
    }
}

void Component::StopAllCoroutines() {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->running) {
            it->stopped = true;
            ++it;
        } else {
            it->handle.destroy();
            it = routines_.erase(it);
        }
    }
}

int Component::RunningCoroutineCount() const {
    int n = 0;
    // A routine stopped while it is running stays listed until it suspends, but no longer counts.
    for (auto& r : routines_)
        if (!r.stopped) ++n;
    return n;
}

// Resumes the routines that are due and removes those that finish. Ones already running, as when a
// routine steps the scene, are skipped and left to the call that resumed them.
bool Component::ResumeRoutines() {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->stopped || it->running) {
            ++it;
            continue;
        }
        RoutineWake& w = it->handle.promise().wake;
        // A wake holding frame 10 is not ready before frame 11, even if its time has come. The
        // conditions below are not evaluated until this holds.
        bool ready = Time::frameCount > w.frame;
        if (ready) {
            switch (w.kind) {
                case RoutineWake::Scaled:
                    ready = Time::time + 1e-6 >= w.at;
                    break;
                case RoutineWake::Unscaled:
                    ready = Time::unscaledTime + 1e-6 >= w.at;
                    break;
                case RoutineWake::Until:
                    // An empty condition counts as met.
                    ready = !w.until || w.until();
                    break;
                default:
                    break;
            }
        }
        if (ready) {
            it->running = true;
            it->handle.resume();
            it->running = false;
        }
        if (it->handle.done() || it->stopped) {
            it->handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
        // The routine may have disabled or destroyed its own component, and the rest must not run
        // then.
        if (destroyed_ || !isActiveAndEnabled()) break;
    }
    return !routines_.empty();
}

// ---- GameObject ------------------------------------------------------------

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    GameObject* g = Scene::Current().NewObject(name);
    if (parent) g->transform_->SetParent(parent, false);
    return g;
}

// A template has no scene, so SetActive, AttachComponent and Instantiate's source handling run no
// callbacks on it. The caller owns it.
std::unique_ptr<GameObject> GameObject::CreateTemplate(const std::string& name) {
    auto g = std::unique_ptr<GameObject>(new GameObject());
    g->name_ = name;
    auto t = std::make_unique<Transform>();
    t->go_ = g.get();
    g->transform_ = t.get();
    g->components_.push_back(std::move(t));
    return g;
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent_)
        if (!t->go_->activeSelf_) return false;
    return !destroyed_;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    // Compared before and after, so callbacks run only when the effective state changes. Switching
    // a child on under an inactive parent changes just its own flag; its components wake when the
    // parent does.
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    if (scene_ && was != now) PropagateActivation(now);
}

// Carries a change of effective state down the tree, own components before children. Awake runs
// once per component, and enabledCalled_ keeps enable and disable calls from repeating.
void GameObject::PropagateActivation(bool nowActive) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (nowActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
                if (!activeInHierarchy()) return;  // Awake switched us off
            }
            if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_) c->CallEnable();
        } else if (c->enabledCalled_) {
            c->CallDisable();
        }
    }
    // A copy, as callbacks may reparent children. The test below skips those that have moved away,
    // and those switched off themselves, whose state does not change.
    std::vector<Transform*> kids = transform_->children_;
    for (Transform* ch : kids) {
        GameObject* g = ch->go_;
        if (!g->destroyed_ && g->activeSelf_ && ch->parent_ == transform_) g->PropagateActivation(nowActive);
    }
}

// On an active object Awake and OnEnable run before this returns; otherwise they wait for
// activation. The checks are repeated after Awake, which may disable or destroy the component or
// switch the object off.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->go_ = this;
    components_.push_back(std::move(c));
    if (scene_ && activeInHierarchy()) {
        raw->awoken_ = true;
        raw->Awake();
        if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy() && !raw->enabledCalled_)
            raw->CallEnable();
    }
    return raw;
}

// Swaps in a transform of another type, taking over the local values and repointing parent and
// children to it. The child's place among its siblings is kept. In a scene the old transform goes
// to the graveyard, so pointers to it last until that is emptied.
Transform* GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    Transform* old = transform_;
    Transform* nt = t.get();
    nt->go_ = this;
    nt->localPosition_ = old->localPosition_;
    nt->localRotation_ = old->localRotation_;
    nt->localScale_ = old->localScale_;
    nt->parent_ = old->parent_;
    nt->children_ = old->children_;
    for (Transform* ch : nt->children_) ch->parent_ = nt;
    if (nt->parent_)
        for (auto& s : nt->parent_->children_)
            if (s == old) s = nt;
    transform_ = nt;
    old->MarkDead();
    old->destroyed_ = true;
    std::unique_ptr<Component> oldOwned = std::move(components_[0]);
    components_[0] = std::move(t);
    if (scene_) scene_->componentGraveyard_.push_back(std::move(oldOwned));
    return nt;
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    Scene& s = Scene::Current();
    auto slash = nameOrPath.find('/');
    if (slash == std::string::npos) {
        GameObject* found = nullptr;
        s.ForEachObject([&](GameObject* g) {
            if (!found && g->name() == nameOrPath && g->activeInHierarchy()) found = g;
        });
        return found;
    }
    // The path "/Canvas/Panel/Title" gives first "Canvas" and rest "Panel/Title". A leading slash
    // alone, as in "/Canvas", limits the search to roots. If one root fails to lead to an active
    // object, the next of the same name is tried.
    std::string path = nameOrPath;
    if (!path.empty() && path[0] == '/') path = path.substr(1);
    slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (GameObject* r : s.roots()) {
        if (r->name() != first || r->destroyed_) continue;
        Transform* t = rest.empty() ? r->transform() : r->transform()->Find(rest);
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
}

// ---- cloning -----------------------------------------------------------------

namespace {
// A source component and its copy, kept with the type whose field list is copied once the whole
// tree exists.
struct ClonePair {
    const Component* src;
    Component* dst;
    const ComponentType* type;
};

GameObject* CloneTree(const GameObject* src, CloneContext& ctx, std::vector<ClonePair>& pairs, Scene& scene,
                      Transform* parent) {
    GameObject* g = scene.NewObject(src->name());
    g->set_layer(src->layer());
    g->tag = src->tag;
    // Rect transforms and other transform subclasses are re-created by type.
    const Transform* st = src->transform();
    if (typeid(*st) != typeid(Transform)) {
        const ComponentType* tt = TypeRegistry::Find(std::type_index(typeid(*st)));
        if (tt) {
            auto made = tt->create();
            if (auto* asT = dynamic_cast<Transform*>(made.get())) {
                made.release();
                g->ReplaceTransform(std::unique_ptr<Transform>(asT));
            }
        }
    }
    // Old addresses lead to their copies, so field copying has what it needs to point references
    // inside the tree at the new objects.
    ctx.map[src] = g;
    ctx.map[st] = g->transform();
    if (const ComponentType* tt = TypeRegistry::Find(std::type_index(typeid(*st))))
        pairs.push_back({st, g->transform(), tt});
    if (parent) {
        scene.MarkRoot(g, false);
        Transform* t = g->transform();
        t->SetParent(parent, false);
    }
    const auto& comps = src->components();
    // Starts at 1 because the transform, component 0, was dealt with above.
    for (size_t i = 1; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        const ComponentType* type = TypeRegistry::Find(std::type_index(typeid(*c)));
        if (!type) {
            Debug::LogError("cannot copy a component of an unregistered type on " + src->name());
            continue;
        }
        auto nc = type->create();
        // Not attached yet, so this sets the flag without running any callback.
        nc->set_enabled(c->enabled());
        ctx.map[c] = nc.get();
        Component* raw = nc.get();
        // Attach without life cycle: the copy is inactive until it is complete.
        pairs.push_back({c, raw, type});
        g->AttachComponent(std::move(nc));
    }
    for (Transform* ch : st->children()) CloneTree(ch->gameObject(), ctx, pairs, scene, g->transform());
    // Children keep their own active flags; the root's is restored by the caller.
    if (!src->activeSelf()) g->SetActive(false);
    return g;
}
}  // namespace

// Works in two passes, the tree first and fields second, because a field may refer to an object
// that is cloned later than its own. A null or destroyed original gives null.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    Scene& scene = Scene::Current();
    CloneContext ctx;
    std::vector<ClonePair> pairs;
    // Build under a holder that is inactive, so no Awake runs on a half-built copy.
    GameObject* holder = scene.NewObject("__instantiate");
    holder->SetActive(false);
    GameObject* copy = CloneTree(original, ctx, pairs, scene, holder->transform());
    for (auto& p : pairs)
        for (auto& f : p.type->fields.list) f.copy(*p.src, *p.dst, ctx);
    // Only after the fields are filled, since leaving the inactive holder lets the copy become
    // active. It must also come before the holder is destroyed, which would take the copy along as
    // part of its subtree.
    copy->transform()->SetParent(parent, false);
    DestroyImmediate(holder);
    return copy;
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    GameObject* g = Instantiate(original, parent);
    if (g) {
        g->transform()->set_position(position);
        g->transform()->set_rotation(rotation);
    }
    return g;
}

// The object stays alive until the queue is flushed, so the caller can go on using it for now.
void Destroy(GameObject* obj) {
    if (!obj || obj->IsDestroyed() || obj->isTemplate()) return;
    Scene::Current().DeferDestroy(obj);
}

void Destroy(Component* comp) {
    if (!comp || !comp->IsAlive()) return;
    Scene::Current().DeferDestroy(comp);
}

void DestroyImmediate(GameObject* obj) {
    Scene::Current().DestroyNow(obj);
}
void DestroyImmediate(Component* comp) {
    Scene::Current().DestroyNow(comp);
}
void DontDestroyOnLoad(GameObject* obj) {
    if (obj) Scene::Current().MarkPersistent(obj);
}

}  // namespace engine
