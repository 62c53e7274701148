// The window manager: ids, reuse, shared asynchronous loads, closing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/StartScene.h"
#include "core/Tracelet.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/runtime_test.h"
#include "ui/UIMgr.h"

using engine::GameObject;
using engine::PrefabAsset;
using KwBasic::UI::UIBase;
using KwBasic::UI::UIMgr;
using KwBasic::UI::UIType;

namespace {

// A window whose close behaviour and layer the test picks.
class TestWindow : public UIBase {
  public:
    // Returned by CloseType(). In the tests below 0 has the object destroyed at the frame's end, 1
    // hides it for reuse, and 2 leaves it active where it is but takes it out of the open table.
    int closeType = 0;
    // Held as an int and cast back by UIType(). That member function hides the enum of the same
    // name inside this class; here the enum is still found, because a name before :: is looked up
    // without regard to functions.
    int layer = static_cast<int>(UIType::WindowUI);
    // Static because the manager creates the windows itself, so a test has no instance to set a
    // handler on beforehand. Handlers capture a test's locals, so one must not stay set once those
    // locals are gone.
    static inline std::function<void(TestWindow*)> onClose;
    static inline std::vector<std::string> closed;

    ::KwBasic::UI::UIType UIType() const override { return static_cast<::KwBasic::UI::UIType>(layer); }
    int CloseType() const override { return closeType; }
    // The name is recorded before the handler runs. If A's handler closes B, the list reads A, B,
    // although B finishes closing first.
    void OnClose() override {
        UIBase::OnClose();
        closed.push_back(gameObject()->name());
        if (onClose) onClose(this);
    }
    // Tests set these two fields on the template's component and expect the window opened from it
    // to behave accordingly, so a new setting on this class belongs here too.
    template <class F>
    static void Reflect(F& f) {
        f.Field("closeType", &TestWindow::closeType);
        f.Field("layer", &TestWindow::layer);
    }
};

// Not derived from TestWindow, so a typed open that asks for a TestWindow fails its cast on this
// one.
class OtherWindow : public UIBase {};

// Templates made in code; loads are counted and asynchronous ones finish when the test says.
struct FakeLoader {
    // Templates by path. A path that isn't here gives a null asset, which is how a failed load is
    // played.
    std::map<std::string, std::shared_ptr<PrefabAsset>> prefabs;
    int syncLoads = 0;
    int asyncLoads = 0;
    // Asynchronous requests in the order they came, each with its callback; none is answered
    // before FinishLoads().
    std::vector<std::pair<std::string, std::function<void(std::shared_ptr<PrefabAsset>)>>> pending;

    // Returns the component on the template, not on an opened window. Tests use it to set
    // closeType or layer before opening. Adding a path a second time replaces its template for
    // later loads.
    template <class W = TestWindow>
    W* Add(const std::string& path, const std::string& name) {
        auto a = std::make_shared<PrefabAsset>();
        a->root = GameObject::CreateTemplate(name);
        W* w = a->root->AddComponent<W>();
        prefabs[path] = a;
        return w;
    }
    std::shared_ptr<PrefabAsset> Find(const std::string& path) {
        auto it = prefabs.find(path);
        return it == prefabs.end() ? nullptr : it->second;
    }
    // Both closures capture this, so the loader must outlive the manager that holds them.
    UIMgr::AssetLoader Loader() {
        UIMgr::AssetLoader l;
        l.Load = [this](const std::string& p) {
            ++syncLoads;
            return Find(p);
        };
        l.LoadAsync = [this](const std::string& p, std::function<void(std::shared_ptr<PrefabAsset>)> done) {
            // Counts and queues only. The template is looked up in FinishLoads(), so one added in
            // between would still be found.
            ++asyncLoads;
            pending.emplace_back(p, std::move(done));
        };
        return l;
    }
    void FinishLoads() {
        // The queue is moved out first because a callback may start another load, and growing the
        // vector being walked would invalidate the loop. Such a new request waits for the next
        // call. The clear() is needed because a moved-from vector has no specified content.
        auto batch = std::move(pending);
        pending.clear();
        for (auto& [p, done] : batch) done(Find(p));
    }
};

// Each test gets a fresh UI root, but the manager is made only at the first Mgr() call, so a test
// can still change the scene, the screen or the templates before it.
class UIMgrTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        // SetUp runs for every test, while the initializer of a static local runs once per
        // process, so the types are registered a single time.
        static bool registered = [] {
            engine::TypeRegistry::Register<UIBase>("UIBase");
            engine::TypeRegistry::Register<TestWindow>("TestWindow");
            engine::TypeRegistry::Register<OtherWindow>("OtherWindow");
            return true;
        }();
        (void)registered;
        RegisterGameComponents();
        // These statics survive from test to test, so leftovers of an earlier one would spoil the
        // checks on close order.
        TestWindow::onClose = nullptr;
        TestWindow::closed.clear();
        BuildUIRoot();
    }
    void TearDown() override {
        mgr.reset();
        TestWindow::onClose = nullptr;
    }
    // Keeps handing out the same manager until mgr is reset; the next call then builds a new one
    // against the scene as it is at that moment.
    UIMgr& Mgr() {
        if (!mgr) mgr = std::make_unique<UIMgr>(loader.Loader());
        return *mgr;
    }
    // The object must carry a UIBase: the component is dereferenced without a check.
    static int64_t IdOf(GameObject* g) { return g->GetComponent<UIBase>()->GUID; }
    // Objects closed with a deferred destroy go away during this step, so tests call it before
    // asking whether a window is gone.
    void Frame() { engine::Scene::Current().Step(1 / 60.0f); }

    // Declared before mgr on purpose: members are destroyed in reverse order, so the manager goes
    // before the loader its closures point to.
    FakeLoader loader;
    std::unique_ptr<UIMgr> mgr;
};

TEST_F(UIMgrTest, LayerContainersSitUnderMainInDrawingOrder) {
    UIMgr& m = Mgr();
    engine::Transform* main = GameObject::Find("Canvas")->transform()->Find("Main");
    // An ASSERT, since the loop below indexes children 0 to 8 and must not run with fewer.
    ASSERT_EQ(main->childCount(), 9);
    const char* names[] = {"HUDUI",    "SceneBack", "SceneUI",   "WindowUI", "WarningUI",
                           "BannerUI", "LoadingUI", "DisplayUI", "TopUI"};
    for (int i = 0; i < 9; ++i) {
        engine::Transform* layer = main->GetChild(i);
        EXPECT_EQ(layer->gameObject()->name(), names[i]);
        EXPECT_EQ(layer->gameObject()->layer(), 5);
        auto* rect = dynamic_cast<engine::RectTransform*>(layer);
        ASSERT_TRUE(rect) << names[i];
        // Each layer lies 100 nearer than the one before: HUDUI (0) at 200, SceneUI (2) at 0,
        // TopUI (8) at -600.
        EXPECT_FLOAT_EQ(rect->anchoredPosition3D().z, 200.0f - 100.0f * static_cast<float>(i));
        // Anchors at both corners with a zero sizeDelta make the container fill its parent
        // exactly.
        EXPECT_EQ(rect->anchorMin(), engine::Vector2(0, 0));
        EXPECT_EQ(rect->anchorMax(), engine::Vector2(1, 1));
        EXPECT_EQ(rect->sizeDelta(), engine::Vector2(0, 0));
        // Ties the order of kAllUITypes to the sibling order, so reordering one without the other
        // fails here.
        EXPECT_EQ(m.GetUIParent(KwBasic::UI::kAllUITypes[static_cast<size_t>(i)]), layer);
    }
    // Layers from SceneUI up sort on their own canvas; SceneUI sorts at 0.
    struct Sorting {
        UIType type;
        bool ownCanvas;
        int order;
    };
    const Sorting sorting[] = {
        {UIType::HUDUI, false, 0},      {UIType::SceneBack, false, 0},  {UIType::SceneUI, true, 0},
        {UIType::WindowUI, true, 100},  {UIType::WarningUI, true, 200}, {UIType::BannerUI, true, 300},
        {UIType::LoadingUI, true, 400}, {UIType::DisplayUI, true, 500}, {UIType::TopUI, true, 600}};
    for (const Sorting& s : sorting) {
        auto* canvas = m.GetUIParent(s.type)->gameObject()->GetComponent<engine::Canvas>();
        ASSERT_EQ(canvas != nullptr, s.ownCanvas) << KwBasic::UI::UITypeName(s.type);
        // The two layers without a canvas stop here, so the 0 in their rows is not compared with
        // anything.
        if (!canvas) continue;
        EXPECT_TRUE(canvas->overrideSorting);
        EXPECT_EQ(canvas->sortingOrder, s.order);
    }
}

TEST_F(UIMgrTest, WideScreensMatchHeightPortraitOnesKeepTheAuthoredMatch) {
    struct Case {
        int w, h;
        float match;
    };
    // The limit is exclusive: 1920 by 1080 keeps the authored 0, and one pixel more of width
    // switches to 1.
    const Case cases[] = {{540, 960, 0}, {1080, 2340, 0}, {1920, 1080, 0}, {1921, 1080, 1}, {2400, 1080, 1}};
    for (const Case& c : cases) {
        // The old manager goes before the scene it refers to is cleared. The resolution is set
        // before Mgr(), because the scaler is read straight after it without a frame in between.
        mgr.reset();
        engine::Scene::Current().Clear(true);
        BuildUIRoot();
        engine::Screen::SetResolution(c.w, c.h);
        UIMgr& m = Mgr();
        auto* scaler = GameObject::Find("Canvas")->GetComponent<engine::CanvasScaler>();
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
        // After the rebuild the manager must hold this round's canvas, not the one from the
        // cleared scene.
        EXPECT_EQ(m.Canvas.get(), GameObject::Find("Canvas")->GetComponent<engine::Canvas>());
    }
}

TEST_F(UIMgrTest, WindowsStretchOverTheirLayer) {
    auto a = std::make_shared<PrefabAsset>();
    a->root = GameObject::CreateTemplate("Stretchy");
    auto* r = engine::RectTransform::Ensure(a->root.get());
    // Size, position and scale are authored away from the expected result, so a value the manager
    // failed to reset would show up below.
    r->set_anchorMin({0, 0});
    r->set_anchorMax({1, 1});
    r->set_sizeDelta({-40, 30});
    r->set_anchoredPosition({12, 34});
    r->set_localScale({2, 2, 2});
    a->root->AddComponent<TestWindow>();
    loader.prefabs["Stretchy"] = a;
    GameObject* w = Mgr().CreateUIByPath("Stretchy", true);
    auto* wr = engine::RectTransform::Of(w);
    ASSERT_TRUE(wr);
    // With the anchors at the layer's corners, zero offsets mean that the window's edges coincide
    // with the layer's.
    EXPECT_EQ(wr->offsetMin(), engine::Vector2(0, 0));
    EXPECT_EQ(wr->offsetMax(), engine::Vector2(0, 0));
    EXPECT_EQ(wr->anchoredPosition3D(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(wr->localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(UIMgrTest, ADepthOtherThanTheLayerGetsItsOwnSorting) {
    // A depth of 150 differs from the 100 of the default WindowUI layer, so the window needs a
    // canvas of its own. No manager takes part: SetChangeDepth() is called directly.
    class Deep : public TestWindow {
      public:
        int UIDepth() const override { return 150; }
    };
    GameObject* g = GameObject::Create("Deep");
    auto* deep = g->AddComponent<Deep>();
    deep->SetChangeDepth();
    auto* canvas = g->GetComponent<engine::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, 150);

    GameObject* plain = GameObject::Create("Plain");
    plain->AddComponent<TestWindow>()->SetChangeDepth();
    EXPECT_EQ(plain->GetComponent<engine::Canvas>(), nullptr) << "depth = layer: nothing to do";
}

TEST_F(UIMgrTest, WindowGoesUnderItsLayerWithItsPath) {
    loader.Add("Assets/Resources/Game/UI/Top.prefab", "Top")->layer = static_cast<int>(UIType::TopUI);
    GameObject* w = Mgr().CreateUIByPath("Assets/Resources/Game/UI/Top.prefab", true);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->transform()->parent(), Mgr().GetUIParent(UIType::TopUI));
    UIBase* ui = w->GetComponent<UIBase>();
    EXPECT_EQ(ui->UIPath, "Assets/Resources/Game/UI/Top.prefab");
    // The window keeps a pointer back to its manager, which has to be cleared when the manager
    // goes first.
    EXPECT_EQ(ui->mgr, &Mgr());
    EXPECT_EQ(Mgr().GetUIByPath("Assets/Resources/Game/UI/Top.prefab"), ui);
    EXPECT_EQ(Mgr().GetUIByPath(" Assets/Resources/Game/UI/Top.prefab"), nullptr) << "paths compare exactly";
}

TEST_F(UIMgrTest, OnlyOneReturnsTheOpenWindowReactivatedWithItsOldId) {
    loader.Add("A", "A");
    GameObject* first = Mgr().CreateUIByPath("A", true);
    ASSERT_TRUE(first);
    int64_t id = IdOf(first);
    // Switched off by hand, not closed: the window is still in the open table, so the next open
    // has to find it there and turn it on again.
    first->SetActive(false);
    GameObject* again = Mgr().CreateUIByPath("A", true);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(IdOf(again), id);
    EXPECT_EQ(loader.syncLoads, 1) << "no second load";
    EXPECT_EQ(Mgr().m_UIOpening.size(), 1u);
}

TEST_F(UIMgrTest, OnlyOneFalseOpensASecondWindowWithItsOwnId) {
    loader.Add("A", "A");
    GameObject* first = Mgr().CreateUIByPath("A", true);
    GameObject* second = Mgr().CreateUIByPath("A", false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(IdOf(first), 1);
    EXPECT_EQ(IdOf(second), 2);
    EXPECT_EQ(Mgr().m_UIOpening.size(), 2u);
}

// What screens read through the root's interface: the open windows, oldest first.
TEST_F(UIMgrTest, OpenWindowsAreTheOpenOnesInTheOrderOfTheirIds) {
    loader.Add("A", "A");
    loader.Add("B", "B");
    GameObject* a = Mgr().CreateUIByPath("A", true);
    GameObject* b = Mgr().CreateUIByPath("B", true);
    GameObject* a2 = Mgr().CreateUIByPath("A", false);
    const IWindowManager& windows = Mgr();
    EXPECT_EQ(windows.OpenWindows(), (std::vector<GameObject*>{a, b, a2}));
    // Ids were given as a 1, b 2 and a2 3. Taking 2 out must leave 1 and 3 in order, with no
    // regard to the path they share.
    Mgr().Close(IdOf(b), false);
    Frame();
    EXPECT_EQ(windows.OpenWindows(), (std::vector<GameObject*>{a, a2}));
}

TEST_F(UIMgrTest, HiddenWindowsAreReusedLastFirstWithANewId) {
    loader.Add("H", "H")->closeType = 1;
    GameObject* a = Mgr().CreateUIByPath("H", false);
    GameObject* b = Mgr().CreateUIByPath("H", false);
    // Hidden in the order a, b, so b is the last in the list for this path and the first to be
    // reused.
    Mgr().Close(IdOf(a), false);
    Mgr().Close(IdOf(b), false);
    Frame();
    ASSERT_TRUE(engine::Ref<GameObject>(a) && engine::Ref<GameObject>(b)) << "hidden, not destroyed";
    EXPECT_FALSE(a->activeSelf());
    ASSERT_EQ(Mgr().m_UIClose["H"].size(), 2u);

    GameObject* reused = Mgr().CreateUIByPath("H", false);
    EXPECT_EQ(reused, b) << "the last hidden goes first";
    EXPECT_TRUE(reused->activeSelf());
    // Ids 1 and 2 went to the first two opens. A reused window doesn't get its old id back but
    // takes the next one, so an id kept from before the close no longer refers to it.
    EXPECT_EQ(IdOf(reused), 3);
    EXPECT_EQ(Mgr().m_UIClose["H"].size(), 1u);
    // One load for each of the first two opens; the reuse added none.
    EXPECT_EQ(loader.syncLoads, 2);

    // onlyOne still prefers the open one over the hidden one.
    EXPECT_EQ(Mgr().CreateUIByPath("H", true), b);
}

TEST_F(UIMgrTest, ForcedCloseDestroysEvenAReusableWindow) {
    loader.Add("H", "H")->closeType = 1;
    // A Ref turns false when its object is destroyed, so it can be asked after the frame, where a
    // raw pointer would dangle.
    engine::Ref<GameObject> w(Mgr().CreateUIByPath("H", true));
    Mgr().Close(IdOf(w.get()), true);
    Frame();
    EXPECT_FALSE(w);
    // The [] operator creates an empty list for a missing key, so this holds whether or not the
    // path was ever entered.
    EXPECT_TRUE(Mgr().m_UIClose["H"].empty());
}

TEST_F(UIMgrTest, CloseTypeTwoStaysOpenWhereItIsButLeavesTheTable) {
    loader.Add("K", "K")->closeType = 2;
    GameObject* w = Mgr().CreateUIByPath("K", true);
    Mgr().Close(IdOf(w), false);
    Frame();
    ASSERT_TRUE(engine::Ref<GameObject>(w));
    EXPECT_TRUE(w->activeSelf());
    EXPECT_TRUE(Mgr().m_UIOpening.empty());
    // Leaving the window on screen doesn't skip the close handler.
    EXPECT_EQ(TestWindow::closed, std::vector<std::string>{"K"});
}

TEST_F(UIMgrTest, IdsStartAtOneAndWrapToZeroAfterTheLastButOne) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t last;
        int64_t next;
    };
    // kMax - 1 is 2^63 - 2, the last id before the wrap.
    const Case cases[] = {{0, 1}, {1, 2}, {kMax - 2, kMax - 1}, {kMax - 1, 0}, {kMax, 0}};
    for (const Case& c : cases) {
        // m_nextGUID holds the last id handed out, not the coming one: GetNextGUID() advances it
        // and returns the new value. From kMax it must go to 0 without adding, since signed
        // overflow is undefined.
        Mgr().m_nextGUID = c.last;
        EXPECT_EQ(Mgr().GetNextGUID(), c.next) << "after " << c.last;
        EXPECT_EQ(Mgr().m_nextGUID, c.next);
    }
    // Opening uses the same sequence.
    loader.Add("A", "A");
    Mgr().m_nextGUID = kMax - 1;
    GameObject* w = Mgr().CreateUIByPath("A", false);
    // After a wrap 0 is an ordinary id for an open window, so it can't serve as a mark for "no
    // window".
    EXPECT_EQ(IdOf(w), 0);
    EXPECT_EQ(Mgr().m_UIOpening.count(0), 1u);
    EXPECT_EQ(IdOf(Mgr().CreateUIByPath("A", false)), 1);
}

TEST_F(UIMgrTest, TwoAsyncOpensShareOneLoadAndAnswerInRequestOrder) {
    loader.Add("Async", "Async");
    std::vector<std::pair<int, GameObject*>> answers;
    Mgr().CreateUIByPathAsync(
        "Async", [&](GameObject* g) { answers.emplace_back(1, g); }, true);
    Mgr().CreateUIByPathAsync(
        "Async", [&](GameObject* g) { answers.emplace_back(2, g); }, true);
    // The second request finds the path already loading and only adds its callback to those
    // waiting.
    EXPECT_EQ(loader.asyncLoads, 1);
    EXPECT_TRUE(Mgr().__loadStateDic.count("Async"));
    EXPECT_TRUE(answers.empty()) << "nothing before the load completes";
    loader.FinishLoads();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, 1);
    EXPECT_EQ(answers[1].first, 2);
    // Checked before the comparison, since two null answers would be equal as well.
    ASSERT_TRUE(answers[0].second);
    EXPECT_EQ(answers[0].second, answers[1].second);
    EXPECT_EQ(Mgr().m_UIOpening.size(), 1u);
    // Both entries must go once the load is answered; a path still marked as loading would leave
    // later requests waiting for a load that has already ended.
    EXPECT_FALSE(Mgr().__loadStateDic.count("Async"));
    EXPECT_FALSE(Mgr().__loadActionDic.count("Async"));

    // Once open, an onlyOne async open answers at once with it.
    GameObject* now = nullptr;
    Mgr().CreateUIByPathAsync(
        "Async", [&](GameObject* g) { now = g; }, true);
    EXPECT_EQ(now, answers[0].second);
    EXPECT_EQ(loader.asyncLoads, 1);
}

TEST_F(UIMgrTest, AsyncOpenWithoutCallbackStillOpens) {
    loader.Add("Async", "Async");
    // The completion has to skip the answer for an empty callback, yet still create the window.
    Mgr().CreateUIByPathAsync("Async", nullptr, true);
    loader.FinishLoads();
    ASSERT_TRUE(Mgr().GetUIByPath("Async"));
    EXPECT_EQ(Mgr().GetUIByPath("Async")->GUID, 1);
}

TEST_F(UIMgrTest, AsyncCompletionOpensBesideAWindowOpenedMeanwhile) {
    loader.Add("Async", "Async");
    GameObject* fromLoad = nullptr;
    Mgr().CreateUIByPathAsync(
        "Async", [&](GameObject* g) { fromLoad = g; }, true);
    // Opened while the asynchronous load is under way. onlyOne was weighed when the request was
    // made, with nothing open, and isn't weighed again on completion, so a second window appears
    // beside this one.
    GameObject* sync = Mgr().CreateUIByPath("Async", true);
    loader.FinishLoads();
    ASSERT_TRUE(sync && fromLoad);
    EXPECT_NE(sync, fromLoad);
    EXPECT_EQ(Mgr().m_UIOpening.size(), 2u);
}

TEST_F(UIMgrTest, FailedLoadsOpenNothing) {
    EXPECT_EQ(Mgr().CreateUIByPath("Missing", true), nullptr);
    EXPECT_TRUE(Mgr().m_UIOpening.empty());
    // The id is taken only after an asset has arrived, so a failed open leaves no gap in the
    // sequence.
    EXPECT_EQ(Mgr().m_nextGUID, 0) << "no id spent";

    bool answered = false;
    // A non-null marker that is never dereferenced; it makes a null answer distinguishable from a
    // variable nobody wrote to.
    GameObject* got = reinterpret_cast<GameObject*>(1);
    Mgr().CreateUIByPathAsync(
        "Missing", [&](GameObject* g) { answered = true, got = g; }, true);
    loader.FinishLoads();
    EXPECT_TRUE(answered);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(Mgr().__loadStateDic.count("Missing")) << "a later open may try again";
}

TEST_F(UIMgrTest, TypedOpenOfTheWrongTypeAnswersNoneButKeepsTheWindow) {
    loader.Add("A", "A");
    loader.Add<OtherWindow>("O", "O");
    EXPECT_NE(Mgr().CreateUIByPath<TestWindow>("A", true), nullptr);
    // The window is created before the cast fails. The caller gets null, yet the window stays open
    // under its path and can be reached through GetUIByPath().
    EXPECT_EQ(Mgr().CreateUIByPath<TestWindow>("O", true), nullptr);
    EXPECT_NE(Mgr().GetUIByPath("O"), nullptr);

    OtherWindow* typed = nullptr;
    bool called = false;
    // "O" is already open and onlyOne is set, so the callback runs inside this call and no
    // FinishLoads() is needed.
    Mgr().CreateUIByPathAsync<OtherWindow>(
        "O", [&](OtherWindow* w) { called = true, typed = w; }, true);
    EXPECT_TRUE(called);
    EXPECT_EQ(typed, dynamic_cast<OtherWindow*>(Mgr().GetUIByPath("O")));
}

TEST_F(UIMgrTest, ATemplateWithoutAWindowComponentGetsAPlainOne) {
    auto a = std::make_shared<PrefabAsset>();
    a->root = GameObject::CreateTemplate("Bare");
    loader.prefabs["Bare"] = a;
    GameObject* w = Mgr().CreateUIByPath("Bare", true);
    ASSERT_TRUE(w);
    // The component is added to the new window, since without a UIBase it could have neither an id
    // nor a layer. A plain one lands in WindowUI.
    ASSERT_TRUE(w->GetComponent<UIBase>());
    EXPECT_EQ(w->transform()->parent(), Mgr().GetUIParent(UIType::WindowUI));
}

TEST_F(UIMgrTest, CloseAllLeavesAWindowOpenedDuringTheLoop) {
    loader.Add("A", "A");
    loader.Add("B", "B");
    loader.Add("Late", "Late");
    Mgr().CreateUIByPath("A", true);
    Mgr().CreateUIByPath("B", true);
    TestWindow::onClose = [this](TestWindow* w) {
        // A has the lowest id and closes first, so Late enters the open table while B is still to
        // come. CloseAll must go by the windows that were open when it started.
        if (w->gameObject()->name() == "A") Mgr().CreateUIByPath("Late", true);
    };
    Mgr().CloseAll(false);
    EXPECT_EQ(TestWindow::closed, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(Mgr().m_UIOpening.size(), 1u);
    EXPECT_EQ(Mgr().m_UIOpening.begin()->second->UIPath, "Late");
}

// OnClose runs while the window is still registered: its handler finds it
// open, and may close or open other windows (or itself again: no effect).
TEST_F(UIMgrTest, OnCloseSeesItsOwnWindowOpen) {
    // Runs once for destroying and once for hiding, since both ways of closing must keep the
    // window registered during OnClose.
    for (int closeType : {0, 1}) {
        SCOPED_TRACE(closeType);
        loader.Add("A", "A")->closeType = closeType;
        loader.Add("B", "B");
        loader.Add("C", "C");
        GameObject* a = Mgr().CreateUIByPath("A", true);
        GameObject* b = Mgr().CreateUIByPath("B", true);
        // Read anew in each round: the manager lives on through the loop and its ids keep
        // counting.
        const int64_t idA = IdOf(a), idB = IdOf(b);
        std::map<std::string, bool> sawItselfOpen;
        TestWindow::onClose = [&](TestWindow* w) {
            const std::string name = w->gameObject()->name();
            sawItselfOpen[name] = Mgr().GetUIByPath(name) == w && Mgr().m_UIOpening.count(w->GUID) == 1;
            if (name == "A") {
                Mgr().Close(idA, false);  // re-entrant: nothing
                // B's close runs in full inside A's OnClose, and C is opened there too, so the
                // open table changes while A's own close is unfinished.
                Mgr().Close(idB, false);
                Mgr().CreateUIByPath("C", true);
            }
        };
        Mgr().Close(idA, false);
        // A is listed once although Close() was called twice for it.
        EXPECT_EQ(TestWindow::closed, (std::vector<std::string>{"A", "B"}));
        EXPECT_TRUE(sawItselfOpen["A"]);
        EXPECT_TRUE(sawItselfOpen["B"]);
        ASSERT_EQ(Mgr().m_UIOpening.size(), 1u);
        EXPECT_EQ(Mgr().m_UIOpening.begin()->second->UIPath, "C");
        EXPECT_EQ(Mgr().GetUIByPath("A"), nullptr);
        EXPECT_EQ(Mgr().m_UIClose["A"].size(), closeType == 1 ? 1u : 0u);
        EXPECT_EQ(a->activeSelf(), closeType == 0) << "hidden, or destroyed at the frame's end";

        // The handler captures locals of this round, so it is removed before CloseAll closes C.
        // The hidden list and the recorded names are emptied too, or the second round would start
        // with leftovers.
        TestWindow::onClose = nullptr;
        Mgr().CloseAll(true);
        Frame();
        Mgr().m_UIClose.clear();
        TestWindow::closed.clear();
    }
}

TEST_F(UIMgrTest, ClosingUnknownOrDestroyedWindowsOnlyDropsTheId) {
    loader.Add("A", "A");
    GameObject* w = Mgr().CreateUIByPath("A", true);
    int64_t id = IdOf(w);
    Mgr().Close(12345, false);
    EXPECT_EQ(Mgr().m_UIOpening.size(), 1u);
    // Destroyed behind the manager's back: the table still has the entry, so Close() must notice
    // the dead object before calling into it.
    engine::DestroyImmediate(w);
    Mgr().Close(id, false);
    EXPECT_TRUE(Mgr().m_UIOpening.empty());
    EXPECT_TRUE(TestWindow::closed.empty()) << "no OnClose on a destroyed window";
}

TEST_F(UIMgrTest, WindowCloseRunsOnCloseCallOnceAndDestroysAtFrameEnd) {
    loader.Add("A", "A");
    GameObject* w = Mgr().CreateUIByPath("A", true);
    UIBase* ui = w->GetComponent<UIBase>();
    int calls = 0;
    ui->OnCloseCall = engine::Action::Bind(this, [&] { ++calls; });
    // Destruction waits for the frame's end, so ui is still valid for the second call.
    ui->Close();
    ui->Close();  // already closed: nothing
    EXPECT_EQ(calls, 1);
    engine::Ref<GameObject> ref(w);
    EXPECT_TRUE(ref) << "destroyed at the end of the frame";
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(UIMgrTest, ReopeningInTheFrameOfACloseMakesAFreshWindow) {
    loader.Add("A", "A");
    GameObject* w = Mgr().CreateUIByPath("A", true);
    // The closed object still exists at this point but has left the open table, so even an onlyOne
    // open doesn't find it and creates a window with the next id.
    w->GetComponent<UIBase>()->Close();
    GameObject* again = Mgr().CreateUIByPath("A", true);
    EXPECT_NE(again, w);
    EXPECT_EQ(IdOf(again), 2);
}

TEST_F(UIMgrTest, WithoutAUIRootItLogsAndOpensNothing) {
    // Removes the root built by SetUp. It must happen before the first Mgr() call, because the
    // manager looks for the root when it is constructed.
    engine::Scene::Current().Clear(true);
    // The log mask is global, so it is saved here and put back below for the tests that follow.
    uint32_t before = Tracelet::LogActive();
    Tracelet::SetLogActive(LogHelper::TMO);
    std::vector<std::string> lines;
    int token = engine::Debug::AddLogHandler(
        [&](const std::string& c, const std::string&, engine::LogType) { lines.push_back(c); });
    loader.Add("A", "A");
    UIMgr& m = Mgr();
    // Removed right after construction: only the constructor's single message is counted, and the
    // handler can't outlive the vector it writes to.
    engine::Debug::RemoveLogHandler(token);
    Tracelet::SetLogActive(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("UIRoot not found"), std::string::npos);
    EXPECT_FALSE(m.HasRoot());
    EXPECT_EQ(m.CreateUIByPath("A", true), nullptr);
    bool answered = false;
    // Without a root the answer is null and comes at once, before any load is requested.
    m.CreateUIByPathAsync(
        "A", [&](GameObject* g) { answered = (g == nullptr); }, true);
    EXPECT_TRUE(answered);
    EXPECT_EQ(loader.syncLoads + loader.asyncLoads, 0);
}

TEST_F(UIMgrTest, WindowsOutlivingTheManagerCloseThemselves) {
    loader.Add("A", "A");
    engine::Ref<GameObject> w(Mgr().CreateUIByPath("A", true));
    mgr.reset();
    ASSERT_TRUE(w);
    // The manager clears this pointer as it goes. Close() then can't go through the table and
    // destroys the object by itself, again at the frame's end.
    EXPECT_EQ(w->GetComponent<UIBase>()->mgr, nullptr);
    w->GetComponent<UIBase>()->Close();
    Frame();
    EXPECT_FALSE(w);
}

TEST_F(UIMgrTest, AsyncAnswerAfterTheManagerIsGoneIsDropped) {
    loader.Add("A", "A");
    bool called = false;
    Mgr().CreateUIByPathAsync(
        "A", [&](GameObject*) { called = true; }, true);
    // The loader still holds the completion callback, which must find out that its manager is gone
    // before touching it.
    mgr.reset();
    loader.FinishLoads();
    EXPECT_FALSE(called);
}

}  // namespace
