/*
 * Follows configuration data from text to running game: reflected records to and from XML,
 * ConfigMgr reading a file per type, CacheCenter loading a list of resources, and logic blocks
 * that own such a center. The fixtures write files into a scratch asset root and register a path
 * for each type. Loads go through a loader that journals every request before passing it on, so
 * tests can compare the order of loads and unloads. Writing a file also clears the engine's asset
 * cache, which lets a later load see the new text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/AssetLoader.h"
#include "core/CacheCenter.h"
#include "core/ConfigMgr.h"
#include "core/LogicBlock.h"
#include "core/Tracelet.h"
#include "core/XmlTool.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "support/case_name.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace KwBasic::Common;
namespace fs = std::filesystem;

namespace {

// ---- types under test ---------------------------------------------------------

enum class Quality { common = 0, epic = 2 };

// A small nested record, used both as a list item and as a single field.
struct Reward {
    std::string name;
    int gold = 0;
    // Names each field once for the readers and writers; a member left out here is neither saved
    // nor loaded.
    template <class F>
    static void Reflect(F& f) {
        f.Field("name", &Reward::name);
        f.Field("gold", &Reward::gold);
    }
};

// Has one field of each supported kind: numbers, a bool, an enum, a string, lists and nested
// records. Several defaults are not zero, so a test can tell a field that was left alone from one
// that was read as empty.
struct TaskTable {
    int level = 1;
    float speed = 0.1f;
    bool open = false;
    Quality quality = Quality::common;
    std::string title = "无";
    std::vector<int> bricks;
    std::vector<std::string> tags;
    std::vector<Reward> rewards;
    Reward first;
    int inits = 0;  // not a field: counts Init calls
    template <class F>
    static void Reflect(F& f) {
        // The field's limits: 999 is accepted, and 1000 makes the read fail rather than being cut
        // down.
        f.Field("level", &TaskTable::level, 0, 999);
        f.Field("speed", &TaskTable::speed);
        f.Field("open", &TaskTable::open);
        f.Field("quality", &TaskTable::quality);
        f.Field("title", &TaskTable::title);
        f.Field("bricks", &TaskTable::bricks);
        f.Field("tags", &TaskTable::tags);
        f.Field("rewards", &TaskTable::rewards);
        f.Field("first", &TaskTable::first);
    }
    // Counts its calls, so a test can check that a load runs it exactly once.
    void Init() { ++inits; }
};

// Same fields, read from other files.
struct XmlTable : TaskTable {};
// Registered with a .txt path, an ending that the manager does not parse.
struct TextTable : TaskTable {};
// Never registered, so the manager has no path for it. Reflect is inherited, but registration goes
// by the exact type.
struct NoPathTable : TaskTable {};

// Init that only the manager may call.
class PrivateInit {
  public:
    // Its path ends in .bin, so the manager reads nothing into it and the default stays.
    int value = 0;
    int inits = 0;
    template <class F>
    static void Reflect(F& f) {
        f.Field("value", &PrivateInit::value);
    }

  private:
    // Without this the manager could not call the private Init.
    friend class KwBasic::Common::ConfigMgr;
    void Init() { ++inits; }
};

// Comes from an .asset file, which names the record type and holds the fields under "data". As an
// engine asset it is loaded by the engine rather than parsed from text by the manager.
struct RecordCfg : engine::ScriptableObject {
    int hp = 0;
    std::vector<int> steps;
    template <class F>
    static void Reflect(F& f) {
        f.Field("hp", &RecordCfg::hp);
        f.Field("steps", &RecordCfg::steps);
    }
    // Not reflected, so a file cannot set it.
    int inits = 0;
    void Init() { ++inits; }
};

// The real loader, with a journal of what it was asked.
class JournalLoader : public AssetLoader {
  public:
    // Journalled before the load is tried, so a request for a missing file appears as well.
    std::shared_ptr<AssetHandle> LoadAsset(const std::string& path, const AssetType& type) override {
        journal.push_back("load " + Short(path));
        return AssetLoader::LoadAsset(path, type);
    }
    std::shared_ptr<AssetHandle> LoadAssetAsync(const std::string& path, const AssetType& type) override {
        journal.push_back("async " + Short(path));
        return AssetLoader::LoadAssetAsync(path, type);
    }
    // Reads the path from the handle, which must not be null, before the base class lets it go.
    void UnloadAsset(const std::shared_ptr<AssetHandle>& h) override {
        journal.push_back("unload " + Short(h->path));
        AssetLoader::UnloadAsset(h);
    }
    std::vector<std::string> journal;

  private:
    // Keeps the file name alone, so expected journals need no folder.
    static std::string Short(const std::string& path) { return fs::path(path).filename().string(); }
};

// A folder of its own under the asset roots, with the files a test writes.
class ConfigFiles : public testsupport::RuntimeTest {
  protected:
    // Puts the asset root, the registrations, the loader and the error log in place before a test
    // builds its manager.
    ConfigFiles() {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_FALSE(root_.empty()) << "no scratch folder";
        fs::create_directories(root_ / "Resources" / "Cfg");
        engine::Assets::AddRoot(root_.string());
        // The initialiser of a static runs once per process, so the record type is registered a
        // single time however many tests use the fixture.
        static bool registered = [] {
            engine::Assets::RegisterRecord<RecordCfg>("RecordCfgForConfigTest");
            return true;
        }();
        (void)registered;
        // Repeated for each test, which also restores the path that one test takes away with
        // Unregister.
        CfgAttribute::Register<TaskTable>("Assets/Resources/Cfg/TaskTable.json");
        CfgAttribute::Register<XmlTable>("Assets/Resources/Cfg/XmlTable.xml");
        CfgAttribute::Register<TextTable>("Assets/Resources/Cfg/TextTable.txt");
        CfgAttribute::Register<RecordCfg>("Assets/Resources/Cfg/RecordCfg.asset");
        CfgAttribute::Register<PrivateInit>("Assets/Resources/Cfg/Private.bin");
        loader = std::make_shared<JournalLoader>();
        // Keeps errors alone; lines of other levels would upset the exact comparisons in the
        // tests.
        errors_ = engine::Debug::AddLogHandler(
            [this](const std::string& line, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Error) errors.push_back(line);
            });
    }
    // The handler captures this fixture and must be removed before the members are destroyed. The
    // roots are cleared so that the next test does not search this folder.
    ~ConfigFiles() override {
        engine::Debug::RemoveLogHandler(errors_);
        engine::Assets::ClearRoots();
    }
    // Replaces the whole file. The temporary stream is closed at the end of its statement, so the
    // text is on disk before the cache is cleared.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "Resources" / "Cfg" / name, std::ios::binary | std::ios::trunc) << text;
        engine::Assets::ClearCache();
    }

    std::shared_ptr<JournalLoader> loader;
    std::vector<std::string> errors;

  private:
    // Declared before root_, which takes its path from it.
    testsupport::ScratchDir scratch_{"cfg"};
    const fs::path root_ = scratch_.path();
    int errors_ = 0;
};

// ---- XmlTool ------------------------------------------------------------------

TEST(XmlToolText, ARecordGoesToXmlAndBackWhole) {
    TaskTable t;
    t.level = 12;
    t.speed = 0.3f;
    t.open = true;
    t.quality = Quality::epic;
    t.title = "<方块> & \"砖\"";
    t.bricks = {3, -1, 7};
    t.tags = {"a", "", "c d"};
    t.rewards = {{"gold", 5}, {"金", 9}};
    t.first = {"x", 1};
    std::optional<std::string> xml = XmlTool::SaveToXml(&t);
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("<TaskTable>"), std::string::npos) << *xml;
    // The float is written in its short form; with the digits of its exact value the text would
    // not be 0.3.
    EXPECT_NE(xml->find("<speed>0.3</speed>"), std::string::npos) << *xml;
    // List items are elements named after their type, one level further in than the list.
    EXPECT_NE(xml->find("<bricks>\n    <int>3</int>"), std::string::npos) << *xml;

    std::unique_ptr<TaskTable> back = XmlTool::LoadFromXml<TaskTable>(*xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 12);
    EXPECT_EQ(back->speed, 0.3f);
    EXPECT_TRUE(back->open);
    EXPECT_EQ(back->quality, Quality::epic);
    EXPECT_EQ(back->title, t.title);
    EXPECT_EQ(back->bricks, t.bricks);
    EXPECT_EQ(back->tags, t.tags);
    ASSERT_EQ(back->rewards.size(), 2u);
    EXPECT_EQ(back->rewards[1].name, "金");
    EXPECT_EQ(back->rewards[1].gold, 9);
    EXPECT_EQ(back->first.name, "x");
}

TEST(XmlToolText, StringsOfSpacesAndLineEndsComeBackWhole) {
    // Spaces alone were dropped, a carriage return came back a line feed (fuzz cases
    // xml_record/only-spaces and xml_record/carriage-return).
    for (const std::string s : {" ", "\t", "\n", " \n ", "a\rb", "a\r\nb", "\r", "  x  "}) {
        TaskTable t;
        t.title = s;
        // The empty item in the middle shows whether blank items keep their place; if one were
        // dropped, the list would come back with two entries instead of three.
        t.tags = {s, "", s};
        std::string xml = *XmlTool::SaveToXml(&t);
        std::string error;
        std::unique_ptr<TaskTable> back = XmlTool::TryLoadFromXml<TaskTable>(xml, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->title, s) << xml;
        EXPECT_EQ(back->tags, t.tags) << xml;
    }
    // Indentation between elements is still no text: the list reads its items only.
    auto t = XmlTool::LoadFromXml<TaskTable>("<T>\n  <tags>\n    <string>a</string>\n  </tags>\n</T>");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->tags, std::vector<std::string>{"a"});
}

// With a name given, the root must match it on reading or XmlError is thrown. Calls without a name
// accept other roots, such as the <T> used in many of these tests.
TEST(XmlToolText, TheRootNameIsTheCallersWhenGiven) {
    Reward r{"a", 2};
    std::string xml = *XmlTool::SaveToXml(&r, "Prize");
    EXPECT_NE(xml.find("<Prize>"), std::string::npos);
    EXPECT_EQ(XmlTool::LoadFromXml<Reward>(xml, "Prize")->gold, 2);
    EXPECT_THROW(XmlTool::LoadFromXml<Reward>(xml, "Reward"), XmlError);
}

// A null record gives an empty optional, and empty text gives a null pointer instead of an
// exception.
TEST(XmlToolText, NothingGivesNothing) {
    EXPECT_FALSE(XmlTool::SaveToXml<Reward>(nullptr));
    EXPECT_EQ(XmlTool::LoadFromXml<Reward>(""), nullptr);
}

TEST(XmlToolText, UnknownElementsAreIgnoredAndMissingOnesKeepTheirDefaults) {
    auto t = XmlTool::LoadFromXml<TaskTable>("<T><level>4</level><colour>red</colour></T>");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->level, 4);
    EXPECT_EQ(t->title, "无");
    EXPECT_FLOAT_EQ(t->speed, 0.1f);
}

// Each input must either load or be refused with an error, without exhausting the stack or
// crashing.
TEST(XmlToolText, HostileTextIsReadOrRefusedWithoutHarm) {
    // Deep nesting, under a field and outside any.
    std::string deep = "<T><first>";
    // 200000 levels: a reader that called itself once per level would run out of stack. The
    // unknown elements are skipped, so the record loads with its defaults.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    for (int i = 0; i < 200000; ++i) deep += "</a>";
    deep += "</first></T>";
    std::string error;
    auto t = XmlTool::TryLoadFromXml<TaskTable>(deep, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->first.gold, 0);
    // Many list items; a byte-order mark; entities; a number with spaces round it.
    std::string many = "\xEF\xBB\xBF<T><level> 7 </level><title>&lt;&amp;&#x65B9;</title><bricks>";
    for (int i = 0; i < 10000; ++i) many += "<int>" + std::to_string(i) + "</int>";
    many += "</bricks></T>";
    t = XmlTool::TryLoadFromXml<TaskTable>(many, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->level, 7);
    EXPECT_EQ(t->title, "<&方");
    EXPECT_EQ(t->bricks.size(), 10000u);
    // Bytes that are not text at all, and text cut anywhere.
    EXPECT_EQ(XmlTool::TryLoadFromXml<TaskTable>(std::string("\0\xff\xfe<", 4), error), nullptr);
    std::string whole = *XmlTool::SaveToXml(t.get());
    // Starts at 1 because empty text is a case of its own. Steps of 97 put the cuts at varied
    // places in tags and values without trying all lengths of a long text.
    for (size_t cut = 1; cut < whole.size(); cut += 97) {
        if (!XmlTool::TryLoadFromXml<TaskTable>(whole.substr(0, cut), error)) {
            EXPECT_FALSE(error.empty()) << cut;
        }
    }
}

struct BadXml {
    std::string name;
    std::string xml;
    // For a nested field the names run from the outermost inwards, as in "field 'first': field
    // 'gold'".
    std::string says;  // part of the error
};
// Cases print by name in test listings and failures.
void PrintTo(const BadXml& c, std::ostream* os) {
    *os << c.name;
}

// Runs the one test body below for each entry of the list that follows.
class XmlToolRefuses : public ::testing::TestWithParam<BadXml> {};

// Checks both ways of loading: TryLoadFromXml returns null and fills in the error, LoadFromXml
// throws.
TEST_P(XmlToolRefuses, WithAnErrorThatSaysWhere) {
    std::string error;
    EXPECT_EQ(XmlTool::TryLoadFromXml<TaskTable>(GetParam().xml, error), nullptr);
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_THROW(XmlTool::LoadFromXml<TaskTable>(GetParam().xml), XmlError);
}

// The numeric cases each pass a different limit: 1000 the field's own maximum of 999, 99999999999
// the range of int, 1e60 the range of float. The case names contain spaces, which gtest does not
// allow in test names, so CaseName converts them.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlToolRefuses,
    ::testing::Values(BadXml{"unclosed", "<T><level>4</T>", "malformed XML"},
                      BadXml{"not a number", "<T><level>four</level></T>", "field 'level'"},
                      BadXml{"trailing text", "<T><level>4x</level></T>", "field 'level'"},
                      BadXml{"past its range", "<T><level>1000</level></T>", "field 'level'"},
                      BadXml{"past int", "<T><bricks><int>99999999999</int></bricks></T>", "field 'bricks'"},
                      BadXml{"bad boolean", "<T><open>yes</open></T>", "field 'open'"},
                      BadXml{"float overflow", "<T><speed>1e60</speed></T>", "field 'speed'"},
                      BadXml{"nested field", "<T><first><gold>x</gold></first></T>",
                             "field 'first': field 'gold'"},
                      BadXml{"no root", "<?xml version=\"1.0\"?>", "malformed XML"}),
    [](const auto& info) { return CaseName(info.param.name); });

// ---- ConfigMgr ----------------------------------------------------------------

using ConfigManager = ConfigFiles;

TEST_F(ConfigManager, EachEndingIsReadItsOwnWayAndInitRuns) {
    Write("TaskTable.json", R"({"level": 3, "tags": ["x"], "rewards": [{"name": "g", "gold": 4}]})");
    Write("XmlTable.xml", "<XmlTable><level>8</level><bricks><int>1</int><int>2</int></bricks></XmlTable>");
    Write("TextTable.txt", "level 99");
    Write("RecordCfg.asset", R"({"type": "RecordCfgForConfigTest", "data": {"hp": 30, "steps": [1, 2]}})");
    ConfigMgr mgr(loader);

    auto json = mgr.Get<TaskTable>();
    ASSERT_TRUE(json);
    EXPECT_EQ(json->level, 3);
    EXPECT_EQ(json->rewards.at(0).gold, 4);
    EXPECT_EQ(json->inits, 1);

    auto xml = mgr.Get<XmlTable>();
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->level, 8);
    EXPECT_EQ(xml->bricks, (std::vector<int>{1, 2}));
    EXPECT_EQ(xml->inits, 1);

    auto text = mgr.Get<TextTable>();  // another ending: a default object, nothing loaded
    ASSERT_TRUE(text);
    EXPECT_EQ(text->level, 1);
    EXPECT_EQ(text->inits, 1);

    auto record = mgr.Get<RecordCfg>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hp, 30);
    EXPECT_EQ(record->inits, 1);
    // A copy of its own: the loaded asset is let go and a fresh load sees the file's values.
    record->hp = 1;
    auto loaded = engine::Assets::Load<RecordCfg>("Assets/Resources/Cfg/RecordCfg.asset");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->hp, 30);
    EXPECT_NE(loaded.get(), record.get());

    // The .bin path leaves no trace in the journal either: for such an ending the loader is not
    // asked at all.
    auto priv = mgr.Get<PrivateInit>();
    ASSERT_TRUE(priv);
    EXPECT_EQ(priv->inits, 1);

    // Every handle went back as soon as its load was over.
    EXPECT_EQ(loader->journal, (std::vector<std::string>{"load TaskTable.json", "unload TaskTable.json",
                                                         "load XmlTable.xml", "unload XmlTable.xml",
                                                         "load RecordCfg.asset", "unload RecordCfg.asset"}));
    // No handle is left waiting in the queue after the loads.
    EXPECT_TRUE(mgr.resQeuue.empty());
    EXPECT_TRUE(errors.empty());
}

// Get reads the file on first use and afterwards returns the same object. Passing true reads again
// and puts a new object in its place; Remove makes the next Get load afresh.
TEST_F(ConfigManager, HeldObjectsStayUntilAReloadOrARemove) {
    Write("TaskTable.json", R"({"level": 3})");
    ConfigMgr mgr(loader);
    auto first = mgr.Get<TaskTable>();
    // Changes the file behind the manager's back; the plain Get below must not notice.
    Write("TaskTable.json", R"({"level": 4})");
    EXPECT_EQ(mgr.Get<TaskTable>(), first);
    auto reloaded = mgr.Get<TaskTable>(true);
    ASSERT_TRUE(reloaded);
    // The test still holds the first object, so a new one cannot happen to get the same address.
    EXPECT_NE(reloaded, first);
    EXPECT_EQ(reloaded->level, 4);
    EXPECT_EQ(mgr.Get<TaskTable>(), reloaded);
    mgr.Remove<TaskTable>();
    Write("TaskTable.json", R"({"level": 5})");
    EXPECT_EQ(mgr.Get<TaskTable>()->level, 5);
}

// Without a path nothing can be read: a type never loaded gives null, and a forced reload returns
// the object already held. Both log an error.
TEST_F(ConfigManager, ATypeWithoutAPathIsLoggedAndKeepsWhatIsHeld) {
    ConfigMgr mgr(loader);
    EXPECT_EQ(mgr.Get<NoPathTable>(), nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"NoPathTable no CfgAttribute"});

    Write("TaskTable.json", R"({"level": 3})");
    auto held = mgr.Get<TaskTable>();
    CfgAttribute::Unregister(typeid(TaskTable));
    EXPECT_EQ(mgr.Get<TaskTable>(true), held);
    EXPECT_EQ(errors.back(), "TaskTable no CfgAttribute");
}

// The exception passes through Get, and the old object is not given up before the new text has
// been parsed.
TEST_F(ConfigManager, MalformedXmlReachesTheCallerAndReplacesNothing) {
    Write("XmlTable.xml", "<XmlTable><level>8</level></XmlTable>");
    ConfigMgr mgr(loader);
    auto held = mgr.Get<XmlTable>();
    Write("XmlTable.xml", "<XmlTable><level>8</lev");
    EXPECT_THROW(mgr.Get<XmlTable>(true), XmlError);
    EXPECT_EQ(mgr.Get<XmlTable>(), held);
}

// Unlike malformed XML, a bad JSON value does not throw: it is logged with the field's name, and
// the held object is returned even though a reload was asked for.
TEST_F(ConfigManager, BrokenJsonOrAMissingFileIsLoggedAndReplacesNothing) {
    Write("TaskTable.json", R"({"level": 3})");
    ConfigMgr mgr(loader);
    auto held = mgr.Get<TaskTable>();
    // Well-formed JSON, but with a string where the field is an int.
    Write("TaskTable.json", R"({"level": "three"})");
    EXPECT_EQ(mgr.Get<TaskTable>(true), held);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("level"), std::string::npos) << errors[0];

    EXPECT_EQ(mgr.Get<RecordCfg>(), nullptr);  // no file written
    EXPECT_EQ(errors.size(), 2u);
}

// Records nested far past the prefabs' limit (a damaged or hostile file) are
// refused with one error naming the file, before any reader recurses into them.
TEST_F(ConfigManager, ARecordNestedPastTheLimitIsLoggedNamingTheFileAndReplacesNothing) {
    // Builds 300000 objects, one inside the other, around a single number; the closing braces
    // match, so depth is the one thing wrong with it.
    std::string deep;
    for (int i = 0; i < 300000; ++i) deep += R"({"x": )";
    deep += "1";
    deep += std::string(300000, '}');
    Write("TaskTable.json", R"({"level": 3})");
    ConfigMgr mgr(loader);
    auto held = mgr.Get<TaskTable>();
    ASSERT_TRUE(held);
    struct Case {
        const char* file;
        std::string text;
        // For TaskTable that means the same pointer as before. No RecordCfg was loaded, so there
        // the reload must return null.
        std::function<bool()> keeps;  // the manager still holds what it held
    } cases[] = {
        {"TaskTable.json", R"({"level": )" + deep + "}", [&] { return mgr.Get<TaskTable>(true) == held; }},
        {"RecordCfg.asset", R"({"type": "RecordCfgForConfigTest", "data": )" + deep + "}",
         [&] { return mgr.Get<RecordCfg>(true) == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        // Starts each case with no errors, so that exactly one can be asked for.
        errors.clear();
        EXPECT_TRUE(c.keeps());
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(std::string("Cfg/") + c.file), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("nested more than 100 levels deep"), std::string::npos) << errors[0];
    }
}

// Types passed to the constructor are loaded in the order given, and the first handle is returned
// only after the last load. Without preloading, each load is followed at once by its unload.
TEST_F(ConfigManager, PreloadingHoldsEveryHandleUntilAllAreIn) {
    Write("TaskTable.json", R"({"level": 3})");
    Write("XmlTable.xml", "<XmlTable/>");
    ConfigMgr mgr(loader, {typeid(TaskTable), typeid(XmlTable)});
    EXPECT_EQ(loader->journal, (std::vector<std::string>{"load TaskTable.json", "load XmlTable.xml",
                                                         "unload TaskTable.json", "unload XmlTable.xml"}));
    EXPECT_TRUE(mgr.__openrelease);
    // No Get and no frame came before this: the constructor alone has filled the dictionary.
    EXPECT_EQ(mgr.cfgDic.size(), 2u);
}

// ---- cache center ---------------------------------------------------------------

class CacheLoading : public ConfigFiles {
  protected:
    // Listens to both events of the center and writes them to one list, so a test sees the
    // finished keys and the final "over" in order.
    CacheLoading() {
        Write("a.json", "{}");
        Write("b.json", "{}");
        cc.OnCacheDownOver().Add(this, [this](CacheBase* r) { finished.push_back(r->Key); });
        cc.OnDownOver().Add(this, [this] { finished.push_back("over"); });
    }
    // A frame of the engine (async loads finish there), then the center's update.
    void Frame() {
        Frames(1);
        cc.OnUpdate();
    }
    // Loads at the moment it is started; the center still reports it in a later update.
    std::shared_ptr<CacheAsset> Asset(const std::string& key, const std::string& file) {
        return std::make_shared<CacheAsset>(key, "Assets/Resources/Cfg/" + file, loader);
    }
    // Its load ends in some later engine frame, so a test has to wait for it.
    std::shared_ptr<CacheAssetAsync> Async(const std::string& key, const std::string& file) {
        return std::make_shared<CacheAssetAsync>(key, "Assets/Resources/Cfg/" + file, loader);
    }

    CacheCenter cc;
    std::vector<std::string> finished;
};

// Records run one after another. An update that finishes one record also starts the next, as the
// "async b.json" entry after the first frame shows, but it does not finish both.
TEST_F(CacheLoading, RecordsFinishInListOrderOnePerFrame) {
    cc.AddReadyCache(Asset("a", "a.json"));
    cc.AddReadyCache(Async("b", "b.json"));
    cc.AddReadyCache(std::make_shared<CacheWait>("w", 3));
    cc.StartDown();
    EXPECT_TRUE(cc.HaveData());
    EXPECT_TRUE(finished.empty());  // even a record done at once waits for the next update
    // StartDown begins the first record and leaves the others alone.
    EXPECT_EQ(loader->journal, std::vector<std::string>{"load a.json"});

    Frame();
    EXPECT_EQ(finished, std::vector<std::string>{"a"});
    EXPECT_EQ(loader->journal.back(), "async b.json");
    // The worker decides when the load is done, so the number of frames is not fixed. Waiting for
    // it before each frame keeps the loop short, and the limit of 120 ends a test that would
    // otherwise hang.
    for (int i = 0; i < 120 && finished.back() != "b"; ++i) {
        engine::Assets::WaitForWorker();
        Frame();
    }
    ASSERT_EQ(finished, (std::vector<std::string>{"a", "b"}));
    // The wait counts its own calls: done on the third.
    Frame();
    Frame();
    EXPECT_EQ(finished.back(), "b");
    Frame();
    // "over" comes in the same update as the last record, not one later.
    EXPECT_EQ(finished, (std::vector<std::string>{"a", "b", "w", "over"}));
    Frame();
    // Updates after the end do nothing: "over" is not sent twice.
    EXPECT_EQ(finished.size(), 4u);
    EXPECT_TRUE(cc.Get("a")->asset);
    EXPECT_TRUE(cc.Get("b")->asset);
    EXPECT_EQ(cc.Get<CacheAssetAsync>("b")->state, 2);
    EXPECT_EQ(cc.Get("nothing"), nullptr);
}

// A failure does not stop the queue. The record is stored under its key with a null asset and an
// error text, and it counts as finished, so callers have to look at Error or asset.
TEST_F(CacheLoading, AMissingResourceIsStoredWithItsErrorAndTheNextOneStarts) {
    LogHelper::Init();
    // Log channels are global state. The test switches this one on to see the error and sets the
    // mask back to 0 at its end.
    Tracelet::SetLogActive(LogHelper::SYS);
    cc.AddReadyCache(Asset("gone", "nothing-here.json"));
    cc.AddReadyCache(Asset("a", "a.json"));
    cc.StartDown();
    Frame();
    ASSERT_NE(cc.Get("gone"), nullptr);
    EXPECT_EQ(cc.Get("gone")->Error(), "no asset");
    EXPECT_EQ(cc.Get("gone")->asset, nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"[sys]no asset:gone"});
    Frame();
    EXPECT_EQ(finished, (std::vector<std::string>{"gone", "a", "over"}));
    Tracelet::SetLogActive(0);
}

// Clear works within the call: the assets are unloaded, the lists emptied and the callback run,
// with no update needed.
TEST_F(CacheLoading, ClearUnloadsWhatLoadedAndCallsBackBeforeReturning) {
    cc.AddReadyCache(Asset("gone", "nothing-here.json"));
    cc.AddReadyCache(Asset("a", "a.json"));
    cc.StartDown();
    Frame();
    Frame();
    ASSERT_EQ(finished.back(), "over");
    // Keeps the asset alive over Clear, so its use count can show whether anyone else still holds
    // it.
    std::shared_ptr<engine::Asset> kept = cc.Get("a")->asset;
    ASSERT_TRUE(kept);
    loader->journal.clear();
    bool over = false;
    cc.Clear([&] { over = true; });
    EXPECT_TRUE(over);
    // The missing file never produced an asset, so there is nothing to unload for it.
    EXPECT_EQ(loader->journal, std::vector<std::string>{"unload a.json"});
    EXPECT_FALSE(cc.HaveData());
    EXPECT_EQ(cc.Get("a"), nullptr);
    EXPECT_TRUE(cc._readCache.empty());
    EXPECT_EQ(cc.readIndex, 0);
    EXPECT_EQ(kept.use_count(), 1);  // the center let go of it
}

// With nothing to load, "over" comes from StartDown itself. The center counts as having data from
// then on, even with no records, and refuses another start until Clear.
TEST_F(CacheLoading, AnEmptyCenterIsOverAtOnceAndASecondStartIsRefused) {
    LogHelper::Init();
    Tracelet::SetLogActive(LogHelper::SYS);
    cc.StartDown();
    EXPECT_EQ(finished, std::vector<std::string>{"over"});
    EXPECT_TRUE(cc.HaveData());
    cc.StartDown();
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(errors, std::vector<std::string>{"[sys]CacheCenter Have Data"});
    // The callback may be left out.
    cc.Clear();
    cc.StartDown();
    EXPECT_EQ(finished.size(), 2u);
    Tracelet::SetLogActive(0);
}

// Two records with one key both run; the clash is logged once and the later record is the one
// found afterwards.
TEST_F(CacheLoading, ATakenKeyIsLoggedAndReplaced) {
    LogHelper::Init();
    Tracelet::SetLogActive(LogHelper::SYS);
    cc.AddReadyCache(Asset("k", "a.json"));
    cc.AddReadyCache(Asset("k", "b.json"));
    cc.StartDown();
    Frame();
    Frame();
    EXPECT_EQ(errors, std::vector<std::string>{"[sys]CacheCenter Have Data:k"});
    EXPECT_EQ(cc.Get<CacheAsset>("k")->Path, "Assets/Resources/Cfg/b.json");
    Tracelet::SetLogActive(0);
}

// ---- logic blocks -----------------------------------------------------------------

class Phase : public LogicBlockBase {
  public:
    // The journal is shared by reference, so calls to different blocks appear in one sequence.
    Phase(std::string name, std::vector<std::string>& journal) : LogicBlockBase(name), journal_(journal) {}
    void OnEnter() override { journal_.push_back(Id + " enter"); }
    void OnUpdate() override {
        journal_.push_back(Id + " update");
        // The base update drives the block's cache. Without this call the records of the block
        // would never finish.
        LogicBlockBase::OnUpdate();
    }
    void OnEnd() override {
        journal_.push_back(Id + " end");
        // The base class has its own work to do when a block ends, so an override has to pass the
        // call on.
        LogicBlockBase::OnEnd();
    }

  private:
    std::vector<std::string>& journal_;
};

// Leaving a block clears its cache. The block is remembered as the last closed one until the next
// update, even though its clearing is already over.
TEST_F(CacheLoading, LogicBlocksLoadWhileTheyRunAndClearWhenLeft) {
    std::vector<std::string> journal;
    auto hall = std::make_shared<Phase>("hall", journal);
    auto play = std::make_shared<Phase>("play", journal);
    // The block gets a center of its own, apart from the fixture's cc, so its resources go when
    // the block is left.
    hall->cc = std::make_shared<CacheCenter>();
    hall->cc->AddReadyCache(Asset("a", "a.json"));
    LogicBlockMgr::AddState(hall);
    LogicBlockMgr::AddState(play);

    EXPECT_EQ(LogicBlockMgr::Goto("hall"), hall.get());
    // A marker: going to the current block must leave it in place, while the real change to "play"
    // below clears it.
    LogicBlockMgr::Parameter() = 5;
    EXPECT_EQ(LogicBlockMgr::Goto("hall"), hall.get());  // already there: nothing happens
    EXPECT_EQ(std::any_cast<int>(LogicBlockMgr::Parameter()), 5);
    hall->cc->StartDown();
    LogicBlockMgr::OnUpdate();  // the block's update drives its cache
    ASSERT_NE(hall->GetRes<CacheAsset>("a"), nullptr);
    // The key exists but the record is of another type, so the lookup gives null instead of a
    // wrong cast.
    EXPECT_EQ(hall->GetRes<CacheWait>("a"), nullptr);
    // This block has no center, and asking it for a resource gives null.
    EXPECT_EQ(play->GetRes<CacheAsset>("a"), nullptr);
    EXPECT_TRUE(hall->HaveCache());

    loader->journal.clear();
    EXPECT_EQ(LogicBlockMgr::Goto("play"), play.get());
    EXPECT_FALSE(LogicBlockMgr::Parameter().has_value());
    // The unload happens inside Goto; no update has run since the journal was emptied.
    EXPECT_EQ(loader->journal, std::vector<std::string>{"unload a.json"});
    EXPECT_FALSE(hall->clearing);
    EXPECT_FALSE(hall->HaveCache());
    EXPECT_EQ(LogicBlockMgr::LastCloseBlock(), hall.get());
    journal.clear();
    LogicBlockMgr::OnUpdate();
    // The block that was left gets no more updates, only the current one does.
    EXPECT_EQ(journal, std::vector<std::string>{"play update"});
    // One update after the change the closed block is forgotten, as its cache has been cleared.
    EXPECT_EQ(LogicBlockMgr::LastCloseBlock(), nullptr);
    EXPECT_EQ(LogicBlockMgr::CurBlock(), play.get());

    // A block without a cache is not looked after once left.
    LogicBlockMgr::Goto("hall");
    EXPECT_EQ(LogicBlockMgr::LastCloseBlock(), nullptr);
}

}  // namespace
