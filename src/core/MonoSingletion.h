#pragma once
// Base for scene-resident singletons (cooldowns, the HUD manager, ...).
//
//   class CDMgr : public MonoSingletion<CDMgr> {
//   public:
//       static constexpr const char* kTypeName = "CDMgr";  // name of the object made on demand
//   protected:
//       void Init() override;  // optional: runs once, only for an instance made on demand
//   };
//
// Instance() returns the stored component. With none stored it adopts the first
// T already in the scene (inactive objects included) without calling Init, as
// that one was set up by whoever placed it. Otherwise it makes a scene object
// named T::kTypeName, adds a T, stores it and calls Init once.
//
// The instance is held by a Ref, so once its object is destroyed (scene change,
// Clear) the next Instance() finds or builds a fresh one instead of a dangling
// pointer.
#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Scene.h"

template <class T>
class MonoSingletion : public engine::Component {
  public:
    static T* Instance() {
        static_assert(std::is_base_of_v<MonoSingletion<T>, T>, "T must derive from MonoSingletion<T>");
        static_assert(
            requires { std::string(T::kTypeName); },
            "T must name its scene object: static constexpr const char* kTypeName");
        if (T* stored = m_instance.get()) return stored;
        if (T* placed = engine::FindObjectOfType<T>(true)) {
            m_instance = placed;
            return placed;
        }
        engine::GameObject* go = engine::GameObject::Create(std::string(T::kTypeName));
        T* made = go->AddComponent<T>();
        m_instance = made;
        // Init is protected in T; reach it through the base, where access is ours.
        static_cast<MonoSingletion<T>*>(made)->Init();
        return made;
    }

    // True while a stored instance is alive; never creates one.
    static bool HasInstance() { return static_cast<bool>(m_instance); }

  protected:
    MonoSingletion() = default;
    // Setup for an instance made by Instance(); not called for a placed one.
    virtual void Init() {}

  private:
    static inline engine::Ref<T> m_instance;
};
