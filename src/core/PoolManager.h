#pragma once
// One ObjectPool per key, made on first use, with a keyed factory and destroyer.
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "core/ObjectPool.h"

namespace KwBasic::Common {

template <class TKey, class TValue>
class PoolManager {
  public:
    using Pool = ObjectPool<TValue>;
    using CreatObjectFun = std::function<void(const TKey&, std::function<void(TValue)>)>;
    using DestroyObjectFun = std::function<void(const TKey&, TValue)>;

    int maxLimit = INT_MAX;
    std::map<TKey, Pool> pools;
    CreatObjectFun creatFun;
    DestroyObjectFun destroyFun;

    explicit PoolManager(CreatObjectFun c = nullptr, DestroyObjectFun d = nullptr)
        : creatFun(std::move(c)), destroyFun(std::move(d)) {}

    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;
    PoolManager(PoolManager&& o) noexcept
        : maxLimit(o.maxLimit),
          pools(std::move(o.pools)),
          creatFun(std::move(o.creatFun)),
          destroyFun(std::move(o.destroyFun)),
          hub_(std::exchange(o.hub_, std::make_shared<Hub>(&o))) {
        hub_->self = this;
    }
    PoolManager& operator=(PoolManager&& o) noexcept {
        if (this != &o) {
            ClearAll();
            maxLimit = o.maxLimit;
            pools = std::move(o.pools);
            creatFun = std::move(o.creatFun);
            destroyFun = std::move(o.destroyFun);
            hub_ = std::exchange(o.hub_, std::make_shared<Hub>(&o));
            hub_->self = this;
        }
        return *this;
    }
    ~PoolManager() = default;

    // Applies to pools made from now on; existing pools keep their limit.
    void SetMaxLimit(int v) { maxLimit = v; }

    bool HasPool(const TKey& key) const { return pools.count(key) != 0; }

    // The empty value, and no new pool, when the key has no pool and there is
    // no factory to fill one.
    TValue Get(const TKey& key) {
        auto it = pools.find(key);
        if (it == pools.end()) {
            if (!creatFun) return TValue{};
            it = AddPool(key);
        }
        return it->second.Get();
    }

    void GetAsync(const TKey& key, std::function<void(TValue)> callback) {
        auto it = pools.find(key);
        if (it == pools.end()) {
            if (!creatFun) {
                if (callback) callback(TValue{});
                return;
            }
            it = AddPool(key);
        }
        it->second.GetAsync(std::move(callback));
    }

    // Makes the pool if needed, with or without a factory.
    void Add(const TKey& key, TValue value) {
        auto it = pools.find(key);
        if (it == pools.end()) it = AddPool(key);
        it->second.Add(std::move(value));
    }

    // Destroys the key's idle objects and forgets its pool.
    void Clear(const TKey& key) {
        auto node = pools.extract(key);
        if (!node.empty()) node.mapped().Clear();
    }

    void ClearAll() {
        // Detach first so a destroyer that adds to the manager cannot break the walk.
        std::map<TKey, Pool> old;
        old.swap(pools);
        for (auto& [key, pool] : old) pool.Clear();
    }

  private:
    struct Hub {
        explicit Hub(PoolManager* m) : self(m) {}
        PoolManager* self;
    };

    // The new pool forwards to the manager's keyed functions as they are when
    // called, so functions set on the manager later reach existing pools too.
    typename std::map<TKey, Pool>::iterator AddPool(const TKey& key) {
        std::weak_ptr<Hub> hub = hub_;
        Pool pool(
            [hub, key](std::function<void(TValue)> callback) {
                auto h = hub.lock();
                if (h && h->self->creatFun) {
                    h->self->creatFun(key, std::move(callback));
                } else {
                    callback(TValue{});
                }
            },
            [hub, key](TValue value) {
                auto h = hub.lock();
                if (h && h->self->destroyFun) h->self->destroyFun(key, std::move(value));
            });
        pool.SetMaxLimit(maxLimit);
        return pools.insert_or_assign(key, std::move(pool)).first;
    }

    std::shared_ptr<Hub> hub_ = std::make_shared<Hub>(this);
};

}  // namespace KwBasic::Common
