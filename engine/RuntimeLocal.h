#pragma once
// An object per runtime: made on first use under the current runtime and
// destroyed when that runtime ends, so state the game keeps beside the
// engine's (event receivers, hand-off queues, service settings) starts fresh
// with every runtime and never reaches the next one.
//
//   engine::RuntimeLocal<Dispatcher> g_dispatcher;
//   g_dispatcher.Get().Dispatch(...);
//
// A runtime made inside another has its own object; the outer one's is back
// when the inner ends. Objects go in the runtime's end, after its scene, newest
// first. Made and ended on the main thread; another thread may read one that
// is already made while its runtime lives.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Runtime.h"

namespace engine {

template <class T>
class RuntimeLocal {
  public:
    RuntimeLocal() = default;
    RuntimeLocal(const RuntimeLocal&) = delete;
    RuntimeLocal& operator=(const RuntimeLocal&) = delete;

    // The current runtime's object, value-initialised on first use.
    T& Get() {
        if (T* found = Find()) return *found;
        return Set(std::make_unique<T>());
    }
    // The current runtime's object, or null when none was made under it.
    T* Find() const {
        const uint64_t id = Runtime::Current().id();
        for (auto it = state_->entries.rbegin(); it != state_->entries.rend(); ++it)
            if (it->runtime == id) return it->object.get();
        return nullptr;
    }
    // Replaces the current runtime's object (the old one is destroyed first).
    T& Set(std::unique_ptr<T> object) {
        Runtime& rt = Runtime::Current();
        Reset();
        T& made = *object;
        state_->entries.push_back({rt.id(), std::move(object)});
        if (!state_->Watches(rt.id())) {
            state_->watched.push_back(rt.id());
            // Weak: a local that goes before its runtime ends (a test's, say) leaves nothing to free.
            rt.AtEnd([weak = std::weak_ptr<State>(state_), id = rt.id()] {
                if (auto state = weak.lock()) state->End(id);
            });
        }
        return made;
    }
    // Destroys the current runtime's object; the next Get makes a new one.
    void Reset() { state_->Drop(Runtime::Current().id()); }

  private:
    struct Entry {
        uint64_t runtime;
        std::unique_ptr<T> object;
    };
    struct State {
        std::vector<Entry> entries;
        std::vector<uint64_t> watched;  // runtimes that will tell us when they end
        bool Watches(uint64_t id) const {
            for (uint64_t w : watched)
                if (w == id) return true;
            return false;
        }
        void End(uint64_t id) {
            std::erase(watched, id);
            Drop(id);
        }
        void Drop(uint64_t id) {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->runtime != id) continue;
                // Out of the list before it is destroyed: its destructor may use this local again.
                std::unique_ptr<T> gone = std::move(it->object);
                entries.erase(it);
                return;
            }
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A plain value per runtime (a flag, the pointer of a component that names
// itself the instance, a hook tests replace): reads as the value, which starts
// at `initial` under every runtime.
template <class T>
class RuntimeLocalValue {
  public:
    explicit RuntimeLocalValue(T initial = T{}) : initial_(std::move(initial)) {}

    RuntimeLocalValue& operator=(T value) {
        if (T* slot = slot_.Find())
            *slot = std::move(value);
        else
            slot_.Set(std::make_unique<T>(std::move(value)));
        return *this;
    }
    operator T() const { return get(); }
    T get() const {
        const T* slot = slot_.Find();
        return slot ? *slot : initial_;
    }
    T operator->() const requires std::is_pointer_v<T> { return get(); }
    // A hook (a std::function) called where it is kept, so a stateful one keeps its state.
    template <class... Args>
    requires std::is_invocable_v<const T&, Args...>
    decltype(auto) operator()(Args&&... args) const {
        const T* slot = slot_.Find();
        return (slot ? *slot : initial_)(std::forward<Args>(args)...);
    }

  private:
    RuntimeLocal<T> slot_;
    T initial_;
};

}  // namespace engine
