/*
 * Turns a rule configuration into live ads and numbered rules, then routes each load or play
 * request to a rule and its one-result answer back to the center's delegates. The configuration
 * comes from the download addresses, tried in turn, or from the built-in resource when a request
 * arrives before any is in force. LoadCfg reconciles managers and ad wrappers with the new lists
 * and rebuilds the rules. A rule loads its ads together, keeps the first that succeeds in cur and
 * plays that one, so a Load has to succeed before Play. OnUpdate must be called regularly: it
 * steps the managers and picks up finished downloads.
 */
#include "ads/ADCenter.h"

#include <fmt/format.h>

#include "analytics/ICMgr.h"
#include "core/Tracelet.h"
#include "engine/Assets.h"
#include "net/NetSettings.h"

namespace KwBasic::AD {

// ---- wrappers ------------------------------------------------------------------

ADType ADOuterwear::ADType() const {
    // The kind is looked up in the network's configuration by unit id, so it is None until LoadCfg
    // has set admgr.
    return admgr ? admgr->GetADType(ADId()) : ADType::None;
}

void ADOuterwear_Native::Play() {
    // The parent must be in place before the base Play starts the ad. The cast gives null for a
    // player that is not native, which then simply plays.
    if (auto* native = dynamic_cast<ADNative*>(ADPlayer.get()))
        native->windowParent = adcenter ? adcenter->Data_Transform : engine::Ref<engine::Transform>();
    ADOuterwear::Play();
}

// ---- ADRule --------------------------------------------------------------------

void ADRule::Init() {
    // The callbacks are stored in the unit that the rule's ads hold, so strong pointers here would
    // form a cycle and keep both alive. An answer that comes after the rule or the ad is gone is
    // dropped.
    std::weak_ptr<ADRule> self = weak_from_this();
    for (auto& ad : Ads) {
        if (!ad || !ad->ADPlayer) continue;
        std::weak_ptr<ADOuterwear> weakAd = ad;
        ad->ADPlayer->OnLoadOverCall = [self, weakAd](ADBase&, const std::string& error) {
            auto r = self.lock();
            auto a = weakAd.lock();
            if (r && a) r->OnAdLoad(a, error);
        };
        // A unit has one slot for each callback, so the last rule to bind a shared ad receives its
        // answers. The address kept here is only compared in Clear, never followed.
        ad->ADPlayer->loadOwner = this;
        ad->ADPlayer->OnResult = [self, weakAd](const std::string& error) {
            auto r = self.lock();
            auto a = weakAd.lock();
            if (r && a) r->OnAdResult(a, error);
        };
        ad->ADPlayer->resultOwner = this;
    }
}

void ADRule::Load() {
    // Reset before any unit is asked, since an answer given inside Load() goes straight to
    // OnAdLoad. The loop runs over a copy because the result handler may bring in a new
    // configuration, which empties Ads.
    loaded = false;
    cur.reset();
    loadcount = 0;
    // A unit already loaded answers inside its Load(); the first in list order wins.
    std::vector<std::shared_ptr<ADOuterwear>> ads = Ads;
    for (auto& ad : ads)
        if (ad && ad->ADPlayer) ad->ADPlayer->Load();
}

void ADRule::OnAdLoad(const std::shared_ptr<ADOuterwear>& ad, const std::string& error) {
    // One request gives one answer: after a success, or after the last failure, further answers
    // are ignored. With three ads, failures one and two return quietly and the third reports its
    // own error; if the second succeeds instead, it becomes cur at once and the third is ignored.
    if (loaded) return;
    ++loadcount;
    if (!error.empty()) {
        if (loadcount < static_cast<int>(Ads.size())) return;
        loaded = true;
        cur.reset();
        if (OnLoadResult) OnLoadResult(Id, error);
        return;
    }
    loaded = true;
    cur = ad;
    if (OnLoadResult) OnLoadResult(Id, std::string());
}

void ADRule::Play() {
    // The clock is read before the ad starts, so the cool-down counts from the start of the play
    // and applies however the ad ends. With PlayDur 30, a play at second 100 refuses requests
    // until second 130.
    float now = ADBase::Now();
    if (now < nextPlayTime) {
        if (OnPlayResult) OnPlayResult(Id, "ADRule In CD");
        return;
    }
    if (!cur) {
        if (OnPlayResult) OnPlayResult(Id, "ADRule no load");
        return;
    }
    // Set before the ad starts, because OnAdResult discards a result that arrives while the rule
    // is not playing. The local copy keeps the ad alive if such a result resets cur during the
    // call.
    isPlaying = true;
    std::shared_ptr<ADOuterwear> ad = cur;
    ad->Play();
    nextPlayTime = now + PlayDur;
}

void ADRule::OnAdResult(const std::shared_ptr<ADOuterwear>& ad, const std::string& error) {
    // Results count only for the ad this rule has chosen. One that arrives when the rule is not
    // playing uses up the loaded ad without a report, so the next Play needs a new Load.
    if (ad != cur) return;
    if (!isPlaying) {
        cur.reset();
        return;
    }
    // An ad that is still playing stays in cur and can report again; one that has stopped is let
    // go, and the rule must load before it plays again. The error, empty on success, is passed on
    // in both cases.
    if (!ad->IsPlaying()) {
        cur.reset();
        isPlaying = false;
    }
    if (OnPlayResult) OnPlayResult(Id, error);
}

void ADRule::Close() {
    if (!cur) return;
    // cur is dropped only after the ad has closed, so a result given during the call still matches
    // it. Later ones are ignored by OnAdResult.
    std::shared_ptr<ADOuterwear> ad = cur;
    ad->Close();
    cur.reset();
    isPlaying = false;
}

void ADRule::Clear() {
    for (auto& ad : Ads) {
        if (!ad || !ad->ADPlayer) continue;
        // Only this rule's own bindings: an ad shared with a later rule reports to that one.
        if (ad->ADPlayer->loadOwner == this) {
            ad->ADPlayer->OnLoadOverCall = nullptr;
            ad->ADPlayer->loadOwner = nullptr;
        }
        if (ad->ADPlayer->resultOwner == this) {
            ad->ADPlayer->OnResult = nullptr;
            ad->ADPlayer->resultOwner = nullptr;
        }
    }
    Ads.clear();
    isPlaying = false;
    // Marks the load as answered, so OnAdLoad ignores anything that still arrives.
    loaded = true;
    loadcount = 0;
}

// ---- ADCenter ------------------------------------------------------------------

ADCenter::ADCenter(std::optional<std::vector<std::string>> urls, InformationCollection::ICMgr* icmgr,
                   float timeout)
    : cfgurls(std::move(urls)), __icmgr(icmgr), downloadTimeout(timeout) {
    // Without addresses nothing is sent, and the first Load, Play or Close brings in the built-in
    // configuration.
    StartDownload();
}

ADCenter::~ADCenter() {
    // Clearing the rules takes their callbacks off the units, so a unit held elsewhere no longer
    // reports to a rule of this center.
    if (webquest && !webquest->isDone) webquest->Abort();
    webquest.reset();
    for (auto& r : rules)
        if (r) r->Clear();
}

void ADCenter::StartDownload() {
    // The index moves on before the request is sent, so each call tries the next address. With two
    // addresses the second failure finds index 2 and stops.
    if (!cfgurls || curcurindex >= cfgurls->size()) return;
    auto r = std::make_shared<engine::HttpRequest>();
    r->method = engine::HttpRequest::Method::Get;
    r->url = (*cfgurls)[curcurindex];
    r->timeout = downloadTimeout;
    ++curcurindex;
    webquest = r;
    engine::Http::Send(r);
}

void ADCenter::InitLocalConfig() {
    // A configuration already in force, downloaded or built in, is kept. A missing or bad resource
    // ends in an empty configuration, so m_cfg is set and the error is not logged again on every
    // request.
    if (m_cfg) return;
    std::shared_ptr<ADCenterConfig> cfg;
    if (engine::Assets::Exists(localpath)) {
        auto text = engine::Assets::Load<engine::TextAsset>(localpath);
        if (text) cfg = ADCenterConfig::Parse(text->text);
        if (!cfg) Tracelet::LogError("InitLocalConfig bad file:" + localpath, LogHelper::SYS);
    } else {
        Tracelet::LogError("InitLocalConfig NO File:" + localpath, LogHelper::SYS);
    }
    if (!cfg) cfg = std::make_shared<ADCenterConfig>();
    LoadCfg(cfg);
}

void ADCenter::OnStatisticData(ADMgrType net, ADType kind, const std::string& unitId, int state) {
    InformationCollection::ICMgr* icmgr = __icmgr.get();
    if (!icmgr) return;
    icmgr->SendEvent(
        fmt::format("A--D--S+{0}+{1}+{2}+{3}", static_cast<int>(net), static_cast<int>(kind), unitId, state),
        InformationCollection::IcSdkEnum::VUZ);
}

void ADCenter::LoadCfg(std::shared_ptr<ADCenterConfig> cfg) {
    if (!cfg) cfg = std::make_shared<ADCenterConfig>();
    m_cfg = cfg;
    std::map<int, std::shared_ptr<ADOuterwear>> idMap;
    // Id -1 marks a wrapper as not wanted and state false does the same for a manager. The walk
    // below clears the marks of what the new configuration names, and the rest is removed
    // afterwards.
    for (auto& a : ados)
        if (a) a->Id = -1;
    for (auto& [n, rec] : admgrDic) rec.state = false;

    for (const auto& entry : m_cfg->ADInfo) {
        auto found = admgrDic.find(entry.ADMgrType);
        if (found == admgrDic.end()) {
            std::unique_ptr<ADMgr> mgr = ADMgr::Creat(static_cast<ADMgrType>(entry.ADMgrType));
            // A network with no manager ends the walk: later entries are not applied.
            if (!mgr) break;
            mgr->OnStatistic = [this](ADMgrType net, ADType kind, const std::string& id, int state) {
                OnStatisticData(net, kind, id, state);
            };
            // admgrDic owns the manager; ADMgrs holds the plain pointer for OnUpdate and must lose
            // it before the record is erased.
            ADMgrs.push_back(mgr.get());
            found = admgrDic.emplace(entry.ADMgrType, MgrRecord{std::move(mgr), false}).first;
        }
        found->second.state = true;
        ADMgr* mgr = found->second.mgr.get();

        // A unit id names an ad of one network: under another network it is another ad.
        std::shared_ptr<ADOuterwear> ado;
        // A wrapper found here is reused with its unit and load state, and only its Id changes.
        for (auto& a : ados)
            if (a && a->admgr == mgr && a->ADId() == entry.ADId) {
                ado = a;
                break;
            }
        if (ado) {
            ado->Id = entry.Id;
        } else {
            ADType kind = mgr->GetADType(entry.ADId);
            switch (kind) {
                case ADType::RewardedVideo:
                    ado = std::make_shared<ADOuterwear_RewardedVideo>();
                    break;
                case ADType::InterstitialVideo:
                    ado = std::make_shared<ADOuterwear_InterstitialVideo>();
                    break;
                case ADType::Interstitial:
                    ado = std::make_shared<ADOuterwear_Interstitial>();
                    break;
                case ADType::Native:
                    ado = std::make_shared<ADOuterwear_Native>();
                    break;
                case ADType::Banner:
                    ado = std::make_shared<ADOuterwear_Banner>();
                    break;
                case ADType::None:
                    break;
            }
            if (!ado) {
                Tracelet::LogError("NO AD:" + entry.ADId, LogHelper::SYS);
                continue;
            }
            // The manager can refuse, for instance when the entry is already in use. The new
            // wrapper is then dropped before it reaches ados.
            std::shared_ptr<ADBase> unit = mgr->CreatAD(kind, entry.ADId);
            if (!unit) {
                Tracelet::LogError("AD be used:" + entry.ADId, LogHelper::SYS);
                continue;
            }
            ado->adcenter = this;
            ado->Id = entry.Id;
            ado->admgr = mgr;
            ado->Init(unit);
            ados.push_back(ado);
        }
        // For a repeated Id the first entry wins: rules that list it get that ad, and the later
        // one stays only in ados.
        if (idMap.count(entry.Id))
            Tracelet::LogError("adIDic contain:" + std::to_string(entry.Id), LogHelper::SYS);
        else
            idMap[entry.Id] = ado;
    }

    // Wrappers go before managers, because each holds a plain pointer to its manager. The index
    // stays put after an erase, as the next element has moved into its place.
    for (size_t i = 0; i < ados.size();) {
        if (ados[i] && ados[i]->Id != -1) {
            ++i;
            continue;
        }
        if (ados[i]) ados[i]->OnUnload();
        ados.erase(ados.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto it = admgrDic.begin(); it != admgrDic.end();) {
        if (it->second.state) {
            ++it;
            continue;
        }
        ADMgr* mgr = it->second.mgr.get();
        mgr->Clear();
        ADMgrs.erase(std::remove(ADMgrs.begin(), ADMgrs.end(), mgr), ADMgrs.end());
        it = admgrDic.erase(it);
    }

    // Old rules release their units before the new ones bind them. Rules are made afresh, so a
    // running cool-down is not carried over.
    for (auto& r : rules)
        if (r) r->Clear();
    rules.clear();
    for (const auto& rs : m_cfg->RuleInfo) {
        std::vector<std::shared_ptr<ADOuterwear>> ads;
        for (int n : rs.Ads) {
            auto it = idMap.find(n);
            if (it != idMap.end()) ads.push_back(it->second);
        }
        // Ids that match no ad are skipped, and a rule left without ads is not made, so requests
        // for it are answered with "no rule".
        if (ads.empty()) continue;
        auto rule = std::make_shared<ADRule>();
        rule->adcenter = this;
        rule->Id = rs.Id;
        rule->Ads = std::move(ads);
        rule->PlayDur = rs.PlayDur;
        rule->loaded = true;
        rule->OnLoadResult = [this](int id, const std::string& e) {
            // Calling a copy lets the handler change the delegate while it runs.
            Result call = OnLoadResult;
            call(id, e);
        };
        rule->OnPlayResult = [this](int id, const std::string& e) {
            Result call = OnResult;
            call(id, e);
        };
        rules.push_back(rule);
        // Init takes a weak pointer to the rule, so the rule must already be owned by a
        // shared_ptr.
        rule->Init();
    }
}

void ADCenter::OnUpdate() {
    std::vector<ADMgr*> mgrs = ADMgrs;
    for (ADMgr* m : mgrs)
        if (m) m->OnUpdate();
    if (!webquest || !webquest->isDone) return;
    // Taken out first, so the answer is handled once and StartDownload can put the next request in
    // its place. Only a network or HTTP failure moves on to the next address; any received text
    // ends the download, readable or not.
    engine::HttpRequestPtr done = std::move(webquest);
    webquest.reset();
    if (!done->isNetworkError && !done->isHttpError) {
        auto cfg = ADCenterConfig::Parse(done->text());
        // A text that is not a configuration leaves the one in force.
        if (cfg)
            LoadCfg(cfg);
        else
            LogFailureOnce("ad rules", "the downloaded rule file is not a rule configuration");
        return;
    }
    LogFailureOnce("ad rules",
                   done->error.empty() ? "HTTP " + std::to_string(done->responseCode) : done->error);
    StartDownload();
}

ADRule* ADCenter::FindRule(int id) {
    for (auto& r : rules)
        if (r && r->Id == id) return r.get();
    return nullptr;
}

void ADCenter::Load(int ruleid) {
    InitLocalConfig();
    if (ADRule* r = FindRule(ruleid)) {
        // Holds the rule through the call, since a handler that loads a new configuration empties
        // the rules list.
        std::shared_ptr<ADRule> keep = r->shared_from_this();
        keep->Load();
    } else {
        Result call = OnLoadResult;
        call(ruleid, "no rule");
    }
}

void ADCenter::Play(int ruleid) {
    InitLocalConfig();
    if (ADRule* r = FindRule(ruleid)) {
        std::shared_ptr<ADRule> keep = r->shared_from_this();
        keep->Play();
    } else {
        Result call = OnResult;
        call(ruleid, "no rule");
    }
}

void ADCenter::Close(int ruleid) {
    InitLocalConfig();
    if (ADRule* r = FindRule(ruleid)) r->Close();
}

std::shared_ptr<ADOuterwear> ADCenter::GetADOByADId(const std::string& id) {
    // Ids are unique only within a network; if two networks share one, the wrapper created first
    // is returned.
    for (auto& a : ados)
        if (a && a->ADId() == id) return a;
    return nullptr;
}

void ADCenter::Clear() {
    // Managers, rules and m_cfg are left as they are, so it takes another LoadCfg to fill the list
    // again.
    for (auto& a : ados)
        if (a) a->OnUnload();
    ados.clear();
}

// ---- ADPlayHelper ----------------------------------------------------------------

}  // namespace KwBasic::AD
