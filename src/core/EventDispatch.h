#pragma once
// Typed publish-subscribe keyed by integer event ids.
//
// A Dispatcher keeps, per id, an ordered list of receivers; each receiver wraps
// one handler of one data type. EventDispatch is the facade game code talks
// to: one dispatcher per engine runtime, so receivers end with their runtime.
//
// Dispatch walks the live list by index and re-reads its length at every step:
// a receiver registered for the id while a dispatch runs is called in that same
// dispatch, and removing a receiver at or before the current position makes the
// walk skip the one that moves into that slot. Handlers may register, unregister
// and dispatch again; an exception from a handler ends the dispatch and reaches
// the caller. Main thread only.
#include <any>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Delegate.h"

struct EventConst {
    static constexpr int32_t UpGameStatus = 100;               // SBGameStatus::GameStatus
    static constexpr int32_t UpdateJoySticksVertical = 101;    // never raised
    static constexpr int32_t UpdateJoySticksHorizontal = 102;  // float: offset in joystick radii
    static constexpr int32_t UpdateJoySticksBegin = 103;       // bool: press begins / ends
    static constexpr int32_t UpdateJoySticksAngel = 1020;      // never raised
};

class Dispatcher {
  public:
    class IReceiver {
      public:
        virtual ~IReceiver() = default;
        virtual bool IsType(std::type_index type) const = 0;
        // Untyped call: data must hold this receiver's type, otherwise nothing happens.
        virtual void Invoke(const std::any& data) = 0;
    };

    template <class T>
    class Receiver final : public IReceiver {
        static_assert(!std::is_same_v<std::remove_cvref_t<T>, std::any>,
                      "a receiver of std::any would make Invoke ambiguous");

      public:
        using Handler = engine::Delegate<void(T)>;

        explicit Receiver(Handler handler) : mReceiver(std::move(handler)) {}

        bool IsType(std::type_index type) const override { return type == std::type_index(typeid(T)); }

        void Invoke(T data) {
            if (mReceiver) mReceiver.Invoke(std::forward<T>(data));
        }

        // A data value of another type is passed over: the untyped path has no
        // caller that mixes types, and skipping keeps one bad sender from
        // stopping every receiver after it.
        void Invoke(const std::any& data) override {
            using Value = std::remove_cvref_t<T>;
            if (const Value* value = std::any_cast<Value>(&data)) {
                if constexpr (std::is_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) {
                    Value copy = *value;  // a mutable reference gets its own copy, never the sender's
                    Invoke(static_cast<T>(copy));
                } else {
                    Invoke(static_cast<T>(*value));
                }
            }
        }

        bool Equals(const IReceiver& other) const {
            auto* same = dynamic_cast<const Receiver<T>*>(&other);
            return same != nullptr && same->mReceiver == mReceiver;
        }
        bool Equals(const Handler& handler) const { return mReceiver == handler; }

        Handler mReceiver;
    };

    using ReceiverList = std::vector<std::shared_ptr<IReceiver>>;

    // Returns false for a missing handler or one already registered for the id.
    template <class T>
    bool RegisterReceiver(int id, engine::Delegate<void(T)> handler) {
        if (handler.empty()) return false;
        if (!mReceiverTypeDic.contains(id)) mReceiverTypeDic.emplace(id, std::type_index(typeid(T)));
        auto receiver = std::make_shared<Receiver<T>>(std::move(handler));
        auto it = mReceiverDic.find(id);
        if (it != mReceiverDic.end()) {
            for (const auto& entry : *it->second)
                if (entry && receiver->Equals(*entry)) return false;
        } else {
            it = mReceiverDic.emplace(id, std::make_shared<ReceiverList>()).first;
        }
        it->second->push_back(std::move(receiver));
        return true;
    }
    template <class T, class C, class M>
    bool RegisterReceiver(int id, C* obj, M C::*method) {
        if (obj == nullptr || method == nullptr) return false;
        return RegisterReceiver<T>(id, engine::Delegate<void(T)>::Bind(obj, method));
    }
    template <class T, class F>
    requires std::invocable<F&, T>
    bool RegisterReceiver(int id, const void* token, F&& fn) {
        return RegisterReceiver<T>(id, engine::Delegate<void(T)>::Bind(token, std::forward<F>(fn)));
    }
    template <class T>
    bool RegisterReceiver(int id, void (*fn)(T)) {
        if (fn == nullptr) return false;
        return RegisterReceiver<T>(id, engine::Delegate<void(T)>::Bind(fn));
    }

    template <class T>
    void UnRegisterReceiver(int id, const engine::Delegate<void(T)>& handler) {
        auto it = mReceiverDic.find(id);
        if (it == mReceiverDic.end()) return;
        ReceiverList& list = *it->second;
        for (size_t i = list.size(); i-- > 0;) {
            auto* receiver = dynamic_cast<Receiver<T>*>(list[i].get());
            if (receiver != nullptr && receiver->Equals(handler))
                list.erase(list.begin() + static_cast<long>(i));
        }
        if (list.empty()) mReceiverTypeDic.erase(id);
    }
    template <class T, class C, class M>
    void UnRegisterReceiver(int id, C* obj, M C::*method) {
        UnRegisterReceiver<T>(id, engine::Delegate<void(T)>::Bind(obj, method));
    }
    // A lambda registered with a token is taken off by that token.
    template <class T>
    void UnRegisterReceiver(int id, const void* token) {
        UnRegisterReceiver<T>(id, engine::Delegate<void(T)>::Bind(token, [](T) {}));
    }
    template <class T>
    void UnRegisterReceiver(int id, void (*fn)(T)) {
        if (fn == nullptr) return;
        UnRegisterReceiver<T>(id, engine::Delegate<void(T)>::Bind(fn));
    }

    // Calls, in order, every receiver of exactly T registered for the id.
    template <class T>
    void Dispatch(int id, T data) {
        auto it = mReceiverDic.find(id);
        if (it == mReceiverDic.end()) return;
        // Hold the list itself: a handler that calls Clear() must not pull it
        // from under the walk.
        std::shared_ptr<ReceiverList> list = it->second;
        for (size_t i = 0; i < list->size(); ++i) {
            std::shared_ptr<IReceiver> entry = (*list)[i];  // keeps the receiver alive while it runs
            if (auto* receiver = dynamic_cast<Receiver<T>*>(entry.get())) receiver->Invoke(data);
        }
    }

    // Untyped dispatch: every receiver of the id gets the data; `type` is not
    // consulted, and receivers of another type pass it over.
    void Dispatch(int id, const std::any& data, std::type_index type);

    // The type recorded by the first registration of the id, while it has receivers.
    std::optional<std::type_index> GetType(int id) const;

    void Clear();

    std::unordered_map<int, std::shared_ptr<ReceiverList>> mReceiverDic;
    std::unordered_map<int, std::type_index> mReceiverTypeDic;
};

// The one dispatcher the whole game shares under a runtime.
class EventDispatch {
  public:
    EventDispatch() = delete;

    template <class T>
    static bool RegisterReceiver(int id, engine::Delegate<void(T)> handler) {
        return Instance().RegisterReceiver<T>(id, std::move(handler));
    }
    template <class T, class C, class M>
    static bool RegisterReceiver(int id, C* obj, M C::*method) {
        return Instance().RegisterReceiver<T>(id, obj, method);
    }
    template <class T, class F>
    requires std::invocable<F&, T>
    static bool RegisterReceiver(int id, const void* token, F&& fn) {
        return Instance().RegisterReceiver<T>(id, token, std::forward<F>(fn));
    }
    template <class T>
    static bool RegisterReceiver(int id, void (*fn)(T)) {
        return Instance().RegisterReceiver<T>(id, fn);
    }

    template <class T>
    static void UnRegisterReceiver(int id, const engine::Delegate<void(T)>& handler) {
        Instance().UnRegisterReceiver<T>(id, handler);
    }
    template <class T, class C, class M>
    static void UnRegisterReceiver(int id, C* obj, M C::*method) {
        Instance().UnRegisterReceiver<T>(id, obj, method);
    }
    template <class T>
    static void UnRegisterReceiver(int id, const void* token) {
        Instance().UnRegisterReceiver<T>(id, token);
    }
    template <class T>
    static void UnRegisterReceiver(int id, void (*fn)(T)) {
        Instance().UnRegisterReceiver<T>(id, fn);
    }

    template <class T>
    static void Dispatch(int id, T data) {
        Instance().Dispatch<T>(id, std::forward<T>(data));
    }

    static std::optional<std::type_index> GetType(int id) { return Instance().GetType(id); }
    static void Clear() { Instance().Clear(); }

    // The current runtime's, built on first use.
    static Dispatcher& Instance();
};

// For objects that attach and detach their receivers as a group.
class IReceiverHandler {
  public:
    virtual ~IReceiverHandler() = default;
    virtual void RegisterReceiver() = 0;
    virtual void UnRegisterReceiver() = 0;
};

// One shared instance of T per T, made on first read.
template <class T>
class SharedValue {
  public:
    static T& sData() {
        static T instance;
        return instance;
    }

  protected:
    SharedValue() = default;
    ~SharedValue() = default;
};

template <class T>
class EventData : public SharedValue<T> {
  public:
    virtual ~EventData() = default;
    virtual void Clear() {}
};
