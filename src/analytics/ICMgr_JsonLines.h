#pragma once
// The analytics adapter a QA person or a designer reads after a session: every
// event it gets is appended as one JSON object on its own line to a file in
// the data folder (beside the preference store).
#include <memory>
#include <string>

#include "analytics/ICMgr.h"
#include "engine/Files.h"

namespace InformationCollection {

class ICJsonLinesConfig : public ICConfigBase {
  public:
    // A plain file name inside the data folder; anything with a folder part is refused.
    std::string fileName = "analytics.jsonl";
    // The service flag the adapter answers to (0: only events sent to All).
    int flag = 0;
    std::string IcMgrPath() const override { return "InformationCollection.ICMgr_JsonLines"; }
    template <class F>
    static void Reflect(F& f) {
        f.Field("isEnabled", &ICJsonLinesConfig::isEnabled);
        f.Field("fileName", &ICJsonLinesConfig::fileName);
        f.Field("flag", &ICJsonLinesConfig::flag);
    }
};

class ICMgr_JsonLines : public ICMgrBase {
  public:
    IcSdkEnum GetIcSdkEnum() override { return flag_; }
    // Opens (appending) the file in the data folder; with no data folder (an
    // in-memory store) or a refused name the adapter writes nothing and says so once.
    void Init(ICConfigBase& config) override;
    void SendEvent(const std::string& key) override;
    void SendEvent(const std::string& key, const std::string& value) override;
    void SendEvent(const std::string& eventName, const EventDict& dict) override;
    void BuyEvent(const std::string& commodityName, float price, CurrencyEnum currencyEnum) override;
    void Close() override;

    // The file being written, empty when none.
    const std::string& Path() const { return path_; }
    // The data folder: the preference store's, empty for an in-memory store.
    static std::string DataFolder();

  private:
    void Write(const std::string& kind, nlohmann::json fields);
    IcSdkEnum flag_ = IcSdkEnum::All;
    std::string path_;
    std::unique_ptr<engine::files::AppendFile> out_;
    bool failed_ = false;
};

}  // namespace InformationCollection
