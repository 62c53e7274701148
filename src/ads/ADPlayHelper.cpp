/*
 * Runs a list of rules as one request by listening to the ad center's events. Load subscribes and
 * asks for every rule, Play starts the first, and each play result then picks the next allowed
 * rule until Finish unsubscribes and reports. The first rule alone decides the load answer.
 */
#include "ads/ADPlayHelper.h"

namespace KwBasic::AD {

void ADPlayHelper::Load() {
    if (useing || !m_adcenter) return;
    useing = true;
    m_adcenter->OnLoadResult.Add(this, &ADPlayHelper::OnLoadResult);
    m_adcenter->OnResult.Add(this, &ADPlayHelper::OnPlayResult);
    // The copy keeps this loop valid if a callback raised during a load changes m_ruleids.
    std::vector<int> ids = m_ruleids;
    for (int id : ids) m_adcenter->Load(id);
}

void ADPlayHelper::Play() {
    if (m_adcenter && !m_ruleids.empty()) m_adcenter->Play(m_ruleids.front());
}

void ADPlayHelper::Release() {
    if (!useing) return;
    useing = false;
    if (m_adcenter) {
        m_adcenter->OnLoadResult.Remove(this, &ADPlayHelper::OnLoadResult);
        m_adcenter->OnResult.Remove(this, &ADPlayHelper::OnPlayResult);
    }
}

void ADPlayHelper::OnLoadResult(int ruleId, const std::string& error) {
    if (!useing || m_ruleids.empty() || ruleId != m_ruleids.front()) return;
    // Released before the callback, so that OnLoad may call Load again.
    if (!error.empty()) Release();
    if (OnLoad) OnLoad(error);
}

void ADPlayHelper::Finish(const std::string& error) {
    Release();
    if (OnPlay) OnPlay(error);
}

void ADPlayHelper::OnPlayResult(int ruleId, const std::string& error) {
    if (!useing) return;
    size_t j = 0;
    while (j < m_ruleids.size() && m_ruleids[j] != ruleId) ++j;
    if (j == m_ruleids.size()) return;  // not one of ours
    // With rules 10, 20, 30 an error from 10 ends the chain with that error, while any result from
    // 30 ends it as a success.
    if (j == 0 && !error.empty()) return Finish(error);
    if (j != 0 && j + 1 == m_ruleids.size()) return Finish(std::string());
    for (size_t k = j + 1; k < m_ruleids.size(); ++k) {
        if (!OnCheck || OnCheck(static_cast<int>(k))) {
            m_adcenter->Play(m_ruleids[k]);
            return;
        }
    }
    Finish(std::string());
}

}  // namespace KwBasic::AD
