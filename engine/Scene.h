#pragma once
// The scene: it owns every scene object. The current runtime (engine/Runtime.h)
// owns the current scene and runs its frames.
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Runtime;
class Camera;
class Light;
class Canvas;

// The enabled components of one kind in a scene, in the order they were enabled.
template <class T>
class EnabledList {
  public:
    void Add(T* c) {
        if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
    }
    void Remove(T* c) { std::erase(items_, c); }
    const std::vector<T*>& items() const { return items_; }

  private:
    std::vector<T*> items_;
};

// Where a hook added with Scene::AddSystem runs in the frame (Runtime::Step):
// each after the engine's own work at that point.
enum class FrameStage {
    EarlyUpdate,  // after input, posted jobs, UI events and network polling
    FixedUpdate,  // once per fixed step, after physics, before components' FixedUpdate
    AfterFixed,   // once per fixed step, after components' FixedUpdate
    Update,       // after components' Update, routines, tweens and audio
    LateUpdate,   // after components' LateUpdate
    Render,       // after drawing
};

class Scene {
  public:
    static Scene& Current();

    // Destroys every object not marked DontDestroyOnLoad (or all of them).
    void Clear(bool includePersistent = false);

    // Runs one frame of `dt` unscaled seconds: the owning runtime's Step.
    void Step(float dt);

    // Hooks run at a stage each frame, in the order added; returns a token.
    int AddSystem(FrameStage stage, std::function<void()> fn);
    void RemoveSystem(int token);
    // Drops the part of a fixed step carried over from earlier frames, so the
    // fixed steps fall on the same frames from here on whatever ran before.
    void ResetFixedClock() { fixedAccumulator_ = 0; }

    // Thread-safe: runs `job` on the main thread at the start of the next frame.
    void Post(std::function<void()> job);
    // Runs queued jobs now (also done by Step).
    void RunPostedJobs();

    // Calls OnApplicationPause on every enabled component of an active object.
    void SendApplicationPause(bool paused);

    // Enabled cameras, lights and canvases: a scene sees only its own.
    EnabledList<Camera>& cameras() { return cameras_; }
    EnabledList<Light>& lights() { return lights_; }
    EnabledList<Canvas>& canvases() { return canvases_; }

    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    template <class F>
    void ForEachObject(F&& f) const {
        for (GameObject* g : order_)
            if (g && !g->IsDestroyed()) f(g);
    }

    // Internal, used by GameObject and Component.
    GameObject* NewObject(const std::string& name);
    void AdoptTemplateClone(std::unique_ptr<GameObject> obj);
    void RegisterUpdates(Component* c);
    void UnregisterUpdates(Component* c);
    void RegisterRoutineHost(Component* c);
    void MarkRoot(GameObject* g, bool isRoot);
    void DeferDestroy(Object* o);
    void DestroyNow(GameObject* g);
    void DestroyNow(Component* c);
    void MarkPersistent(GameObject* g) { persistent_.push_back(Ref<GameObject>(g)); }
    bool inFrame() const { return inFrame_; }

    ~Scene();

  private:
    Scene() = default;
    friend class Runtime;
    // The frame's pieces, in the order Runtime::Step runs them.
    void StartComponents();
    bool TakeFixedStep();
    void FixedUpdateComponents();
    void UpdateComponents();
    void ResumeRoutines();
    void LateUpdateComponents();
    void EndFrame();
    Runtime* runtime_ = nullptr;
    void FlushDestroyed();
    void FreeGraveyard();

    // Before the objects, so a camera ending with them still finds its list.
    EnabledList<Camera> cameras_;
    EnabledList<Light> lights_;
    EnabledList<Canvas> canvases_;
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> order_;  // creation order, for FindObjectOfType
    std::vector<GameObject*> roots_;
    std::vector<Component*> updates_;
    std::vector<Ref<Component>> routineHosts_;
    std::vector<Ref<Component>> hostsBuffer_;  // reused by Step for its copy of routineHosts_
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<GameObject>> persistent_;
    struct System {
        int token;
        FrameStage stage;
        std::function<void()> fn;
    };
    using StageList = std::vector<std::shared_ptr<System>>;
    std::vector<std::shared_ptr<System>> systems_;
    // Per stage, in run order; rebuilt only when systems change, so a frame
    // runs them without copying, and a system may add or remove systems.
    std::shared_ptr<const StageList> stages_[static_cast<int>(FrameStage::Render) + 1];
    void RebuildStages();
    int nextSystemToken_ = 1;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    bool inFrame_ = false;
    float fixedAccumulator_ = 0;
    friend class GameObject;
    friend class Component;
    void RunSystems(FrameStage stage);
};

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    Scene::Current().ForEachObject([&](GameObject* g) {
        if (found) return;
        if (!includeInactive && !g->activeInHierarchy()) return;
        if (auto* c = g->GetComponent<T>()) found = c;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    Scene::Current().ForEachObject([&](GameObject* g) {
        if (!includeInactive && !g->activeInHierarchy()) return;
        for (auto* c : g->GetComponents<T>()) out.push_back(c);
    });
    return out;
}

}  // namespace engine
