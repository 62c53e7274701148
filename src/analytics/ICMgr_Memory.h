#pragma once
// An analytics adapter that keeps every event it gets in memory: for tests and
// for the developer's demo, which show what reached which service.
#include <string>
#include <vector>

#include "analytics/ICMgr.h"

namespace InformationCollection {

class ICMemoryConfig : public ICConfigBase {
  public:
    int flag = 0;  // the service flag this adapter stands for
    std::string IcMgrPath() const override { return "InformationCollection.ICMgr_Memory"; }
    template <class F>
    static void Reflect(F& f) {
        f.Field("isEnabled", &ICMemoryConfig::isEnabled);
        f.Field("flag", &ICMemoryConfig::flag);
    }
};

class ICMgr_Memory : public ICMgrBase {
  public:
    // One line per call: "key:K", "value:K=V", "dict:E{a=1,b=2}", "buy:N 1.5 CNY", plus
    // "init", "close", "pause:1"/"pause:0"; updates are only counted.
    std::vector<std::string> calls;
    long updates = 0;
    IcSdkEnum flag = IcSdkEnum::All;

    IcSdkEnum GetIcSdkEnum() override { return flag; }
    void Init(ICConfigBase& config) override;
    void SendEvent(const std::string& key) override { calls.push_back("key:" + key); }
    void SendEvent(const std::string& key, const std::string& value) override {
        calls.push_back("value:" + key + "=" + value);
    }
    void SendEvent(const std::string& eventName, const EventDict& dict) override;
    void BuyEvent(const std::string& commodityName, float price, CurrencyEnum currencyEnum) override;
    void OnUpdate() override { ++updates; }
    void Close() override { calls.push_back("close"); }
    void OnApplicationPause(bool pauseStatus) override {
        calls.push_back(pauseStatus ? "pause:1" : "pause:0");
    }
};

// Registers the adapters and configuration records this folder ships; safe to call again.
void RegisterBuiltInAdapters();

}  // namespace InformationCollection
