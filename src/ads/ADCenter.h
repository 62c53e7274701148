#pragma once
// The in-house ad center: reads a rule configuration (downloaded, or the
// built-in "ADRuleCfg_Android"), keeps the configured ads of every network and
// the numbered rules over them, and answers one result per load or play request.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ADCenterConfig.h"
#include "ads/ADMgr.h"
#include "ads/ADOuterwear.h"
#include "analytics/ICMgr.h"
#include "core/GameServices.h"
#include "engine/Delegate.h"
#include "engine/Http.h"
#include "engine/Transform.h"

namespace KwBasic::AD {

class ADCenter;

class ADRule : public std::enable_shared_from_this<ADRule> {
  public:
    std::function<void(int, const std::string&)> OnPlayResult;
    std::function<void(int, const std::string&)> OnLoadResult;
    ADCenter* adcenter = nullptr;
    int Id = 0;
    std::vector<std::shared_ptr<ADOuterwear>> Ads;
    float PlayDur = 0;
    float nextPlayTime = 0;
    bool isPlaying = false;
    bool loaded = true;
    int loadcount = 0;
    std::shared_ptr<ADOuterwear> cur;

    void Init();
    void Load();
    void Play();
    void Close();
    void Clear();

  private:
    void OnAdLoad(const std::shared_ptr<ADOuterwear>& ad, const std::string& error);
    void OnAdResult(const std::shared_ptr<ADOuterwear>& ad, const std::string& error);
};

class ADCenter : public IAdCenter {
  public:
    using Result = engine::Delegate<void(int ruleId, const std::string& error)>;
    Result OnResult;
    Result OnLoadResult;
    std::vector<ADMgr*> ADMgrs;
    struct MgrRecord {
        std::unique_ptr<ADMgr> mgr;
        bool state = false;
    };
    std::map<int, MgrRecord> admgrDic;
    engine::Ref<engine::Transform> Data_Transform;
    std::vector<std::shared_ptr<ADOuterwear>> ados;
    std::vector<std::shared_ptr<ADRule>> rules;
    std::shared_ptr<ADCenterConfig> m_cfg;
    std::optional<std::vector<std::string>> cfgurls;
    std::string localpath = "ADRuleCfg_Android";
    size_t curcurindex = 0;
    engine::HttpRequestPtr webquest;
    engine::Ref<InformationCollection::ICMgr> __icmgr;  // reads as none once its object is gone
    float downloadTimeout = 10;                         // seconds per address

    // `timeout`: seconds each download address gets.
    ADCenter(std::optional<std::vector<std::string>> urls, InformationCollection::ICMgr* icmgr,
             float timeout = 10);
    ~ADCenter() override;

    void InitLocalConfig();
    void LoadCfg(std::shared_ptr<ADCenterConfig> cfg);
    void OnUpdate();
    void Load(int ruleid);
    void Play(int ruleid);
    void Close(int ruleid);
    std::shared_ptr<ADOuterwear> GetADOByADId(const std::string& id);
    void Clear();
    ADRule* FindRule(int id);

    void Poll() override { OnUpdate(); }

  private:
    void StartDownload();
    void OnStatisticData(ADMgrType net, KwBasic::AD::ADType kind, const std::string& unitId, int state);
};

}  // namespace KwBasic::AD
