// The asset loader: resource keys, kinds, the cache, prefab trees, release with
// the last instance, asynchronous loads and the error messages of bad files.
#include "engine/Assets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Template components count as well as those of instances, so a zero shows that a template tree
// was freed too, including one abandoned halfway through a bad file.
int g_liveProbes = 0;  // constructed minus destroyed AssetProbe components

struct AssetMarker : Component {
    std::string label;
    // Not reflected, so no prefab file can set it. It stays 0 on an instance whose object is
    // inactive or whose component is disabled.
    int enables = 0;
    void OnEnable() override { ++enables; }
    template <class F>
    static void Reflect(F& f) {
        f.Field("label", &AssetMarker::label);
    }
};

// Carries one field for each kind of value a prefab can fill: a number, a list, a colour,
// references to an object, a component and a transform of the tree, and references to other
// assets.
struct AssetProbe : Component {
    float speed = 0;
    std::vector<int> ids;
    Color tint;
    Ref<GameObject> point;
    Ref<AssetMarker> rope;
    Ref<Transform> self;
    std::shared_ptr<TextAsset> note;
    // Lets one prefab name another. The cases on circular loading and on nested faults build their
    // chains of files through this field.
    std::shared_ptr<PrefabAsset> next;
    // Stays 0 on a template and becomes 1 on an instance, which is how the cases tell that the
    // life cycle ran on the right copy.
    int awakes = 0;

    AssetProbe() { ++g_liveProbes; }
    ~AssetProbe() override { --g_liveProbes; }
    void Awake() override { ++awakes; }
    template <class F>
    static void Reflect(F& f) {
        // These strings are the keys the files use under "fields". A key that is not listed is an
        // error, as "sped" is in the table of bad files.
        f.Field("speed", &AssetProbe::speed);
        f.Field("ids", &AssetProbe::ids);
        f.Field("tint", &AssetProbe::tint);
        f.Field("point", &AssetProbe::point);
        f.Field("rope", &AssetProbe::rope);
        f.Field("self", &AssetProbe::self);
        f.Field("note", &AssetProbe::note);
        f.Field("next", &AssetProbe::next);
    }
};

// A transform subclass standing in for a rect transform.
class AssetRect : public Transform {
  public:
    Vector2 sizeDelta;
    std::string TypeName() const override { return "AssetRect"; }
    template <class F>
    static void Reflect(F& f) {
        // This Reflect hides the one in Transform, so the base has to be called by hand. Without
        // it only sizeDelta would be known here, and the position, rotation and scale fields would
        // not be.
        Transform::Reflect(f);
        f.Field("sizeDelta", &AssetRect::sizeDelta);
    }
};

// A record type filled from the "data" object of an .asset file. Its note field shows that records
// can refer to other assets just as components can.
struct AssetProbeCfg : ScriptableObject {
    float speed = 1;
    std::vector<std::string> names;
    Color tint;
    std::shared_ptr<TextAsset> note;
    template <class F>
    static void Reflect(F& f) {
        f.Field("speed", &AssetProbeCfg::speed);
        f.Field("names", &AssetProbeCfg::names);
        f.Field("tint", &AssetProbeCfg::tint);
        f.Field("note", &AssetProbeCfg::note);
    }
};

// A second record type, there so that a file holding an AssetProbeCfg can be asked for as the
// wrong record.
struct AssetSkinCfg : ScriptableObject {
    int price = 0;
    template <class F>
    static void Reflect(F& f) {
        f.Field("price", &AssetSkinCfg::price);
    }
};

// What the ".cnt" loader makes: the file's text, and where it was read.
struct CountedAsset : Asset {
    std::string text;
    std::thread::id readOn;
};

// Atomic because asynchronous loads run the loader on the worker thread while the test reads the
// count on the main thread.
std::atomic<int> g_countedLoads{0};

// Follows the loader contract: an asset on success, or null with the reason in error. The count
// goes up only after the file has opened, so it counts real reads and not failed attempts.
std::shared_ptr<Asset> LoadCounted(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot open";
        return nullptr;
    }
    ++g_countedLoads;
    auto a = std::make_shared<CountedAsset>();
    // Reads the first line without its line break, so the cases can compare with a bare "first" or
    // "second".
    std::getline(in, a->text);
    a->readOn = std::this_thread::get_id();
    return a;
}

// The data folder beside this source file, so the source tree has to be there when the tests run.
const fs::path kData = fs::path(__FILE__).parent_path() / "data";

class AssetsTest : public testsupport::RuntimeTest {
  protected:
    // Each case starts from the checked-in data folder. Cases that write their own files switch to
    // the scratch folder with SetRoot as their first step. The types, records and loader must be
    // registered before anything loads, since the files name them by these strings.
    void SetUp() override {
        Assets::SetRoot(kData.string());
        logToken_ = Debug::AddLogHandler([this](const std::string& msg, const std::string&, LogType type) {
            if (type != LogType::Error) return;
            // The lock lets an error be logged on one thread while another reads or clears the
            // list.
            std::lock_guard lock(logMutex_);
            errors_.push_back(msg);
        });
        TypeRegistry::Register<AssetMarker>("AssetMarker");
        TypeRegistry::Register<AssetProbe>("AssetProbe");
        TypeRegistry::Register<AssetRect>("AssetRect");
        Assets::RegisterRecord<AssetProbeCfg>("AssetProbeCfg");
        Assets::RegisterRecord<AssetSkinCfg>("AssetSkinCfg");
        Assets::RegisterLoader(".cnt", LoadCounted);
        LayerMask::SetLayerName(9, "3DRay");
        // The counter is global and outlives a fixture, so it starts again from zero for each
        // case.
        g_countedLoads = 0;
    }
    void TearDown() override { Debug::RemoveLogHandler(logToken_); }

    // Returns a copy made under the lock, so the caller can go through it while further errors
    // arrive. An index or reference into the result is good only for the statement that made the
    // call, unless the copy is stored first.
    std::vector<std::string> Errors() {
        std::lock_guard lock(logMutex_);
        return errors_;
    }
    void ClearErrors() {
        std::lock_guard lock(logMutex_);
        errors_.clear();
    }
    // Advances the scene by one sixtieth of a second. Callbacks of asynchronous loads and pending
    // Destroy calls take effect in here, so cases call it before checking either.
    void Frame() { Scene::Current().Step(1.0f / 60.0f); }

    // A scratch asset root of this test's own.
    fs::path Temp() {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return a path.
        EXPECT_FALSE(scratch_.path().empty()) << "no scratch folder";
        return scratch_.path();
    }
    // The path is relative to the root itself, so callers write "Resources/" out. That also lets a
    // case place a file outside the resource folder.
    void Write(const std::string& below, const std::string& text) {
        fs::path p = Temp() / below;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    int logToken_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> errors_;
    testsupport::ScratchDir scratch_{"assets-test"};
};

// Needs no fixture, since a key is worked out from the text of the path alone. For "
// Assets/Resources/Game/UI/UI_Tip.prefab" the blank goes, then everything through the first
// "Resources/", then everything from the first dot, leaving "Game/UI/UI_Tip". A path without
// "Resources/" loses just the extension of its last part, so the dot in "v1.2" survives.
TEST(AssetsKeyTest, ResourceKeyTable) {
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {" Assets/Resources/Game/UI/UI_Tip.prefab", "Game/UI/UI_Tip"},                   // leading blank
        {"Assets/Velmaro/Resources/Game/UI/UISimpleMsg.prefab", "Game/UI/UISimpleMsg"},  // extra folder
        {"Assets/Resources/Game/Materials/ColorMaterial/0 1.mat", "Game/Materials/ColorMaterial/0 1"},
        {"Assets/Resources/Game/Sound/crash", "Game/Sound/crash"},        // no extension
        {"Assets/Resources/Game/Cfg/Player.cfg.bak", "Game/Cfg/Player"},  // several dots: the first ends it
        {"Assets/Resources/Game/Resources/Inner.prefab",
         "Game/Resources/Inner"},                      // the first Resources/ counts
        {"Game/UI/UIHall", "Game/UI/UIHall"},          // a key as it is
        {"Game/Sound/crash.wav", "Game/Sound/crash"},  // no Resources/: minus extension
        {"  Game/UI/UIHall.prefab  ", "Game/UI/UIHall"},
        {"Game/v1.2/Arena", "Game/v1.2/Arena"},  // without Resources/ only the last part has an extension
    };
    for (const auto& c : cases) EXPECT_EQ(Assets::ResourceKey(c.path), c.key) << "path '" << c.path << "'";
}

TEST_F(AssetsTest, LoadsEachKind) {
    auto prefab = Assets::Load<PrefabAsset>("Assets/Resources/Game/UI/UI_Tip.prefab");
    ASSERT_TRUE(prefab);
    ASSERT_TRUE(prefab->root);
    // The asset remembers its key and not the path it was asked for by. The name is the last part
    // of that key.
    EXPECT_EQ(prefab->path, "Game/UI/UI_Tip");
    EXPECT_EQ(prefab->name(), "UI_Tip");
    EXPECT_TRUE(prefab->root->isTemplate());
    ASSERT_NE(prefab->root->GetComponent<AssetMarker>(), nullptr);
    EXPECT_EQ(prefab->root->GetComponent<AssetMarker>()->label, "tip");

    auto cfg = Assets::Load<AssetProbeCfg>("Assets/Resources/Game/Cfg/PlayerCfg.asset");
    ASSERT_TRUE(cfg);
    EXPECT_FLOAT_EQ(cfg->speed, 3.5f);
    EXPECT_EQ(cfg->names, (std::vector<std::string>{"coral", "sky"}));
    EXPECT_FLOAT_EQ(cfg->tint.g, 0.5f);
    // The record's file names this text, and loading the record loaded it as well.
    ASSERT_TRUE(cfg->note);
    EXPECT_EQ(cfg->note->text, "hello, 你好\n");
    EXPECT_EQ(cfg->path, "Game/Cfg/PlayerCfg");

    auto txt = Assets::Load<TextAsset>("Game/Text/hello");
    auto json = Assets::Load<TextAsset>("Game/Text/table");
    auto bytes = Assets::Load<TextAsset>("Game/Text/blob");
    ASSERT_TRUE(txt && json && bytes);
    EXPECT_EQ(txt, cfg->note);  // the record's reference is the same cached asset
    EXPECT_EQ(json->text, "{\"a\": 1}\n");
    // The length is given because the text holds a zero byte, where a plain literal would end.
    // Three letters and four single bytes make 7.
    EXPECT_EQ(bytes->text, std::string("BIN\001\002\000\377", 7));

    // Goes through the loader registered in SetUp. LoadCounted sets neither path nor name, so the
    // asset system must fill them in after the loader returns.
    auto counted = Assets::Load<CountedAsset>("Game/Async/a");
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->text, "first");
    EXPECT_EQ(counted->path, "Game/Async/a");
    EXPECT_EQ(counted->name(), "a");

    // Any kind loads as the base type.
    EXPECT_TRUE(Assets::Load<Asset>("Game/Cfg/PlayerCfg"));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(AssetsTest, CacheHandsOutOneObjectPerResourceWhileHeld) {
    // Three spellings, one key: the leading blank, the extra folder and the extension all drop out
    // before the cache is asked.
    auto a = Assets::Load<PrefabAsset>(" Assets/Resources/Game/UI/UI_Tip.prefab");
    auto b = Assets::Load<PrefabAsset>("Assets/Velmaro/Resources/Game/UI/UI_Tip.prefab");
    auto c = Assets::Load<PrefabAsset>("Game/UI/UI_Tip");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);

    std::weak_ptr<PrefabAsset> weak = a;
    // The id is kept for comparing later, as a new object could be given the address of the old
    // one and make a pointer comparison misleading.
    int firstId = a->GetInstanceID();
    a.reset();
    b.reset();
    // a and b are gone, but c still holds the asset.
    EXPECT_FALSE(weak.expired());
    c.reset();
    EXPECT_TRUE(weak.expired());  // the cache does not keep it alive
    Assets::UnloadUnused();
    auto again = Assets::Load<PrefabAsset>("Game/UI/UI_Tip");
    ASSERT_TRUE(again);
    // With the last holder gone the file was read again, which made a new object with a new id.
    EXPECT_NE(again->GetInstanceID(), firstId);
}

TEST_F(AssetsTest, KeepLoadedHoldsWhatLoadsUntilTurnedOff) {
    Assets::KeepLoaded(true);
    std::weak_ptr<PrefabAsset> weak;
    int firstId = 0;
    {
        auto a = Assets::Load<PrefabAsset>("Game/UI/UI_Tip");
        ASSERT_TRUE(a);
        // Only a weak pointer and the id leave this block, so after it the test holds nothing that
        // would keep the prefab alive.
        weak = a;
        firstId = a->GetInstanceID();
    }
    EXPECT_FALSE(weak.expired());  // nobody holds it but the cache
    auto again = Assets::Load<PrefabAsset>("Game/UI/UI_Tip");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetInstanceID(), firstId);
    // Another spelling of the path must still reach the kept object.
    EXPECT_EQ(Assets::Load<PrefabAsset>(" Assets/Resources/Game/UI/UI_Tip.prefab"), again);
    // A path asked before for one kind still refuses another, and a missing one stays missing.
    EXPECT_FALSE(Assets::Load<TextAsset>("Game/UI/UI_Tip"));
    EXPECT_FALSE(Assets::Load<PrefabAsset>("Game/UI/NoSuchWindow"));
    EXPECT_FALSE(Assets::Load<PrefabAsset>("Game/UI/NoSuchWindow"));
    // Gives up the test's own hold again, so that the next two checks depend on the cache alone.
    again.reset();
    EXPECT_FALSE(weak.expired());
    // Turning the mode off lets go of what it held at once, without a call to UnloadUnused. The
    // load after it therefore makes a new object.
    Assets::KeepLoaded(false);
    EXPECT_TRUE(weak.expired());
    auto fresh = Assets::Load<PrefabAsset>("Game/UI/UI_Tip");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->GetInstanceID(), firstId);
}

TEST_F(AssetsTest, ResolutionPrefersTheWrittenExtensionAndAFittingKind) {
    // Game/Dup holds Same.prefab and Same.json.
    EXPECT_TRUE(std::dynamic_pointer_cast<PrefabAsset>(Assets::Load<Asset>("Game/Dup/Same")));
    // Both files share one key, so the extension has to be looked at before it is cut off. Written
    // as .json it picks Same.json, while the bare key above gives the prefab.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<TextAsset>(Assets::Load<Asset>("Assets/Resources/Game/Dup/Same.json")));
    // No extension here, but a TextAsset is wanted, so the prefab that would otherwise come first
    // is passed over and no error is logged.
    auto text = Assets::Load<TextAsset>("Game/Dup/Same");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "{\"same\": \"text\"}\n");
    EXPECT_TRUE(Assets::Exists("Game/Dup/Same"));
    EXPECT_FALSE(Assets::Exists("Game/Dup/Other"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AssetsTest, PrefabBuildsTheTemplateTree) {
    auto prefab = Assets::Load<PrefabAsset>("Game/Player");
    ASSERT_TRUE(prefab) << (Errors().empty() ? "" : Errors().front());
    // Borrowed: the tree belongs to the prefab asset, which the test holds until the end.
    GameObject* root = prefab->root.get();
    EXPECT_EQ(root->name(), "Player");
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->transform()->localPosition(), Vector3(0, 1, 0));
    // Compared with a tolerance, as an angle need not come back exactly as it was written.
    EXPECT_NEAR(root->transform()->localEulerAngles().y, 270, 1e-3);
    EXPECT_EQ(root->transform()->localScale(), Vector3(2, 2, 2));
    ASSERT_EQ(root->transform()->childCount(), 3);

    Transform* rope = root->transform()->Find("Rope (1)");
    // Find takes child names joined by slashes, here two levels down. Reference fields in the
    // bad-file cases below write their targets in the same form.
    Transform* point = root->transform()->Find("Rope (1)/Point");
    Transform* hidden = root->transform()->Find("Hidden");
    ASSERT_TRUE(rope && point && hidden);
    EXPECT_EQ(rope->gameObject()->layer(), 8);
    EXPECT_EQ(point->localPosition(), Vector3(0, -1.5f, 0));
    EXPECT_FALSE(hidden->gameObject()->activeSelf());
    EXPECT_FALSE(rope->gameObject()->GetComponent<AssetMarker>()->enabled());

    // The cast succeeds only if the object was built with an AssetRect in place of the plain
    // Transform. The checks after it cover a field of the subclass, a field of the base and the
    // link to the parent.
    auto* panel = dynamic_cast<AssetRect*>(root->transform()->Find("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->sizeDelta, Vector2(100, 40));
    EXPECT_EQ(panel->localPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(panel->parent(), root->transform());

    auto* probe = root->GetComponent<AssetProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->ids, (std::vector<int>{3, 1, 2}));
    EXPECT_FLOAT_EQ(probe->tint.r, 1.0f);
    // References in the file are text. On the template they must already point at the objects of
    // the template's own tree.
    EXPECT_EQ(probe->point.get(), point->gameObject());
    EXPECT_EQ(probe->rope.get(), rope->gameObject()->GetComponent<AssetMarker>());
    EXPECT_EQ(probe->self.get(), root->transform());
    ASSERT_TRUE(probe->note);
    EXPECT_EQ(probe->note->path, "Game/Text/hello");
    EXPECT_EQ(probe->awakes, 0);  // templates get no life cycle
    // The template tree exists in memory but does not belong to the scene, so loading a prefab
    // leaves the scene empty.
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
}

TEST_F(AssetsTest, InstanceReferencesPointIntoTheInstance) {
    auto prefab = Assets::Load<PrefabAsset>("Game/Player");
    ASSERT_TRUE(prefab);
    GameObject* a = Assets::InstantiatePrefab("Assets/Resources/Game/Player.prefab");
    // A second instance is needed to tell a reference that points into its own copy from one that
    // points into a neighbour's.
    GameObject* b = Assets::InstantiatePrefab("Game/Player");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->isTemplate());
    EXPECT_EQ(a->layer(), 9);

    auto* probe = a->GetComponent<AssetProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->awakes, 1);
    // Instantiating redirects references inside the tree to the matching object of the copy. The
    // two checks after this rule out the template and the other instance.
    EXPECT_EQ(probe->point.get(), a->transform()->Find("Rope (1)/Point")->gameObject());
    EXPECT_NE(probe->point.get(), prefab->root->transform()->Find("Rope (1)/Point")->gameObject());
    EXPECT_NE(probe->point.get(), b->transform()->Find("Rope (1)/Point")->gameObject());
    EXPECT_EQ(probe->rope.get(), a->transform()->Find("Rope (1)")->gameObject()->GetComponent<AssetMarker>());
    EXPECT_EQ(probe->self.get(), a->transform());
    // Assets are shared and not cloned: the instance has the same note object as the template.
    EXPECT_EQ(probe->note, prefab->root->GetComponent<AssetProbe>()->note);

    // The inactive child stays inactive; the disabled component stays off.
    GameObject* hidden = a->transform()->Find("Hidden")->gameObject();
    EXPECT_FALSE(hidden->activeSelf());
    // OnEnable must not run on an object that starts inactive, even though the component on it was
    // created.
    EXPECT_EQ(hidden->GetComponent<AssetMarker>()->enables, 0);
    auto* ropeMarker = a->transform()->Find("Rope (1)")->gameObject()->GetComponent<AssetMarker>();
    EXPECT_FALSE(ropeMarker->enabled());
    EXPECT_EQ(ropeMarker->enables, 0);
    EXPECT_NE(dynamic_cast<AssetRect*>(a->transform()->Find("Panel")), nullptr);
    EXPECT_EQ(dynamic_cast<AssetRect*>(a->transform()->Find("Panel"))->sizeDelta, Vector2(100, 40));
}

TEST_F(AssetsTest, PrefabIsReleasedWithItsLastInstance) {
    std::weak_ptr<PrefabAsset> weak;
    std::weak_ptr<TextAsset> note;
    Ref<GameObject> templateRoot;
    // Nothing holds the prefab at this point, so the instance itself has to keep it alive from
    // here on.
    GameObject* first = Assets::InstantiatePrefab("Game/Player");
    ASSERT_NE(first, nullptr);
    {
        auto prefab = Assets::Load<PrefabAsset>("Game/Player");
        weak = prefab;
        note = prefab->root->GetComponent<AssetProbe>()->note;
        // A Ref turns false once its object is destroyed, so it can watch the template root
        // without owning it.
        templateRoot = prefab->root.get();
    }
    GameObject* second = Assets::InstantiatePrefab("Game/Player");
    GameObject* copyOfCopy = Instantiate(second);  // a clone of an instance holds it too
    ASSERT_TRUE(second && copyOfCopy);
    EXPECT_EQ(Assets::Load<PrefabAsset>("Game/Player"), weak.lock());  // still the one asset

    // Destroy takes effect during the next frame, so each one is followed by a Frame before
    // anything is checked.
    Destroy(first);
    Frame();
    Destroy(second);
    Frame();
    // The first two instances are gone, and only the clone of the second still holds the prefab.
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(templateRoot);
    Destroy(copyOfCopy);
    Frame();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(note.expired());  // what the prefab referred to goes with it
    EXPECT_FALSE(templateRoot);
    // Covers the template's probe and those of all three instances.
    EXPECT_EQ(g_liveProbes, 0);
}

TEST_F(AssetsTest, AsyncLoadsCompleteInStepOnTheMainThreadInRequestOrder) {
    const auto mainThread = std::this_thread::get_id();
    // Held for the whole case, so the third request finds the text already in the cache.
    auto cached = Assets::Load<TextAsset>("Game/Text/hello");
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    std::shared_ptr<PrefabAsset> player;
    std::shared_ptr<CountedAsset> counted;
    // Notes both the order of the callbacks and the thread each ran on.
    auto note = [&](const char* what) {
        order.push_back(what);
        threads.push_back(std::this_thread::get_id());
    };
    Assets::LoadAsync<PrefabAsset>("Game/Player", [&](std::shared_ptr<PrefabAsset> p) {
        note("player");
        player = p;
    });
    // A failed load still calls back, with null, and keeps its place in the order.
    Assets::LoadAsync<TextAsset>("Game/Text/nothing",
                                 [&](std::shared_ptr<TextAsset> t) { note(t ? "nothing?" : "missing"); });
    // A cached asset could be handed over at once, but the callback must still wait for the frame
    // and its turn, which is third here.
    Assets::LoadAsync<TextAsset>(
        "Game/Text/hello", [&](std::shared_ptr<TextAsset> t) { note(t == cached ? "cached" : "other"); });
    Assets::LoadAsync<CountedAsset>("Game/Async/a", [&](std::shared_ptr<CountedAsset> c) {
        note("counted");
        counted = c;
    });
    // Returns when the worker has read the files. The check after it would be worthless without
    // the wait, since an empty list could then just mean that nothing had been read yet.
    Assets::WaitForWorker();
    EXPECT_TRUE(order.empty());  // read, but not handed over outside a frame
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"player", "missing", "cached", "counted"}));
    for (auto id : threads) EXPECT_EQ(id, mainThread);
    ASSERT_TRUE(player && counted);
    EXPECT_NE(counted->readOn, mainThread);  // the loader ran on the worker
    EXPECT_EQ(player, Assets::Load<PrefabAsset>("Game/Player"));
    // Only the missing text is an error, and its message carries the key that was asked for.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Game/Text/nothing"), std::string::npos);
}

TEST_F(AssetsTest, AsyncRequestsForOneResourceShareOneLoad) {
    std::vector<std::string> order;
    std::shared_ptr<CountedAsset> a1, a2, b;
    Assets::LoadAsync<CountedAsset>("Game/Async/a", [&](std::shared_ptr<CountedAsset> c) {
        order.push_back("a1");
        a1 = c;
    });
    Assets::LoadAsync<CountedAsset>("Game/Async/b", [&](std::shared_ptr<CountedAsset> c) {
        order.push_back("b");
        b = c;
    });
    // The same resource as the first request under another spelling. It must share that load, yet
    // its callback comes in its own place, after "b".
    Assets::LoadAsync<CountedAsset>("Assets/Resources/Game/Async/a.cnt",
                                    [&](std::shared_ptr<CountedAsset> c) {
                                        order.push_back("a2");
                                        a2 = c;
                                    });
    // Of another type: shares the load, gets nothing.
    bool wrongTypeCalled = false;
    Assets::LoadAsync<PrefabAsset>("Game/Async/a", [&](std::shared_ptr<PrefabAsset> p) {
        wrongTypeCalled = true;
        EXPECT_FALSE(p);
    });
    // Delivery may be spread over several frames, so this steps until three callbacks have come.
    // The limit of 100 makes a lost callback fail the case instead of hanging it. The request for
    // the wrong type must have been answered by then too.
    for (int i = 0; i < 100 && order.size() < 3; ++i) {
        Assets::WaitForWorker();
        Frame();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b", "a2"}));
    EXPECT_TRUE(wrongTypeCalled);
    // Four requests and two files: three requests share the read of a, and b is read once.
    EXPECT_EQ(g_countedLoads.load(), 2);
    ASSERT_TRUE(a1 && b);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(a1->text, "first");
    EXPECT_EQ(b->text, "second");
    // The one error comes from asking for a PrefabAsset where the resource is a CountedAsset.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("not PrefabAsset"), std::string::npos) << Errors()[0];
}

TEST_F(AssetsTest, ClearCacheDropsPendingRequests) {
    bool called = false;
    Assets::LoadAsync<CountedAsset>("Game/Async/a", [&](std::shared_ptr<CountedAsset>) { called = true; });
    Assets::ClearCache();
    // A callback that was merely late would show up in these frames, so a dropped request is told
    // apart from a slow one.
    Frame();
    Frame();
    EXPECT_FALSE(called);
    // A fresh request after the clear works normally.
    Assets::LoadAsync<CountedAsset>("Game/Async/a",
                                    [&](std::shared_ptr<CountedAsset> c) { called = c != nullptr; });
    // Unlike the frames above, this waits for the read, so a single Frame is enough. The callback
    // sets the flag only for a real asset, so a null result would fail the case as well.
    Assets::WaitForWorker();
    Frame();
    EXPECT_TRUE(called);
}

TEST_F(AssetsTest, BadFilesFailWholeWithOneMessageNamingFileObjectAndField) {
    Assets::SetRoot(Temp().string());
    Write("Resources/Game/Text/ok.txt", "fine");
    struct Case {
        const char* file;
        const char* text;
        std::vector<const char*> mentions;
    } cases[] = {
        {"Game/Bad/UnknownComponent.prefab",
         R"j({"name": "Player", "children": [{"name": "Rope (1)", "components": [{"type": "NoSuchThing"}]}]})j",
         {"Game/Bad/UnknownComponent.prefab", "object 'Player/Rope (1)'",
          "unknown component type 'NoSuchThing'"}},
        {"Game/Bad/UnknownField.prefab",
         R"j({"name": "Player", "components": [{"type": "AssetProbe", "fields": {"sped": 2}}]})j",
         {"Game/Bad/UnknownField.prefab", "object 'Player'", "component 'AssetProbe'",
          "unknown field 'sped'"}},
        {"Game/Bad/WrongValue.prefab",
         R"j({"name": "Player", "children": [{"name": "Rope (1)",
             "components": [{"type": "AssetProbe", "fields": {"speed": "fast"}}]}]})j",
         {"Game/Bad/WrongValue.prefab: object 'Player/Rope (1)': component 'AssetProbe': field 'speed': "
          "expected a number"}},
        {"Game/Bad/WrongElement.prefab",
         R"j({"name": "P", "components": [{"type": "AssetProbe", "fields": {"ids": [1, "two"]}}]})j",
         {"Game/Bad/WrongElement.prefab", "object 'P'", "field 'ids'", "[1]", "expected an integer"}},
        {"Game/Bad/BadReference.prefab",
         R"j({"name": "Player", "children": [{"name": "Rope (1)"}],
             "components": [{"type": "AssetProbe", "fields": {"point": "Rope (1)/Nope"}}]})j",
         {"Game/Bad/BadReference.prefab", "object 'Player'", "component 'AssetProbe'", "field 'point'",
          "Rope (1)/Nope"}},
        {"Game/Bad/WrongTarget.prefab",
         R"j({"name": "Player", "children": [{"name": "Plain"}],
             "components": [{"type": "AssetProbe", "fields": {"rope": "Plain"}}]})j",
         {"Game/Bad/WrongTarget.prefab", "field 'rope'", "'Plain'"}},
        {"Game/Bad/Malformed.prefab",
         "{\n  \"name\": \"Player\",\n  \"components\": [\n}\n",
         {"Game/Bad/Malformed.prefab", "malformed JSON", "byte", "line 4"}},
        {"Game/Bad/UnknownKey.prefab",
         R"j({"name": "Player", "children": [{"name": "Arm", "chidlren": []}]})j",
         {"Game/Bad/UnknownKey.prefab", "object 'Player/Arm'", "unknown key 'chidlren'"}},
        {"Game/Bad/UnknownLayer.prefab",
         R"j({"name": "Player", "layer": "NoLayer"})j",
         {"Game/Bad/UnknownLayer.prefab", "object 'Player'", "field 'layer'", "NoLayer"}},
        {"Game/Bad/LayerRange.prefab",
         R"j({"name": "Player", "layer": 40})j",
         {"Game/Bad/LayerRange.prefab", "object 'Player'", "field 'layer'"}},
        {"Game/Bad/NotATransform.prefab",
         R"j({"name": "Player", "transform": {"type": "AssetMarker"}})j",
         {"Game/Bad/NotATransform.prefab", "object 'Player'", "transform",
          "'AssetMarker' is not a transform"}},
        {"Game/Bad/TransformField.prefab",
         R"j({"name": "Player", "children": [{"name": "Panel",
             "transform": {"type": "AssetRect", "sizeDelta": [1, 2, 3]}}]})j",
         {"Game/Bad/TransformField.prefab", "object 'Player/Panel'", "transform", "field 'sizeDelta'"}},
        {"Game/Bad/Unnamed.prefab",
         R"j({"name": "Player", "children": [{"name": 5}]})j",
         {"Game/Bad/Unnamed.prefab", "Player/children[0]", "field 'name'"}},
        {"Game/Bad/MissingAsset.prefab",
         R"j({"name": "Player", "components": [{"type": "AssetProbe", "fields": {"note": "Game/Text/gone"}}]})j",
         {"Game/Bad/MissingAsset.prefab", "component 'AssetProbe'", "field 'note'", "Game/Text/gone"}},
        {"Game/Bad/Loop.prefab",
         R"j({"name": "Loop", "components": [{"type": "AssetProbe", "fields": {"next": "Game/Bad/Loop"}}]})j",
         {"Game/Bad/Loop.prefab", "field 'next'", "circular"}},
        {"Game/Bad/Record.asset",
         R"j({"type": "AssetProbeCfg", "data": {"speed": "fast"}})j",
         {"Game/Bad/Record.asset", "record 'AssetProbeCfg'", "field 'speed'", "expected a number"}},
        {"Game/Bad/RecordType.asset",
         R"j({"type": "NoSuchCfg", "data": {}})j",
         {"Game/Bad/RecordType.asset", "field 'type'", "NoSuchCfg"}},
        // Numbers beyond the range of a double: the JSON reader's own
        // exception, not a parse error, and it used to end the program.
        {"Game/Bad/HugeNumber.asset",
         R"j({"type": "AssetProbeCfg", "data": {"names": ["a"], "speed": 1e400}})j",
         {"Game/Bad/HugeNumber.asset: field 'data.speed': number overflow parsing '1e400'"}},
        {"Game/Bad/HugeNumber.prefab",
         R"j({"name": "P", "children": [{"name": "A"}, {"name": "B",
             "components": [{"type": "AssetProbe", "fields": {"ids": [1, 2, -1e400]}}]}]})j",
         {"Game/Bad/HugeNumber.prefab: field 'children[1].components[0].fields.ids[2]': number overflow"}},
        {"Game/Bad/RecordKey.asset",
         R"j({"type": "AssetProbeCfg", "dta": {}})j",
         {"Game/Bad/RecordKey.asset", "unknown key 'dta'"}},
    };
    for (const auto& c : cases) {
        Write(std::string("Resources/") + c.file, c.text);
        ClearErrors();
        // Taken before the two attempts, to show afterwards that neither left an object in the
        // scene.
        int objectsBefore = static_cast<int>(Scene::Current().objectCount());
        std::string key = Assets::ResourceKey(c.file);
        // Asking for the base type accepts any kind, so the error can only come from the contents
        // of the file and not from a mismatch of types.
        EXPECT_EQ(Assets::Load<Asset>(key), nullptr) << c.file;
        // A second attempt by another way in. The record files go through it too: they fail while
        // being read, before it matters that they are no prefabs.
        EXPECT_EQ(Assets::InstantiatePrefab(key), nullptr) << c.file;
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 2u) << c.file;  // one per attempt
        for (const char* m : c.mentions)
            EXPECT_NE(errors[0].find(m), std::string::npos) << errors[0] << "\n  lacks: " << m;
        // The same words twice mean that the second attempt read the file afresh and met the same
        // fault.
        EXPECT_EQ(errors[0], errors[1]);  // nothing was cached half-made
        EXPECT_EQ(static_cast<int>(Scene::Current().objectCount()), objectsBefore);
        // The components built before the fault was met must be destroyed along with the rest of
        // the tree.
        EXPECT_EQ(g_liveProbes, 0) << c.file;
    }
}

// Readers walk a record's values by recursion (copies, nested fields): a record
// nested past the prefabs' limit is refused before, naming the file, instead of
// running the stack out. One at the limit is read as usual.
TEST_F(AssetsTest, ARecordNestedPastThePrefabLimitFailsNamingTheFile) {
    Assets::SetRoot(Temp().string());
    // Wraps inner in n pairs of open and close: with "[", "]" and n = 2, the text a becomes [[a]].
    auto nested = [](const std::string& open, const std::string& inner, const std::string& close, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += open;
        s += inner;
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    // The first two cases go far past the limit, once with objects and once with lists. The third
    // has 99 lists inside the data object, which makes exactly 100 levels. It gets through to the
    // field, where element [0] of names is itself a list and not a string.
    struct Case {
        const char* file;
        std::string data;   // the record's "data"
        const char* error;  // part of the one error
    } cases[] = {
        {"Game/Deep/Objects.asset", nested(R"({"x": )", "1", "}", 300000),
         "nested more than 100 levels deep"},
        {"Game/Deep/Lists.asset", R"({"names": )" + nested("[", "\"a\"", "]", 300000) + "}",
         "nested more than 100 levels deep"},
        // 100 levels with the data object: read, and refused only for what the field holds.
        {"Game/Deep/AtTheLimit.asset", R"({"names": )" + nested("[", "\"a\"", "]", 99) + "}",
         "field 'names': [0]: expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Puts the data into a record of a registered type, so the depth is the only thing wrong
        // in the first two files.
        Write(std::string("Resources/") + c.file, R"({"type": "AssetProbeCfg", "data": )" + c.data + "}");
        ClearErrors();
        EXPECT_EQ(Assets::Load<AssetProbeCfg>(Assets::ResourceKey(c.file)), nullptr);
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the file and the record.
        EXPECT_EQ(errors[0].rfind(std::string(c.file) + ": record 'AssetProbeCfg': ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

// A file that fails because a file it names is damaged: the damaged one is
// the fault, its own message kept; a missing file is the naming file's fault.
TEST_F(AssetsTest, TheFaultOfAFailedLoadIsTheInnermostDamagedFile) {
    Assets::SetRoot(Temp().string());
    Write("Resources/Game/Nest/Broken.prefab", "{ not json");
    Write("Resources/Game/Nest/Middle.prefab",
          R"({"name": "M", "components": [{"type": "AssetProbe", "fields": {"next": "Game/Nest/Broken"}}]})");
    // The chain runs Outer, Middle, Broken. Loading Outer fails two files further down, and the
    // fault must name Broken and not one of the two files in between.
    Write("Resources/Game/Nest/Outer.prefab",
          R"({"name": "O", "components": [{"type": "AssetProbe", "fields": {"next": "Game/Nest/Middle"}}]})");
    Write("Resources/Game/Nest/Dangling.prefab",
          R"({"name": "D", "components": [{"type": "AssetProbe", "fields": {"next": "Game/Nest/Gone"}}]})");
    // Loaded last, after three failures, to show that a good load leaves no fault behind from an
    // earlier one.
    Write("Resources/Game/Nest/Fine.prefab", R"({"name": "F"})");
    struct Case {
        const char* path;
        const char* fault;       // the file at fault
        const char* faultError;  // the start of its message
    } cases[] = {
        {"Game/Nest/Outer", "Game/Nest/Broken.prefab", "Game/Nest/Broken.prefab: malformed JSON"},
        {"Game/Nest/Broken", "Game/Nest/Broken.prefab", "Game/Nest/Broken.prefab: malformed JSON"},
        {"Game/Nest/Dangling", "Game/Nest/Dangling.prefab", "Game/Nest/Dangling.prefab: object 'D'"},
        {"Game/Nest/Fine", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        // Calls the inner function that Load stands on, because the error text and the fault can
        // be read directly from here.
        auto a = detail::LoadAsset(c.path, detail::WantOf<PrefabAsset>(), error);
        // A case that names a faulty file must give no asset, and the one with an empty name must
        // give one.
        EXPECT_EQ(a == nullptr, *c.fault != '\0') << error;
        detail::LoadFault fault = detail::LastLoadFault();
        EXPECT_EQ(fault.file, c.fault);
        // A starts-with test, as the rest of the message is not fixed here. For Fine the expected
        // start is empty and matches whatever is there, so the comparison of the file name settles
        // that case.
        EXPECT_EQ(fault.error.rfind(c.faultError, 0), 0u) << fault.error;
    }
}

// A message as long as the file makes it (a name of 200 kB) is cut to a line a
// person reads, keeping the file and what is wrong.
TEST_F(AssetsTest, ALoadErrorIsCutToAReadableLine) {
    Assets::SetRoot(Temp().string());
    // The name makes up nearly all of the message, since an error gives the object's path before
    // the component and the field.
    Write("Resources/Game/Long/Name.prefab",
          R"({"name": ")" + std::string(200000, 'a') +
              R"(", "components": [{"type": "AssetProbe", "fields": {"speed": "x"}}]})");
    EXPECT_EQ(Assets::InstantiatePrefab("Game/Long/Name"), nullptr);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_LE(errors[0].size(), Debug::kLineLimit);
    EXPECT_EQ(errors[0].rfind("Game/Long/Name.prefab: object 'aaa", 0), 0u) << errors[0];
    // The cut falls inside the long name, with an ellipsis in place of the middle. Cutting off the
    // end instead would lose the component, the field and the reason, which come after the name.
    EXPECT_NE(errors[0].find("aaa \u2026 aaa"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("component 'AssetProbe': field 'speed': expected a number"), std::string::npos)
        << errors[0];
}

TEST_F(AssetsTest, RegisteredLoaderErrorsNameTheFile) {
    Assets::SetRoot(Temp().string());
    Write("Resources/Game/Sound/crash.snd", "x");
    // The extension is given without its dot here and with it further down. Both forms must mean
    // the same entry, or the removal below would have no effect.
    Assets::RegisterLoader("snd", [](const std::string& file, std::string& error) -> std::shared_ptr<Asset> {
        // The loader gives only the reason. The loader's caller puts the resource file in front,
        // which yields "Game/Sound/crash.snd: not a sound: crash.snd".
        error = "not a sound: " + fs::path(file).filename().string();
        return nullptr;
    });
    EXPECT_EQ(Assets::Load<Asset>("Assets/Resources/Game/Sound/crash"), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Game/Sound/crash.snd: not a sound: crash.snd"), std::string::npos)
        << Errors()[0];
    // A null loader takes the extension out again. crash.snd is still on disk, but a file that no
    // loader can read does not count as existing.
    Assets::RegisterLoader(".snd", nullptr);
    EXPECT_FALSE(Assets::Exists("Game/Sound/crash"));
}

TEST_F(AssetsTest, PathsThatLeaveTheResourceFolderAreRefused) {
    Assets::SetRoot(Temp().string());
    // Lies beside the Resources folder, so one step up from there would reach it. The file really
    // exists, which means a null result comes from the refusal and not from a missing file.
    Write("secret.txt", "keep out");
    Write("Resources/Game/Text/ok.txt", "fine");
    const std::string outside = (Temp() / "secret").string();
    // The dots are followed, not just looked for at the start: "Game/../../secret.txt" goes into
    // Game, back to Resources and then out of it. Absolute paths are refused as well, whether or
    // not they lead into the scratch folder.
    for (const std::string& path :
         {std::string("../secret"), std::string("Game/../../secret.txt"),
          std::string("Game/Text/../../../secret"), outside, std::string("/etc/hostname")}) {
        ClearErrors();
        EXPECT_EQ(Assets::Load<TextAsset>(path), nullptr) << path;
        EXPECT_FALSE(Assets::Exists(path)) << path;
        // Exactly one, although two calls were made: Load reports the refusal and Exists just
        // answers no.
        ASSERT_EQ(Errors().size(), 1u) << path;
        EXPECT_NE(Errors()[0].find("refused"), std::string::npos) << Errors()[0];
    }
    // Through "Resources/" a climb cuts the key to nothing.
    EXPECT_EQ(Assets::Load<TextAsset>("Assets/Resources/../secret.txt"), nullptr);
    // Shows that ordinary keys still load from this same root after the refusals.
    EXPECT_TRUE(Assets::Load<TextAsset>("Game/Text/ok"));
}

TEST_F(AssetsTest, AnotherTypeCountsAsNone) {
    // The file is sound and holds an AssetProbeCfg, so it is the request that fails, and the
    // message names both types.
    auto skin = Assets::Load<AssetSkinCfg>("Game/Cfg/PlayerCfg");
    EXPECT_EQ(skin, nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Game/Cfg/PlayerCfg"), std::string::npos) << Errors()[0];
    EXPECT_NE(Errors()[0].find("is of type AssetProbeCfg, not AssetSkinCfg"), std::string::npos)
        << Errors()[0];

    EXPECT_EQ(Assets::Load<PrefabAsset>("Game/Cfg/PlayerCfg"), nullptr);
    EXPECT_EQ(Assets::Load<TextAsset>("Game/UI/UI_Tip"), nullptr);
    EXPECT_EQ(Assets::InstantiatePrefab("Game/Text/hello"), nullptr);
    // One error for each refused request: the wrong record, a record asked for as a prefab, a
    // prefab asked for as text, and a text that was to be instantiated.
    EXPECT_EQ(Errors().size(), 4u);
    // The right type still loads, and so does the common base.
    EXPECT_TRUE(Assets::Load<AssetProbeCfg>("Game/Cfg/PlayerCfg"));
    // A base class of the stored type is accepted, so code can load a record without knowing its
    // exact type.
    EXPECT_TRUE(Assets::Load<ScriptableObject>("Game/Cfg/PlayerCfg"));
}

}  // namespace
