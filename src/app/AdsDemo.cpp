// The ad center demo (stackgame --demo ads): the real ad center on the
// built-in rule file (or the file named by the "Demo"/"ADRuleFile" setting),
// every configured ad and rule with its state, load and play buttons per rule
// through a play helper, and the last answers. This build ships no ad network:
// the canvas says so, and every request is answered by the center as it is.
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ADCenter.h"
#include "ads/ADMgr.h"
#include "ads/ADPlayHelper.h"
#include "analytics/ICMgr.h"
#include "app/DemoKit.h"
#include "app/DemoScenes.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "net/NetSettings.h"

using namespace engine;
using namespace demokit;
using namespace KwBasic::AD;

namespace {

// Upper limits on the rows shown; BuildAdsDemo makes fewer when the rule file holds less or the
// space runs out.
constexpr size_t kUnitRows = 5;
constexpr size_t kRuleRows = 3;
constexpr size_t kResultRows = 8;

// The rule file the settings name: {"Demo": {"ADRuleFile": "rules.json"}}, relative to the data folder.
std::string RuleFileSetting() {
    // Each step that fails returns an empty string, which BuildAdsDemo reads as "no file set", so
    // a missing or malformed settings file leads to the built-in rules without a message.
    std::string settings = NetSettings::SettingsPath();
    if (settings.empty()) return {};
    std::string error;
    std::optional<std::string> read = engine::files::ReadAll(settings, error);
    if (!read) return {};
    // The last argument turns exceptions off: bad JSON yields a discarded value, for which
    // is_object() is false.
    nlohmann::json j = nlohmann::json::parse(*read, nullptr, false);
    if (!j.is_object() || !j.contains("Demo") || !j["Demo"].is_object()) return {};
    auto it = j["Demo"].find("ADRuleFile");
    if (it == j["Demo"].end() || !it->is_string()) return {};
    std::filesystem::path p = it->get<std::string>();
    // Resolved against the settings file's folder, not the working directory: "rules.json" named
    // in /data/settings.json becomes /data/rules.json.
    if (p.is_relative()) p = std::filesystem::path(settings).parent_path() / p;
    return p.string();
}

// A network with no name is shown by its number, so its ads can still be told apart on screen.
std::string NetworkName(int net) {
    std::string n = ToString(static_cast<ADMgrType>(net));
    return n.empty() ? "网络 " + std::to_string(net) : n;
}

// Gives an empty string for None and for a value outside the enum; UnitState then leaves the kind
// out of its text.
std::string KindName(ADType t) {
    switch (t) {
        case ADType::RewardedVideo:
            return "激励视频";
        case ADType::InterstitialVideo:
            return "插屏视频";
        case ADType::Interstitial:
            return "插屏";
        case ADType::Native:
            return "原生";
        case ADType::Banner:
            return "横幅";
        case ADType::None:
            break;
    }
    return "";
}

struct StateText {
    std::string text;
    Color color;
};

// Owns the ad center and redraws the screen from its state. A button press goes through LoadRule
// or PlayRule to the rule's helper; answers come back through the callbacks set in Wire and Helper
// and end in Note, which lists them. BuildAdsDemo has to set the center and its rules before
// calling Wire, and fill the row lists before the first Show.
class AdsDriver : public Component {
  public:
    std::unique_ptr<ADCenter> center;
    // One helper per rule id, made on first use by Helper. Each is given a raw pointer to the
    // center, so the helpers have to be destroyed before it.
    std::map<int, std::unique_ptr<ADPlayHelper>> helpers;
    std::map<int, std::string> lastLoad;  // rule -> "" (loaded) or the error of its last load answer
    std::string source;                   // where the rules came from

    struct UnitRow {
        Ref<Text> name, state;
    };
    // The row object is kept beside its texts so that Show can hide the whole row, buttons
    // included.
    struct RuleRow {
        Ref<Text> name, state;
        Ref<GameObject> row;
    };
    std::vector<UnitRow> unitRows;
    std::vector<RuleRow> ruleRows;
    std::vector<Ref<Text>> resultRows;
    Ref<Text> more;

    // Subscribes with this component as the owner, the same key OnDestroy uses to unsubscribe. An
    // empty error string means success in both callbacks.
    void Wire() {
        center->OnLoadResult.Add(this, [this](int id, const std::string& e) {
            // Remembered so that RuleState can show why a load failed; a later success overwrites
            // the error with an empty string.
            lastLoad[id] = e;
            Note("规则 " + std::to_string(id) + " 加载：" + (e.empty() ? "成功" : e), e.empty());
        });
        center->OnResult.Add(this, [this](int id, const std::string& e) {
            Note("规则 " + std::to_string(id) + " 播放：" + (e.empty() ? "成功" : e), e.empty());
        });
    }

    ADPlayHelper& Helper(int rule) {
        // Indexing inserts a null pointer for a new rule, and the reference lets the block below
        // fill that same slot.
        auto& h = helpers[rule];
        if (!h) {
            h = std::make_unique<ADPlayHelper>(center.get(), std::vector<int>{rule});
            // Capturing this is sound because the helper belongs to this component and is released
            // in OnDestroy.
            h->OnLoad = [this, rule](const std::string& e) {
                Note("助手 " + std::to_string(rule) + " 加载结果：" + (e.empty() ? "可以播放" : e),
                     e.empty());
            };
            h->OnPlay = [this, rule](const std::string& e) {
                Note("助手 " + std::to_string(rule) + " 播放结果：" + (e.empty() ? "看完了" : e), e.empty());
            };
        }
        return *h;
    }

    void LoadRule(int rule) { Helper(rule).Load(); }
    void PlayRule(int rule) {
        ADPlayHelper& h = Helper(rule);
        // The helper hears answers only while in use, so a play without a load starts one.
        if (!h.useing) h.Load();
        h.Play();
    }

    // Puts the newest line first and drops the oldest beyond the rows on screen: with 8 rows, the
    // ninth answer pushes out the first. Before any result row exists, nothing is kept.
    void Note(const std::string& line, bool ok) {
        results_.push_front({line, ok});
        while (results_.size() > resultRows.size()) results_.pop_back();
        Show();
    }

    // Without a center or rules this returns a shared empty configuration, so callers can loop
    // over it without testing for null.
    const ADCenterConfig& Config() const {
        static const ADCenterConfig empty;
        return center && center->m_cfg ? *center->m_cfg : empty;
    }

    bool HasNetwork(int net) const { return center && center->admgrDic.count(net) > 0; }

    // The order of the tests decides the text: a missing network comes before a missing ad, and
    // playing comes before the load state, so a playing ad reads as playing whatever its load
    // state is.
    StateText UnitState(const ADCenterConfig::ADStruct& entry) const {
        if (!HasNetwork(entry.ADMgrType)) return {"未接入网络", kMuted};
        std::shared_ptr<ADOuterwear> ado = center->GetADOByADId(entry.ADId);
        if (!ado || !ado->ADPlayer) return {"网络里没有这个广告", kBad};
        const ADBase& u = *ado->ADPlayer;
        std::string kind = KindName(u.ADType);
        kind = kind.empty() ? "" : kind + " · ";
        if (u.IsPlaying()) return {kind + "播放中", kBusy};
        switch (u.loadstate) {
            case LoadStateTypt::Loading:
                return {kind + "加载中", kBusy};
            case LoadStateTypt::LoadOver:
                return {kind + "已加载", kGood};
            case LoadStateTypt::NoFile:
                break;
        }
        return {kind + "未加载", kInk};
    }

    // Picks the first state that applies, so the order matters: playing hides a cooldown, and a
    // cooldown with no current ad hides both loading and a failed load.
    StateText RuleState(const ADCenterConfig::RuleStruct& rs) const {
        ADRule* r = center ? center->FindRule(rs.Id) : nullptr;
        if (!r) return {"不可用：没有可用的广告", kMuted};
        // Seconds until the rule may play again; zero or less means no cooldown. The texts round
        // up, so 2.3 shows as 3 and a running cooldown does not show 0.
        float left = r->nextPlayTime - ADBase::Now();
        if (r->isPlaying) return {"播放中", kBusy};
        if (left > 0 && !r->cur)
            return {"冷却中 " + std::to_string(static_cast<int>(std::ceil(left))) + " 秒", kWait};
        // A false value is shown as loading. A true value alone does not mean an ad is ready: that
        // is read from cur below.
        if (!r->loaded) return {"加载中", kBusy};
        auto it = lastLoad.find(rs.Id);
        if (r->cur) {
            if (left > 0)
                return {"已加载 · 冷却中 " + std::to_string(static_cast<int>(std::ceil(left))) + " 秒",
                        kWait};
            return {"已加载", kGood};
        }
        // Reached with no current ad and no load under way. A stored error tells a failed load
        // from a rule that has had no answer yet, or whose last answer was a success.
        if (it != lastLoad.end() && !it->second.empty()) return {"加载失败：" + it->second, kBad};
        return {"未加载", kInk};
    }

    // Rewrites every row from the configuration and the center's present state, so it can be
    // called at any time. Row i always shows entry i of the file, and text references that are
    // gone are skipped.
    void Show() {
        const ADCenterConfig& cfg = Config();
        for (size_t i = 0; i < unitRows.size(); ++i) {
            bool has = i < cfg.ADInfo.size();
            const auto* e = has ? &cfg.ADInfo[i] : nullptr;
            // BuildAdsDemo makes one row even for a file without ads, and that row carries the
            // placeholder.
            if (unitRows[i].name)
                unitRows[i].name->text =
                    has ? "#" + std::to_string(e->Id) + "  " + NetworkName(e->ADMgrType) + "  " + e->ADId
                        : (i == 0 ? "规则文件里没有广告" : "");
            if (unitRows[i].state) {
                StateText s = has ? UnitState(*e) : StateText{"", kInk};
                unitRows[i].state->text = s.text;
                unitRows[i].state->color = s.color;
            }
        }
        // With 7 ads and 5 rows this says 2 are not listed. The comparison also keeps the unsigned
        // subtraction from wrapping when there are fewer ads than rows.
        if (more)
            more->text =
                cfg.ADInfo.size() > unitRows.size()
                    ? "还有 " + std::to_string(cfg.ADInfo.size() - unitRows.size()) + " 个广告没有列出"
                    : "";
        for (size_t i = 0; i < ruleRows.size(); ++i) {
            bool has = i < cfg.RuleInfo.size();
            // Hiding the row takes its buttons away too, so a row without a rule cannot send a
            // request.
            if (ruleRows[i].row) ruleRows[i].row->SetActive(has);
            if (!has) continue;
            const auto& rs = cfg.RuleInfo[i];
            std::string ads;
            for (int a : rs.Ads) ads += (ads.empty() ? "" : ",") + std::to_string(a);
            if (ruleRows[i].name)
                ruleRows[i].name->text = "规则 " + std::to_string(rs.Id) + "  广告 " + ads + "  间隔 " +
                                         std::to_string(static_cast<int>(rs.PlayDur)) + " 秒";
            StateText s = RuleState(rs);
            if (ruleRows[i].state) {
                ruleRows[i].state->text = s.text;
                ruleRows[i].state->color = s.color;
            }
        }
        for (size_t i = 0; i < resultRows.size(); ++i) {
            if (!resultRows[i]) continue;
            bool has = i < results_.size();
            resultRows[i]->text = has ? results_[i].line : (i == 0 ? "还没有请求，点上面的按钮试试" : "");
            resultRows[i]->color = has ? (results_[i].ok ? kGood : kBad) : kMuted;
        }
    }

    // The center runs first, so an answer it gives in this tick is on screen in the same frame.
    // Redrawing each frame also keeps the cooldown seconds counting down.
    void Update() override {
        if (center) center->OnUpdate();
        Show();
    }

    void OnDestroy() override {
        // The order matters: the helpers were built on the center's raw pointer and go first, then
        // the callbacks that capture this component are removed, and the center goes last.
        helpers.clear();
        if (center) {
            center->OnLoadResult.Remove(this);
            center->OnResult.Remove(this);
        }
        center.reset();
    }

  private:
    struct Result {
        std::string line;
        bool ok;
    };
    // Newest first; Note keeps it no longer than the list of result rows.
    std::deque<Result> results_;
};

}  // namespace

// Builds the whole screen: the center and its rules first, then the notice, then the ad, rule and
// answer panels, each placed below the one before. Returns false before creating the canvas when
// there is no font. The driver receives its rows as they are made, and its buttons and texts work
// from them afterwards.
bool BuildAdsDemo() {
    RegisterUIComponents();
    if (!Font::Default()) {
        Debug::LogError("ad demo: no font to draw the texts with");
        return false;
    }
    Transform* root = MakeCanvas("广告中心演示", Hex("#FFE3C4"), Hex("#FFB8A8"));
    auto* driver = root->gameObject()->AddComponent<AdsDriver>();
    // No download here: the rules on screen are the file's.
    driver->center = std::make_unique<ADCenter>(std::nullopt, InformationCollection::ICMgr::Creat());
    std::string notice;
    std::string file = RuleFileSetting();
    if (!file.empty()) {
        std::string error;
        std::optional<std::string> read = engine::files::ReadAll(file, error);
        // An unreadable file and one that Parse rejects both leave this null and share the error
        // branch.
        std::shared_ptr<ADCenterConfig> cfg = read ? ADCenterConfig::Parse(*read) : nullptr;
        if (cfg) {
            driver->center->LoadCfg(cfg);
            driver->source = "规则文件：" + std::filesystem::path(file).filename().string() + "（设置）";
        } else {
            Debug::LogError("ad demo: " + file + " is not a rule file; the built-in rules serve");
            notice = "设置里的规则文件读不出来，改用内置规则。";
        }
    }
    // Covers both cases that lead to the built-in rules: no file set, and a file that was refused.
    if (!driver->center->m_cfg) {
        driver->center->InitLocalConfig();
        driver->source = "规则文件：内置 " + driver->center->localpath;
    }
    driver->Wire();
    // Taken only now, because before the rules are loaded Config() would return the empty
    // configuration.
    const ADCenterConfig& cfg = driver->Config();

    // Which networks the rules need and whether this build has them.
    std::vector<std::string> missing, present;
    // Sorts the networks into two lists, each name once and in order of first use: ads on A, B and
    // A list A and B.
    for (const auto& e : cfg.ADInfo) {
        std::string n = NetworkName(e.ADMgrType);
        auto& into = driver->HasNetwork(e.ADMgrType) ? present : missing;
        if (std::find(into.begin(), into.end(), n) == into.end()) into.push_back(n);
    }
    std::string head, body;
    // A single missing network is enough for the warning, which then names only the missing ones.
    // A file without ads leaves both lists empty and is also not ok, hence the separate text for
    // no names.
    bool ok = missing.empty() && !present.empty();
    if (ok) {
        head = "广告网络已接入";
        for (auto& n : present) body += (body.empty() ? "" : "、") + n;
        body += " 的广告可以加载和播放。";
    } else {
        head = "未接入广告网络";
        std::string names;
        for (auto& n : missing) names += (names.empty() ? "" : "、") + n;
        body = names.empty()
                   ? "规则文件里没有广告。"
                   : "这个版本没有带 " + names + " 的广告 SDK：广告不会加载，请求都会回答“no rule”。";
    }
    if (!notice.empty()) body = notice + body;

    GameObject* np = Box("Notice", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -170}, {980, 210});
    auto* ni = np->AddComponent<Image>();
    ni->sprite = UIShapes::RoundedRect(36, 6, 0.85f);
    ni->type = Image::Type::Sliced;
    ni->color = ok ? Hex("#DFF8E8") : Hex("#FFF1C2");
    ni->raycastTarget = false;
    GameObject* dot = Box("Icon", np->transform(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {78, 0}, {96, 96});
    auto* di = dot->AddComponent<Image>();
    di->sprite = UIShapes::Disc(96, 6, 0.8f);
    di->color = ok ? Hex("#4CC36A") : Hex("#FFC531");
    di->raycastTarget = false;
    GameObject* mark = Box("Mark", dot->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    Text* mt = AddText(mark, ok ? "✓" : "!", 60, Color::white(), TextAnchor::MiddleCenter);
    mt->outlineWidth = 3;
    mt->outlineColor = {0, 0, 0, 0.2f};
    GameObject* nh = Box("NoticeHead", np->transform(), {0, 1}, {1, 1}, {0, 1}, {150, -22}, {-180, 60});
    AddText(nh, head, 44, kInk, TextAnchor::MiddleLeft);
    GameObject* nb = Box("NoticeBody", np->transform(), {0, 1}, {1, 1}, {0, 1}, {150, -84}, {-180, 110});
    AddText(nb, body, 34, kInk, TextAnchor::UpperLeft);

    // The configured ads.
    // Panels as tall as what the file holds (a few rows at most), the answers below take the rest.
    const size_t unitRows = std::clamp<size_t>(cfg.ADInfo.size(), 1, kUnitRows);
    // The minimum of 1 keeps the panel from collapsing; with no rules, Show hides that one row.
    const size_t ruleRows = std::clamp<size_t>(cfg.RuleInfo.size(), 1, kRuleRows);
    // The 64 per row has to match the step in the row loop below. Three ads give 110 + 192 + 40 =
    // 342.
    const float unitsHeight = 110 + 64.0f * static_cast<float>(unitRows) + 40;
    GameObject* up = Panel("Units", root, 410, {980, unitsHeight});
    GameObject* uh = Box("Heading", up->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-80, 60});
    AddText(uh, "广告", 44, kInk, TextAnchor::MiddleLeft);
    GameObject* us = Box("RuleSource", up->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-80, 60});
    AddText(us, driver->source, 32, kMuted, TextAnchor::MiddleRight);
    for (size_t i = 0; i < unitRows; ++i) {
        std::string n = "Unit" + std::to_string(i);
        GameObject* row = Box(n.c_str(), up->transform(), {0, 1}, {1, 1}, {0.5f, 1},
                              {0, -100.0f - 64.0f * static_cast<float>(i)}, {-80, 60});
        GameObject* name = Box("Name", row->transform(), {0, 0}, {0.6f, 1}, {0.5f, 0.5f}, {}, {});
        GameObject* state = Box("State", row->transform(), {0.6f, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
        // Added in file order, since Show matches rows to ads by index.
        driver->unitRows.push_back({AddText(name, "", 36, kInk, TextAnchor::MiddleLeft),
                                    AddText(state, "", 36, kInk, TextAnchor::MiddleRight)});
    }
    GameObject* more = Box("More", up->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 14}, {-80, 40});
    driver->more = AddText(more, "", 30, kMuted, TextAnchor::MiddleLeft);

    // The rules, each with its buttons.
    const float rulesTop = 410 + unitsHeight + 30;
    // The 96 and 190 are repeated in the row positions below and have to change together. Two
    // rules give 96 + 380 + 10 = 486.
    const float rulesHeight = 96 + 190.0f * static_cast<float>(ruleRows) + 10;
    GameObject* rp = Panel("Rules", root, rulesTop, {980, rulesHeight});
    GameObject* rh = Box("Heading", rp->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-80, 60});
    AddText(rh, "规则", 44, kInk, TextAnchor::MiddleLeft);
    for (size_t i = 0; i < ruleRows; ++i) {
        std::string n = "Rule" + std::to_string(i);
        GameObject* row = Box(n.c_str(), rp->transform(), {0, 1}, {1, 1}, {0.5f, 1},
                              {0, -96.0f - 190.0f * static_cast<float>(i)}, {-80, 180});
        GameObject* name = Box("Name", row->transform(), {0, 1}, {0.56f, 1}, {0.5f, 1}, {}, {0, 80});
        GameObject* state = Box("State", row->transform(), {0, 1}, {0.56f, 1}, {0.5f, 1}, {0, -80}, {0, 80});
        AdsDriver::RuleRow rr{AddText(name, "", 38, kInk, TextAnchor::MiddleLeft),
                              AddText(state, "", 38, kInk, TextAnchor::MiddleLeft), row};
        driver->ruleRows.push_back(rr);
        // The 0 is only a filler for a row without a rule, which Show hides. The buttons capture
        // the id by value, so they keep the rule they were built for.
        int rule = i < cfg.RuleInfo.size() ? cfg.RuleInfo[i].Id : 0;
        Button* load = PillButton("Load", row->transform(), {1, 0.5f}, {-300, 0}, {180, 140}, "加载", false);
        load->onClick.Add(driver, [driver, rule] { driver->LoadRule(rule); });
        Button* play = PillButton("Play", row->transform(), {1, 0.5f}, {-95, 0}, {190, 140}, "播放", true);
        play->onClick.Add(driver, [driver, rule] { driver->PlayRule(rule); });
    }

    // The last answers, newest on top.
    const float resultsTop = rulesTop + rulesHeight + 30;
    // The panel fills what is left down to 1880. With the full 5 ads and 3 rules it starts at 1616
    // and is 264 high, so the height stays positive for every allowed row count.
    const float resultsHeight = 1880 - resultsTop;
    GameObject* lp = Panel("Results", root, resultsTop, {980, resultsHeight});
    GameObject* lh = Box("Heading", lp->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-80, 60});
    AddText(lh, "最近的结果", 44, kInk, TextAnchor::MiddleLeft);
    // Rows of 52 after 110 for the heading and margins. A height of 264 gives 2 rows; one ad and
    // one rule leave 900, room for 15, which is cut to 8.
    const size_t resultRows =
        std::clamp<size_t>(static_cast<size_t>((resultsHeight - 110) / 52), 2, kResultRows);
    for (size_t i = 0; i < resultRows; ++i) {
        std::string n = "Result" + std::to_string(i);
        GameObject* row = Box(n.c_str(), lp->transform(), {0, 1}, {1, 1}, {0.5f, 1},
                              {0, -96.0f - 52.0f * static_cast<float>(i)}, {-80, 50});
        driver->resultRows.push_back(AddText(row, "", 34, kMuted, TextAnchor::MiddleLeft));
    }
    // The texts were created empty, so this fills them before the first Update.
    driver->Show();
    return true;
}
