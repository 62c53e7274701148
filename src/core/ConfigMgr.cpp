/*
 * Loads configuration objects by type and keeps one per type. A request that finds nothing held
 * looks up the type's registry entry, reads its resource by the path's ending, runs the type's
 * init and stores the object. Asset handles opened on the way wait in a queue until they are
 * released. Types must be registered before they are requested.
 */
#include "core/ConfigMgr.h"

#include <unordered_map>

namespace KwBasic::Common {

namespace {

// A function-local static is built on first use, so registrations made during static
// initialisation find a live map.
std::unordered_map<std::type_index, CfgAttribute>& Registry() {
    static std::unordered_map<std::type_index, CfgAttribute> r;
    return r;
}

bool EndsWith(const std::string& s, const char* suffix) {
    std::string_view x(suffix);
    // The size test comes first because the subtraction would otherwise wrap around. For "a.xml"
    // and ".xml" the comparison starts at 5 - 4 = 1.
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

std::string Demangled(std::type_index t) {
    int status = 0;
    char* raw = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : t.name();
    // __cxa_demangle returns malloc'ed memory, so it is copied into name and then freed; free
    // accepts the null of a failed call.
    std::free(raw);
    if (size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace

void CfgAttribute::Add(std::type_index type, CfgAttribute attr) {
    Registry().insert_or_assign(type, std::move(attr));
}

const CfgAttribute* CfgAttribute::Of(std::type_index type) {
    auto it = Registry().find(type);
    return it == Registry().end() ? nullptr : &it->second;
}

void CfgAttribute::Unregister(std::type_index type) {
    Registry().erase(type);
}

ConfigMgr::ConfigMgr(std::shared_ptr<AssetLoader> assets, const std::vector<std::type_index>& preload)
    : m_assets(assets ? std::move(assets) : std::make_shared<AssetLoader>()) {
    // With the flag off, LoadCfg leaves the handles queued, so assets shared by several preloaded
    // types stay held until the single release below.
    __openrelease = false;
    for (std::type_index t : preload) LoadCfg(t);
    ReleaseAll();
    __openrelease = true;
}

std::shared_ptr<void> ConfigMgr::Get(std::type_index type, bool reload) {
    if (reload || cfgDic.find(type) == cfgDic.end()) LoadCfg(type);
    auto it = cfgDic.find(type);
    return it == cfgDic.end() ? nullptr : it->second;
}

void ConfigMgr::LoadCfg(std::type_index type) {
    const CfgAttribute* attr = CfgAttribute::Of(type);
    if (!attr) {
        engine::Debug::LogError(Demangled(type) + " no CfgAttribute");
        return;
    }
    std::shared_ptr<void> obj = LoadRes(*attr);
    // A failed load returns before the store, so on a reload the previously held object stays in
    // place.
    if (!obj) return;
    attr->init(obj.get());
    if (__openrelease) ReleaseAll();
    cfgDic[type] = std::move(obj);
}

std::shared_ptr<void> ConfigMgr::LoadRes(const CfgAttribute& attr) {
    const std::string& path = attr.path;
    auto text = [&](std::shared_ptr<AssetHandle>& h) -> const std::string* {
        h = m_assets->LoadAsset(path, AssetType::Of<engine::TextAsset>("TextAsset"));
        // Queued before the asset is checked, so a handle whose load failed is also handed back by
        // ReleaseAll.
        resQeuue.push_back(h);
        if (!h->asset) {
            engine::Debug::LogError(attr.typeName + ": " + h->error);
            return nullptr;
        }
        return &static_cast<engine::TextAsset&>(*h->asset).text;
    };
    // Declared outside the lambda so the handle outlives it: the returned text pointer points into
    // the asset.
    std::shared_ptr<AssetHandle> h;
    auto unreadable = [&](const char* how) -> std::shared_ptr<void> {
        engine::Debug::LogError(attr.typeName + " lists no fields to read " + how + " from " + path);
        return nullptr;
    };
    if (EndsWith(path, TYPE_XML)) {
        if (!attr.fromXml) return unreadable("XML");
        const std::string* t = text(h);
        return t ? attr.fromXml(*t) : nullptr;
    }
    if (EndsWith(path, TYPE_JSON)) {
        if (!attr.fromJson) return unreadable("JSON");
        const std::string* t = text(h);
        return t ? attr.fromJson(*t) : nullptr;
    }
    if (EndsWith(path, TYPE_ASSET)) {
        if (!attr.copyAsset) {
            engine::Debug::LogError(attr.typeName + " is not a configuration record: " + path);
            return nullptr;
        }
        h = m_assets->LoadAsset(path, attr.assetType);
        resQeuue.push_back(h);
        if (!h->asset) {
            engine::Debug::LogError(attr.typeName + ": " + h->error);
            return nullptr;
        }
        return attr.copyAsset(*h->asset);
    }
    return attr.make();
}

void ConfigMgr::ReleaseAll() {
    while (!resQeuue.empty()) {
        m_assets->UnloadAsset(resQeuue.front());
        resQeuue.pop_front();
    }
}

}  // namespace KwBasic::Common
