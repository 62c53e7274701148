#pragma once
// Information collection: every event fans out to the analytics services the
// game is configured with, each behind an adapter. Which adapters exist is
// decided by the configuration records under Resources/InformationCollection;
// each record names its adapter class, found through a registry of factories.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"

namespace InformationCollection {

// The analytics services, as flags.
enum class IcSdkEnum : int {
    All = 0,
    VUZ = 1,
    AppsFlyer = 2,
    FacebookAnalytics = 4,
    TalkingData = 8,
    AppsFlyerProcessing = 16,
    DezozIrudu = 32,
    Adjust = 64,
    TalkingDataGame = 128,
    TalkingDataApp = 256,
    Tenjin = 512,
    GameAnalytics = 1024,
    Umeng = 2048,
};
constexpr IcSdkEnum operator|(IcSdkEnum a, IcSdkEnum b) {
    return static_cast<IcSdkEnum>(static_cast<int>(a) | static_cast<int>(b));
}

enum class CurrencyEnum : int { USD = 0, CNY = 1, EUR = 2 };
const char* ToString(CurrencyEnum c);

// One configuration record per service.
class ICConfigBase : public engine::ScriptableObject {
  public:
    bool isEnabled = false;
    // The full class name of the adapter that serves this record.
    virtual std::string IcMgrPath() const = 0;
};

using EventDict = std::map<std::string, std::string>;

// An adapter of one analytics service.
class ICMgrBase {
  public:
    virtual ~ICMgrBase() = default;
    virtual IcSdkEnum GetIcSdkEnum() = 0;
    virtual void Init(ICConfigBase& config) = 0;
    virtual void SendEvent(const std::string& key) = 0;
    virtual void SendEvent(const std::string& key, const std::string& value) = 0;
    virtual void SendEvent(const std::string& eventName, const EventDict& dict) = 0;
    virtual void BuyEvent(const std::string& /*commodityName*/, float /*price*/,
                          CurrencyEnum /*currencyEnum*/) {}
    virtual void OnUpdate() {}
    virtual void Close() {}
    virtual void OnApplicationPause(bool /*pauseStatus*/) {}
};

// Adapter classes by full name. The built-in ones are registered by ICMgr::Init.
using AdapterFactory = std::function<std::unique_ptr<ICMgrBase>()>;
void RegisterAdapter(const std::string& fullName, AdapterFactory factory);
// The adapter made by that name's factory, or null when no class has the name.
std::unique_ptr<ICMgrBase> CreateInstance(const std::string& fullName);

class ICMgr : public engine::Component {
  public:
    enum class FunctionStructEnum : int {
        SendEvent_KEY = 0,
        SendEvent_KEY_VALUE = 1,
        SendEvent_DICT = 2,
        BuyEvent = 3
    };
    // One event on its way to the adapters.
    struct FunctionStruct {
        FunctionStructEnum kind = FunctionStructEnum::SendEvent_KEY;
        IcSdkEnum icSdkEnum = IcSdkEnum::All;
        std::string key;
        std::string value;
        std::string eventName;
        EventDict dict;
        std::string commodityName;
        float price = 0;
        CurrencyEnum currencyEnum = CurrencyEnum::USD;
    };

    // The live adapters in creation order.
    std::vector<std::unique_ptr<ICMgrBase>> ICBases;

    // The single manager on the persistent object "ICMgr"; made (and initialised) on first call.
    static ICMgr* Creat();
    // The manager if one exists.
    static ICMgr* Existing();

    // Reads the records of Resources/InformationCollection and makes an adapter for every enabled one.
    void Init();
    // Adds an adapter made elsewhere (after Init's own), and initialises it with `config`.
    void AddAdapter(std::unique_ptr<ICMgrBase> adapter, ICConfigBase& config);

    void SendEvent(const std::string& key, IcSdkEnum icSdkEnum);
    void SendEvent(const std::string& key, const std::string& value, IcSdkEnum icSdkEnum);
    void SendEvent(const std::string& eventName, const EventDict& dict, IcSdkEnum icSdkEnum);
    void BuyEvent(const std::string& commodityName, float price, IcSdkEnum icSdkEnum,
                  CurrencyEnum currencyEnum);
    void Close();
    // The window went to the background or came back: every adapter hears it.
    void OnApplicationPause(bool pauseStatus) override;

    void Update() override;
    void OnDestroy() override;

  private:
    void FiltrationSdk(const FunctionStruct& fs);
    bool closed_ = false;
};

}  // namespace InformationCollection
