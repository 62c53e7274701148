#pragma once
// The rule configuration (JSON) and the per-network unit configuration.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/ADTypes.h"
#include "engine/Assets.h"

namespace KwBasic::AD {

struct ADCenterConfig {
    struct ADStruct {
        int Id = 0;
        int ADMgrType = 0;
        std::string ADId;
        template <class F>
        static void Reflect(F& f) {
            f.Field("Id", &ADStruct::Id);
            f.Field("ADMgrType", &ADStruct::ADMgrType);
            f.Field("ADId", &ADStruct::ADId);
        }
    };
    struct RuleStruct {
        int Id = 0;
        std::vector<int> Ads;
        float PlayDur = 0;
        template <class F>
        static void Reflect(F& f) {
            f.Field("Id", &RuleStruct::Id);
            f.Field("Ads", &RuleStruct::Ads);
            f.Field("PlayDur", &RuleStruct::PlayDur);
        }
    };
    std::vector<ADStruct> ADInfo;
    std::vector<RuleStruct> RuleInfo;
    template <class F>
    static void Reflect(F& f) {
        f.Field("ADInfo", &ADCenterConfig::ADInfo);
        f.Field("RuleInfo", &ADCenterConfig::RuleInfo);
    }

    void SetValue(const ADCenterConfig& d) {
        ADInfo = d.ADInfo;
        RuleInfo = d.RuleInfo;
    }
    // Null when the text is not a configuration; missing lists count as empty.
    static std::shared_ptr<ADCenterConfig> Parse(const std::string& text);
};

// One network's unit entries by kind, loaded from the resource "<Network>Config_Android".
class ADConfig : public engine::ScriptableObject {
  public:
    struct ADStruct {
        std::string adUnitId;
        bool used = false;  // given to a unit already; cleared when that unit unloads
        template <class F>
        static void Reflect(F& f) {
            f.Field("adUnitId", &ADStruct::adUnitId);
            f.Field("used", &ADStruct::used);
        }
    };
    using Entries = std::vector<std::shared_ptr<ADStruct>>;
    virtual Entries& GetADInfo(ADType type) = 0;
};

// The network configuration every network can use: unit ids per kind.
// {"type": "ADNetworkConfig", "data": {"RewardedVideo": [{"adUnitId": "u1"}], "Banner": [...]}}
class ADNetworkConfig : public ADConfig {
  public:
    std::vector<ADStruct> RewardedVideo, InterstitialVideo, Interstitial, Native, Banner;
    Entries& GetADInfo(ADType type) override;
    template <class F>
    static void Reflect(F& f) {
        f.Field("RewardedVideo", &ADNetworkConfig::RewardedVideo);
        f.Field("InterstitialVideo", &ADNetworkConfig::InterstitialVideo);
        f.Field("Interstitial", &ADNetworkConfig::Interstitial);
        f.Field("Native", &ADNetworkConfig::Native);
        f.Field("Banner", &ADNetworkConfig::Banner);
    }

  private:
    // Shared entries, made from the lists on first use, so units can hold and mark them.
    std::map<ADType, Entries> entries_;
};

void RegisterADRecords();

}  // namespace KwBasic::AD
