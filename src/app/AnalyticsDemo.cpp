// The analytics demo (stackgame --demo analytics): the game's statistics
// events on buttons, sent through the real analytics manager to an in-memory
// adapter per service flag and the JSON-lines file in the data folder, with
// the last events listed by what reached which adapter.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "analytics/ICMgr.h"
#include "analytics/ICMgr_JsonLines.h"
#include "analytics/ICMgr_Memory.h"
#include "analytics/StatisticsManager.h"
#include "app/DemoKit.h"
#include "app/DemoScenes.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace engine;
using namespace demokit;
namespace IC = InformationCollection;

namespace {

// How far an adapter has got: memory adapters by their call list, the file by its size.
struct Mark {
    // Borrowed from the manager's list and not owned. Marks last for a single Record call, so the
    // adapter has to stay in ICBases while the send runs.
    IC::ICMgrBase* adapter = nullptr;
    size_t count = 0;
};

// Tells adapters apart by their dynamic type, and in-memory ones further by flag. A flag that is
// neither VUZ nor TalkingData falls through to the label for everything.
std::string AdapterName(IC::ICMgrBase* a) {
    if (auto* m = dynamic_cast<IC::ICMgr_Memory*>(a))
        return m->flag == IC::IcSdkEnum::VUZ           ? "内存·VUZ"
               : m->flag == IC::IcSdkEnum::TalkingData ? "内存·TalkingData"
                                                       : "内存·全部";
    if (dynamic_cast<IC::ICMgr_JsonLines*>(a)) return "JSON 文件";
    return "其他";
}

// Gives a number to compare with an earlier one from the same adapter: recorded calls for a memory
// adapter, bytes on disk for the file. The two units are not comparable with each other. An
// adapter of another type stays at 0, so Record will not list it as reached.
size_t Progress(IC::ICMgrBase* a) {
    if (auto* m = dynamic_cast<IC::ICMgr_Memory*>(a)) return m->calls.size();
    if (auto* j = dynamic_cast<IC::ICMgr_JsonLines*>(a)) {
        // With the error_code overload a file that does not exist yet gives 0 instead of an
        // exception, so the first write to it shows up as a move from 0 to its size.
        std::error_code ec;
        if (j->Path().empty()) return 0;
        auto size = std::filesystem::file_size(j->Path(), ec);
        return ec ? 0 : static_cast<size_t>(size);
    }
    return 0;
}

// Holds the demo's state for the button handlers. Each handler goes through Record, which measures
// the adapters around the send, puts a line at the front of log_ and calls Show to redraw.
class AnalyticsDriver : public Component {
  public:
    Ref<IC::ICMgr> icmgr;
    // The button handlers dereference this without a check, so it has to be set before the first
    // click.
    std::unique_ptr<StatisticsManager> statistics;
    std::vector<Ref<Text>> rows;   // newest first: name and params
    std::vector<Ref<Text>> reach;  // the adapters each row's event reached
    Ref<Text> count;
    // Counts the sends Record has run, including those that reached no adapter.
    int sent = 0;
    // Running positions in the sample lists of the rank and elimination buttons, which take them
    // modulo 4 to cycle.
    int rankAt = 0, dieAt = 0;
    // Time::time at the last press of the start button. A negative value means there has been no
    // start yet.
    double playStart = -1;

    // Runs `send` and lists the event as an in-memory service got it, with the
    // adapters whose record moved; `hint` says which case of the button it was.
    void Record(const std::string& hint, const std::function<void()>& send) {
        IC::ICMgr* m = icmgr.get();
        if (!m) return;
        // The marks must be taken before send() runs, as reach is worked out purely from the
        // difference between the two readings.
        std::vector<Mark> marks;
        for (auto& a : m->ICBases)
            if (a) marks.push_back({a.get(), Progress(a.get())});
        send();
        std::string reached, event;
        for (auto& mk : marks) {
            if (Progress(mk.adapter) == mk.count) continue;
            reached += (reached.empty() ? "" : " · ") + AdapterName(mk.adapter);
            // The event text comes from the first memory adapter that moved, since the file
            // adapter gives no call text. If no memory adapter moved, event stays empty and the
            // hint stands alone in the row.
            if (auto* mem = dynamic_cast<IC::ICMgr_Memory*>(mk.adapter); mem && event.empty())
                event = EventOf(mem->calls.back());
        }
        ++sent;
        std::string what = event.empty() ? hint : event + (hint.empty() ? "" : "  · " + hint);
        log_.push_front({what, reached.empty() ? "没有发出" : reached, !reached.empty()});
        while (log_.size() > rows.size()) log_.pop_back();
        Show();
    }

    // "key:play" -> "play", "dict:gameover{PlayTime=3}" -> "gameover{PlayTime=3}", "buy:x 6 CNY" -> "buy x 6
    // CNY".
    static std::string EventOf(const std::string& call) {
        // Splits at the first colon, so later colons stay in the text: "dict:a{t=1:2}" gives
        // "a{t=1:2}". A call without a colon is returned unchanged.
        size_t colon = call.find(':');
        if (colon == std::string::npos) return call;
        std::string kind = call.substr(0, colon), rest = call.substr(colon + 1);
        return kind == "key" || kind == "value" || kind == "dict" ? rest : kind + " " + rest;
    }

    // Redraws each row from log_, clearing rows that have no entry and putting a prompt in the
    // first one while the log is empty. rows and reach are read with the same index, so they must
    // have equal length.
    void Show() {
        for (size_t i = 0; i < rows.size(); ++i) {
            bool has = i < log_.size();
            if (rows[i])
                rows[i]->text = has ? log_[i].what : (i == 0 ? "还没有发送事件，点上面的按钮试试" : "");
            if (reach[i]) {
                reach[i]->text = has ? "→ " + log_[i].reach : "";
                reach[i]->color = has && log_[i].reached ? kGood : kBad;
            }
        }
        if (count) count->text = "已发送 " + std::to_string(sent) + " 次";
    }

  private:
    struct Line {
        std::string what, reach;
        bool reached;
    };
    std::deque<Line> log_;
};

}  // namespace

bool BuildAnalyticsDemo() {
    RegisterUIComponents();
    // Checked before the manager and the canvas are created, so a failed start leaves no
    // half-built scene.
    if (!Font::Default()) {
        Debug::LogError("analytics demo: no font to draw the texts with");
        return false;
    }
    // The manager reads its records (the JSON-lines file among them); two in-memory
    // adapters stand for two services, so an event sent to one service shows who it skipped.
    IC::ICMgr* icmgr = IC::ICMgr::Creat();
    // The adapter is handed over as a unique_ptr, so ownership goes to AddAdapter. Later code
    // reaches adapters through ICBases.
    auto addMemory = [icmgr](IC::IcSdkEnum flag) {
        IC::ICMemoryConfig cfg;
        cfg.isEnabled = true;
        cfg.flag = static_cast<int>(flag);
        icmgr->AddAdapter(std::make_unique<IC::ICMgr_Memory>(), cfg);
    };
    addMemory(IC::IcSdkEnum::VUZ);
    addMemory(IC::IcSdkEnum::TalkingData);

    Transform* root = MakeCanvas("统计演示", Hex("#CFEFFF"), Hex("#8FD3FF"));
    auto* driver = root->gameObject()->AddComponent<AnalyticsDriver>();
    driver->icmgr = Ref<IC::ICMgr>(icmgr);
    driver->statistics = std::make_unique<StatisticsManager>(icmgr);

    // Which adapters are live, and where the file goes.
    GameObject* info = Panel("Adapters", root, 170, {980, 250});
    GameObject* ih = Box("Heading", info->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-80, 60});
    AddText(ih, "接入的适配器", 44, kInk, TextAnchor::MiddleLeft);
    std::string names, file = "JSON 文件：没有数据目录，不写文件";
    // Read after the memory adapters were added, so the panel can name them next to those the
    // manager set up itself.
    for (auto& a : icmgr->ICBases) {
        if (!a) continue;
        names += (names.empty() ? "" : " · ") + AdapterName(a.get());
        // The default text about a missing data folder stays unless a JSON-lines adapter has a
        // path. Just the file name is shown, not the whole path.
        if (auto* j = dynamic_cast<IC::ICMgr_JsonLines*>(a.get()); j && !j->Path().empty())
            file = "JSON 文件：" + std::filesystem::path(j->Path()).filename().string() + "（数据目录）";
    }
    GameObject* il = Box("List", info->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -96}, {-80, 56});
    AddText(il, names, 38, kInk, TextAnchor::MiddleLeft);
    GameObject* fl = Box("File", info->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -160}, {-80, 56});
    AddText(fl, file, 34, kMuted, TextAnchor::MiddleLeft);

    // The game's events, two to a row.
    struct Send {
        const char* name;
        const char* label;
        std::function<void(AnalyticsDriver*)> run;
    };
    const std::vector<Send> sends = {
        {"Play", "开始游戏",
         [](AnalyticsDriver* d) {
             // Stored before the send, because the match-over button subtracts it to get the play
             // time.
             d->playStart = Time::time;
             d->Record("", [d] { d->statistics->OnStatisPlay(); });
         }},
        {"ChangeName", "修改昵称",
         [](AnalyticsDriver* d) { d->Record("", [d] { d->statistics->OnStatisChangeName(); }); }},
        {"Rank", "获得名次",
         [](AnalyticsDriver* d) {
             static const int ranks[] = {1, 4, 8, 12};
             // The index moves on after use, so five presses give ranks 1, 4, 8, 12 and 1 again.
             int r = ranks[d->rankAt++ % 4];
             d->Record("第 " + std::to_string(r) + " 名", [d, r] { d->statistics->OnStatisRank(r); });
         }},
        {"Die", "被淘汰",
         [](AnalyticsDriver* d) {
             static const int deaths[] = {0, 2, 4, 7};
             int n = deaths[d->dieAt++ % 4];
             d->Record("之前淘汰 " + std::to_string(n) + " 次", [d, n] { d->statistics->OnStatisDie(n); });
         }},
        {"GameOver", "一局结束",
         [](AnalyticsDriver* d) {
             // With no start so far the time is 0. Otherwise the cast drops the fraction: a start
             // at 12.5 and an end at 15.9 give 3. The start time is not cleared here, so a second
             // press counts from the same start.
             StatisticsManager::StatisticsGameOver over;
             // Seconds since the last start, as a match would count them.
             over.timerRecored = d->playStart < 0 ? 0 : static_cast<int>(Time::time - d->playStart);
             d->Record("", [d, over] { d->statistics->OnStatisGameOver(over); });
         }},
        {"Continue", "继续",
         [](AnalyticsDriver* d) { d->Record("", [d] { d->statistics->OnStatisContinue(); }); }},
        {"Buy", "购买金币",
         [](AnalyticsDriver* d) {
             // Purchases go straight to the manager instead of through StatisticsManager, but
             // still inside Record so that their reach is measured.
             d->Record(
                 "", [d] { d->icmgr->BuyEvent("gold_pack", 6, IC::IcSdkEnum::All, IC::CurrencyEnum::CNY); });
         }},
        {"AdStat", "广告统计（仅 VUZ）",
         [](AnalyticsDriver* d) {
             d->Record("只发给 VUZ", [d] { d->icmgr->SendEvent("A--D--S+4+1+demo+3", IC::IcSdkEnum::VUZ); });
         }},
    };
    GameObject* grid = Box("Buttons", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -460}, {980, 680});
    for (size_t i = 0; i < sends.size(); ++i) {
        // Even indexes go left and odd ones right, and i / 2 is the row. Index 5 lands at x 245, y
        // -425. The eight entries make four rows of 170, which is exactly the 680 height of the
        // box.
        float x = (i % 2 == 0) ? -245.0f : 245.0f;
        float y = -85.0f - static_cast<float>(i / 2) * 170.0f;
        Button* b = PillButton(sends[i].name, grid->transform(), {0.5f, 1}, {x, y}, {460, 140},
                               sends[i].label, i < 2, 44);
        // Copied because sends is local and gone by the time a button is clicked; a reference
        // captured here would dangle.
        auto run = sends[i].run;
        b->onClick.Add(driver, [driver, run] { run(driver); });
    }

    // The last events, newest on top.
    GameObject* list = Panel("Events", root, 1160, {980, 720});
    GameObject* lh = Box("Heading", list->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-80, 60});
    AddText(lh, "最近发出的事件", 44, kInk, TextAnchor::MiddleLeft);
    GameObject* cnt = Box("Count", list->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-80, 60});
    driver->count = Ref<Text>(AddText(cnt, "", 34, kMuted, TextAnchor::MiddleRight));
    // The number of rows made here also sets how many events Record keeps. Add to rows and reach
    // in pairs, since Show indexes them together.
    for (int i = 0; i < 6; ++i) {
        std::string n = "Row" + std::to_string(i);
        GameObject* row = Box(n.c_str(), list->transform(), {0, 1}, {1, 1}, {0.5f, 1},
                              {0, -100.0f - static_cast<float>(i) * 100.0f}, {-80, 96});
        // The anchors give the event the upper half of the row and its adapters the lower half.
        GameObject* what = Box("What", row->transform(), {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {}, {});
        driver->rows.push_back(Ref<Text>(AddText(what, "", 40, kInk, TextAnchor::MiddleLeft)));
        GameObject* r = Box("Reach", row->transform(), {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {}, {});
        driver->reach.push_back(Ref<Text>(AddText(r, "", 32, kGood, TextAnchor::MiddleLeft)));
    }
    // Runs once the rows and the counter exist, so the prompt and a count of 0 are visible before
    // the first send.
    driver->Show();
    return true;
}
