#pragma once
// An ad unit of one network: its load and play states, the hung-load give-up,
// the reload after each close, the banner and native refresh, statistics, and
// play results delivered on the main thread. Network code derives from the
// kind bases and implements __LoadInner and __PlayInner, calling back into
// OnLoadOver, OnShow, OnShowFail, OnClose (and PlayResult for videos).
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "ads/ADCenterConfig.h"
#include "ads/ADTypes.h"
#include "ads/DalayDo.h"
#include "engine/Transform.h"

namespace KwBasic::AD {

class ADMgr;

enum class LoadStateTypt : int { NoFile = 0, Loading = 1, LoadOver = 2 };
enum class PlayStateTypt : int { NoPlay = 0, Playing = 1 };

class ADBase : public std::enable_shared_from_this<ADBase> {
  public:
    static constexpr float LoadOutTime = 600.0f;

    virtual ~ADBase() = default;

    std::unique_ptr<DalayDo> dalaydo;
    // Play result; bound by the owning rule (owner says which rule bound it).
    std::function<void(const std::string& error)> OnResult;
    std::function<void(ADBase& ad, const std::string& error)> OnLoadOverCall;
    const void* resultOwner = nullptr;
    const void* loadOwner = nullptr;
    ADMgr* m_mgr = nullptr;
    std::shared_ptr<ADConfig::ADStruct> m_cfg;
    LoadStateTypt loadstate = LoadStateTypt::NoFile;
    PlayStateTypt playstate = PlayStateTypt::NoPlay;
    float loadTimer = 0;
    KwBasic::AD::ADType ADType = ADType::None;
    bool __clear = false;

    bool CanPlay() const { return loadstate == LoadStateTypt::LoadOver; }
    bool IsPlaying() const { return playstate == PlayStateTypt::Playing; }
    std::string Id() const { return m_cfg ? m_cfg->adUnitId : std::string(); }

    void Init(KwBasic::AD::ADType type) { ADType = type; }
    void Load();
    void Play();
    void Unload() { __clear = true; }

    // Called once by the manager after creation.
    virtual void __OnLoad();
    virtual void __OnLoadBefore() {}
    virtual void __OnUpdate();
    virtual void __OnUnLoad();
    virtual void __LoadInner() = 0;
    virtual void __PlayInner() = 0;
    // Network answers.
    virtual void OnLoadOver(const std::string& error);
    virtual void OnClose();
    virtual void OnShow() {}
    virtual void OnShowFail(const std::string& error);

    // Real seconds since start, the clock of load time-outs and rule cool-downs.
    static float Now();

  protected:
    void SendStatistic(int state);
    // Statistic 3 for a success, then the result on the main thread.
    void __SendResult(const std::string& error);
};

class ADRewardedVideo : public ADBase {
  public:
    bool _complete = false;
    // Whether the video was watched to the end (network code).
    void PlayResult(bool complete) { _complete = complete; }
    void OnClose() override;
};

class ADInterstitialVideo : public ADBase {
  public:
    void OnClose() override;
};

class ADInterstitial : public ADBase {
  public:
    void OnClose() override;
};

// Banners and native ads refresh themselves while shown.
class ADRefreshing : public ADBase {
  public:
    float minSwithDur = 10;
    float swithTimer = 0;
    void OnClose() override;
    void OnShow() override;
    void OnLoadOver(const std::string& error) override;
    void __OnUpdate() override;
    virtual void RefreshAD() { Play(); }
    void Close() { OnClose(); }
};

class ADBanner : public ADRefreshing {};

class ADNative : public ADRefreshing {
  public:
    engine::Ref<engine::Transform> windowParent;
};

}  // namespace KwBasic::AD
