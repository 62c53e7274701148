#pragma once
// Tweens: values driven over time by an ease, with delays, loops, sequences
// and callbacks. The library updates every playing tween once per frame from
// the scene's Update stage, in scaled time unless a tween asks for unscaled
// time (SetUpdate(true)).
//
//   float x = 0;
//   engine::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f)
//       .SetEase(engine::Ease::OutBack).SetDelay(0.2f).OnComplete([] { ... });
//
//   auto s = engine::Tweens::Sequence();
//   s.Append(DOScale(t, 1.5f, 0.1f)).AppendInterval(0.2f).AppendCallback([] { ... });
//
// Handles (Tween, Sequence) are small values. Once a tween is killed (or has
// completed and gone) every handle to it is inert: setters do nothing and
// queries read "not active". The tweens themselves live in a pooled store.
//
// Life of a tween: it plays at once, waits its delay, then captures its start
// value from the getter (OnStart), updates (OnUpdate each frame), ends each
// loop (OnStepComplete), completes (OnComplete) and, unless SetAutoKill(false),
// is killed (OnKill). Kill(false) skips OnComplete; OnKill still runs.
//
// Targets: a tween whose target is an engine Object (the shortcuts set it)
// checks the target before touching it. When the target has been destroyed the
// tween stops quietly: no further callback of any kind runs, OnKill included,
// since every callback may reach the dead target. A sequence stops quietly
// when its own target or the target of any tween inside it is gone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/AnimationCurve.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Setting.h"
#include "engine/TweenEase.h"

namespace engine {

enum class LoopType : uint8_t {
    Restart = 0,      // each loop starts again from the start value
    Yoyo = 1,         // every other loop plays backwards
    Incremental = 2,  // each loop continues from where the last one ended
};

// How an Euler-angle rotation tween reaches its end.
enum class RotateMode : uint8_t {
    Fast = 0,           // to the end angles, each axis the shortest way round
    FastBeyond360 = 1,  // through the full difference (720 spins twice)
    WorldAxisAdd = 2,   // adds the angles about the world axes
    LocalAxisAdd = 3,   // adds the angles about the object's own axes
};

// What a new tween starts with, in one runtime; the values here are where every runtime starts.
struct TweenSettings {
    Ease defaultEase = Ease::OutQuad;
    LoopType defaultLoopType = LoopType::Restart;
    bool defaultAutoKill = true;
};

namespace detail {
TweenSettings& CurrentTweenSettings();
}

// A tween id: none, an integer or a text.
class TweenId {
  public:
    TweenId() = default;
    TweenId(int value) : kind_(Kind::Int), int_(value) {}
    TweenId(std::string value) : kind_(Kind::String), str_(std::move(value)) {}
    TweenId(const char* value) : kind_(Kind::String), str_(value ? value : "") {}

    bool empty() const { return kind_ == Kind::None; }
    bool isInt() const { return kind_ == Kind::Int; }
    bool isString() const { return kind_ == Kind::String; }
    int intValue() const { return int_; }
    const std::string& stringValue() const { return str_; }
    bool operator==(const TweenId& o) const {
        if (kind_ != o.kind_) return false;
        if (kind_ == Kind::Int) return int_ == o.int_;
        return kind_ == Kind::None || str_ == o.str_;
    }

  private:
    enum class Kind : uint8_t { None, Int, String };
    Kind kind_ = Kind::None;
    int int_ = 0;
    std::string str_;
};

using TweenCallback = std::function<void()>;

class Tween;
class Sequence;

namespace detail {

struct TweenSlot;

enum class TweenValueKind : uint8_t { Float, Vector2, Vector3, Color, Quaternion, EulerRotation };
enum class TweenEvent : uint8_t { Start, Update, StepComplete, Complete, Kill };

// A slot and the generation it had when the handle was made.
struct TweenRef {
    TweenSlot* slot = nullptr;
    uint32_t gen = 0;
    uint32_t pool = 0;  // the pool (one per runtime) the slot is in: a handle outliving it is dead
    TweenSlot* live() const;
    bool operator==(const TweenRef&) const = default;
};

// The getter and setter of one tween, type-erased once when it is made. The
// setter and its captures sit in the slot's first cache line, with what a
// running tween reads; the getter and the rest live with the slot's cold part.
struct TweenSetter {
    static constexpr size_t kInline = 16;                 // a pointer or two; larger setters go to the heap
    void (*setFloat)(void* storage, float in) = nullptr;  // one-float tweens: the value in a register
    alignas(void*) unsigned char storage[kInline];
};
struct TweenAccessor {
    static constexpr size_t kInline = 32;  // the getter's captures
    void (*set)(void* setter, const float* in) = nullptr;
    void (*get)(void* getter, float* out) = nullptr;
    void (*destroy)(void* setter, void* getter) = nullptr;
    alignas(void*) unsigned char storage[kInline];
    void Reset(TweenSetter& setter);
};

// A callable kept in N bytes of storage, or on the heap with its address there.
template <class F, size_t N>
struct StoredCallable {
    static constexpr bool kHeap = sizeof(F) > N || alignof(F) > alignof(void*);
    static F& At(void* storage) {
        if constexpr (kHeap)
            return **static_cast<F**>(storage);
        else
            return *std::launder(static_cast<F*>(storage));
    }
    template <class A>
    static void Make(void* storage, A&& a) {
        if constexpr (kHeap)
            *static_cast<F**>(storage) = new F(std::forward<A>(a));
        else
            new (storage) F(std::forward<A>(a));
    }
    static void Destroy(void* storage) {
        if constexpr (kHeap)
            delete *static_cast<F**>(storage);
        else
            At(storage).~F();
    }
};

inline void Pack(float v, float* o) {
    o[0] = v;
}
inline void Pack(Vector2 v, float* o) {
    o[0] = v.x, o[1] = v.y;
}
inline void Pack(Vector3 v, float* o) {
    o[0] = v.x, o[1] = v.y, o[2] = v.z;
}
inline void Pack(Color v, float* o) {
    o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a;
}
inline void Pack(Quaternion v, float* o) {
    o[0] = v.x, o[1] = v.y, o[2] = v.z, o[3] = v.w;
}
template <class T>
T Unpack(const float* in);
template <>
inline float Unpack<float>(const float* in) {
    return in[0];
}
template <>
inline Vector2 Unpack<Vector2>(const float* in) {
    return {in[0], in[1]};
}
template <>
inline Vector3 Unpack<Vector3>(const float* in) {
    return {in[0], in[1], in[2]};
}
template <>
inline Color Unpack<Color>(const float* in) {
    return {in[0], in[1], in[2], in[3]};
}
template <>
inline Quaternion Unpack<Quaternion>(const float* in) {
    return {in[0], in[1], in[2], in[3]};
}

// A tweener being made: returned to the pool unless activated.
class PendingTween {
  public:
    PendingTween(TweenValueKind kind, const float* end, float duration, RotateMode mode);
    ~PendingTween();
    PendingTween(const PendingTween&) = delete;
    PendingTween& operator=(const PendingTween&) = delete;
    TweenSetter& setter();
    TweenAccessor& accessor();
    TweenRef Activate();

  private:
    TweenSlot* slot_;
};

template <class V, class G, class S>
void Bind(TweenSetter& setter, TweenAccessor& acc, G&& get, S&& set) {
    using Set = StoredCallable<std::decay_t<S>, TweenSetter::kInline>;
    using Get = StoredCallable<std::decay_t<G>, TweenAccessor::kInline>;
    Set::Make(setter.storage, std::forward<S>(set));
    try {
        Get::Make(acc.storage, std::forward<G>(get));
    } catch (...) {
        Set::Destroy(setter.storage);
        throw;
    }
    acc.get = [](void* p, float* out) { Pack(static_cast<V>(Get::At(p)()), out); };
    acc.set = [](void* p, const float* in) { Set::At(p)(Unpack<V>(in)); };
    if constexpr (std::is_same_v<V, float>) setter.setFloat = [](void* p, float in) { Set::At(p)(in); };
    acc.destroy = [](void* s, void* g) {
        Set::Destroy(s);
        Get::Destroy(g);
    };
}

template <class V, class E, class G, class S>
TweenRef MakeTweener(TweenValueKind kind, G&& getter, S&& setter, E end, float duration,
                     RotateMode mode = RotateMode::Fast) {
    float e[4] = {0, 0, 0, 0};
    Pack(end, e);
    PendingTween pending(kind, e, duration, mode);
    Bind<V>(pending.setter(), pending.accessor(), std::forward<G>(getter), std::forward<S>(setter));
    return pending.Activate();
}

// Handle operations; all of them do nothing on an inert handle.
void SetEase(const TweenRef& r, Ease ease, float param, float period);
void SetEaseCurve(const TweenRef& r, const AnimationCurve& curve);
void SetDelay(const TweenRef& r, float seconds);
void SetLoops(const TweenRef& r, int loops, const LoopType* type);
void SetId(const TweenRef& r, TweenId id);
void SetTarget(const TweenRef& r, const void* address, const std::shared_ptr<ObjectControl>* life);
void SetUnscaled(const TweenRef& r, bool unscaled);
void SetSnapping(const TweenRef& r, bool snapping);
void SetRelative(const TweenRef& r, bool relative);
void SetAutoKill(const TweenRef& r, bool autoKill);
void SetCallback(const TweenRef& r, TweenEvent event, TweenCallback callback);
void Kill(const TweenRef& r, bool complete);
void Pause(const TweenRef& r);
void Play(const TweenRef& r);
void Restart(const TweenRef& r);
void Complete(const TweenRef& r);
bool IsActive(const TweenRef& r);
bool IsPlaying(const TweenRef& r);
bool IsComplete(const TweenRef& r);
float Duration(const TweenRef& r, bool includeLoops);
float Elapsed(const TweenRef& r, bool includeLoops);
float Delay(const TweenRef& r);
int Loops(const TweenRef& r);
int CompletedLoops(const TweenRef& r);
TweenId Id(const TweenRef& r);
const void* Target(const TweenRef& r);

TweenRef NewSequence();
void SeqAdd(const TweenRef& seq, const TweenRef& child, float at, int mode);  // 0 at, 1 append, 2 join
void SeqCallback(const TweenRef& seq, float at, bool append, TweenCallback callback);
void SeqInterval(const TweenRef& seq, float seconds, bool prepend);

// Targets are compared by the address of the whole object, whichever base
// the caller holds; engine objects also give their life.
template <class T>
const void* TargetAddress(T* p) {
    if constexpr (std::is_polymorphic_v<T>)
        return p ? dynamic_cast<const void*>(p) : nullptr;
    else
        return static_cast<const void*>(p);
}
template <class T>
const std::shared_ptr<ObjectControl>* TargetLife(T* p) {
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
        return &p->control();
    } else if constexpr (std::is_polymorphic_v<T>) {
        auto* o = dynamic_cast<const Object*>(p);
        return o ? &o->control() : nullptr;
    } else {
        return nullptr;
    }
}

struct TweenKey {
    bool byTarget = false;
    const void* target = nullptr;
    TweenId id;
};
inline TweenKey KeyOf(int id) {
    return {false, nullptr, TweenId(id)};
}
inline TweenKey KeyOf(const std::string& id) {
    return {false, nullptr, TweenId(id)};
}
inline TweenKey KeyOf(const char* id) {
    return {false, nullptr, TweenId(id)};
}
inline TweenKey KeyOf(const TweenId& id) {
    return {false, nullptr, id};
}
template <class T>
TweenKey KeyOf(T* target) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, char>)
        return KeyOf(static_cast<const char*>(target));
    else
        return {true, TargetAddress(target), TweenId()};
}

int KillMatching(const TweenKey& key, bool complete);
int CompleteMatching(const TweenKey& key);
int PauseMatching(const TweenKey& key);
int PlayMatching(const TweenKey& key);
int RestartMatching(const TweenKey& key);
int CountMatching(const TweenKey& key, bool playingOnly);

}  // namespace detail

// What every tween handle offers. Setters return the handle for chaining.
template <class Self>
class TweenOps {
  public:
    // Ease::Unset picks Tweens::defaultEase. param: overshoot (Back) or
    // amplitude (Elastic); period: Elastic only.
    Self& SetEase(Ease ease, float param = std::numeric_limits<float>::quiet_NaN(), float period = 0) {
        detail::SetEase(ref_, ease, param, period);
        return self();
    }
    // A custom ease; the curve is copied, and stretched so that its last key
    // falls on the end of the tween.
    Self& SetEase(const AnimationCurve& curve) {
        detail::SetEaseCurve(ref_, curve);
        return self();
    }
    Self& SetDelay(float seconds) {
        detail::SetDelay(ref_, seconds);
        return self();
    }
    // -1 loops for ever; 0 reads as 1.
    Self& SetLoops(int loops) {
        detail::SetLoops(ref_, loops, nullptr);
        return self();
    }
    Self& SetLoops(int loops, LoopType type) {
        detail::SetLoops(ref_, loops, &type);
        return self();
    }
    Self& SetId(TweenId id) {
        detail::SetId(ref_, std::move(id));
        return self();
    }
    // The object this tween works on, for Tweens::Kill(target) and the
    // destroyed-target check. nullptr clears it.
    template <class T>
    Self& SetTarget(T* target) {
        detail::SetTarget(ref_, detail::TargetAddress(target), detail::TargetLife(target));
        return self();
    }
    Self& SetTarget(std::nullptr_t) {
        detail::SetTarget(ref_, nullptr, nullptr);
        return self();
    }
    // true: runs in unscaled time (Time::unscaledDeltaTime), through pauses.
    Self& SetUpdate(bool unscaledTime) {
        detail::SetUnscaled(ref_, unscaledTime);
        return self();
    }
    // Rounds every value it sets to whole numbers.
    Self& SetSnapping(bool snapping) {
        detail::SetSnapping(ref_, snapping);
        return self();
    }
    // The end value is taken as an offset from the start value.
    Self& SetRelative(bool relative = true) {
        detail::SetRelative(ref_, relative);
        return self();
    }
    Self& SetAutoKill(bool autoKill) {
        detail::SetAutoKill(ref_, autoKill);
        return self();
    }
    Self& OnStart(TweenCallback cb) { return On(detail::TweenEvent::Start, std::move(cb)); }
    Self& OnUpdate(TweenCallback cb) { return On(detail::TweenEvent::Update, std::move(cb)); }
    Self& OnStepComplete(TweenCallback cb) { return On(detail::TweenEvent::StepComplete, std::move(cb)); }
    Self& OnComplete(TweenCallback cb) { return On(detail::TweenEvent::Complete, std::move(cb)); }
    Self& OnKill(TweenCallback cb) { return On(detail::TweenEvent::Kill, std::move(cb)); }

    // complete: jump to the end first (OnComplete runs).
    void Kill(bool complete = false) { detail::Kill(ref_, complete); }
    Self& Pause() {
        detail::Pause(ref_);
        return self();
    }
    Self& Play() {
        detail::Play(ref_);
        return self();
    }
    // Back to the start value and the start of the delay, playing.
    Self& Restart() {
        detail::Restart(ref_);
        return self();
    }
    // To the end value now; OnComplete runs (and OnKill, with auto-kill).
    Self& Complete() {
        detail::Complete(ref_);
        return self();
    }

    bool IsActive() const { return detail::IsActive(ref_); }
    bool IsPlaying() const { return detail::IsPlaying(ref_); }
    bool IsComplete() const { return detail::IsComplete(ref_); }
    explicit operator bool() const { return IsActive(); }
    float Duration(bool includeLoops = true) const { return detail::Duration(ref_, includeLoops); }
    float Elapsed(bool includeLoops = true) const { return detail::Elapsed(ref_, includeLoops); }
    float Delay() const { return detail::Delay(ref_); }
    int Loops() const { return detail::Loops(ref_); }
    int CompletedLoops() const { return detail::CompletedLoops(ref_); }
    TweenId Id() const { return detail::Id(ref_); }
    const void* Target() const { return detail::Target(ref_); }

    const detail::TweenRef& ref() const { return ref_; }

  protected:
    TweenOps() = default;
    explicit TweenOps(detail::TweenRef r) : ref_(r) {}
    detail::TweenRef ref_;

  private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& On(detail::TweenEvent e, TweenCallback cb) {
        detail::SetCallback(ref_, e, std::move(cb));
        return self();
    }
};

// A handle to any tween, a sequence included.
class Tween : public TweenOps<Tween> {
  public:
    Tween() = default;
    explicit Tween(detail::TweenRef r) : TweenOps(r) {}
    Tween(const Sequence& s);
    bool operator==(const Tween& o) const { return ref_ == o.ref_; }
};

// Tweens and callbacks placed on one timeline. A sequence can be built until
// its first update; after that Append and the rest are refused. Tweens inside
// it are driven by it: their own timing (SetUpdate), Kill, Pause and Play are
// the sequence's. A nested tween's delay and loops (at most finite) count in
// its length; infinite loops play once.
class Sequence : public TweenOps<Sequence> {
  public:
    Sequence() = default;
    explicit Sequence(detail::TweenRef r) : TweenOps(r) {}

    // At the current end of the sequence.
    Sequence& Append(const Tween& t) {
        detail::SeqAdd(ref_, t.ref(), 0, 1);
        return *this;
    }
    // At the start time of the last tween added.
    Sequence& Join(const Tween& t) {
        detail::SeqAdd(ref_, t.ref(), 0, 2);
        return *this;
    }
    // At `atPosition` seconds from the start (the sequence grows if needed).
    Sequence& Insert(float atPosition, const Tween& t) {
        detail::SeqAdd(ref_, t.ref(), atPosition, 0);
        return *this;
    }
    Sequence& AppendCallback(TweenCallback cb) {
        detail::SeqCallback(ref_, 0, true, std::move(cb));
        return *this;
    }
    Sequence& InsertCallback(float atPosition, TweenCallback cb) {
        detail::SeqCallback(ref_, atPosition, false, std::move(cb));
        return *this;
    }
    Sequence& AppendInterval(float seconds) {
        detail::SeqInterval(ref_, seconds, false);
        return *this;
    }
    // Pushes everything already in the sequence later by `seconds`.
    Sequence& PrependInterval(float seconds) {
        detail::SeqInterval(ref_, seconds, true);
        return *this;
    }
    bool operator==(const Sequence& o) const { return ref_ == o.ref_; }
};

inline Tween::Tween(const Sequence& s) : TweenOps(s.ref()) {}

// The tween store and the operations on many tweens at once. idOrTarget is an
// int or string id, or a target pointer.
template <auto F>
using TweenSetting = Setting<F, &detail::CurrentTweenSettings>;

struct Tweens {
    static inline TweenSetting<&TweenSettings::defaultEase> defaultEase;
    static inline TweenSetting<&TweenSettings::defaultLoopType> defaultLoopType;
    static inline TweenSetting<&TweenSettings::defaultAutoKill> defaultAutoKill;

    static engine::Sequence Sequence() { return engine::Sequence(detail::NewSequence()); }

    // Returns how many tweens were affected. Tweens started by callbacks
    // while this runs are left alone.
    template <class K>
    static int Kill(const K& idOrTarget, bool complete = false) {
        return detail::KillMatching(detail::KeyOf(idOrTarget), complete);
    }
    template <class K>
    static int Complete(const K& idOrTarget) {
        return detail::CompleteMatching(detail::KeyOf(idOrTarget));
    }
    template <class K>
    static int Pause(const K& idOrTarget) {
        return detail::PauseMatching(detail::KeyOf(idOrTarget));
    }
    template <class K>
    static int Play(const K& idOrTarget) {
        return detail::PlayMatching(detail::KeyOf(idOrTarget));
    }
    template <class K>
    static int Restart(const K& idOrTarget) {
        return detail::RestartMatching(detail::KeyOf(idOrTarget));
    }
    // Any active tween with this id or target that is playing.
    template <class K>
    static bool IsTweening(const K& idOrTarget) {
        return detail::CountMatching(detail::KeyOf(idOrTarget), true) > 0;
    }
    template <class K>
    static int Count(const K& idOrTarget) {
        return detail::CountMatching(detail::KeyOf(idOrTarget), false);
    }

    static int KillAll(bool complete = false);
    // Drops every tween without any callback (tests, scene changes).
    static void Clear();
    // Active top-level tweens and sequences (not the tweens inside sequences).
    static int ActiveCount();
    static int PlayingCount();

    // One frame; called by the scene's Update stage. Tweens started during
    // the update get their first step on the next frame.
    static void Update(float deltaTime, float unscaledDeltaTime);
};

// ---- the getter/setter core -----------------------------------------------

template <class G, class S>
Tween To(G&& getter, S&& setter, float endValue, float duration) {
    return Tween(detail::MakeTweener<float>(detail::TweenValueKind::Float, std::forward<G>(getter),
                                            std::forward<S>(setter), endValue, duration));
}
template <class G, class S>
Tween To(G&& getter, S&& setter, Vector2 endValue, float duration) {
    return Tween(detail::MakeTweener<Vector2>(detail::TweenValueKind::Vector2, std::forward<G>(getter),
                                              std::forward<S>(setter), endValue, duration));
}
template <class G, class S>
Tween To(G&& getter, S&& setter, Vector3 endValue, float duration) {
    return Tween(detail::MakeTweener<Vector3>(detail::TweenValueKind::Vector3, std::forward<G>(getter),
                                              std::forward<S>(setter), endValue, duration));
}
template <class G, class S>
Tween To(G&& getter, S&& setter, Color endValue, float duration) {
    return Tween(detail::MakeTweener<Color>(detail::TweenValueKind::Color, std::forward<G>(getter),
                                            std::forward<S>(setter), endValue, duration));
}
// Spherical, the short way round.
template <class G, class S>
Tween To(G&& getter, S&& setter, Quaternion endValue, float duration) {
    return Tween(detail::MakeTweener<Quaternion>(detail::TweenValueKind::Quaternion, std::forward<G>(getter),
                                                 std::forward<S>(setter), endValue, duration));
}
// A rotation tween to Euler angles (degrees) on a Quaternion getter/setter.
template <class G, class S>
Tween ToRotation(G&& getter, S&& setter, Vector3 endEuler, float duration,
                 RotateMode mode = RotateMode::Fast) {
    return Tween(detail::MakeTweener<Quaternion>(detail::TweenValueKind::EulerRotation,
                                                 std::forward<G>(getter), std::forward<S>(setter), endEuler,
                                                 duration, mode));
}

}  // namespace engine
