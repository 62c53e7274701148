#pragma once
// Fields by exact name, for prefabs, configuration records and cloning.
//
// A type lists its serialisable fields once:
//
//   struct TaskStruct {
//       std::string ScenePath;
//       std::vector<int> polyIndexs;
//       template <class F> static void Reflect(F& f) {
//           f.Field("ScenePath", &TaskStruct::ScenePath);
//           f.Field("polyIndexs", &TaskStruct::polyIndexs);
//       }
//   };
//
// Components do the same and are registered by name with TypeRegistry, so a
// prefab can name them and Instantiate can clone them. Reading is strict: an
// unknown field, a wrong type or malformed value throws LoadError with the
// field path in its message.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Component;
class GameObject;

using Json = nlohmann::json;

class LoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses a JSON file's text (// and /* */ comments allowed). On any fault of
// the text, false with `error` saying where: the byte and line of a syntax
// error, or the field path of a value the reader cannot hold ("field
// 'data.rigMass': number overflow parsing '1e400'").
bool ParseJson(const std::string& text, Json& out, std::string& error);

// How many levels of objects and arrays `j` nests (a number 0, {} or [] 1, {"a": []} 2),
// counted without recursion; the count stops once it passes `limit`. Readers that walk a
// value by recursion (copies, nested fields) check it first, so a damaged file nested
// hundreds of thousands deep is refused instead of running the stack out.
int NestingDepth(const Json& j, int limit);

namespace detail {
// A JSON library message without its "[json.exception.type_error.302] " tag.
inline std::string JsonMessage(const Json::exception& e) {
    std::string what = e.what();
    size_t close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos) return what.substr(close + 2);
    return what;
}
}  // namespace detail

// Collected while reading one prefab: object references are resolved after the
// whole tree exists.
struct LoadContext {
    std::string file;
    std::vector<std::function<void(GameObject* root)>> fixups;
};

// Maps template objects and components to their copies while cloning.
struct CloneContext {
    std::unordered_map<const Object*, Object*> map;
    Object* Map(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? const_cast<Object*>(o) : it->second;
    }
};

template <class T, class = void>
struct FieldCodec;

template <class T, class = void>
struct HasReflect : std::false_type {};

template <class Owner>
struct FieldDesc {
    std::string name;
    std::function<void(Owner&, const Json&, LoadContext&)> read;
    std::function<void(const Owner&, Owner&, CloneContext&)> copy;
    std::function<Json(const Owner&)> write;
};

// The limit of an outline field (see Fields::Field).
struct MaxPoints {
    size_t count;
};
// Points in an outline's JSON: the innermost lists, however deep.
inline size_t CountPoints(const Json& j) {
    if (!j.is_array()) return 0;
    size_t n = 0;
    bool nested = false;
    for (const Json& e : j)
        if (e.is_array()) {
            nested = true;
            n += CountPoints(e);
        }
    return nested ? n : 1;
}

template <class Owner>
class Fields {
  public:
    template <class M, class C>
    Fields& Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, Owner>, "field of another type");
        M Owner::*m = member;
        FieldDesc<Owner> d;
        d.name = name;
        d.read = [m](Owner& o, const Json& j, LoadContext& ctx) { FieldCodec<M>::Read(j, o.*m, ctx); };
        d.copy = [m](const Owner& src, Owner& dst, CloneContext& ctx) {
            FieldCodec<M>::Copy(src.*m, dst.*m, ctx);
        };
        d.write = [m](const Owner& o) { return FieldCodec<M>::Write(o.*m); };
        for (auto& existing : list)
            if (existing.name == d.name) {
                existing = std::move(d);
                return *this;
            }
        list.push_back(std::move(d));
        return *this;
    }
    // A number field that must lie in [lo, hi]: limits far above any real use
    // that keep a damaged file from asking for a hang or an allocation that
    // cannot succeed. A value outside fails the load, naming the field.
    template <class M, class C>
    Fields& Field(const char* name, M C::*member, std::type_identity_t<M> lo, std::type_identity_t<M> hi) {
        static_assert(std::is_arithmetic_v<M>, "bounds are for number fields");
        Field(name, member);
        M Owner::*m = member;
        for (auto& d : list)
            if (d.name == name)
                d.read = [m, lo, hi](Owner& o, const Json& j, LoadContext& ctx) {
                    M v{};
                    FieldCodec<M>::Read(j, v, ctx);
                    if (!(v >= lo && v <= hi))
                        throw LoadError("expected a number from " + Json(lo).dump() + " to " +
                                        Json(hi).dump() + ", not " + j.dump());
                    o.*m = v;
                };
        return *this;
    }
    // An outline field ([[x, y], ...], or a list of those) of at most `most`
    // points in all, checked before anything is built: a limit far above any
    // real outline that keeps a damaged file from asking for a triangulation
    // or a convex split that never ends. More fail the load, naming the field.
    template <class M, class C>
    Fields& Field(const char* name, M C::*member, MaxPoints most) {
        Field(name, member);
        M Owner::*m = member;
        for (auto& d : list)
            if (d.name == name)
                d.read = [m, most](Owner& o, const Json& j, LoadContext& ctx) {
                    const size_t n = CountPoints(j);
                    if (n > most.count)
                        throw LoadError("expected at most " + std::to_string(most.count) + " points, not " +
                                        std::to_string(n));
                    FieldCodec<M>::Read(j, o.*m, ctx);
                };
        return *this;
    }
    const FieldDesc<Owner>* Find(const std::string& name) const {
        for (auto& d : list)
            if (d.name == name) return &d;
        return nullptr;
    }
    std::vector<FieldDesc<Owner>> list;
};

template <class T>
struct HasReflect<T, std::void_t<decltype(T::template Reflect<Fields<T>>(std::declval<Fields<T>&>()))>>
    : std::true_type {};

template <class T>
const Fields<T>& FieldsOf() {
    static const Fields<T> f = [] {
        Fields<T> x;
        T::Reflect(x);
        return x;
    }();
    return f;
}

// Reads every key of `j` into `out`; unknown keys are errors, missing keys keep
// their defaults.
template <class T>
void ReadObject(const Json& j, T& out, LoadContext& ctx) {
    if (!j.is_object()) throw LoadError("expected an object");
    const auto& fields = FieldsOf<T>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto* d = fields.Find(it.key());
        if (!d) throw LoadError("unknown field '" + it.key() + "'");
        try {
            d->read(out, it.value(), ctx);
        } catch (const LoadError& e) {
            throw LoadError("field '" + it.key() + "': " + e.what());
        } catch (const Json::exception& e) {
            throw LoadError("field '" + it.key() + "': " + detail::JsonMessage(e));
        }
    }
}

template <class T>
Json WriteObject(const T& in) {
    Json j = Json::object();
    for (auto& d : FieldsOf<T>().list) j[d.name] = d.write(in);
    return j;
}

// ---- codecs ----------------------------------------------------------------

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v, LoadContext&) {
        if (!j.is_number_integer()) throw LoadError("expected an integer");
        // A value the field cannot hold is refused rather than wrapped round.
        bool fits = j.is_number_unsigned() ? std::in_range<T>(j.get<unsigned long long>())
                                           : std::in_range<T>(j.get<long long>());
        if (!fits) {
            if (std::is_unsigned_v<T> && !j.is_number_unsigned())
                throw LoadError("expected a non-negative integer");
            throw LoadError("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) +
                            " to " + std::to_string(std::numeric_limits<T>::max()));
        }
        v = j.is_number_unsigned() ? static_cast<T>(j.get<unsigned long long>())
                                   : static_cast<T>(j.get<long long>());
    }
    static void Copy(const T& s, T& d, CloneContext&) { d = s; }
    static Json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<bool> {
    static void Read(const Json& j, bool& v, LoadContext&) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1))
            v = j.get<int>() == 1;
        else
            throw LoadError("expected true or false");
    }
    static void Copy(const bool& s, bool& d, CloneContext&) { d = s; }
    static Json Write(const bool& v) { return v; }
};

namespace detail {
// A JSON number as a float or double; one beyond the type's range is an error
// (the conversion would be undefined).
template <class T>
T ReadNumber(const Json& j) {
    double d = j.get<double>();
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
        throw LoadError("expected a number from " + Json(std::numeric_limits<T>::lowest()).dump() + " to " +
                        Json(std::numeric_limits<T>::max()).dump());
    return static_cast<T>(d);
}
}  // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v, LoadContext&) {
        if (!j.is_number()) throw LoadError("expected a number");
        v = detail::ReadNumber<T>(j);
    }
    static void Copy(const T& s, T& d, CloneContext&) { d = s; }
    static Json Write(const T& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const Json& j, T& v, LoadContext&) {
        if (!j.is_number_integer()) throw LoadError("expected an enumeration number");
        v = static_cast<T>(j.get<long long>());
    }
    static void Copy(const T& s, T& d, CloneContext&) { d = s; }
    static Json Write(const T& v) { return static_cast<long long>(v); }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) throw LoadError("expected a string");
        v = j.get<std::string>();
    }
    static void Copy(const std::string& s, std::string& d, CloneContext&) { d = s; }
    static Json Write(const std::string& v) { return v; }
};

namespace detail {
inline std::vector<float> ReadFloats(const Json& j, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) throw LoadError(std::string("expected ") + what);
    std::vector<float> out;
    for (auto& e : j) {
        if (!e.is_number()) throw LoadError(std::string("expected ") + what);
        out.push_back(ReadNumber<float>(e));
    }
    return out;
}
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
    static void Read(const Json& j, Vector2& v, LoadContext&) {
        auto f = detail::ReadFloats(j, 2, 2, "[x, y]");
        v = {f[0], f[1]};
    }
    static void Copy(const Vector2& s, Vector2& d, CloneContext&) { d = s; }
    static Json Write(const Vector2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const Json& j, Vector3& v, LoadContext&) {
        auto f = detail::ReadFloats(j, 2, 3, "[x, y, z]");
        v = {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
    }
    static void Copy(const Vector3& s, Vector3& d, CloneContext&) { d = s; }
    static Json Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Vector4> {
    static void Read(const Json& j, Vector4& v, LoadContext&) {
        auto f = detail::ReadFloats(j, 4, 4, "[x, y, z, w]");
        v = {f[0], f[1], f[2], f[3]};
    }
    static void Copy(const Vector4& s, Vector4& d, CloneContext&) { d = s; }
    static Json Write(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

// Three numbers are Euler degrees; four are a quaternion.
template <>
struct FieldCodec<Quaternion> {
    static void Read(const Json& j, Quaternion& v, LoadContext&) {
        auto f = detail::ReadFloats(j, 3, 4, "Euler [x, y, z] or [x, y, z, w]");
        v = f.size() == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion{f[0], f[1], f[2], f[3]};
    }
    static void Copy(const Quaternion& s, Quaternion& d, CloneContext&) { d = s; }
    static Json Write(const Quaternion& v) {
        Vector3 e = v.eulerAngles();
        return Json::array({e.x, e.y, e.z});
    }
};

// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
template <>
struct FieldCodec<Color> {
    static void Read(const Json& j, Color& v, LoadContext&) {
        if (j.is_string()) {
            if (!Color::FromHex(j.get<std::string>(), v))
                throw LoadError("expected a colour like \"#FF6B5A\"");
            return;
        }
        auto f = detail::ReadFloats(j, 3, 4, "a colour");
        v = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
    }
    static void Copy(const Color& s, Color& d, CloneContext&) { d = s; }
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) throw LoadError("expected an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::Read(j[i], v[i], ctx);
            } catch (const LoadError& e) {
                throw LoadError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static void Copy(const std::vector<T>& s, std::vector<T>& d, CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(s[i], d[i], ctx);
    }
    static Json Write(const std::vector<T>& v) {
        Json j = Json::array();
        for (auto& e : v) j.push_back(FieldCodec<T>::Write(e));
        return j;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(const Json& j, std::array<T, N>& v, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) throw LoadError("expected an array of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i) FieldCodec<T>::Read(j[i], v[i], ctx);
    }
    static void Copy(const std::array<T, N>& s, std::array<T, N>& d, CloneContext& ctx) {
        for (size_t i = 0; i < N; ++i) FieldCodec<T>::Copy(s[i], d[i], ctx);
    }
    static Json Write(const std::array<T, N>& v) {
        Json j = Json::array();
        for (auto& e : v) j.push_back(FieldCodec<T>::Write(e));
        return j;
    }
};

// Nested records with their own Reflect.
template <class T>
struct FieldCodec<T, std::enable_if_t<HasReflect<T>::value && !std::is_base_of_v<Component, T>>> {
    static void Read(const Json& j, T& v, LoadContext& ctx) { ReadObject(j, v, ctx); }
    static void Copy(const T& s, T& d, CloneContext& ctx) {
        for (auto& f : FieldsOf<T>().list) f.copy(s, d, ctx);
    }
    static Json Write(const T& v) { return WriteObject(v); }
};

// Object references inside a prefab: the path of the target below the prefab
// root ("" is the root itself, "Rope (1)/Point" a descendant), or null.
// Resolved once the whole tree exists; remapped to the copy when cloned.
template <class T>
Object* PickForRef(GameObject* g);

void ResolveObjectPath(GameObject* root, const std::string& path, const std::type_info* componentType,
                       const std::function<Object*(GameObject*)>& pick, std::function<void(Object*)> assign);

template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) throw LoadError("expected an object path or null");
        std::string path = j.get<std::string>();
        Ref<T>* dst = &v;
        ctx.fixups.push_back([dst, path](GameObject* root) {
            ResolveObjectPath(
                root, path, &typeid(T), [](GameObject* g) -> Object* { return PickForRef<T>(g); },
                [dst](Object* o) { *dst = Ref<T>(dynamic_cast<T*>(o)); });
        });
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, CloneContext& ctx) {
        T* p = s.get();
        d = p ? Ref<T>(dynamic_cast<T*>(ctx.Map(p))) : Ref<T>();
    }
    static Json Write(const Ref<T>& v) { return v ? Json(v->name()) : Json(); }
};

// ---- component types by name ---------------------------------------------

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    Fields<Component> fields;
};

class TypeRegistry {
  public:
    template <class T>
    static void Register(const std::string& name) {
        ComponentType t;
        t.name = name;
        t.type = typeid(T);
        t.create = [] { return std::make_unique<T>(); };
        if constexpr (HasReflect<T>::value) {
            for (auto& d : FieldsOf<T>().list) {
                FieldDesc<Component> c;
                c.name = d.name;
                auto rd = d.read;
                auto cp = d.copy;
                auto wr = d.write;
                c.read = [rd](Component& o, const Json& j, LoadContext& ctx) {
                    rd(static_cast<T&>(o), j, ctx);
                };
                c.copy = [cp](const Component& s, Component& dd, CloneContext& ctx) {
                    cp(static_cast<const T&>(s), static_cast<T&>(dd), ctx);
                };
                c.write = [wr](const Component& o) { return wr(static_cast<const T&>(o)); };
                t.fields.list.push_back(std::move(c));
            }
        }
        Add(std::move(t));
    }
    static const ComponentType* Find(const std::string& name);
    static const ComponentType* Find(std::type_index type);
    static std::vector<std::string> Names();

  private:
    static void Add(ComponentType t);
};

}  // namespace engine

#include "engine/GameObject.h"

namespace engine {
template <class T>
Object* PickForRef(GameObject* g) {
    if constexpr (std::is_same_v<T, GameObject>)
        return g;
    else
        return g->GetComponent<T>();
}
}  // namespace engine
