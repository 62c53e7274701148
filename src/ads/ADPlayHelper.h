#pragma once
// Chains rules into one play request: the main rule first, then the follow-ups
// that OnCheck allows, one at a time; one load and one play result for the caller.
#include <functional>
#include <string>
#include <vector>

#include "ads/ADCenter.h"

namespace KwBasic::AD {

class ADPlayHelper {
  public:
    ADCenter* m_adcenter = nullptr;
    std::vector<int> m_ruleids;
    bool useing = false;
    std::function<void(const std::string&)> OnLoad;
    std::function<void(const std::string&)> OnPlay;
    std::function<bool(int index)> OnCheck;

    ADPlayHelper(ADCenter* adcenter, std::vector<int> ruleids)
        : m_adcenter(adcenter), m_ruleids(std::move(ruleids)) {}
    ~ADPlayHelper() { Release(); }
    ADPlayHelper(const ADPlayHelper&) = delete;
    ADPlayHelper& operator=(const ADPlayHelper&) = delete;

    void Load();
    void Play();
    void Release();

  private:
    void OnLoadResult(int ruleId, const std::string& error);
    void OnPlayResult(int ruleId, const std::string& error);
    void Finish(const std::string& error);
};

}  // namespace KwBasic::AD
