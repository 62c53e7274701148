/*
 * Every shortcut here follows one path: check the object, build a getter and a setter that capture
 * its raw pointer, and hand them to To or ToRotation with the end value and duration. Concepts
 * decide at compile time which types a shortcut accepts, so no common base class is needed.
 * Single-axis variants go through a shared helper driven by member pointers. The header keeps no
 * state of its own; what runs later lives in the returned Tween.
 */
#pragma once
// Tween shortcuts on engine objects: moves, rotations and scales of anything
// with a transform's accessors, colours and fades of anything with a colour,
// and a camera's field of view. Each sets its object as the tween's target,
// so Tweens::Kill(object) finds it and a destroyed object stops it quietly.
// A null object gives an inert handle.
#include <concepts>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/Tween.h"

namespace engine {

namespace tween_detail {
// Needs both the getter and the setter, so a type with a read-only position is rejected at the
// call. The getter may return anything convertible to Vector3, which is why the shortcuts convert
// its result explicitly.
template <class T>
concept HasPosition = requires(T& t, Vector3 v) {
    { t.position() } -> std::convertible_to<Vector3>;
    t.set_position(v);
};
template <class T>
concept HasLocalPosition = requires(T& t, Vector3 v) {
    { t.localPosition() } -> std::convertible_to<Vector3>;
    t.set_localPosition(v);
};
template <class T>
concept HasRotation = requires(T& t, Quaternion q) {
    { t.rotation() } -> std::convertible_to<Quaternion>;
    t.set_rotation(q);
};
template <class T>
concept HasLocalRotation = requires(T& t, Quaternion q) {
    { t.localRotation() } -> std::convertible_to<Quaternion>;
    t.set_localRotation(q);
};
template <class T>
concept HasLocalScale = requires(T& t, Vector3 v) {
    { t.localScale() } -> std::convertible_to<Vector3>;
    t.set_localScale(v);
};
// color() / set_color(c), or a public `color` field.
template <class T>
concept HasColorAccessors = requires(T& t, Color c) {
    { t.color() } -> std::convertible_to<Color>;
    t.set_color(c);
};
// An lvalue of exactly Color is required, so a const field or one of another type does not match.
template <class T>
concept HasColorField = requires(T& t) {
    { t.color } -> std::same_as<Color&>;
};
template <class T>
concept HasColor = HasColorAccessors<T> || HasColorField<T>;
// Exactly float, because the setter assigns through the field directly; a double or a const field
// is refused.
template <class T>
concept HasFieldOfView = requires(T& t) {
    { t.fieldOfView } -> std::same_as<float&>;
};

template <class T>
Color GetColor(T* t) {
    // The branch not taken is discarded at compile time. Both could not compile for one type, as
    // color is either a function or a data member.
    if constexpr (HasColorAccessors<T>)
        return t->color();
    else
        return t->color;
}
template <class T>
void PutColor(T* t, Color c) {
    if constexpr (HasColorAccessors<T>)
        t->set_color(c);
    else
        t->color = c;
}

template <class T>
bool Present(T* t, const char* what) {
    // Logs for instance "tween: DOMove on no object" and lets the caller return an empty Tween
    // instead of dereferencing null later.
    if (t) return true;
    Debug::LogWarning(std::string("tween: ") + what + " on no object");
    return false;
}

template <class T>
Tween Finish(Tween tw, T* target, bool snapping) {
    // Used by the shortcuts that pass a snapping flag; the others call SetTarget directly.
    return tw.SetTarget(target).SetSnapping(snapping);
}

// One axis of a vector property, leaving the other axes as they are each frame.
template <class T, class Get, class Set>
Tween Axis(T* t, int axis, float end, float duration, bool snapping, Get get, Set set) {
    // Tweens a plain float: the getter reads the whole vector and picks one component by index.
    return Finish(To([t, axis, get] { return (t->*get)()[axis]; },
                     [t, axis, get, set](float v) {
                         // The vector is read again at every write so that tweens on different
                         // axes can run together. If another tween has brought y to 2, writing x =
                         // 5 over (4, 2, 0) gives (5, 2, 0); a vector saved at the start would put
                         // the old y back.
                         Vector3 p = (t->*get)();
                         (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
                         (t->*set)(p);
                     },
                     end, duration),
                  t, snapping);
}
}  // namespace tween_detail

// ---- position ---------------------------------------------------------------

template <tween_detail::HasPosition T>
Tween DOMove(T* t, Vector3 end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOMove")) return {};
    // The lambdas hold the pointer itself, so the object must outlive their use; the target set by
    // Finish is what ties the tween to it.
    return tween_detail::Finish(
        To([t] { return Vector3(t->position()); }, [t](Vector3 v) { t->set_position(v); }, end, duration), t,
        snapping);
}
template <tween_detail::HasPosition T>
Tween DOMoveX(T* t, float end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOMoveX")) return {};
    // Taking the member's address asks more than the concept does: position and set_position must
    // not be overloaded in T, or the helper's template arguments cannot be deduced.
    return tween_detail::Axis(t, 0, end, duration, snapping, &T::position, &T::set_position);
}
template <tween_detail::HasPosition T>
Tween DOMoveY(T* t, float end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOMoveY")) return {};
    return tween_detail::Axis(t, 1, end, duration, snapping, &T::position, &T::set_position);
}
template <tween_detail::HasPosition T>
Tween DOMoveZ(T* t, float end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOMoveZ")) return {};
    return tween_detail::Axis(t, 2, end, duration, snapping, &T::position, &T::set_position);
}

template <tween_detail::HasLocalPosition T>
Tween DOLocalMove(T* t, Vector3 end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOLocalMove")) return {};
    return tween_detail::Finish(To([t] { return Vector3(t->localPosition()); },
                                   [t](Vector3 v) { t->set_localPosition(v); }, end, duration),
                                t, snapping);
}
template <tween_detail::HasLocalPosition T>
Tween DOLocalMoveX(T* t, float end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOLocalMoveX")) return {};
    // Works in the parent's space, but otherwise just like the world version: the accessor pair is
    // the only difference.
    return tween_detail::Axis(t, 0, end, duration, snapping, &T::localPosition, &T::set_localPosition);
}
template <tween_detail::HasLocalPosition T>
Tween DOLocalMoveY(T* t, float end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOLocalMoveY")) return {};
    return tween_detail::Axis(t, 1, end, duration, snapping, &T::localPosition, &T::set_localPosition);
}
template <tween_detail::HasLocalPosition T>
Tween DOLocalMoveZ(T* t, float end, float duration, bool snapping = false) {
    if (!tween_detail::Present(t, "DOLocalMoveZ")) return {};
    return tween_detail::Axis(t, 2, end, duration, snapping, &T::localPosition, &T::set_localPosition);
}

// ---- rotation -----------------------------------------------------------------

// To Euler angles (degrees) of the world rotation; see RotateMode.
template <tween_detail::HasRotation T>
Tween DORotate(T* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast) {
    if (!tween_detail::Present(t, "DORotate")) return {};
    // The end stays in Euler angles up to ToRotation, which receives the mode along with it;
    // converting to a quaternion here would lose turns beyond a full circle, such as 720 degrees.
    return ToRotation([t] { return Quaternion(t->rotation()); }, [t](Quaternion q) { t->set_rotation(q); },
                      endEuler, duration, mode)
        .SetTarget(t);
}
template <tween_detail::HasLocalRotation T>
Tween DOLocalRotate(T* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast) {
    if (!tween_detail::Present(t, "DOLocalRotate")) return {};
    return ToRotation([t] { return Quaternion(t->localRotation()); },
                      [t](Quaternion q) { t->set_localRotation(q); }, endEuler, duration, mode)
        .SetTarget(t);
}
template <tween_detail::HasRotation T>
Tween DORotateQuaternion(T* t, Quaternion end, float duration) {
    if (!tween_detail::Present(t, "DORotateQuaternion")) return {};
    // The end is already an orientation, so this goes through the general To and takes no
    // RotateMode.
    return To([t] { return Quaternion(t->rotation()); }, [t](Quaternion q) { t->set_rotation(q); }, end,
              duration)
        .SetTarget(t);
}
template <tween_detail::HasLocalRotation T>
Tween DOLocalRotateQuaternion(T* t, Quaternion end, float duration) {
    if (!tween_detail::Present(t, "DOLocalRotateQuaternion")) return {};
    return To([t] { return Quaternion(t->localRotation()); }, [t](Quaternion q) { t->set_localRotation(q); },
              end, duration)
        .SetTarget(t);
}

// ---- scale ------------------------------------------------------------------------

template <tween_detail::HasLocalScale T>
Tween DOScale(T* t, Vector3 end, float duration) {
    if (!tween_detail::Present(t, "DOScale")) return {};
    return To([t] { return Vector3(t->localScale()); }, [t](Vector3 v) { t->set_localScale(v); }, end,
              duration)
        .SetTarget(t);
}
template <tween_detail::HasLocalScale T>
Tween DOScale(T* t, float uniform, float duration) {
    // Forwards to the vector overload, which also does the null check, so a missing object is
    // reported once. A uniform 2 becomes (2, 2, 2).
    return DOScale(t, Vector3(uniform, uniform, uniform), duration);
}
template <tween_detail::HasLocalScale T>
Tween DOScaleX(T* t, float end, float duration) {
    if (!tween_detail::Present(t, "DOScaleX")) return {};
    // The scale shortcuts offer no snapping, hence the fixed false.
    return tween_detail::Axis(t, 0, end, duration, false, &T::localScale, &T::set_localScale);
}
template <tween_detail::HasLocalScale T>
Tween DOScaleY(T* t, float end, float duration) {
    if (!tween_detail::Present(t, "DOScaleY")) return {};
    return tween_detail::Axis(t, 1, end, duration, false, &T::localScale, &T::set_localScale);
}
template <tween_detail::HasLocalScale T>
Tween DOScaleZ(T* t, float end, float duration) {
    if (!tween_detail::Present(t, "DOScaleZ")) return {};
    return tween_detail::Axis(t, 2, end, duration, false, &T::localScale, &T::set_localScale);
}

// ---- colour ---------------------------------------------------------------------

template <tween_detail::HasColor T>
Tween DOColor(T* t, Color end, float duration) {
    if (!tween_detail::Present(t, "DOColor")) return {};
    // Writes the whole colour, alpha included, so running it beside DOFade on one object makes
    // both write alpha and the later write of a frame wins.
    return To([t] { return tween_detail::GetColor(t); }, [t](Color c) { tween_detail::PutColor(t, c); }, end,
              duration)
        .SetTarget(t);
}
// The alpha alone; red, green and blue are left as they are each frame.
template <tween_detail::HasColor T>
Tween DOFade(T* t, float endAlpha, float duration) {
    if (!tween_detail::Present(t, "DOFade")) return {};
    // Only a float is tweened; the setter fetches the current colour each time, so a change to
    // red, green or blue made meanwhile survives.
    return To([t] { return tween_detail::GetColor(t).a; },
              [t](float a) {
                  Color c = tween_detail::GetColor(t);
                  c.a = a;
                  tween_detail::PutColor(t, c);
              },
              endAlpha, duration)
        .SetTarget(t);
}

// ---- camera -----------------------------------------------------------------------

template <tween_detail::HasFieldOfView T>
Tween DOFieldOfView(T* camera, float end, float duration) {
    if (!tween_detail::Present(camera, "DOFieldOfView")) return {};
    // Reads and writes the public field directly, with no accessor in between.
    return To([camera] { return camera->fieldOfView; }, [camera](float v) { camera->fieldOfView = v; }, end,
              duration)
        .SetTarget(camera);
}

}  // namespace engine
