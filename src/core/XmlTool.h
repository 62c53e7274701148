#pragma once
// XML text from an object and back, for any type that lists its fields with
// Reflect (engine/Reflection.h). The root element is named by the caller or
// by the type; each field is a child element named as the field:
//
//   <TaskCfg><speed>1.5</speed><names><string>a</string><string>b</string></names></TaskCfg>
//
// Numbers, booleans ("true"/"false"), strings and enums (their number) are
// element text; a list holds one element per item, named by the item's kind
// ("int", "float", "string", "boolean", ..., "item" for records); a record is
// nested elements. Any other field kind is kept as the engine's JSON text of it.
// Reading ignores elements it does not know and keeps defaults for missing
// ones; text a field cannot hold is an XmlError naming the field.
#include <cxxabi.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Reflection.h"

namespace KwBasic::Common {

class XmlError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace xml_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// The element name of a list item of type T.
template <class T>
const char* ItemName() {
    if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_same_v<T, long long> || std::is_same_v<T, long>)
        return "long";
    else if constexpr (std::is_integral_v<T>)
        return "int";
    else if constexpr (IsVector<T>::value)
        return "list";
    else
        return "item";
}

// A type's own name without namespaces: the default root element.
template <class T>
std::string TypeName() {
    int status = 0;
    char* raw = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : typeid(T).name();
    std::free(raw);
    if (size_t tpl = name.find('<'); tpl != std::string::npos) name.erase(tpl);
    if (size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string FloatText(float v);
std::string FloatText(double v);
// Whole text as a number of type T, or an XmlError.
long long ParseInteger(std::string_view text, long long lo, long long hi);
unsigned long long ParseUnsigned(std::string_view text, unsigned long long hi);
double ParseReal(std::string_view text);
bool ParseBool(std::string_view text);

template <class V>
void WriteValue(pugi::xml_node node, const V& v);
template <class V>
void ReadValue(pugi::xml_node node, V& v);

template <class Owner>
struct Writer {
    const Owner& obj;
    pugi::xml_node node;
    template <class M, class C>
    void Field(const char* name, M C::*member) {
        WriteValue(node.append_child(name), obj.*member);
    }
    template <class M, class C>
    void Field(const char* name, M C::*member, std::type_identity_t<M>, std::type_identity_t<M>) {
        Field(name, member);
    }
};

template <class Owner>
struct Reader {
    Owner& obj;
    pugi::xml_node node;
    template <class M, class C>
    void Field(const char* name, M C::*member) {
        pugi::xml_node child = node.child(name);
        if (!child) return;
        try {
            ReadValue(child, obj.*member);
        } catch (const XmlError& e) {
            throw XmlError(std::string("field '") + name + "': " + e.what());
        }
    }
    template <class M, class C>
    void Field(const char* name, M C::*member, std::type_identity_t<M> lo, std::type_identity_t<M> hi) {
        M v = obj.*member;
        pugi::xml_node child = node.child(name);
        if (!child) return;
        try {
            ReadValue(child, v);
        } catch (const XmlError& e) {
            throw XmlError(std::string("field '") + name + "': " + e.what());
        }
        if (!(v >= lo && v <= hi)) throw XmlError(std::string("field '") + name + "': out of its range");
        obj.*member = v;
    }
};

template <class V>
void WriteValue(pugi::xml_node node, const V& v) {
    if constexpr (std::is_same_v<V, bool>) {
        node.text().set(v ? "true" : "false");
    } else if constexpr (std::is_floating_point_v<V>) {
        node.text().set(FloatText(v).c_str());
    } else if constexpr (std::is_integral_v<V>) {
        node.text().set(std::to_string(v).c_str());
    } else if constexpr (std::is_enum_v<V>) {
        node.text().set(std::to_string(static_cast<long long>(v)).c_str());
    } else if constexpr (std::is_same_v<V, std::string>) {
        node.text().set(v.c_str());
    } else if constexpr (IsVector<V>::value) {
        using Item = typename V::value_type;
        for (const auto& item : v) WriteValue<Item>(node.append_child(ItemName<Item>()), item);
    } else if constexpr (engine::HasReflect<V>::value) {
        Writer<V> w{v, node};
        V::Reflect(w);
    } else {
        node.text().set(engine::FieldCodec<V>::Write(v).dump().c_str());
    }
}

template <class V>
void ReadValue(pugi::xml_node node, V& v) {
    std::string_view text = node.text().get();
    if constexpr (std::is_same_v<V, bool>) {
        v = ParseBool(text);
    } else if constexpr (std::is_floating_point_v<V>) {
        double d = ParseReal(text);
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<V>::max()))
            throw XmlError("number out of range: " + std::string(text));
        v = static_cast<V>(d);
    } else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V>) {
        v = static_cast<V>(ParseUnsigned(text, std::numeric_limits<V>::max()));
    } else if constexpr (std::is_integral_v<V>) {
        v = static_cast<V>(ParseInteger(text, std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
    } else if constexpr (std::is_enum_v<V>) {
        using U = std::underlying_type_t<V>;
        v = static_cast<V>(
            static_cast<U>(ParseInteger(text, static_cast<long long>(std::numeric_limits<U>::min()),
                                        static_cast<long long>(std::numeric_limits<U>::max()))));
    } else if constexpr (std::is_same_v<V, std::string>) {
        v = std::string(text);
    } else if constexpr (IsVector<V>::value) {
        V items;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            typename V::value_type item{};
            ReadValue(child, item);
            items.push_back(std::move(item));
        }
        v = std::move(items);
    } else if constexpr (engine::HasReflect<V>::value) {
        Reader<V> r{v, node};
        V::Reflect(r);
    } else {
        engine::Json j;
        std::string error;
        if (!engine::ParseJson(std::string(text), j, error)) throw XmlError(error);
        engine::LoadContext ctx;
        try {
            engine::FieldCodec<V>::Read(j, v, ctx);
        } catch (const engine::LoadError& e) {
            throw XmlError(e.what());
        } catch (const engine::Json::exception& e) {
            throw XmlError(engine::detail::JsonMessage(e));
        }
    }
}

// Parses the text; an XmlError says where it is malformed.
pugi::xml_document Parse(std::string_view xml);

}  // namespace xml_detail

class XmlTool {
  public:
    // None for no object.
    template <class T>
    static std::optional<std::string> SaveToXml(const T* sourceObj, const std::string& xmlRootName = "") {
        if (!sourceObj) return std::nullopt;
        pugi::xml_document doc;
        auto decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        std::string root = xmlRootName.empty() ? xml_detail::TypeName<T>() : xmlRootName;
        xml_detail::WriteValue(doc.append_child(root.c_str()), *sourceObj);
        return Text(doc);
    }

    // None for empty text. Malformed XML, another root element than `xmlRootName`
    // (when given) or a value a field cannot hold throw XmlError.
    template <class T>
    static std::unique_ptr<T> LoadFromXml(std::string_view xml, const std::string& xmlRootName = "") {
        if (xml.empty()) return nullptr;
        pugi::xml_document doc = xml_detail::Parse(xml);
        pugi::xml_node root = doc.document_element();
        if (!root) throw XmlError("no root element");
        if (!xmlRootName.empty() && xmlRootName != root.name())
            throw XmlError("root element <" + std::string(root.name()) + ">, expected <" + xmlRootName + ">");
        auto obj = std::make_unique<T>();
        xml_detail::ReadValue(root, *obj);
        return obj;
    }

    // The same without exceptions: nullptr with `error` set (empty for empty text).
    template <class T>
    static std::unique_ptr<T> TryLoadFromXml(std::string_view xml, std::string& error,
                                             const std::string& xmlRootName = "") {
        error.clear();
        try {
            return LoadFromXml<T>(xml, xmlRootName);
        } catch (const XmlError& e) {
            error = e.what();
            return nullptr;
        }
    }

  private:
    static std::string Text(const pugi::xml_document& doc);
};

}  // namespace KwBasic::Common
