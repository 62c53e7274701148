#pragma once
// Configuration objects by type. A configuration type names its resource path
// once, in the registry (C++ has no attributes to read at run time):
//
//   CfgAttribute::Register<TaskTable>("Assets/Resources/Cfg/TaskTable.json");
//
// The path's ending decides how it is read: ".xml" through XmlTool, ".json"
// with the JSON reader (the type lists its fields with Reflect), ".asset" as
// an engine configuration record (the type is a registered ScriptableObject,
// and a copy of it is kept); any other ending gives a default object. A
// method Init() of the type, public or reachable by ConfigMgr as a friend,
// runs on every new object.
#include <fmt/format.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/AssetLoader.h"
#include "core/XmlTool.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Reflection.h"

namespace KwBasic::Common {

class ConfigMgr;

// A configuration type's resource path, and what its loads need to know of the type.
class CfgAttribute {
  public:
    std::string path;

    template <class T>
    static void Register(const std::string& path);
    // The type's entry, or nullptr when it has none.
    static const CfgAttribute* Of(std::type_index type);
    template <class T>
    static const CfgAttribute* Of() {
        return Of(typeid(T));
    }
    static void Unregister(std::type_index type);

    // Filled by Register.
    std::string typeName;
    std::function<std::shared_ptr<void>()> make;
    std::function<std::shared_ptr<void>(const std::string& text)> fromXml;   // throws XmlError
    std::function<std::shared_ptr<void>(const std::string& text)> fromJson;  // nullptr when unreadable
    AssetType assetType = AssetType::Any();
    std::function<std::shared_ptr<void>(const engine::Asset&)> copyAsset;  // none unless a record
    std::function<void(void*)> init;

  private:
    static void Add(std::type_index type, CfgAttribute attr);
};

class ConfigMgr {
  public:
    static constexpr const char* TYPE_XML = ".xml";
    static constexpr const char* TYPE_JSON = ".json";
    static constexpr const char* TYPE_ASSET = ".asset";

    // Loads every listed type, holding the handles until all are in, then releases them.
    ConfigMgr(std::shared_ptr<AssetLoader> assets, const std::vector<std::type_index>& preload = {});

    // Loads the type when it is not held yet or `reload` is set; the held object, or none.
    // A malformed XML resource throws XmlError (nothing is stored then).
    std::shared_ptr<void> Get(std::type_index type, bool reload = false);
    template <class T>
    std::shared_ptr<T> Get(bool reload = false) {
        return std::static_pointer_cast<T>(Get(typeid(T), reload));
    }
    void Remove(std::type_index type) { cfgDic.erase(type); }
    template <class T>
    void Remove() {
        Remove(typeid(T));
    }

    std::shared_ptr<AssetLoader> m_assets;
    std::map<std::type_index, std::shared_ptr<void>> cfgDic;
    std::deque<std::shared_ptr<AssetHandle>> resQeuue;
    bool __openrelease = true;

    // Calls obj.Init() when T has one this class may reach.
    template <class T>
    static void CallInit(T& obj) {
        if constexpr (requires { obj.Init(); }) obj.Init();
    }

  private:
    void LoadCfg(std::type_index type);
    std::shared_ptr<void> LoadRes(const CfgAttribute& attr);
    void ReleaseAll();
};

template <class T>
void CfgAttribute::Register(const std::string& path) {
    CfgAttribute a;
    a.path = path;
    a.typeName = xml_detail::TypeName<T>();
    a.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    a.init = [](void* p) { ConfigMgr::CallInit(*static_cast<T*>(p)); };
    if constexpr (engine::HasReflect<T>::value) {
        a.fromXml = [](const std::string& text) -> std::shared_ptr<void> {
            std::unique_ptr<T> obj = XmlTool::LoadFromXml<T>(text);
            if (!obj) throw XmlError("empty XML text");
            return std::shared_ptr<T>(std::move(obj));
        };
        a.fromJson = [name = a.typeName, path](const std::string& text) -> std::shared_ptr<void> {
            engine::Json j;
            std::string error;
            auto obj = std::make_shared<T>();
            if (!engine::ParseJson(text, j, error)) {
                engine::Debug::LogError(name + ": " + error);
                return nullptr;
            }
            if (engine::NestingDepth(j, engine::kMaxPrefabDepth) > engine::kMaxPrefabDepth) {
                engine::Debug::LogError(name + ": " + path + ": nested more than " +
                                        std::to_string(engine::kMaxPrefabDepth) + " levels deep");
                return nullptr;
            }
            try {
                engine::LoadContext ctx;
                engine::ReadObject(j, *obj, ctx);
            } catch (const engine::LoadError& e) {
                engine::Debug::LogError(name + ": " + e.what());
                return nullptr;
            }
            return obj;
        };
    }
    if constexpr (std::is_base_of_v<engine::ScriptableObject, T> && engine::HasReflect<T>::value) {
        a.assetType = AssetType::Of<T>(a.typeName);
        a.copyAsset = [](const engine::Asset& src) -> std::shared_ptr<void> {
            auto copy = std::make_shared<T>();
            engine::CloneContext ctx;
            for (auto& f : engine::FieldsOf<T>().list) f.copy(static_cast<const T&>(src), *copy, ctx);
            copy->path = src.path;
            return copy;
        };
    }
    Add(typeid(T), std::move(a));
}

}  // namespace KwBasic::Common
