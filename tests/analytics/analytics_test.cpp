// The analytics fan-out, its adapters from configuration records, the game's
// statistics vocabulary and the JSON-lines file a QA person reads.
#include <SDL.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "analytics/GameAnalytics.h"
#include "analytics/ICMgr.h"
#include "analytics/ICMgr_JsonLines.h"
#include "analytics/ICMgr_Memory.h"
#include "analytics/StatisticsManager.h"
#include "engine/Assets.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/platform/Window.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"
#include "support/start_scene.h"

namespace {

using namespace InformationCollection;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A record whose adapter class does not exist.
struct UnknownAdapterConfig : ICConfigBase {
    // ICMgr::Creat() looks the adapter up by this name. Nothing is registered under it, so the
    // lookup ends in a logged error that contains "NoSuchAdapter".
    std::string IcMgrPath() const override { return "InformationCollection.NoSuchAdapter"; }
    template <class F>
    static void Reflect(F& f) {
        // The record in the test sets this to true. A disabled record is passed over, and the
        // manager would then be empty for the wrong reason.
        f.Field("isEnabled", &UnknownAdapterConfig::isEnabled);
    }
};

// Shared fixture: each test gets a scratch folder of its own and the built-in adapters registered
// before it creates its manager. Adapters come in either directly through Add() or from record
// files written by Record().
class AnalyticsTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        RegisterBuiltInAdapters();
        // The paths below are built as dir_ + "/...", so an empty dir_ would put the test's files
        // at the root of the file system.
        ASSERT_FALSE(dir_.empty()) << "no scratch folder";
    }
    // A memory adapter standing for the services in `flag`.
    ICMgr_Memory* Add(ICMgr& m, IcSdkEnum flag) {
        // The manager takes ownership in AddAdapter(), so the plain pointer is taken before the
        // move. It may be used only while the manager keeps the adapter.
        auto a = std::make_unique<ICMgr_Memory>();
        ICMgr_Memory* raw = a.get();
        ICMemoryConfig cfg;
        cfg.flag = static_cast<int>(flag);
        m.AddAdapter(std::move(a), cfg);
        // Drops whatever was recorded while the adapter was being added, so the exact lists in the
        // tests hold only the events they send.
        raw->calls.clear();
        return raw;
    }
    // Writes a record file under an asset root of the test's own.
    void Record(const std::string& name, const std::string& text) {
        // An ofstream does not create folders. The stream on the next line is a temporary, so the
        // file is flushed and closed before Assets reads it.
        std::filesystem::create_directories(dir_ + "/assets/Resources/InformationCollection");
        std::ofstream(dir_ + "/assets/Resources/InformationCollection/" + name) << text;
    }
    // Must stay declared before dir_: members are initialised in declaration order, and dir_ is
    // read from this one.
    testsupport::ScratchDir scratch_{"analytics"};
    const std::string dir_ = scratch_.path().string();
};

// IcSdkEnum::All plays two parts here. As a target it reaches each adapter; as an adapter's own
// flag it is 0, which any target holds, so `none` hears all three events. The adapter with two
// flags hears "two" but not "v", as VUZ holds neither of its services.
TEST_F(AnalyticsTest, EventsFanOutToTheAdaptersWhoseFlagsTheTargetHolds) {
    ICMgr* m = ICMgr::Creat();
    ICMgr_Memory* none = Add(*m, IcSdkEnum::All);  // flag 0
    ICMgr_Memory* vuz = Add(*m, IcSdkEnum::VUZ);
    ICMgr_Memory* apps = Add(*m, IcSdkEnum::AppsFlyer);
    ICMgr_Memory* umeng = Add(*m, IcSdkEnum::Umeng);
    ICMgr_Memory* both = Add(*m, IcSdkEnum::AppsFlyer | IcSdkEnum::Umeng);
    m->SendEvent("all", IcSdkEnum::All);
    m->SendEvent("two", IcSdkEnum::AppsFlyer | IcSdkEnum::Umeng);
    m->SendEvent("v", IcSdkEnum::VUZ);
    // 2050 is 2048 + 2, two separate bits. The number matters because records store the flag as a
    // plain integer, so renumbering the enum would redirect existing records.
    EXPECT_EQ(static_cast<int>(IcSdkEnum::AppsFlyer | IcSdkEnum::Umeng), 2050);
    EXPECT_THAT(none->calls, ElementsAre("key:all", "key:two", "key:v"));
    EXPECT_THAT(vuz->calls, ElementsAre("key:all", "key:v"));
    EXPECT_THAT(apps->calls, ElementsAre("key:all", "key:two"));
    EXPECT_THAT(umeng->calls, ElementsAre("key:all", "key:two"));
    EXPECT_THAT(both->calls, ElementsAre("key:all", "key:two"));
}

TEST_F(AnalyticsTest, EachKindOfEventReachesItsOwnOperation) {
    ICMgr* m = ICMgr::Creat();
    ICMgr_Memory* a = Add(*m, IcSdkEnum::TalkingData);
    m->SendEvent("k", IcSdkEnum::All);
    m->SendEvent("k", "v", IcSdkEnum::TalkingData);
    // Entered as b, a but expected as a=1,b=2: the recorded text is in key order, not in the order
    // the entries were written.
    m->SendEvent("e", EventDict{{"b", "2"}, {"a", "1"}}, IcSdkEnum::All);
    m->BuyEvent("skin", 1.5f, IcSdkEnum::All, CurrencyEnum::CNY);
    m->BuyEvent("other", 2, IcSdkEnum::Adjust, CurrencyEnum::USD);  // not for this service
    // Pause, the frame updates and Close() carry no target, so flags play no part in them. Updates
    // are counted apart from `calls`, which is why three frames add nothing to the list below.
    m->OnApplicationPause(true);
    Frames(3);
    // The adapter is read after this call, so Close() has to tell the adapters and yet leave them
    // alive.
    m->Close();
    EXPECT_THAT(a->calls,
                ElementsAre("key:k", "value:k=v", "dict:e{a=1,b=2}", "buy:skin 1.5 CNY", "pause:1", "close"));
    EXPECT_EQ(a->updates, 3);
}

TEST_F(AnalyticsTest, AdaptersComeFromTheEnabledRecords) {
    // Three records, of which b is disabled, so two adapters are expected. The checks below also
    // rely on their order: a's memory adapter first, then c's JSON-lines one.
    Record("a.asset", R"({"type": "ICMemoryConfig", "data": {"isEnabled": true, "flag": 8}})");
    Record("b.asset", R"({"type": "ICMemoryConfig", "data": {"isEnabled": false, "flag": 2}})");
    Record("c.asset", R"({"type": "ICJsonLinesConfig", "data": {"isEnabled": true, "fileName": "x.jsonl"}})");
    engine::Assets::SetRoot(dir_ + "/assets");
    engine::Assets::ClearRoots();
    ICMgr* m = ICMgr::Creat();
    ASSERT_EQ(m->ICBases.size(), 2u);
    auto* mem = dynamic_cast<ICMgr_Memory*>(m->ICBases[0].get());
    ASSERT_TRUE(mem);
    // The 8 in a.asset arrives as TalkingData, which shows that the record's integer is used as
    // the enum value unchanged.
    EXPECT_EQ(mem->flag, IcSdkEnum::TalkingData);
    EXPECT_THAT(mem->calls, ElementsAre("init"));
    EXPECT_TRUE(dynamic_cast<ICMgr_JsonLines*>(m->ICBases[1].get()));
    // A second call returns the existing manager, so the records do not add their adapters twice.
    EXPECT_EQ(ICMgr::Creat(), m);  // one manager
    EXPECT_EQ(m->gameObject()->name(), "ICMgr");
}

TEST_F(AnalyticsTest, ARecordNamingNoAdapterIsAnErrorAndNoRecordsDropEverything) {
    // Has to come before Creat(): the "type" text in the file can become a config object only once
    // that name is registered.
    engine::Assets::RegisterRecord<UnknownAdapterConfig>("UnknownAdapterConfig");
    Record("u.asset", R"({"type": "UnknownAdapterConfig", "data": {"isEnabled": true}})");
    engine::Assets::SetRoot(dir_ + "/assets");
    engine::Assets::ClearRoots();
    std::vector<std::string> errors;
    int token =
        engine::Debug::AddLogHandler([&](const std::string& c, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error) errors.push_back(c);
        });
    ICMgr* m = ICMgr::Creat();
    engine::Debug::RemoveLogHandler(token);
    EXPECT_TRUE(m->ICBases.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("NoSuchAdapter"));
    // There is no adapter to look at, so nothing is asserted. Passing means that sending through
    // an empty manager returns normally.
    m->SendEvent("dropped", IcSdkEnum::All);
    m->BuyEvent("x", 1, IcSdkEnum::All, CurrencyEnum::EUR);
}

// One input and the single key it should send; an empty key also means that an error line is
// expected.
struct BandCase {
    int n;
    const char* key;  // "" for nothing sent
};

TEST_F(AnalyticsTest, RanksAndDeathsAreSentInBands) {
    ICMgr* m = ICMgr::Creat();
    ICMgr_Memory* a = Add(*m, IcSdkEnum::Umeng);
    StatisticsManager s(m);
    std::vector<std::string> errors;
    int token =
        engine::Debug::AddLogHandler([&](const std::string& c, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error) errors.push_back(c);
        });
    // The cases sit on the edges of the bands: 1 is rank1, 2 to 5 rank2, 6 to 10 rank3. Anything
    // outside 1 to 10 sends nothing and logs an error.
    const BandCase ranks[] = {{1, "rank1"},  {2, "rank2"}, {5, "rank2"}, {6, "rank3"},
                              {10, "rank3"}, {11, ""},     {0, ""},      {-3, ""}};
    for (const auto& c : ranks) {
        a->calls.clear();
        s.OnStatisRank(c.n);
        if (*c.key)
            EXPECT_THAT(a->calls, ElementsAre(std::string("key:") + c.key)) << c.n;
        else
            EXPECT_THAT(a->calls, IsEmpty()) << c.n;
    }
    // Deaths start at 0 and have no upper limit: 0 is dead1, 1 and 2 dead2, 3 to 5 dead3, 6 and
    // more dead4. Only a negative count is refused.
    const BandCase deaths[] = {{0, "dead1"}, {1, "dead2"}, {2, "dead2"},  {3, "dead3"},
                               {5, "dead3"}, {6, "dead4"}, {99, "dead4"}, {-1, ""}};
    for (const auto& c : deaths) {
        a->calls.clear();
        s.OnStatisDie(c.n);
        if (*c.key)
            EXPECT_THAT(a->calls, ElementsAre(std::string("key:") + c.key)) << c.n;
        else
            EXPECT_THAT(a->calls, IsEmpty()) << c.n;
    }
    engine::Debug::RemoveLogHandler(token);
    // The exact list also proves that the values inside a band logged no error. The texts are
    // matched whole, so rewording the messages breaks this test.
    EXPECT_THAT(errors, ElementsAre("What Fuck! rank==11", "What Fuck! rank==0", "What Fuck! rank==-3",
                                    "What Fuck! num==-1"));
}

TEST_F(AnalyticsTest, TheOtherStatisticsSendTheirKeys) {
    ICMgr* m = ICMgr::Creat();
    ICMgr_Memory* a = Add(*m, IcSdkEnum::GameAnalytics);
    StatisticsManager s(m);
    s.OnStatisPlay();
    s.OnStatisChangeName();
    s.OnStatisContinue();
    StatisticsManager::StatisticsGameOver over;
    // The number goes out as text in the event's dictionary, under the key PlayTime.
    over.timerRecored = 42;
    s.OnStatisGameOver(over);
    EXPECT_THAT(a->calls, ElementsAre("key:play", "key:button_name", "key:button_continue",
                                      "dict:gameover{PlayTime=42}"));
    StatisticsManager none(nullptr);  // with no manager nothing is sent and nothing breaks
    none.OnStatisPlay();
}

class JsonLinesTest : public AnalyticsTest {
  protected:
    // Reads the file back one line at a time. A file that is missing gives an empty list, so
    // callers check the count.
    std::vector<nlohmann::json> Lines(const std::string& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions off, a broken line parses to a discarded value, which is not an
            // object. The check below then fails and prints the line instead of ending the test
            // with an exception.
            auto j = nlohmann::json::parse(line, nullptr, false);
            EXPECT_TRUE(j.is_object()) << line;
            out.push_back(j);
        }
        return out;
    }
};

TEST_F(JsonLinesTest, EveryEventIsOneJsonObjectOnItsOwnLine) {
    // The store is opened before Creat() because the adapter settles its path from the data folder
    // while it is being initialised.
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_ + "/data"));
    ICMgr* m = ICMgr::Creat();  // the game's own record: analytics.jsonl
    ASSERT_EQ(m->ICBases.size(), 1u);
    auto* file = dynamic_cast<ICMgr_JsonLines*>(m->ICBases[0].get());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Path(), dir_ + "/data/analytics.jsonl");
    m->SendEvent("play", IcSdkEnum::All);
    m->SendEvent("level", "3", IcSdkEnum::All);
    m->SendEvent("gameover", EventDict{{"PlayTime", "27"}}, IcSdkEnum::All);
    // A raw line break inside the name would split the object over two lines, so this passes only
    // if the break and the quotes are escaped.
    m->BuyEvent("皮肤\n\"x\"", 6, IcSdkEnum::All, CurrencyEnum::CNY);
    // The byte 0xff is never valid UTF-8, and the JSON library by default throws when asked to
    // write such a string. The event must still produce a line; only its kind is checked below,
    // not the text that replaces the bad byte.
    m->SendEvent(std::string("bad\xff"), IcSdkEnum::All);
    // Its flag is 0, which every target holds: the file hears every service's events.
    m->SendEvent("for Umeng", IcSdkEnum::Umeng);
    // Read while the adapter is still alive, so each event must have reached the file by the time
    // its send call returns.
    auto lines = Lines(file->Path());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["kind"], "key");
    EXPECT_EQ(lines[0]["key"], "play");
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_THAT(lines[0]["time"].get<std::string>(), ::testing::MatchesRegex("[0-9-]+T[0-9:.]+Z"));
    EXPECT_EQ(lines[1]["value"], "3");
    EXPECT_EQ(lines[2]["event"], "gameover");
    EXPECT_EQ(lines[2]["dict"]["PlayTime"], "27");
    EXPECT_EQ(lines[3]["commodity"], "皮肤\n\"x\"");
    EXPECT_EQ(lines[3]["currency"], "CNY");
    EXPECT_EQ(lines[3]["price"], 6.0);
    EXPECT_EQ(lines[4]["kind"], "key");
    EXPECT_EQ(lines[5]["key"], "for Umeng");
    // A second run appends.
    FreshRuntime();
    // The fresh runtime needs the same preparation as the first: adapters registered and the store
    // opened on the same folder, both before Creat().
    RegisterBuiltInAdapters();
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_ + "/data"));
    ICMgr* again = ICMgr::Creat();
    ASSERT_EQ(again->ICBases.size(), 1u);
    again->SendEvent("again", IcSdkEnum::All);
    // Six lines from the first run and one from the second. Opening the file by truncating it
    // would leave 1.
    EXPECT_EQ(Lines(dir_ + "/data/analytics.jsonl").size(), 7u);
}

TEST_F(JsonLinesTest, AFileNameWithAFolderPartOrNoDataFolderWritesNothing) {
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_ + "/data"));
    // A parent folder, a subfolder, a bare ".." and an empty name. The store is open here, so the
    // name alone is the reason for refusing.
    for (const char* name : {"../escape.jsonl", "sub/a.jsonl", "..", ""}) {
        ICJsonLinesConfig cfg;
        cfg.fileName = name;
        ICMgr_JsonLines a;
        a.Init(cfg);
        // Sending after a refused name must do nothing, rather than write to some default place.
        a.SendEvent("x");
        EXPECT_EQ(a.Path(), "") << name;
    }
    // The data folder is dir_/data, so "../escape.jsonl" would have landed here.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/escape.jsonl"));
    engine::PlayerPrefs::Close();
    ICJsonLinesConfig cfg;
    ICMgr_JsonLines memory;  // the in-memory store has no folder
    memory.Init(cfg);
    EXPECT_EQ(memory.Path(), "");
}

TEST_F(JsonLinesTest, TheGameRootSendsThePlayAndTheMatchStatistics) {
    // Opened before the start scene is built, so that the analytics the scene brings with it finds
    // a data folder to write to.
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_ + "/data"));
    GameMain* gm = FreshStartScene();
    ASSERT_TRUE(gm);
    auto* analytics = dynamic_cast<GameAnalytics*>(gm->ICMgr.get());
    ASSERT_TRUE(analytics);
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::Play);
    Seconds(2);
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::OverLoading);
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::Over);
    std::vector<std::string> keys;
    // Key events carry "key" while dictionary events carry "event", so the name is taken from
    // whichever the line has.
    for (auto& l : Lines(dir_ + "/data/analytics.jsonl"))
        keys.push_back(l.contains("key") ? l["key"].get<std::string>() : l["event"].get<std::string>());
    // A match stopped by hand: the player is still in it, four seats hold places.
    EXPECT_THAT(keys, ElementsAre("play", "rank2", "gameOver", "button_continue", "gameover"));
    auto last = Lines(dir_ + "/data/analytics.jsonl").back();
    // The two seconds of play run above, sent as text.
    EXPECT_EQ(last["dict"]["PlayTime"], "2");
}

// Minimising the window (or the system sending the game to the background)
// reaches every adapter as a pause, coming back as a resume, once per change.
class AnalyticsInAWindow : public testsupport::RuntimeTest {
  protected:
    AnalyticsInAWindow() : RuntimeTest(testsupport::WithWindow(200, 400)) {}
    void SetUp() override {
        // Skipping in SetUp() also skips the test body, so a machine that cannot open an offscreen
        // window reports a skip and not a failure.
        if (!runtime().windowOpen()) GTEST_SKIP() << "no offscreen window: " << runtime().windowError();
        RegisterBuiltInAdapters();
        // Handles the events that opening the window left in the queue, so they cannot be taken
        // for the test's own.
        engine::Window::PumpEvents();
    }
    // SDL_PushEvent calls SDL's event watchers at once and also queues the event, so each push can
    // be noticed twice: here and again at the next pump. The test below depends on both.
    static void Push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    }
};

TEST_F(AnalyticsInAWindow, MinimisingAndRestoringReachEveryAdapter) {
    struct Case {
        const char* name;
        // Pairs of event type and window event; the second is 0 for the application events, which
        // have none.
        std::vector<std::pair<Uint32, Uint8>> away, back;
    };
    // The cases share one manager and one window, so each must end restored for the next to start
    // from the visible state. In the last one two events lead away and two lead back, yet just one
    // pause and one resume are expected.
    const std::vector<Case> cases = {
        {"minimised",
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}},
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED}}},
        {"hidden (a page out of sight)",
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN}},
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN}}},
        {"background", {{SDL_APP_WILLENTERBACKGROUND, 0}}, {{SDL_APP_DIDENTERFOREGROUND, 0}}},
        {"minimised, then hidden too",
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN}},
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN}}},
    };
    ICMgr* m = ICMgr::Creat();
    std::vector<ICMgr_Memory*> adapters;
    for (IcSdkEnum flag : {IcSdkEnum::VUZ, IcSdkEnum::TalkingData}) {
        auto a = std::make_unique<ICMgr_Memory>();
        adapters.push_back(a.get());
        ICMemoryConfig cfg;
        cfg.flag = static_cast<int>(flag);
        m->AddAdapter(std::move(a), cfg);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's calls and, the first time round, whatever was recorded when
        // the adapters were added.
        for (auto* a : adapters) a->calls.clear();
        // Heard as SDL hears it, before any pump: a hidden page gets no frames to pump in.
        for (auto [type, ev] : c.away) Push(type, ev);
        EXPECT_TRUE(engine::Window::minimized());
        for (auto* a : adapters) EXPECT_THAT(a->calls, ElementsAre("pause:1"));
        engine::Window::PumpEvents();  // the same events again from the queue: no second pause
        for (auto* a : adapters) EXPECT_THAT(a->calls, ElementsAre("pause:1"));
        for (auto [type, ev] : c.back) Push(type, ev);
        EXPECT_FALSE(engine::Window::minimized());
        engine::Window::PumpEvents();
        // Checked after both the pushes and the pump, so a resume repeated from the queue would
        // show up as an extra "pause:0".
        for (auto* a : adapters) EXPECT_THAT(a->calls, ElementsAre("pause:1", "pause:0"));
    }
}

}  // namespace
