#pragma once
// Components: the behaviour attached to a scene object, with the life cycle
// Awake -> OnEnable -> Start -> Update/LateUpdate ... -> OnDisable -> OnDestroy.
#include <list>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return go_; }
    Transform* transform() const;

    // Disabled components get no Update, LateUpdate or routines.
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // The registered type name (see TypeRegistry); "" for unregistered types.
    virtual std::string TypeName() const;

    // Life cycle, overridden by game components.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application went to the background (true: the window minimised or
    // hidden, the page hidden) or came back (false). Sent to every enabled
    // component on an active object, at once, also while no frames run.
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Routines hosted by this component; they end when it is disabled or destroyed.
    // Returns an id for StopCoroutine, or 0 when the routine ended at once or could
    // not start (inactive host).
    int StartCoroutine(Routine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();
    int RunningCoroutineCount() const;

    // Transform and other passive components opt out of the update lists.
    virtual bool WantsUpdates() const { return true; }

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    int updateSlot_ = -1;
    struct RoutineSlot {
        int id;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    std::list<RoutineSlot> routines_;  // stable while routines start routines
    bool routineHost_ = false;
    int nextRoutineId_ = 1;
    bool ResumeRoutines();  // true while any routine remains
    void CallEnable();
    void CallDisable();
};

using MonoBehaviour = Component;

}  // namespace engine
