#pragma once
// Base of everything the scene or the asset loader owns, and Ref<T>: a
// non-owning handle that reads as empty once its object is destroyed.
#include <cassert>
#include <memory>
#include <string>

namespace engine {

struct ObjectControl {
    bool alive = true;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void SetName(std::string n) { name_ = std::move(n); }
    int GetInstanceID() const { return instanceId_; }
    bool IsAlive() const { return control_->alive; }
    const std::shared_ptr<ObjectControl>& control() const { return control_; }

  protected:
    // Marks the object dead for every Ref; memory is released by the owner.
    void MarkDead() { control_->alive = false; }
    std::string name_;

  private:
    std::shared_ptr<ObjectControl> control_;
    int instanceId_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), ctrl_(p ? p->control() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.get()), ctrl_(o.get() ? o.get()->control() : nullptr) {}

    T* get() const { return (ctrl_ && ctrl_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an empty or destroyed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        ptr_ = nullptr;
        ctrl_.reset();
    }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectControl> ctrl_;
};

}  // namespace engine
