#pragma once
// A multicast callback: a list of handlers invoked in order. Handlers bound to
// an object and a member function compare equal when object and method match,
// so "remove" takes off exactly what "add" put on. Lambdas carry a token
// (any address) that plays the object's part.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Object.h"

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
  public:
    struct Handler {
        std::function<R(A...)> fn;
        const void* target = nullptr;
        std::array<unsigned char, 16> method{};
        std::shared_ptr<ObjectControl> life;  // set when the target is a scene or asset object

        bool SameAs(const Handler& o) const { return target == o.target && method == o.method; }
        bool Alive() const { return !life || life->alive; }
    };

    Delegate() = default;
    Delegate(std::nullptr_t) {}

    template <class T, class M>
    static Handler Make(T* obj, M T::*method) {
        static_assert(sizeof(method) <= 16, "member pointer too large");
        Handler h;
        h.target = obj;
        std::memcpy(h.method.data(), &method, sizeof(method));
        h.fn = [obj, method](A... args) -> R { return (obj->*method)(std::forward<A>(args)...); };
        if constexpr (std::is_base_of_v<Object, T>) h.life = obj->control();
        return h;
    }
    template <class F>
    static Handler Make(const void* token, F&& f) {
        Handler h;
        h.target = token;
        h.fn = std::forward<F>(f);
        return h;
    }
    static Handler Make(R (*fnp)(A...)) {
        Handler h;
        std::memcpy(h.method.data(), &fnp, sizeof(fnp));
        h.fn = fnp;
        return h;
    }

    // Single-handler delegates from the same forms.
    template <class T, class M>
    static Delegate Bind(T* obj, M T::*method) {
        Delegate d;
        d.Add(Make(obj, method));
        return d;
    }
    template <class F>
    static Delegate Bind(const void* token, F&& f) {
        Delegate d;
        d.Add(Make(token, std::forward<F>(f)));
        return d;
    }
    static Delegate Bind(R (*fnp)(A...)) {
        Delegate d;
        d.Add(Make(fnp));
        return d;
    }

    void Add(Handler h) { handlers_.push_back(std::move(h)); }
    template <class T, class M>
    void Add(T* obj, M T::*method) {
        Add(Make(obj, method));
    }
    template <class F>
    void Add(const void* token, F&& f) {
        Add(Make(token, std::forward<F>(f)));
    }
    void Add(const Delegate& other) {
        for (auto& h : other.handlers_) handlers_.push_back(h);
    }

    // Removes the last handler equal to h (the last added goes first).
    void Remove(const Handler& h) {
        for (size_t i = handlers_.size(); i-- > 0;) {
            if (handlers_[i].SameAs(h)) {
                handlers_.erase(handlers_.begin() + static_cast<long>(i));
                return;
            }
        }
    }
    template <class T, class M>
    void Remove(T* obj, M T::*method) {
        Remove(Make(obj, method));
    }
    void Remove(const void* token) {
        Handler h;
        h.target = token;
        Remove(h);
    }
    // Removes the other delegate's handlers, one match each.
    void Remove(const Delegate& other) {
        for (auto& h : other.handlers_) Remove(h);
    }

    Delegate& operator+=(const Delegate& o) {
        Add(o);
        return *this;
    }
    Delegate& operator-=(const Delegate& o) {
        Remove(o);
        return *this;
    }
    friend Delegate operator+(Delegate a, const Delegate& b) {
        a.Add(b);
        return a;
    }

    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }
    explicit operator bool() const { return !handlers_.empty(); }
    bool Contains(const Handler& h) const {
        for (auto& x : handlers_)
            if (x.SameAs(h)) return true;
        return false;
    }
    bool operator==(const Delegate& o) const {
        if (handlers_.size() != o.handlers_.size()) return false;
        for (size_t i = 0; i < handlers_.size(); ++i)
            if (!handlers_[i].SameAs(o.handlers_[i])) return false;
        return true;
    }

    // Runs over a copy, so handlers may change the list while it runs.
    // Handlers whose object has been destroyed are passed over.
    R Invoke(A... args) const {
        auto copy = handlers_;
        if constexpr (std::is_void_v<R>) {
            for (auto& h : copy)
                if (h.Alive() && h.fn) h.fn(args...);
        } else {
            R result{};
            for (auto& h : copy)
                if (h.Alive() && h.fn) result = h.fn(args...);
            return result;
        }
    }
    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

  private:
    std::vector<Handler> handlers_;
};

using Action = Delegate<void()>;

}  // namespace engine
