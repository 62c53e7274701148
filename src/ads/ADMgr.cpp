/*
 * Creates ad network managers and their units from factories registered under composed names, and
 * reads each network's unit configuration. Creat picks the manager by network name and OnInit
 * loads its configuration; GetADType and CreatAD then answer from that. Units join adItems, which
 * OnUpdate steps and from which it removes those marked for unloading. The factory tables belong
 * to the running runtime, so networks must be registered before their managers are created.
 */
#include "ads/ADMgr.h"

#include "ads/MSynchronizationContext.h"
#include "engine/RuntimeLocal.h"
#include "net/JsonMessage.h"

namespace KwBasic::AD {

namespace {
// The networks plugged in under this runtime; the next runtime starts with none.
struct Factories {
    std::map<std::string, ADMgr::ManagerFactory> managers;
    std::map<std::string, ADMgr::UnitFactory> units;
};
engine::RuntimeLocal<Factories> g_factories;
std::map<std::string, ADMgr::ManagerFactory>& Managers() {
    return g_factories.Get().managers;
}
std::map<std::string, ADMgr::UnitFactory>& Units() {
    return g_factories.Get().units;
}
// The order matters to GetADType: a unit id listed under two kinds gets the later one, so Banner
// wins over Native.
constexpr ADType kKinds[] = {ADType::None,         ADType::RewardedVideo, ADType::InterstitialVideo,
                             ADType::Interstitial, ADType::Native,        ADType::Banner};
}  // namespace

// These names are parts of factory names and resource keys, so changing one breaks the lookup. A
// configuration number outside the list gives an empty name.
std::string ToString(ADMgrType t) {
    switch (t) {
        case ADMgrType::ADMOB:
            return "ADMOB";
        case ADMgrType::AudienceNetwork:
            return "AudienceNetwork";
        case ADMgrType::Mintegral:
            return "Mintegral";
        case ADMgrType::Union:
            return "Union";
        case ADMgrType::TopOn:
            return "TopOn";
        case ADMgrType::AD4399:
            return "AD4399";
        case ADMgrType::Upltv:
            return "Upltv";
    }
    return "";
}

// Joined with the network name to find a unit factory: a banner on TopOn is looked up as
// "KwBasic.AD.ADBanner_TopOn".
std::string BaseClassName(ADType t) {
    switch (t) {
        case ADType::RewardedVideo:
            return "ADRewardedVideo";
        case ADType::InterstitialVideo:
            return "ADInterstitialVideo";
        case ADType::Interstitial:
            return "ADInterstitial";
        case ADType::Native:
            return "ADNative";
        case ADType::Banner:
            return "ADBanner";
        case ADType::None:
            break;
    }
    return "";
}

// ---- configuration ---------------------------------------------------------------

std::shared_ptr<ADCenterConfig> ADCenterConfig::Parse(const std::string& text) {
    KwGame::Base::Bytes bytes(text.begin(), text.end());
    return KwGame::Base::JsonMessage::Deserialize<ADCenterConfig>(bytes);
}

ADConfig::Entries& ADNetworkConfig::GetADInfo(ADType type) {
    // Entries are copied from the lists once per kind and then shared, so a used mark set through
    // one call is seen by the next. Later changes to the lists are not picked up. The returned
    // reference stays valid when other kinds are added, as map nodes do not move.
    auto it = entries_.find(type);
    if (it != entries_.end()) return it->second;
    const std::vector<ADStruct>* list = nullptr;
    switch (type) {
        case ADType::RewardedVideo:
            list = &RewardedVideo;
            break;
        case ADType::InterstitialVideo:
            list = &InterstitialVideo;
            break;
        case ADType::Interstitial:
            list = &Interstitial;
            break;
        case ADType::Native:
            list = &Native;
            break;
        case ADType::Banner:
            list = &Banner;
            break;
        case ADType::None:
            break;
    }
    // Kind None has no list and is stored as an empty one.
    Entries& e = entries_[type];
    if (list)
        for (const auto& s : *list) e.push_back(std::make_shared<ADStruct>(s));
    return e;
}

void RegisterADRecords() {
    static bool done = false;
    // Every manager's OnInit calls this; only the first call registers.
    if (done) return;
    done = true;
    engine::Assets::RegisterRecord<ADNetworkConfig>("ADNetworkConfig");
}

// ---- ADMgr -----------------------------------------------------------------------

void ADMgr::RegisterManager(const std::string& fullName, ManagerFactory factory) {
    Managers()[fullName] = std::move(factory);
}

void ADMgr::RegisterUnit(const std::string& fullName, UnitFactory factory) {
    // A repeated name replaces the factory, but a manager that has already looked up this kind
    // keeps what it found in ADTypeCache.
    Units()[fullName] = std::move(factory);
}

std::unique_ptr<ADMgr> ADMgr::Creat(ADMgrType type) {
    auto it = Managers().find("KwBasic.AD.ADMgr_" + ToString(type));
    // An unregistered network, an empty factory and a factory that returns nothing all give null,
    // which ends the entry walk in LoadCfg.
    if (it == Managers().end() || !it->second) return nullptr;
    std::unique_ptr<ADMgr> m = it->second();
    if (!m) return nullptr;
    // The type must be set before OnInit, which builds the configuration key from it.
    m->m_type = type;
    m->OnInit();
    return m;
}

void ADMgr::OnInit() {
    RegisterADRecords();
    // Managers are made on the main thread: the hand-off context learns it here, before any unit
    // can post from elsewhere.
    MSynchronizationContext::Instance();
    adItems.clear();
    adconfig.reset();
    // For TopOn the key is "TopOnConfig_Android". If the resource is missing or holds another
    // record type, adconfig stays null: every id is then of kind None and CreatAD makes nothing.
    std::string key = ToString(m_type) + "Config_Android";
    if (!engine::Assets::Exists(key)) return;
    auto record = engine::Assets::Load<engine::ScriptableObject>(key);
    adconfig = std::dynamic_pointer_cast<ADConfig>(record);
}

void ADMgr::Clear() {
    for (auto& u : adItems)
        if (u) u->Unload();
    adItems.clear();
}

ADType ADMgr::GetADType(const std::string& id) {
    if (!adconfig) return ADType::None;
    // Built on the first question and kept, so later questions are a single lookup.
    if (!TypeDic) {
        TypeDic.emplace();
        for (ADType kind : kKinds)
            for (const auto& e : adconfig->GetADInfo(kind))
                if (e) (*TypeDic)[e->adUnitId] = kind;
    }
    auto it = TypeDic->find(id);
    return it == TypeDic->end() ? ADType::None : it->second;
}

std::shared_ptr<ADBase> ADMgr::CreatAD(ADType type, const std::string& id) {
    if (!adconfig) return nullptr;
    std::shared_ptr<ADConfig::ADStruct> entry;
    // Takes the first free entry of the kind; an empty id accepts whichever comes first. An id
    // listed twice can therefore serve two units.
    for (const auto& e : adconfig->GetADInfo(type))
        if (e && !e->used && (id.empty() || e->adUnitId == id)) {
            entry = e;
            break;
        }
    if (!entry) return nullptr;
    auto cached = ADTypeCache.find(type);
    if (cached == ADTypeCache.end()) {
        auto it = Units().find("KwBasic.AD." + BaseClassName(type) + "_" + ToString(m_type));
        // A missing factory is cached too, as an empty function, so each kind is looked up once
        // per manager.
        cached = ADTypeCache.emplace(type, it == Units().end() ? UnitFactory() : it->second).first;
    }
    if (!cached->second) return nullptr;
    std::shared_ptr<ADBase> unit = cached->second();
    if (!unit) return nullptr;
    // Kind, manager and entry are filled in before __OnLoad, so the unit can rely on them there.
    unit->Init(type);
    unit->m_mgr = this;
    unit->m_cfg = entry;
    unit->__OnLoad();
    adItems.push_back(unit);
    return unit;
}

void ADMgr::OnUpdate() {
    // Work posted from other threads is handed over first, so the units are stepped after it.
    MSynchronizationContext::Instance().Update();
    for (size_t i = 0; i < adItems.size();) {
        // Unload() only sets a flag; the unit is really unloaded here, outside its own calls. The
        // local pointer keeps it alive through the step, and walking by index stays valid if a new
        // unit is appended meanwhile.
        std::shared_ptr<ADBase> u = adItems[i];
        if (!u || u->__clear) {
            if (u) u->__OnUnLoad();
            adItems.erase(adItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        u->__OnUpdate();
        ++i;
    }
}

void ADMgr::SendStatistic(int state, ADType adtype, const std::string& id) {
    // Adds the network to the unit's report; without a listener the report is dropped.
    if (OnStatistic) OnStatistic(m_type, adtype, id, state);
}

}  // namespace KwBasic::AD
