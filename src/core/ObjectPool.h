#pragma once
// A FIFO of idle objects kept for reuse. The pool only holds references: the
// owner deactivates or resets an object before Add and revives it after Get.
#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace KwBasic::Common {

template <class TValue>
class ObjectPool {
  public:
    // The factory answers through the callback, at once or later.
    using CreatObjectFun = std::function<void(std::function<void(TValue)>)>;
    using DestroyObjectFun = std::function<void(TValue)>;

    int maxLimit = INT_MAX;
    std::deque<TValue> pool;
    // Open to the owner: may be set or replaced at any time.
    CreatObjectFun creatFun;
    DestroyObjectFun destroyFun;

    explicit ObjectPool(CreatObjectFun c = nullptr, DestroyObjectFun d = nullptr)
        : creatFun(std::move(c)), destroyFun(std::move(d)) {}

    // Copies would share idle objects; moves keep late factory answers aimed
    // at the pool's new place.
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ObjectPool(ObjectPool&& o) noexcept
        : maxLimit(o.maxLimit),
          pool(std::move(o.pool)),
          creatFun(std::move(o.creatFun)),
          destroyFun(std::move(o.destroyFun)),
          life_(std::exchange(o.life_, std::make_shared<Life>(&o))) {
        life_->self = this;
    }
    ObjectPool& operator=(ObjectPool&& o) noexcept {
        if (this != &o) {
            maxLimit = o.maxLimit;
            pool = std::move(o.pool);
            creatFun = std::move(o.creatFun);
            destroyFun = std::move(o.destroyFun);
            life_ = std::exchange(o.life_, std::make_shared<Life>(&o));
            life_->self = this;
        }
        return *this;
    }
    ~ObjectPool() = default;

    // Objects already idle above the new limit stay until they are taken.
    void SetMaxLimit(int v) { maxLimit = v; }

    int Count() const { return static_cast<int>(pool.size()); }

    // The oldest idle object, or a new one if the factory answers before it
    // returns; otherwise the empty value. An object that a factory delivers
    // after Get has returned is not lost: it is added to the pool instead.
    TValue Get() {
        if (!pool.empty()) return Take();
        if (!creatFun) return TValue{};
        struct Slot {
            bool open = true;  // Get is still waiting for the answer
            bool filled = false;
            TValue value{};
        };
        auto slot = std::make_shared<Slot>();
        // The callback may outlive this pool, so it holds the pool only weakly
        // (an answer that arrives after the pool is gone has nowhere to go).
        std::weak_ptr<Life> life = life_;
        creatFun([slot, life](TValue v) {
            if (slot->open && !slot->filled) {
                slot->filled = true;
                slot->value = std::move(v);
            } else if (auto alive = life.lock()) {
                alive->self->Add(std::move(v));
            }
        });
        slot->open = false;
        return std::move(slot->value);
    }

    // Hands the oldest idle object, or one made by the factory (now or later),
    // or the empty value when there is no factory, to callback.
    void GetAsync(std::function<void(TValue)> callback) {
        if (!pool.empty()) {
            if (callback) callback(Take());
            return;
        }
        if (!creatFun) {
            if (callback) callback(TValue{});
            return;
        }
        if (!callback) callback = [](TValue) {};
        creatFun(std::move(callback));
    }

    // Keeps value while the pool is under its limit; past it the object goes
    // to the destroyer (or is simply dropped without one).
    void Add(TValue value) {
        if (static_cast<int>(pool.size()) < maxLimit) {
            pool.push_back(std::move(value));
        } else if (destroyFun) {
            destroyFun(std::move(value));
        }
    }

    // Destroys every idle object in queue order and empties the pool.
    void Clear() {
        std::deque<TValue> idle;
        idle.swap(pool);
        if (!destroyFun) return;
        for (auto& v : idle) destroyFun(std::move(v));
    }

  private:
    struct Life {
        explicit Life(ObjectPool* p) : self(p) {}
        ObjectPool* self;
    };

    TValue Take() {
        TValue v = std::move(pool.front());
        pool.pop_front();
        return v;
    }

    // Lets late factory answers see whether this pool still exists.
    std::shared_ptr<Life> life_ = std::make_shared<Life>(this);
};

}  // namespace KwBasic::Common
