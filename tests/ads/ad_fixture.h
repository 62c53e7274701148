// A network for the ad center's tests: "TopOn" with one unit class per kind
// whose network side is the test itself (it notes load and play requests and
// the test answers through the unit's hooks), its unit configuration in an
// asset folder of the test's own, and an analytics adapter that keeps events.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ads/ADCenter.h"
#include "ads/ADMgr.h"
#include "analytics/ICMgr.h"
#include "analytics/ICMgr_Memory.h"
#include "core/Tracelet.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "support/TestServer.h"
#include "support/case_name.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

namespace adtest {

using namespace KwBasic::AD;

// What the network was asked to do, in order: "load:<id>", "play:<id>".
inline std::vector<std::string>& NetworkCalls() {
    static std::vector<std::string> calls;
    return calls;
}

template <class Base>
class TestUnit : public Base {
  public:
    void __LoadInner() override { NetworkCalls().push_back("load:" + this->Id()); }
    void __PlayInner() override { NetworkCalls().push_back("play:" + this->Id()); }
};

class ADMgr_TopOn : public ADMgr {};

inline void RegisterTestNetwork() {
    ADMgr::RegisterNetwork<ADMgr_TopOn, TestUnit>("TopOn");
}

// The unit ids the test network knows: v1 v2 v3 videos, i1 an interstitial, b1 a banner, n1 a native ad.
inline const char* kTopOnConfig = R"({"type": "ADNetworkConfig", "data": {
  "RewardedVideo": [{"adUnitId": "v1"}, {"adUnitId": "v2"}, {"adUnitId": "v3"}],
  "Interstitial": [{"adUnitId": "i1"}],
  "Banner": [{"adUnitId": "b1"}],
  "Native": [{"adUnitId": "n1"}]}})";

class AdTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        NetworkCalls().clear();
        RegisterTestNetwork();
        ASSERT_FALSE(dir_.empty()) << "no scratch folder";
        std::filesystem::create_directories(dir_ + "/Resources");
        std::ofstream(dir_ + "/Resources/TopOnConfig_Android.asset") << kTopOnConfig;
        engine::Assets::AddRoot(dir_);
        InformationCollection::RegisterBuiltInAdapters();
        icmgr_ = InformationCollection::ICMgr::Creat();
        auto adapter = std::make_unique<InformationCollection::ICMgr_Memory>();
        vuz_ = adapter.get();
        InformationCollection::ICMemoryConfig cfg;
        cfg.flag = static_cast<int>(InformationCollection::IcSdkEnum::VUZ);
        icmgr_->AddAdapter(std::move(adapter), cfg);
        vuz_->calls.clear();
    }
    // A center with no download and the given rule configuration in force.
    std::unique_ptr<ADCenter> Center(const std::string& json) {
        auto c = std::make_unique<ADCenter>(std::nullopt, icmgr_);
        auto cfg = ADCenterConfig::Parse(json);
        EXPECT_TRUE(cfg) << json;
        c->LoadCfg(cfg);
        c->OnLoadResult.Add(this, [this](int id, const std::string& e) {
            loads.push_back(std::to_string(id) + (e.empty() ? ":ok" : ":" + e));
        });
        c->OnResult.Add(this, [this](int id, const std::string& e) {
            plays.push_back(std::to_string(id) + (e.empty() ? ":ok" : ":" + e));
        });
        return c;
    }
    // A center whose one rule `rule` plays the one unit `id`.
    std::unique_ptr<ADCenter> OneUnitCenter(const std::string& id, int rule) {
        return Center(R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": ")" + id +
                      R"("}], "RuleInfo": [{"Id": )" + std::to_string(rule) + R"(, "Ads": [1]}]})");
    }
    static ADBase* Unit(ADCenter& c, const std::string& id) {
        auto ado = c.GetADOByADId(id);
        return ado ? ado->ADPlayer.get() : nullptr;
    }
    // Unit `id` has its ad, then `rule` loads and plays it; null when there is no such unit.
    static ADBase* LoadAndPlay(ADCenter& c, const std::string& id, int rule) {
        ADBase* u = Unit(c, id);
        if (!u) return nullptr;
        u->OnLoadOver("");
        c.Load(rule);
        c.Play(rule);
        return u;
    }
    // n frames, the center updated after each (as the game root does).
    static void Run(ADCenter& c, int n) {
        for (int i = 0; i < n; ++i) {
            engine::Scene::Current().Step(testsupport::kFrame);
            c.OnUpdate();
        }
    }
    static void RunSeconds(ADCenter& c, float s) { Run(c, static_cast<int>(s / testsupport::kFrame + 0.5f)); }
    // The ad statistic lines the VUZ adapter got.
    std::vector<std::string> Stats() const {
        std::vector<std::string> out;
        for (auto& l : vuz_->calls)
            if (l.rfind("key:A--D--S+", 0) == 0) out.push_back(l.substr(4));
        return out;
    }

    std::vector<std::string> loads, plays;
    testsupport::ScratchDir scratch_{"adtest"};
    const std::string dir_ = scratch_.path().string();
    InformationCollection::ICMgr* icmgr_ = nullptr;
    InformationCollection::ICMgr_Memory* vuz_ = nullptr;
};

// Log lines on a channel while the fixture lives.
struct LogCapture {
    std::vector<std::string> lines;
    int token;
    explicit LogCapture(uint32_t mask = LogHelper::ALLLOG) {
        Tracelet::SetLogActive(mask);
        token = engine::Debug::AddLogHandler(
            [this](const std::string& c, const std::string&, engine::LogType) { lines.push_back(c); });
    }
    ~LogCapture() {
        engine::Debug::RemoveLogHandler(token);
        Tracelet::SetLogActive(0);
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace adtest
