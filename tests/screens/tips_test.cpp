// The timed tip and the message layer, on the real window templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/StartScene.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"
#include "screens/UIDial.h"
#include "screens/UIHall.h"
#include "screens/UIPlay.h"
#include "screens/UISimpleMsg.h"
#include "screens/UI_Tip.h"
#include "support/runtime_test.h"
#include "support/start_scene.h"
#include "ui/UIMgr.h"

using engine::GameObject;
using engine::Ref;

namespace {

// One step at 60 frames a second. The times in these tests are reached by counting such steps, so
// they do not depend on the speed of the machine.
constexpr float kFrame = 1 / 60.0f;

// A game root that never wakes, holding only a real window manager: enough
// for the windows, without a match behind them.
class WindowsFixture : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        RegisterGameComponents();
        BuildUIRoot();
        GameObject* root = GameObject::Create("GameMain");
        // The root is switched off before the component is added, because adding it to an active
        // object would wake the game and start far more than the windows.
        root->SetActive(false);
        gm = root->AddComponent<GameMain>();
        GameMain::Ins = gm;
        auto m = std::make_unique<KwBasic::UI::UIMgr>();
        // This plain pointer is kept for the tests' convenience. Ownership moves to the game root
        // in the next line, so the pointer is good only as long as the root keeps its manager.
        mgr = m.get();
        gm->UIMgr = std::move(m);
    }
    // Clears the global pointer, so code that runs after the test does not reach a game root that
    // is gone.
    void TearDown() override { GameMain::Ins = nullptr; }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame. Half a second divided by the step may come
        // out just under 30, and plain truncation would then lose a frame.
        int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine::Scene::Current().Step(kFrame);
    }
    static std::string Shown(UI_Tip* tip) {
        // Inactive children are searched too, so a hidden label is still found. The fallback text
        // makes a missing label fail as a readable mismatch and not as a crash.
        auto* label = tip->gameObject()->GetComponentInChildren<engine::Text>(true);
        return label ? label->text : "<no text>";
    }

    GameMain* gm = nullptr;
    KwBasic::UI::UIMgr* mgr = nullptr;
};

using TipTest = WindowsFixture;

TEST_F(TipTest, OpensOnTheTopLayerByItsPathWithABlank) {
    UI_Tip* tip = UI_Tip::Create("道具用完了", 2);
    ASSERT_TRUE(tip);
    // The leading blank belongs to the path. Windows are looked up by this exact string, so
    // trimming it would make it a different key.
    EXPECT_EQ(tip->UIPath, " Assets/Resources/Game/UI/UI_Tip.prefab");
    EXPECT_EQ(tip->transform()->parent(), mgr->GetUIParent(KwBasic::UI::UIType::TopUI));
    EXPECT_EQ(tip->TipContent, "道具用完了");
    EXPECT_FLOAT_EQ(tip->keepTime, 2);
}

TEST_F(TipTest, RisesThenClosesKeepTimeAfterTheOneSecondRise) {
    // The Ref turns false once the window is destroyed, which a plain pointer could not tell. The
    // closing checks below depend on it.
    Ref<UI_Tip> tip(UI_Tip::Create("道具用完了", 2));
    ASSERT_TRUE(tip);
    Run(kFrame);  // the start step
    EXPECT_EQ(Shown(tip.get()), "道具用完了");
    engine::RectTransform* bubble = tip->moveTarget.get();
    ASSERT_TRUE(bubble);
    // Read after the start step, once the tip has set its starting place, so the rise is measured
    // from where it really begins.
    float startY = bubble->anchoredPosition().y;
    EXPECT_LT(bubble->localScale().x, 0.1f) << "grows from nothing";
    // Times add up from the start step: 0.55 s for the size, 1.05 s for the height, 2.9 s while
    // still up and 3.05 s when gone. The limit between the last two is the rise of 1 s plus the
    // keep time of 2 s.
    Run(0.55f);
    EXPECT_NEAR(bubble->localScale().x, 1, 1e-4) << "full size after 0.5 s";
    Run(0.5f);
    EXPECT_NEAR(bubble->anchoredPosition().y, 100, 1e-3) << "risen after 1 s";
    EXPECT_LT(startY, 100);
    Run(1.85f);  // 2.9 s after the start
    EXPECT_TRUE(tip) << "still up just before 3 s";
    Run(0.15f);  // 3.05 s
    EXPECT_FALSE(tip) << "closed 1 s + keep time after it started";
    EXPECT_EQ(mgr->GetUIByPath(UI_Tip::Path), nullptr);
}

TEST_F(TipTest, LongerKeepTimeKeepsItLonger) {
    Ref<UI_Tip> tip(UI_Tip::Create("连胜奖励:更换砖块、消除砖块、三选一", 3));
    Run(kFrame);
    // With a keep time of 3 s the limit is 4 s: 3.9 s is just before it, and 4.05 s just after.
    Run(3.9f);
    EXPECT_TRUE(tip);
    Run(0.15f);
    EXPECT_FALSE(tip);
}

TEST_F(TipTest, TwoCreatesBeforeTheStartShowTheLastTextAndKeepTime) {
    UI_Tip* a = UI_Tip::Create("当前不是你的回合", 2);
    UI_Tip* b = UI_Tip::Create("道具用完了", 3);
    EXPECT_EQ(a, b);
    // The second call finds the window still waiting to start and overwrites its text and time, so
    // one entry is waiting and not two.
    EXPECT_EQ(mgr->m_UIOpening.size(), 1u);
    Ref<UI_Tip> tip(b);
    Run(kFrame);
    EXPECT_EQ(Shown(tip.get()), "道具用完了");
    // With the first keep time of 2 s the tip would have closed at 3 s. Being up at 3.9 s shows
    // that the second value replaced it.
    Run(3.9f);
    EXPECT_TRUE(tip) << "the last keep time (3 s) holds";
}

TEST_F(TipTest, ACreateWhileOpenReturnsItButTheFirstTextStays) {
    Ref<UI_Tip> first(UI_Tip::Create("点击砖块即可消除", 2));
    // By now the tip has started and has put its text on the label. A later call still changes the
    // stored text, but nothing copies it to the label again.
    Run(0.5f);
    // The id is copied because the window is destroyed before the comparison at the end.
    int64_t id = first->GUID;
    UI_Tip* again = UI_Tip::Create("道具正在使用", 2);
    EXPECT_EQ(again, first.get());
    EXPECT_EQ(again->GUID, id) << "keeps its id";
    EXPECT_EQ(again->TipContent, "道具正在使用") << "stored";
    Run(0.1f);
    EXPECT_EQ(Shown(first.get()), "点击砖块即可消除") << "but not shown";
    // That makes 3.6 s in all, past the 3 s of the first call: the second call did not prolong the
    // tip.
    Run(3.0f);
    EXPECT_FALSE(first);
    // Once it has closed the next tip is a new window.
    UI_Tip* next = UI_Tip::Create("道具用完了", 2);
    ASSERT_TRUE(next);
    EXPECT_NE(next->GUID, id);
    Run(kFrame);
    EXPECT_EQ(Shown(next), "道具用完了");
}

TEST_F(TipTest, TheGameRootsTipServiceShowsATip) {
    UITipService service;
    // The service returns nothing, so the test finds the tip through the manager to see that it
    // opened the same window.
    service.ShowTip("连胜奖励:消除砖块", 2);
    UI_Tip* tip = dynamic_cast<UI_Tip*>(mgr->GetUIByPath(UI_Tip::Path));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->TipContent, "连胜奖励:消除砖块");
}

TEST_F(TipTest, NoGameRootNoTip) {
    // Without a root there is no window manager to ask, and the call must return null and not
    // fail.
    GameMain::Ins = nullptr;
    EXPECT_EQ(UI_Tip::Create("x", 2), nullptr);
}

class SimpleMsgTest : public WindowsFixture {
  protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        msg = mgr->CreateUIByPath<UISimpleMsg>(UISimpleMsg::Path, true);
        // A fatal failure during set-up keeps the test body from running, so the tests can use the
        // pointer without checking it again.
        ASSERT_TRUE(msg);
    }
    int ActiveBoxes() const {
        int n = 0;
        // Counts the boxes on screen. The template is a child of the same parent and is left out
        // by identity, and boxes back in the pool are inactive and so drop out.
        for (engine::Transform* c : msg->transform()->children())
            if (c->gameObject() != msg->preSimpleMsg.get() && c->gameObject()->activeSelf()) ++n;
        return n;
    }
    UISimpleMsg* msg = nullptr;
};

TEST_F(SimpleMsgTest, OpensOnTheTopLayerFromItsOtherFolder) {
    // Unlike the tip's path, this one has no leading blank and lies in another folder. The lookup
    // needs both strings exactly as they are.
    EXPECT_EQ(msg->UIPath, "Assets/Velmaro/Resources/Game/UI/UISimpleMsg.prefab");
    EXPECT_EQ(msg->transform()->parent(), mgr->GetUIParent(KwBasic::UI::UIType::TopUI));
    ASSERT_TRUE(msg->preSimpleMsg);
    EXPECT_FALSE(msg->preSimpleMsg->activeSelf()) << "the template stays hidden";
}

TEST_F(SimpleMsgTest, AtMostCountBoxesPerTextADifferentTextShowsBeside) {
    msg->ShowSimpleMsg("金币+100", 44, 300, 1.0f, 1);
    // The last argument is the number of boxes allowed for the same text at one time. With 1, a
    // second call with this text adds nothing while the first box is up.
    msg->ShowSimpleMsg("金币+100", 44, 300, 1.0f, 1);
    EXPECT_EQ(msg->VisibleCount("金币+100"), 1) << "the second one is dropped";
    msg->ShowSimpleMsg("经验+10", 44, 300, 1.0f, 1);
    EXPECT_EQ(msg->VisibleCount("经验+10"), 1);
    EXPECT_EQ(ActiveBoxes(), 2);

    // With a limit of 2 the third call is the one dropped. The boxes of the other texts do not
    // count towards it.
    msg->ShowSimpleMsg("x", 44, 300, 1.0f, 2);
    msg->ShowSimpleMsg("x", 44, 300, 1.0f, 2);
    msg->ShowSimpleMsg("x", 44, 300, 1.0f, 2);
    EXPECT_EQ(msg->VisibleCount("x"), 2);
}

TEST_F(SimpleMsgTest, CountZeroShowsNothing) {
    msg->ShowSimpleMsg("a", 44, 300, 1.0f, 0);
    // The limit is the last argument in all these styles. The two calls of the same name are
    // different overloads: the longer one takes an x and a y, the shorter one a single place.
    msg->ShowSimpleMsgAinmainTwo("a", 44, engine::Color::white(), 0, 0, 0);
    msg->ShowSimpleMsgAinmainTwo("a", 44, engine::Color::white(), 0, 0);
    msg->ShowSimpleMsgAinmainThree("a", 44, engine::Color::white(), 0, 0);
    EXPECT_EQ(msg->VisibleCount("a"), 0);
    EXPECT_EQ(ActiveBoxes(), 0);
}

TEST_F(SimpleMsgTest, ABoxRisesThenGoesBackToThePoolAndIsReused) {
    msg->ShowSimpleMsg("金币+100", 40, 300, 1.0f, 1);
    ASSERT_EQ(msg->VisibleCount("金币+100"), 1);
    // Held in a Ref so the test can tell a box that went back to the pool, which is still alive,
    // from one that was destroyed. The dictionary lists the visible boxes by text.
    Ref<GameObject> box = msg->simpleMsgDic["金币+100"].front();
    auto* label = box->GetComponentInChildren<engine::Text>(true);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "金币+100");
    EXPECT_EQ(label->fontSize, 40);
    Run(0.5f);
    EXPECT_GT(box->transform()->localPosition().y, 0);
    // Together with the half second before, this makes 1.1 s, just past the duration of 1 s given
    // in the call.
    Run(0.6f);
    EXPECT_EQ(msg->VisibleCount("金币+100"), 0);
    ASSERT_TRUE(box) << "pooled, not destroyed";
    EXPECT_FALSE(box->activeSelf());
    EXPECT_EQ(msg->objectPools.Count(), 1);

    msg->ShowSimpleMsg("经验+10", 44, 300, 1.0f, 1);
    EXPECT_EQ(msg->simpleMsgDic["经验+10"].front(), box) << "the pooled box comes back";
    EXPECT_TRUE(box->activeSelf());
    // The box ended its last run higher up. Without a reset, a reused box would start from there.
    EXPECT_NEAR(box->transform()->localPosition().y, 0, 1e-4) << "from the middle again";
}

TEST_F(SimpleMsgTest, EachStyleLeavesOnItsOwnSchedule) {
    struct Case {
        const char* name;
        std::function<void(UISimpleMsg*)> show;
        // Both times count from the call. For the image colour the end is due at 1.2 + 1 = 2.2 s,
        // so the box must be there at 2.1 s and gone by 2.35 s.
        float stays;  // seconds it is still there
        float gone;   // seconds by which it has gone
    };
    const engine::Color red{1, 0, 0, 1};
    const Case cases[] = {
        {"rise", [](UISimpleMsg* m) { m->ShowSimpleMsg("m", 44, 200, 0.8f, 1); }, 0.75f, 0.9f},
        // the bounce preset takes 1.2 s, then 1 s
        {"image colour", [&](UISimpleMsg* m) { m->ShowSimpleMsgAinmainTwo("m", 44, red, 50, 120, 1); }, 2.1f,
         2.35f},
        // 1.2 s, then 0.8 s
        {"font colour", [&](UISimpleMsg* m) { m->ShowSimpleMsgAinmainTwo("m", 44, red, 120, 1); }, 1.9f,
         2.15f},
        // 2.5 s after the call, then 0.8 s
        {"three", [&](UISimpleMsg* m) { m->ShowSimpleMsgAinmainThree("m", 44, red, 150, 1); }, 3.2f, 3.4f},
    };
    for (const Case& c : cases) {
        // The cases share one text and a limit of 1, so a box left over from the case before would
        // block the next one. A pass therefore needs each to have gone completely.
        c.show(msg);
        ASSERT_EQ(msg->VisibleCount("m"), 1) << c.name;
        Run(c.stays);
        EXPECT_EQ(msg->VisibleCount("m"), 1) << c.name << " left early";
        // The time already run is taken off, so that gone stays a moment counted from the call.
        Run(c.gone - c.stays);
        EXPECT_EQ(msg->VisibleCount("m"), 0) << c.name << " stayed too long";
        Run(0.5f);
    }
}

TEST_F(SimpleMsgTest, StylesSetTheirColoursAndPlaces) {
    const engine::Color tint{0.2f, 0.4f, 0.6f, 1};
    msg->ShowSimpleMsgAinmainTwo("img", 44, tint, 50, 120, 1);
    GameObject* box = msg->simpleMsgDic["img"].front().get();
    // This style colours the image of the box, while the one below colours its text. Both get the
    // same tint, so the difference lies in where it lands.
    EXPECT_EQ(box->GetComponent<engine::Image>()->color, tint);
    EXPECT_NEAR(box->transform()->localPosition().x, 50, 1e-4);
    EXPECT_NEAR(box->transform()->localPosition().y, 120, 1e-4);

    msg->ShowSimpleMsgAinmainThree("txt", 44, tint, 150, 1);
    GameObject* other = msg->simpleMsgDic["txt"].front().get();
    EXPECT_EQ(other->GetComponentInChildren<engine::Text>(true)->color, tint);
    // This style moves to its height instead of starting there, so its place is read after 0.6 s.
    // The first box above was in place at once.
    Run(0.6f);
    EXPECT_NEAR(other->transform()->localPosition().y, 150, 1e-3);
}

}  // namespace

namespace {

// Tips on the game's real screens: each rises in a band that leaves the screen's
// buttons, titles and medal in sight.
class TipBandTest : public testsupport::RuntimeTest {
  protected:
    void Run(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }
    KwBasic::UI::UIMgr* Mgr() const { return dynamic_cast<KwBasic::UI::UIMgr*>(GameMain::Ins->UIMgr.get()); }
    static engine::Rect On(engine::GameObject* g) {
        return engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(g));
    }
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        // The comparisons are strict, so rectangles that merely touch do not overlap: one ending
        // at 10 and one starting at 10 pass.
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    }
    // Raises a tip over `window` and checks the bubble, from its start to risen, against what
    // the window shows.
    void Check(const char* what, engine::GameObject* window) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(window);
        Ref<UI_Tip> tip(UI_Tip::Create("次数达到上限，明天再来", 2));
        ASSERT_TRUE(tip);
        // One frame starts the tip and puts the bubble at its starting place. The next reading
        // comes after 1.1 s, when the rise of one second is over.
        Run(1 / 60.0f);
        engine::Rect start = On(tip->moveTarget->gameObject());
        Run(1.1f);
        ASSERT_TRUE(tip);
        engine::Rect end = On(tip->moveTarget->gameObject());
        // The strip the bubble sweeps, not just its resting place. Width and x come from the risen
        // bubble, because at the start it has hardly any size. A risen y of 200 and a starting
        // yMax of 420 give a strip 220 high.
        engine::Rect way(end.x, end.y, end.width, start.yMax() - end.y);
        std::vector<std::pair<std::string, engine::GameObject*>> guarded;
        // Inactive objects are left out here and below, so the tip is held only against what the
        // window shows at this moment.
        for (engine::Selectable* s : window->GetComponentsInChildren<engine::Selectable>(false))
            guarded.emplace_back("button " + s->gameObject()->name(), s->gameObject());
        for (engine::Transform* t : window->GetComponentsInChildren<engine::Transform>(false))
            if (t->gameObject()->name() == "Title" || t->gameObject()->name() == "Medal")
                guarded.emplace_back(t->gameObject()->name(), t->gameObject());
        // An empty list would let the loop below pass without checking anything, for instance when
        // the window has not finished opening.
        ASSERT_FALSE(guarded.empty());
        for (auto& [name, g] : guarded) {
            engine::Rect r = On(g);
            EXPECT_FALSE(Overlap(way, r)) << name << " at y " << r.y << ".." << r.yMax() << ", the tip's way "
                                          << way.y << ".." << way.yMax();
        }
        EXPECT_LT(way.yMax(), static_cast<float>(engine::Screen::height())) << "still on the screen";
        // The tip has to be gone before the next check. A new call while it is still open would
        // return this same window, already risen, and there would be no starting place to measure.
        tip->Close();
        Run(0.1f);
    }
};

TEST_F(TipBandTest, TipsLeaveButtonsTitlesAndTheMedalInSight) {
    GameMain* gm = FreshStartScene();
    ASSERT_TRUE(gm);
    Run(0.5f);
    Check("the hall", Mgr()->GetUIByPath(UIHall::Path)->gameObject());

    gm->UIMgr->OpenUI(UIDial::Path, true);
    Run(0.8f);
    Check("the dial", Mgr()->GetUIByPath(UIDial::Path)->gameObject());
    // The dial is closed before the match begins, so the later windows are checked without it on
    // top.
    Mgr()->GetUIByPath(UIDial::Path)->Close();
    Run(0.5f);

    // Both values are stored before the switch to Play, so they are in the record when the match
    // screen is built.
    UserData::Instance().SeveInfo(GameInfo::NumGames, 5, false);
    UserData::Instance().SeveInfo(GameInfo::deleBrick, 2, false);
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::Play);
    Run(1.0f);
    auto* hud = dynamic_cast<UIPlay*>(Mgr()->GetUIByPath(UIPlay::Path));
    ASSERT_TRUE(hud);
    Check("the match", hud->gameObject());
    // Delete mode's banner and its "取消" sit where tips rise.
    hud->deleteBanner->SetActive(true);
    Check("delete mode", hud->gameObject());
    hud->deleteBanner->SetActive(false);

    gm->SwitchToGameStatus(SBGameStatus::GameStatus::OverLoading);
    // The result window is looked up only after this wait, which gives it time to open and settle.
    // Its path begins with a blank, as the tip's does.
    Run(1.5f);
    auto* over = Mgr()->GetUIByPath(" Assets/Resources/Game/UI/UIOver.prefab");
    ASSERT_TRUE(over);
    Check("the result", over->gameObject());
}

}  // namespace
