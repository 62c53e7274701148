#pragma once
// A setting game code reads and assigns through a static name, as in
// `Time::timeScale = 0`, while the value itself lives in a part of the
// current runtime: a new runtime starts from the part's defaults and an
// ended one takes its values with it.
namespace engine {

namespace detail {
template <class M>
struct SettingMember;
template <class Part, class T>
struct SettingMember<T Part::*> {
    using Type = T;
};
}  // namespace detail

// `Field` is the member of the part's state (&TimeState::timeScale), `Of` the
// function that gives the current runtime's state.
template <auto Field, auto Of>
class Setting {
    using T = typename detail::SettingMember<decltype(Field)>::Type;

  public:
    constexpr Setting() = default;
    // Copying one would copy the name, not the value: read it instead.
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    operator T() const { return Of().*Field; }
    T get() const { return Of().*Field; }

    Setting& operator=(T v) {
        Of().*Field = v;
        return *this;
    }
    Setting& operator+=(T v) {
        Of().*Field += v;
        return *this;
    }
    Setting& operator-=(T v) {
        Of().*Field -= v;
        return *this;
    }
    Setting& operator*=(T v) {
        Of().*Field *= v;
        return *this;
    }
    Setting& operator/=(T v) {
        Of().*Field /= v;
        return *this;
    }
    Setting& operator++() {
        ++(Of().*Field);
        return *this;
    }
    T operator++(int) { return (Of().*Field)++; }
};

}  // namespace engine
