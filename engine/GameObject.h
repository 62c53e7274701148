#pragma once
// Scene objects: a name, a layer, an active flag, a transform and components.
// Objects in the scene are owned by the Scene; templates (loaded prefabs) are
// owned by their asset and never receive life-cycle calls.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

namespace detail {
// dynamic_cast, or only a type check when no class can derive from T.
template <class T>
T* CastComponent(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

class GameObject : public Object {
  public:
    // A new object in the scene (active, at the root).
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // A detached template object: not in the scene, owned by the caller.
    static std::unique_ptr<GameObject> CreateTemplate(const std::string& name = "GameObject");

    ~GameObject() override;

    Transform* transform() const { return transform_; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }
    std::string tag;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool isTemplate() const { return scene_ == nullptr; }
    Scene* scene() const { return scene_; }
    bool IsDestroyed() const { return destroyed_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // Adds an already made component (used by the prefab loader and cloning).
    Component* AttachComponent(std::unique_ptr<Component> c);
    // Swaps the transform for a subclass (a rect transform), keeping pose and children.
    Transform* ReplaceTransform(std::unique_ptr<Transform> t);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = detail::CastComponent<T>(c.get())) return p;
        return nullptr;
    }
    // The first component of type T for which pred(T*) holds, without building
    // the list GetComponents would.
    template <class T, class Pred>
    T* FindComponent(Pred&& pred) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = detail::CastComponent<T>(c.get()); p && pred(p)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = detail::CastComponent<T>(c.get())) out.push_back(p);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && !isTemplate()) return nullptr;
        if (auto* p = GetComponent<T>()) return p;
        for (Transform* ch : transform_->children()) {
            GameObject* g = ch->gameObject();
            if (!includeInactive && !g->activeSelf()) continue;
            if (auto* p = g->GetComponentInChildren<T>(includeInactive)) return p;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* p = t->gameObject()->GetComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // First active scene object with this name, or with this path ("a/b/c",
    // matched from a root object).
    static GameObject* Find(const std::string& nameOrPath);

  private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    GameObject() = default;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeSelf_) return;
        for (auto& c : components_)  // no list per object on the way down
            if (!c->destroyed_)
                if (auto* p = detail::CastComponent<T>(c.get())) out.push_back(p);
        for (Transform* ch : transform_->children())
            ch->gameObject()->CollectInChildren<T>(out, includeInactive);
    }
    void PropagateActivation(bool nowActive);

    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return go_ ? go_->GetComponent<T>() : nullptr;
}

// Scene-level helpers with the names game code expects.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* componentOfOriginal, Transform* parent = nullptr) {
    if (!componentOfOriginal) return nullptr;
    GameObject* src = componentOfOriginal->gameObject();
    GameObject* copy = Instantiate(src, parent);
    if (!copy) return nullptr;
    // Same position in the component list.
    const auto& sc = src->components();
    for (size_t i = 0; i < sc.size(); ++i)
        if (sc[i].get() == componentOfOriginal) return dynamic_cast<T*>(copy->components()[i].get());
    return copy->GetComponent<T>();
}
// Deferred to the end of the frame.
void Destroy(GameObject* obj);
void Destroy(Component* comp);
// At once: life-cycle calls run now and every Ref reads empty from here on.
void DestroyImmediate(GameObject* obj);
void DestroyImmediate(Component* comp);
// Keeps the object when the scene is cleared for a new one.
void DontDestroyOnLoad(GameObject* obj);

template <class T>
T* FindObjectOfType(bool includeInactive = false);

}  // namespace engine
