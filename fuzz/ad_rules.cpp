// The ad rule file as the rule server sends it, and what the ad center does
// with one that parses: it replaces the built-in rules (as a download does),
// then every rule is loaded, answered, played and closed over two stand-in
// networks whose units never leave the process.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ads/ADCenter.h"
#include "ads/ADMgr.h"
#include "engine/Assets.h"
#include "support.h"

namespace {

using namespace KwBasic::AD;

template <class Base>
class QuietUnit : public Base {
  public:
    void __LoadInner() override {}
    void __PlayInner() override {}
};

class ADMgr_TopOn : public ADMgr {};
class ADMgr_Mintegral : public ADMgr {};

// TopOn knows the built-in file's units and the tests' ones; Mintegral two of its own.
const char* const kTopOn = R"({"type": "ADNetworkConfig", "data": {
  "RewardedVideo": [{"adUnitId": "v1"}, {"adUnitId": "v2"}, {"adUnitId": "v3"},
                    {"adUnitId": "b5f1a0c7e2d9a1"}, {"adUnitId": "b5f1a0c7e2d9a2"}],
  "Interstitial": [{"adUnitId": "i1"}],
  "Banner": [{"adUnitId": "b1"}, {"adUnitId": "b5f1a0c7e2d9b1"}],
  "Native": [{"adUnitId": "n1"}]}})";
const char* const kMintegral = R"({"type": "ADNetworkConfig", "data": {
  "RewardedVideo": [{"adUnitId": "m1"}],
  "InterstitialVideo": [{"adUnitId": "m2"}]}})";

template <class Mgr>
void RegisterNetwork(const std::string& name, const char* config) {
    ADMgr::RegisterNetwork<Mgr, QuietUnit>(name);
    std::string text(config);
    fuzz::WriteResource(name + "Config_Android.asset", reinterpret_cast<const uint8_t*>(text.data()),
                        text.size());
}

void EnsureNetworks() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::EnsureRuntime();
    RegisterNetwork<ADMgr_TopOn>("TopOn", kTopOn);
    RegisterNetwork<ADMgr_Mintegral>("Mintegral", kMintegral);
}

// What a center holds after a configuration is in force: live managers only.
void CheckHeld(ADCenter& c) {
    std::set<ADMgr*> live;
    for (auto& [type, rec] : c.admgrDic) live.insert(rec.mgr.get());
    if (live.size() != c.ADMgrs.size()) fuzz::Fail("the manager list and the manager table differ");
    for (ADMgr* m : c.ADMgrs)
        if (!live.count(m)) fuzz::Fail("the manager list holds a manager the table does not");
    for (auto& a : c.ados) {
        if (!a || !a->ADPlayer) fuzz::Fail("a held ad without a unit");
        if (!live.count(a->admgr)) fuzz::Fail("a held ad's manager is gone");
    }
    for (auto& r : c.rules) {
        if (!r || r->Ads.empty()) fuzz::Fail("a rule without ads");
        for (auto& a : r->Ads)
            if (!a || !live.count(a->admgr)) fuzz::Fail("a rule's ad has no live manager");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureNetworks();
    std::shared_ptr<ADCenterConfig> cfg =
        ADCenterConfig::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!cfg) return 0;
    for (const auto& rule : cfg->RuleInfo) (void)rule.Ads.size();

    // Every input starts from fresh network configurations: units mark their entries used.
    engine::Assets::ClearCache();
    {
        ADCenter center(std::nullopt, nullptr);
        center.InitLocalConfig();
        CheckHeld(center);
        center.LoadCfg(cfg);
        if (center.m_cfg != cfg) fuzz::Fail("the parsed configuration is not the one in force");
        CheckHeld(center);
        std::set<int> ids;
        for (const auto& r : center.rules) ids.insert(r->Id);
        for (int id : ids) {
            center.Load(id);
            if (ADRule* r = center.FindRule(id))
                if (!r->Ads.empty() && r->Ads.front()->ADPlayer) r->Ads.front()->ADPlayer->OnLoadOver("");
            center.Play(id);
            center.OnUpdate();
            center.Close(id);
        }
        center.OnUpdate();
        // A second download of the same file keeps what is already made.
        center.LoadCfg(cfg);
        CheckHeld(center);
        center.OnUpdate();
        center.Clear();
        center.OnUpdate();
    }
    return 0;
}
