#pragma once
// Delivers a physics message to every component implementing I on a
// collider's object and on its rigidbody's object (when that is another one),
// for as long as the objects live and stay active.
#include "engine/GameObject.h"

namespace engine::physics_detail {

template <class I, class C, class F>
void ForReceivers(const Ref<C>& own, F&& fn) {
    C* c = own.get();
    if (!c) return;
    Ref<GameObject> objs[2] = {Ref<GameObject>(c->gameObject()), {}};
    if (auto* rb = c->attachedRigidbody(); rb && rb->gameObject() != c->gameObject())
        objs[1] = Ref<GameObject>(rb->gameObject());
    for (auto& ref : objs) {
        // By index: a receiver may add components while it runs.
        for (size_t i = 0;; ++i) {
            GameObject* g = ref.get();
            if (!g || !g->activeInHierarchy() || !own.get()) break;
            const auto& comps = g->components();
            if (i >= comps.size()) break;
            Component* comp = comps[i].get();
            if (!comp || !comp->IsAlive()) continue;
            if (auto* r = dynamic_cast<I*>(comp)) fn(r);
        }
    }
}

}  // namespace engine::physics_detail
