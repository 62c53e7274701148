#pragma once
// Editable curves as the editor draws them: keyframes with in and out tangents,
// joined by cubic Hermite segments and flat outside the first and last key.
// Tweens use them as custom eases; prefabs carry them as {"keys": [...]}.
#include <initializer_list>
#include <vector>

#include "engine/Reflection.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    Keyframe() = default;
    Keyframe(float t, float v, float in = 0, float out = 0)
        : time(t), value(v), inTangent(in), outTangent(out) {}
    bool operator==(const Keyframe&) const = default;

    template <class F>
    static void Reflect(F& f) {
        f.Field("time", &Keyframe::time);
        f.Field("value", &Keyframe::value);
        f.Field("inTangent", &Keyframe::inTangent);
        f.Field("outTangent", &Keyframe::outTangent);
    }
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Keys stay sorted by time. AddKey refuses a second key at the same time
    // (returns -1); otherwise it returns the new key's index.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces the key at index and re-sorts; returns its new index, -1 if out of range.
    int MoveKey(int index, Keyframe key);
    void RemoveKey(int index);
    void SetKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }

    // 0 with no keys; the first or last value outside the key range. A segment
    // whose tangent is infinite holds its first key's value (a step).
    float Evaluate(float time) const;

    // Straight line, and smooth start and stop, between two points.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    bool operator==(const AnimationCurve&) const = default;

  private:
    std::vector<Keyframe> keys_;
};

// {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0}, ...]};
// missing key fields read as 0 and keys are sorted after reading.
template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& v, LoadContext& ctx) {
        if (!j.is_object()) throw LoadError("expected a curve {\"keys\": [...]}");
        std::vector<Keyframe> keys;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "keys") throw LoadError("unknown field '" + it.key() + "'");
            try {
                FieldCodec<std::vector<Keyframe>>::Read(it.value(), keys, ctx);
            } catch (const LoadError& e) {
                throw LoadError(std::string("field 'keys': ") + e.what());
            }
        }
        v.SetKeys(std::move(keys));
    }
    static void Copy(const AnimationCurve& s, AnimationCurve& d, CloneContext&) { d = s; }
    static Json Write(const AnimationCurve& v) {
        return Json{{"keys", FieldCodec<std::vector<Keyframe>>::Write(v.keys())}};
    }
};

}  // namespace engine
