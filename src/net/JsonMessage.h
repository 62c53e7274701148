#pragma once
// Messages of the game-data service, serialised as JSON with every public field
// under its exact name. A message type lists its fields once:
//
//   struct GameRankCountry : JsonMessage {
//       int KindID = 19; std::optional<std::string> Machine; int CountryID = 0;
//       template <class F> static void Reflect(F& f) {
//           f.Field("KindID", &GameRankCountry::KindID); ...
//       }
//       const MessageIDAttribute* MessageID() const override { static MessageIDAttribute a{2, 7}; return &a;
//       }
//   };
//
// Strings that may be absent are std::optional and go out as null. Reading is
// lenient like the service's own serializer: unknown keys are skipped, missing
// keys keep their defaults, null leaves a field at its default; a value of the
// wrong kind fails the whole parse.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace KwGame::Base {

// The (main, sub) pair a message type is sent under.
struct MessageIDAttribute {
    uint32_t main = 0;
    uint32_t sub = 0;
    MessageIDAttribute(uint32_t m, uint32_t s) : main(m), sub(s) {}
};

struct MessageID {
    static constexpr uint32_t MainID_User = 1;
    static constexpr uint32_t MainID_Game = 2;
    static constexpr uint32_t SubID_RankSend = 5;
    static constexpr uint32_t SubID_RankQuest = 6;
    static constexpr uint32_t SubID_RankSendCountryID = 7;
    static constexpr uint32_t SubID_RankSendNickName = 8;
};

using Bytes = std::vector<uint8_t>;

class IMessage {
  public:
    virtual ~IMessage() = default;
    virtual void ToData(Bytes& data) const = 0;
    virtual void FromData(const Bytes& data) = 0;
    // The type's id pair, or null for a type that has none.
    virtual const MessageIDAttribute* MessageID() const { return nullptr; }
};

namespace json_detail {
using Json = nlohmann::ordered_json;

template <class T, class = void>
struct HasFields : std::false_type {};
struct Probe {
    template <class O, class M>
    void Field(const char*, M O::*) {}
};
template <class T>
struct HasFields<T, std::void_t<decltype(T::template Reflect<Probe>(std::declval<Probe&>()))>>
    : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <class T>
Json ToJson(const T& v);
template <class T>
bool FromJson(const Json& j, T& v);

template <class T>
struct Writer {
    const T& obj;
    Json& out;
    template <class O, class M>
    void Field(const char* name, M O::*m) {
        out[name] = ToJson(obj.*m);
    }
};

template <class T>
struct Reader {
    T& obj;
    const Json& in;
    bool ok = true;
    template <class O, class M>
    void Field(const char* name, M O::*m) {
        auto it = in.find(name);
        if (it != in.end() && !FromJson(*it, obj.*m)) ok = false;
    }
};

template <class T>
Json ToJson(const T& v) {
    if constexpr (IsOptional<T>::value) {
        return v ? ToJson(*v) : Json(nullptr);
    } else if constexpr (IsVector<T>::value && !std::is_same_v<T, std::vector<uint8_t>>) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(ToJson(e));
        return a;
    } else if constexpr (HasFields<T>::value) {
        Json o = Json::object();
        Writer<T> w{v, o};
        T::Reflect(w);
        return o;
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(v));
    } else {
        return Json(v);
    }
}

template <class T>
bool IntegerFromJson(const Json& j, T& v) {
    double d;
    if (j.is_number_integer() || j.is_number_unsigned()) {
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            v = static_cast<T>(u);
            return true;
        }
        auto s = j.get<int64_t>();
        if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            s > static_cast<int64_t>(std::numeric_limits<T>::max()))
            return false;
        v = static_cast<T>(s);
        return true;
    }
    if (!j.is_number_float()) return false;
    d = j.get<double>();
    // A whole number written with a fraction part (1500.0) is still a whole number.
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
        d > static_cast<double>(std::numeric_limits<T>::max()))
        return false;
    v = static_cast<T>(d);
    return true;
}

template <class T>
bool FromJson(const Json& j, T& v) {
    if (j.is_null()) {
        if constexpr (IsOptional<T>::value) v.reset();
        return true;  // null keeps the default
    }
    if constexpr (IsOptional<T>::value) {
        typename T::value_type inner{};
        if (!FromJson(j, inner)) return false;
        v = std::move(inner);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        v = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> n{};
        if (!IntegerFromJson(j, n)) return false;
        v = static_cast<T>(n);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return IntegerFromJson(j, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        double d = j.get<double>();
        if (std::is_same_v<T, float> && std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return false;
        v = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        v = j.get<std::string>();
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T out;
        for (const auto& e : j) {
            typename T::value_type item{};
            if (!FromJson(e, item)) return false;
            out.push_back(std::move(item));
        }
        v = std::move(out);
        return true;
    } else if constexpr (HasFields<T>::value) {
        if (!j.is_object()) return false;
        Reader<T> r{v, j};
        T::Reflect(r);
        return r.ok;
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
    }
}
}  // namespace json_detail

class JsonMessage : public IMessage {
  public:
    // UTF-8 JSON text of every listed field.
    template <class T>
    static Bytes Serialize(const T& obj) {
        std::string text =
            json_detail::ToJson(obj).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return Bytes(text.begin(), text.end());
    }
    // Null for absent bytes or for text that does not parse into a T.
    template <class T>
    static std::shared_ptr<T> Deserialize(const Bytes* bytes) {
        if (!bytes) return nullptr;
        auto j = nlohmann::ordered_json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (j.is_discarded()) return nullptr;
        auto out = std::make_shared<T>();
        if (!json_detail::FromJson(j, *out)) return nullptr;
        return out;
    }
    template <class T>
    static std::shared_ptr<T> Deserialize(const Bytes& bytes) {
        return Deserialize<T>(&bytes);
    }
    void FromData(const Bytes&) override {}
};

// The JSON message base for a concrete type: ToData and GetBytes serialise the type's own fields.
template <class Derived>
class JsonMessageOf : public JsonMessage {
  public:
    void ToData(Bytes& data) const override { data = GetBytes(); }
    Bytes GetBytes() const { return Serialize(static_cast<const Derived&>(*this)); }
};

}  // namespace KwGame::Base
