#pragma once
// Pooled scene components by template path. Spawning takes an idle object from
// the path's pool (or instantiates the template), recycling deactivates it back
// into that pool. ActiveList is what the match reads as "the live objects".
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/PoolManager.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/ResMonoBase.h"

template <class T>
class MonoFactoryBase {
  public:
    static constexpr int kPoolLimit = 1000;

    using Pools = KwBasic::Common::PoolManager<std::string, engine::Ref<T>>;
    Pools m_PoolManager;
    std::vector<engine::Ref<T>> ObjectList;
    std::vector<engine::Ref<T>> ActiveList;
    int length = 0;

    MonoFactoryBase()
        : m_PoolManager(
              [](const std::string& path, std::function<void(engine::Ref<T>)> answer) {
                  answer(engine::Ref<T>(Make(path)));
              },
              [](const std::string&, engine::Ref<T> obj) {
                  if (obj) engine::Destroy(obj->gameObject());
              }) {
        m_PoolManager.SetMaxLimit(kPoolLimit);
    }
    MonoFactoryBase(const MonoFactoryBase&) = delete;
    MonoFactoryBase& operator=(const MonoFactoryBase&) = delete;

    // An idle or new object of the template, active and listed; nullptr when
    // the template is missing or has no T.
    T* SpawnObject(const std::string& path) {
        T* obj = nullptr;
        // Idle objects destroyed behind the pool's back (with a parent) are passed
        // over.
        for (;;) {
            bool hadIdle = m_PoolManager.HasPool(path) && m_PoolManager.pools.at(path).Count() > 0;
            obj = m_PoolManager.Get(path).get();
            if (obj || !hadIdle) break;
        }
        if (!obj) return nullptr;
        obj->ResPath = path;
        obj->gameObject()->SetActive(true);
        ObjectList.emplace_back(obj);
        ActiveList.emplace_back(obj);
        return obj;
    }

    T* SpawnObject(const std::string& path, engine::Vector3 position) {
        T* obj = SpawnObject(path);
        if (!obj) return nullptr;
        obj->transform()->set_position(position);
        obj->gameObject()->SetActive(true);
        return obj;
    }

    void Recycle(const std::string& path, T* obj) {
        if (!obj) return;
        m_PoolManager.Add(path, engine::Ref<T>(obj));
        Remove(ObjectList, obj);
        Remove(ActiveList, obj);
        if (obj->IsAlive()) obj->gameObject()->SetActive(false);
    }

    // Destroys the idle objects and every object still handed out.
    void ClearAll() {
        m_PoolManager.ClearAll();
        std::vector<engine::Ref<T>> out;
        out.swap(ObjectList);
        ActiveList.clear();
        for (auto& r : out)
            if (T* obj = r.get()) engine::DestroyImmediate(obj->gameObject());
    }

    void Destroy() { m_PoolManager.ClearAll(); }

    // Entries whose object still exists.
    int LiveCount() const {
        return static_cast<int>(std::count_if(ActiveList.begin(), ActiveList.end(),
                                              [](const engine::Ref<T>& r) { return bool(r); }));
    }

  private:
    static T* Make(const std::string& path) {
        engine::GameObject* g = engine::Assets::InstantiatePrefab(path);
        if (!g) return nullptr;
        T* c = g->GetComponent<T>();
        if (!c) {
            engine::Debug::LogError("MonoFactoryBase: " + path + " has no pooled component");
            engine::DestroyImmediate(g);
        }
        return c;
    }
    static void Remove(std::vector<engine::Ref<T>>& list, T* obj) {
        auto it =
            std::find_if(list.begin(), list.end(), [obj](const engine::Ref<T>& r) { return r.get() == obj; });
        if (it != list.end()) list.erase(it);
    }
};
