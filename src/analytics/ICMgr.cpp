/*
 * Fans analytics events out to a list of adapters. Factories are registered by class name; Creat
 * makes the single manager, and Init reads the record files and builds an adapter for each enabled
 * record from the name it holds. The public send methods pack their arguments into a
 * FunctionStruct, which FiltrationSdk delivers to the adapters that the target mask selects.
 * Updates, pauses and closing reach every adapter, in the order they were added.
 */
#include "analytics/ICMgr.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "analytics/ICMgr_JsonLines.h"
#include "analytics/ICMgr_Memory.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace Debug = engine::Debug;

namespace InformationCollection {

const char* ToString(CurrencyEnum c) {
    switch (c) {
        case CurrencyEnum::USD:
            return "USD";
        case CurrencyEnum::CNY:
            return "CNY";
        case CurrencyEnum::EUR:
            return "EUR";
    }
    return "?";
}

namespace {
// A local static is built on first use, so registration works even from static initialisers that
// run before this file's own.
std::map<std::string, AdapterFactory>& Registry() {
    static std::map<std::string, AdapterFactory> r;
    return r;
}

// Reads as null once the manager object is gone, and Creat then makes a new one.
engine::Ref<ICMgr> g_instance;

// The resource keys of every record file under Resources/InformationCollection
// of every asset root, a key found under an earlier root winning, in name order.
std::vector<std::string> RecordKeys() {
    std::set<std::string> keys;
    for (const std::string& root : engine::Assets::Roots()) {
        std::filesystem::path dir = std::filesystem::path(root) / "Resources" / "InformationCollection";
        // A root without the folder is skipped, and the error-code form keeps a failed check from
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec) || entry.path().extension() != ".asset") continue;
            // A file Foo.asset gives the key InformationCollection/Foo; the same name under a
            // second root adds nothing to the set.
            keys.insert("InformationCollection/" + entry.path().stem().string());
        }
    }
    return {keys.begin(), keys.end()};
}
}  // namespace

void RegisterAdapter(const std::string& fullName, AdapterFactory factory) {
    // Registering a name again replaces its factory; adapters already made are not affected.
    Registry()[fullName] = std::move(factory);
}

std::unique_ptr<ICMgrBase> CreateInstance(const std::string& fullName) {
    auto it = Registry().find(fullName);
    if (it == Registry().end() || !it->second) return nullptr;
    return it->second();
}

ICMgr* ICMgr::Creat() {
    if (ICMgr* m = g_instance.get()) return m;
    engine::GameObject* go = engine::GameObject::Create("ICMgr");
    engine::DontDestroyOnLoad(go);
    ICMgr* m = go->AddComponent<ICMgr>();
    // Stored before Init, so an adapter that asks for the manager while it is being set up gets
    // this one instead of creating a second.
    g_instance = engine::Ref<ICMgr>(m);
    m->Init();
    return m;
}

ICMgr* ICMgr::Existing() {
    return g_instance.get();
}

void ICMgr::Init() {
    // Must come before the records are read, since CreateInstance finds only names that are
    // already registered.
    RegisterBuiltInAdapters();
    // Starting from an empty list keeps a repeated Init from adding each adapter twice.
    ICBases.clear();
    closed_ = false;
    for (const std::string& key : RecordKeys()) {
        auto record = engine::Assets::Load<engine::ScriptableObject>(key);
        // The cast gives null for a record that did not load or is of another type, and both are
        // skipped like a disabled one.
        auto* config = dynamic_cast<ICConfigBase*>(record.get());
        if (!config || !config->isEnabled) continue;
        std::unique_ptr<ICMgrBase> adapter = CreateInstance(config->IcMgrPath());
        // An unknown name costs only its own record; the remaining ones are still read.
        if (!adapter) {
            Debug::LogError("ICMgr: no analytics adapter named " + config->IcMgrPath() + " (record " + key +
                            ")");
            continue;
        }
        AddAdapter(std::move(adapter), *config);
    }
}

void ICMgr::AddAdapter(std::unique_ptr<ICMgrBase> adapter, ICConfigBase& config) {
    if (!adapter) return;
    // Added before its Init, so events sent through the manager during that Init can reach the new
    // adapter too.
    ICBases.push_back(std::move(adapter));
    ICBases.back()->Init(config);
}

void ICMgr::FiltrationSdk(const FunctionStruct& fs) {
    const int target = static_cast<int>(fs.icSdkEnum);
    // An adapter may add one during a call; walk by index.
    for (size_t i = 0; i < ICBases.size(); ++i) {
        // This pointer survives growth of ICBases during the call, because the vector moves its
        // unique_ptrs and not the adapters.
        ICMgrBase* a = ICBases[i].get();
        if (!a) continue;
        const int own = static_cast<int>(a->GetIcSdkEnum());
        // A target of 0 reaches everyone. Otherwise all of the adapter's bits must be in the
        // target: 6 reaches adapters 2 and 4 but not 1, and an adapter with bits 3 is not reached
        // by target 1.
        if (target != 0 && (target & own) != own) continue;
        switch (fs.kind) {
            case FunctionStructEnum::SendEvent_KEY:
                a->SendEvent(fs.key);
                break;
            case FunctionStructEnum::SendEvent_KEY_VALUE:
                a->SendEvent(fs.key, fs.value);
                break;
            case FunctionStructEnum::SendEvent_DICT:
                a->SendEvent(fs.eventName, fs.dict);
                break;
            case FunctionStructEnum::BuyEvent:
                a->BuyEvent(fs.commodityName, fs.price, fs.currencyEnum);
                break;
        }
    }
}

void ICMgr::SendEvent(const std::string& key, IcSdkEnum icSdkEnum) {
    FunctionStruct fs;
    fs.kind = FunctionStructEnum::SendEvent_KEY;
    fs.icSdkEnum = icSdkEnum;
    fs.key = key;
    FiltrationSdk(fs);
}

void ICMgr::SendEvent(const std::string& key, const std::string& value, IcSdkEnum icSdkEnum) {
    FunctionStruct fs;
    fs.kind = FunctionStructEnum::SendEvent_KEY_VALUE;
    fs.icSdkEnum = icSdkEnum;
    fs.key = key;
    fs.value = value;
    FiltrationSdk(fs);
}

void ICMgr::SendEvent(const std::string& eventName, const EventDict& dict, IcSdkEnum icSdkEnum) {
    FunctionStruct fs;
    fs.kind = FunctionStructEnum::SendEvent_DICT;
    fs.icSdkEnum = icSdkEnum;
    fs.eventName = eventName;
    fs.dict = dict;
    FiltrationSdk(fs);
}

// The price travels unchanged together with its currency; nothing is converted on the way.
void ICMgr::BuyEvent(const std::string& commodityName, float price, IcSdkEnum icSdkEnum,
                     CurrencyEnum currencyEnum) {
    FunctionStruct fs;
    fs.kind = FunctionStructEnum::BuyEvent;
    fs.icSdkEnum = icSdkEnum;
    fs.commodityName = commodityName;
    fs.price = price;
    fs.currencyEnum = currencyEnum;
    FiltrationSdk(fs);
}

void ICMgr::Close() {
    for (auto& a : ICBases)
        if (a) a->Close();
}

void ICMgr::OnApplicationPause(bool pauseStatus) {
    for (auto& a : ICBases)
        if (a) a->OnApplicationPause(pauseStatus);
}

void ICMgr::Update() {
    // Walked by index so that an adapter added during an OnUpdate does not break the loop; it gets
    // its first update in the same pass.
    for (size_t i = 0; i < ICBases.size(); ++i)
        if (ICBases[i]) ICBases[i]->OnUpdate();
}

void ICMgr::OnDestroy() {
    // The end of the run is the application quitting: adapters flush and close.
    if (!closed_) {
        // Set before Close, so a further OnDestroy does not close the adapters again.
        closed_ = true;
        Close();
    }
    // The shared reference is cleared only if it names this manager or one already gone, which
    // leaves a newer manager in place.
    if (g_instance.get() == this || !g_instance) g_instance.reset();
}

}  // namespace InformationCollection
