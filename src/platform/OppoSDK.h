#pragma once
// The one gateway to the quick-game platform: rewarded videos, interstitials,
// banners, native ads, login, the signed user-info request, jumps to other
// games and vibration. It lives on the persistent scene object "OppoSDK",
// whose receivers the platform calls by method name with one string.
//
// The outgoing half goes through IOppoPlatform. The built-in form answers at
// once (every video pays out); a connected SDK installs its own form, which
// registers each callback in the maps below and lets the receivers deliver.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Http.h"
#include "engine/Routine.h"

// Result texts: empty is success, anything else the reason, fit to be shown.
using OppoResult = std::function<void(const std::string& error)>;

struct NativeAdItem {
    std::string adId;
    std::string clickBtnTxt;
    int creativeType = 0;
    std::string desc;
    std::vector<std::string> iconUrlList;
    std::string icon;
    int interactionType = 0;
    std::string logoUrl;
    std::string title;
    std::vector<std::string> imgUrlList;
};

struct NativeAdRes {
    int code = 0;
    std::string msg;
    std::vector<NativeAdItem> adList;
    // Null when the text is not a native-ad record.
    static std::shared_ptr<NativeAdRes> Parse(const std::string& json);
};

using NativeResult = std::function<void(const std::string& error, std::shared_ptr<NativeAdRes> res)>;

class OppoSDK;

// The outgoing operations, as the platform form implements them.
class IOppoPlatform {
  public:
    virtual ~IOppoPlatform() = default;
    virtual void Init(OppoSDK& sdk) = 0;
    virtual void LoadVideo(OppoSDK& sdk, const std::string& id, OppoResult OnLoadOver) = 0;
    virtual void ShowVideo(OppoSDK& sdk, const std::string& id, OppoResult OnShowOver) = 0;
    virtual void LoadInterstitial(OppoSDK& sdk, const std::string& id, float durtime,
                                  OppoResult callback) = 0;
    virtual void ShowInterstitial(OppoSDK& sdk, const std::string& id, OppoResult callback) = 0;
    virtual void LoadBanner(OppoSDK& sdk, const std::string& id, int top, int left, int width, int height,
                            std::function<void()> OnHide) = 0;
    virtual void HideBanner(OppoSDK& sdk, const std::string& id) = 0;
    virtual void LoadNative(OppoSDK& sdk, const std::string& id, NativeResult callback) = 0;
    virtual void ReportNativeShow(OppoSDK& sdk, const std::string& id, const std::string& adId) = 0;
    virtual void ReportNativeClick(OppoSDK& sdk, const std::string& id, const std::string& adId) = 0;
    virtual void JumpToGame(OppoSDK& sdk, const std::string& pkgName, OppoResult OnResult) = 0;
    virtual void VibrateShort(OppoSDK& sdk) = 0;
    // Whether a jump can open another game at all; the more-games icons say
    // "coming soon" rather than tap into nothing when it cannot.
    virtual bool CanJumpToGame() const { return true; }
};

// The form with no SDK behind it: videos, interstitials and jumps answer at
// once with success; banners, native ads and vibration do nothing.
class ImmediateOppoPlatform : public IOppoPlatform {
  public:
    void Init(OppoSDK&) override {}
    void LoadVideo(OppoSDK&, const std::string&, OppoResult OnLoadOver) override;
    void ShowVideo(OppoSDK&, const std::string&, OppoResult OnShowOver) override;
    void LoadInterstitial(OppoSDK&, const std::string&, float, OppoResult callback) override;
    void ShowInterstitial(OppoSDK&, const std::string&, OppoResult callback) override;
    void LoadBanner(OppoSDK&, const std::string&, int, int, int, int, std::function<void()>) override {}
    void HideBanner(OppoSDK&, const std::string&) override {}
    void LoadNative(OppoSDK&, const std::string&, NativeResult) override {}
    void ReportNativeShow(OppoSDK&, const std::string&, const std::string&) override {}
    void ReportNativeClick(OppoSDK&, const std::string& id, const std::string& adId) override;
    void JumpToGame(OppoSDK&, const std::string&, OppoResult OnResult) override;
    void VibrateShort(OppoSDK&) override {}
    bool CanJumpToGame() const override { return false; }  // no platform: nowhere to go
};

class OppoSDK : public engine::Component {
  public:
    // Channel settings (read from the game's settings; AppKey and AppSecret are never logged).
    struct Settings {
        std::string ApkName;
        std::string AppKey;
        std::string AppSecret;
        std::string AppId;
        // host[:port] of the user-info service, over HTTPS; none set, no request is made
        std::string UserInfoHost;
        std::string NATIVE_BANNERID, NATIVE_IMAGEID, VIDEOID, INTERSTITIALID, BANNERID;
        float UserInfoTimeout = 15;  // seconds; the user-info request gives up after this
    };
    // Read on first use under each runtime from settings.json in the data folder
    // (next to the preference store), then STACKGAME_OPPO_<NAME> environment overrides.
    static Settings& settings();
    // settings.json in the data folder; empty while the store is in memory.
    static std::string SettingsPath();
    // The settings from that file (missing: defaults) with the environment on top.
    static Settings ReadSettings(const std::string& file);

    // The single bridge on the persistent object "OppoSDK"; made again if it was destroyed.
    static OppoSDK* Ins();
    // The bridge if it exists, without making one.
    static OppoSDK* Existing();

    // The outgoing form; the immediate one unless a connected SDK installs its own
    // (an installed one lasts as long as its runtime).
    static std::unique_ptr<IOppoPlatform>& Platform();

    std::function<void()> OnUserInfoBack;
    std::string m_token;
    std::map<std::string, std::function<void()>> _bannerCallDic;
    std::map<std::string, OppoResult> _videoCallDic;
    float interstitaltimer = -3.4028235e38f;
    std::map<std::string, OppoResult> _InterstitialCallDic;
    std::map<std::string, NativeResult> _nativeCallDic;
    std::map<std::string, OppoResult> _jumpgameCallDic;

    // Outgoing.
    void Init();
    void LoadVideo(const std::string& id, OppoResult OnLoadOver);
    void ShowVideo(const std::string& id, OppoResult OnShowOver);
    void LoadInterstitial(const std::string& id, float durtime, OppoResult callback);
    void ShowInterstitial(const std::string& id, OppoResult callback);
    void LoadBanner(const std::string& id, int top, int left, int width, int height,
                    std::function<void()> OnHide);
    void HideBanner(const std::string& id);
    void LoadNative(const std::string& id, NativeResult callback);
    void ReportNativeShow(const std::string& id, const std::string& adId);
    void ReportNativeClick(const std::string& id, const std::string& adId);
    void JumpToGame(const std::string& pkgName, OppoResult OnResult);
    void VibrateShort();

    // The screens' rewarded video: load with the configured unit, then show; a
    // failure text of either step is a 2-second tip and nothing is granted.
    static void PlayRewardedVideo(std::function<void()> onWatched);

    // Receivers (the platform calls them through engine::PlatformMessages).
    void OnLoginSuccess(const std::string& arg);
    void OnLoginFail(const std::string& arg);
    void OnBannerClose(const std::string& arg);
    void OnVideoLoad(const std::string& arg);
    void OnVideoErro(const std::string& arg);
    void OnVideoClose(const std::string& arg);
    void OnInterstitiaLoad(const std::string& arg);
    void OnInterstitiaErro(const std::string& arg);
    void OnInterstitiaClose(const std::string& arg);
    void OnNativeLoad(const std::string& arg);
    void OnNativeError(const std::string& arg);
    void OnJumpGameResulte(const std::string& arg);

    // The signed user-info request's parts, public for tests.
    static std::string TimeStampNow();
    static std::string SignText(const std::string& timeStamp, const std::string& token);
    static std::string Sign(const std::string& signText);
    static std::string UserInfoUrl(const std::string& timeStamp, const std::string& token,
                                   const std::string& sign);

    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine UserInfoRoutine();
    std::vector<int> receiverTokens_;
};
