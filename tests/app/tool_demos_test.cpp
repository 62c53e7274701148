// The analytics and ad center demos on the real managers: what they list and
// that a press of their buttons goes through and shows up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ads/ADMgr.h"
#include "analytics/ICMgr.h"
#include "analytics/ICMgr_JsonLines.h"
#include "analytics/ICMgr_Memory.h"
#include "app/DemoScenes.h"
#include "app/Demos.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/ui/UI.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

namespace {

using namespace KwBasic::AD;
namespace IC = InformationCollection;

// Reads the first Text on the object or below it. A missing object comes back as its path in
// brackets, so a failed comparison tells a wrong path from a wrong text.
std::string TextOf(const std::string& path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    if (!g) return "(missing " + path + ")";
    auto* t = g->GetComponentInChildren<engine::Text>();
    return t ? t->text : "(no text)";
}

// Calls the button directly, without pointer input or hit testing. The assertions leave only this
// helper: a missing button marks the test as failed, but the caller runs on to its own checks.
void Press(const std::string& path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    ASSERT_NE(g, nullptr) << path;
    auto* b = g->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->Press();
}

class ToolDemos : public testsupport::RuntimeTest {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no scratch folder"; }
    testsupport::ScratchDir scratch_{"tooldemos"};
    // Built from scratch_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const std::string dir_ = scratch_.path().string();
};

// ---- analytics -----------------------------------------------------------------

TEST_F(ToolDemos, AnalyticsButtonsSendThroughTheManagerToEachAdapter) {
    // The store is opened before the demo is built because the event file lies in its folder. The
    // rank test opens none, and its events reach just the two in-memory services.
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_ + "/data"));
    ASSERT_TRUE(BuildAnalyticsDemo());
    Frames(2);
    IC::ICMgr* m = IC::ICMgr::Existing();
    ASSERT_NE(m, nullptr);
    // The game's record (the file), then the two in-memory services.
    ASSERT_EQ(m->ICBases.size(), 3u);
    // The adapters are picked by position, so their order counts. It is the order in which the
    // demo lists them on screen.
    auto* file = dynamic_cast<IC::ICMgr_JsonLines*>(m->ICBases[0].get());
    auto* vuz = dynamic_cast<IC::ICMgr_Memory*>(m->ICBases[1].get());
    auto* td = dynamic_cast<IC::ICMgr_Memory*>(m->ICBases[2].get());
    ASSERT_TRUE(file && vuz && td);
    EXPECT_EQ(file->Path(), dir_ + "/data/analytics.jsonl");
    EXPECT_EQ(TextOf("Canvas/Adapters/List"), "JSON 文件 · 内存·VUZ · 内存·TalkingData");
    EXPECT_EQ(TextOf("Canvas/Events/Row0/What"), "还没有发送事件，点上面的按钮试试");

    Press("Canvas/Buttons/Play");
    Frames(1);
    // An adapter in memory keeps its calls in order, so the last entry is the event just sent. A
    // plain event is kept as key:, one with values as dict:.
    EXPECT_EQ(vuz->calls.back(), "key:play");
    EXPECT_EQ(td->calls.back(), "key:play");
    EXPECT_EQ(TextOf("Canvas/Events/Row0/What"), "play");
    EXPECT_EQ(TextOf("Canvas/Events/Row0/Reach"), "→ JSON 文件 · 内存·VUZ · 内存·TalkingData");

    Press("Canvas/Buttons/AdStat");
    Frames(1);
    // Sent to VUZ only: the other service is skipped (the file takes every event).
    EXPECT_EQ(vuz->calls.back(), "key:A--D--S+4+1+demo+3");
    EXPECT_EQ(td->calls.back(), "key:play");
    EXPECT_EQ(TextOf("Canvas/Events/Row0/Reach"), "→ JSON 文件 · 内存·VUZ");
    EXPECT_EQ(TextOf("Canvas/Events/Row0/What"), "A--D--S+4+1+demo+3  · 只发给 VUZ");
    // The newest event takes Row0 and pushes the earlier ones down a row.
    EXPECT_EQ(TextOf("Canvas/Events/Row1/What"), "play");

    // The wait of 2.2 seconds and the few frames around it come out as a play time of 2, in whole
    // seconds. The extra 0.2 keeps the result away from the edge between 1 and 2.
    Seconds(2.2f);
    Press("Canvas/Buttons/GameOver");
    Frames(1);
    // The play time counts from the start button.
    EXPECT_EQ(TextOf("Canvas/Events/Row0/What"), "gameover{PlayTime=2}");
    EXPECT_EQ(td->calls.back().rfind("dict:gameover{PlayTime=", 0), 0u) << td->calls.back();
    EXPECT_EQ(TextOf("Canvas/Events/Count"), "已发送 3 次");

    // The file holds one line per event that reached it.
    std::ifstream in(file->Path());
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 3);
}

TEST_F(ToolDemos, AnalyticsShowsARankThatSendsNothing) {
    ASSERT_TRUE(BuildAnalyticsDemo());
    Frames(1);
    // Ranks 1, 4, 8 go out as their bands; 12 has no band.
    const char* want[] = {"rank1  · 第 1 名", "rank2  · 第 4 名", "rank3  · 第 8 名", "第 12 名"};
    // Each press moves to the next rank, so the order of the list matters. The last press sends
    // nothing but still gets a row, which leaves rank 12 in Row0 and rank 8 in Row1 for the checks
    // below.
    for (const char* w : want) {
        Press("Canvas/Buttons/Rank");
        Frames(1);
        EXPECT_EQ(TextOf("Canvas/Events/Row0/What"), w);
    }
    EXPECT_EQ(TextOf("Canvas/Events/Row0/Reach"), "→ 没有发出");
    EXPECT_EQ(TextOf("Canvas/Events/Row1/Reach"), "→ 内存·VUZ · 内存·TalkingData");
    engine::GameObject* reach = engine::GameObject::Find("Canvas/Events/Row0/Reach");
    ASSERT_NE(reach, nullptr);
    engine::Color red = reach->GetComponent<engine::Text>()->color;
    // Only the leaning towards red is checked, so the exact shade may change freely.
    EXPECT_GT(red.r, red.g);
}

// ---- ad center -----------------------------------------------------------------

TEST_F(ToolDemos, AdsWithNoNetworkSayWhyAndAnswerNoRule) {
    ASSERT_TRUE(BuildAdsDemo());
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Notice/NoticeHead"), "未接入广告网络");
    EXPECT_NE(TextOf("Canvas/Notice/NoticeBody").find("TopOn"), std::string::npos);
    EXPECT_EQ(TextOf("Canvas/Units/RuleSource"), "规则文件：内置 ADRuleCfg_Android");
    EXPECT_EQ(TextOf("Canvas/Units/Unit0/Name"), "#1  TopOn  b5f1a0c7e2d9a1");
    EXPECT_EQ(TextOf("Canvas/Units/Unit0/State"), "未接入网络");
    EXPECT_EQ(TextOf("Canvas/Rules/Rule0/Name"), "规则 100  广告 1,2  间隔 30 秒");
    EXPECT_EQ(TextOf("Canvas/Rules/Rule0/State"), "不可用：没有可用的广告");
    // Two rules and three ads in the file: a row each.
    EXPECT_NE(engine::GameObject::Find("Canvas/Rules/Rule1"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Canvas/Rules")->transform()->Find("Rule2"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Canvas/Units")->transform()->Find("Unit3"), nullptr);

    Press("Canvas/Rules/Rule0/Play");
    Frames(1);
    // Results are listed newest first, so one press reads from the bottom up: the rule fails to
    // load, the helper passes that on, and the play is answered last.
    EXPECT_EQ(TextOf("Canvas/Results/Result0"), "规则 100 播放：no rule");
    EXPECT_EQ(TextOf("Canvas/Results/Result1"), "助手 100 加载结果：no rule");
    EXPECT_EQ(TextOf("Canvas/Results/Result2"), "规则 100 加载：no rule");
}

// A network whose far side is the test: it keeps the units it was asked to load.
std::map<std::string, ADBase*>& Asked() {
    // The map is static and outlives a test, while its plain pointers own nothing. A test has to
    // clear it first and use an entry only while the unit behind it is alive.
    static std::map<std::string, ADBase*> units;
    return units;
}

template <class Base>
class DemoUnit : public Base {
  public:
    // Units are kept by id, so the test can fetch one by the id written in its configuration. The
    // this-> is needed because Id comes from a base that depends on the template parameter.
    void __LoadInner() override { Asked()[this->Id()] = this; }
    void __PlayInner() override { played = true; }
    bool played = false;
};

// Adds nothing to the base; the test registers it under the full name so that the network counts
// as connected.
class ADMgr_TopOn : public ADMgr {};

TEST_F(ToolDemos, AdsLoadAndPlayThroughTheHelperAndCoolDown) {
    Asked().clear();
    // The manager, both unit kinds and the asset root below must be in place before BuildAdsDemo,
    // as the units are already loading one frame after it.
    ADMgr::RegisterManager("KwBasic.AD.ADMgr_TopOn", [] { return std::make_unique<ADMgr_TopOn>(); });
    ADMgr::RegisterUnit("KwBasic.AD.ADRewardedVideo_TopOn",
                        [] { return std::make_shared<DemoUnit<ADRewardedVideo>>(); });
    ADMgr::RegisterUnit("KwBasic.AD.ADInterstitial_TopOn",
                        [] { return std::make_shared<DemoUnit<ADInterstitial>>(); });
    std::filesystem::create_directories(dir_ + "/Resources");
    // The stream is a temporary, so the file is closed and complete when this statement ends,
    // before the folder is added as a root. Two rewarded videos and one interstitial make the
    // three units expected below.
    std::ofstream(dir_ + "/Resources/TopOnConfig_Android.asset") << R"({"type": "ADNetworkConfig", "data": {
      "RewardedVideo": [{"adUnitId": "b5f1a0c7e2d9a1"}, {"adUnitId": "b5f1a0c7e2d9a2"}],
      "Interstitial": [{"adUnitId": "b5f1a0c7e2d9b1"}]}})";
    engine::Assets::AddRoot(dir_);

    ASSERT_TRUE(BuildAdsDemo());
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Notice/NoticeHead"), "广告网络已接入");
    // Units start loading when they are made; the rules wait to be asked.
    EXPECT_EQ(Asked().size(), 3u);
    EXPECT_EQ(TextOf("Canvas/Units/Unit0/State"), "激励视频 · 加载中");
    EXPECT_EQ(TextOf("Canvas/Units/Unit2/State"), "插屏 · 加载中");
    EXPECT_EQ(TextOf("Canvas/Rules/Rule0/State"), "未加载");

    Press("Canvas/Rules/Rule0/Load");
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Rules/Rule0/State"), "加载中");
    EXPECT_EQ(TextOf("Canvas/Rules/Rule1/State"), "未加载");

    // Rule 100 covers ads 1 and 2, and only the second finishes loading. One loaded ad is enough
    // to make the rule playable, and the play must then pick this one and not the first.
    ADBase* second = Asked().at("b5f1a0c7e2d9a2");
    second->OnLoadOver("");
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Units/Unit1/State"), "激励视频 · 已加载");
    EXPECT_EQ(TextOf("Canvas/Rules/Rule0/State"), "已加载");
    EXPECT_EQ(TextOf("Canvas/Results/Result0"), "助手 100 加载结果：可以播放");
    EXPECT_EQ(TextOf("Canvas/Results/Result1"), "规则 100 加载：成功");

    Press("Canvas/Rules/Rule0/Play");
    Frames(1);
    // The cast holds because this id is configured as a rewarded video, and that kind is
    // registered as this very type.
    EXPECT_TRUE(static_cast<DemoUnit<ADRewardedVideo>*>(second)->played);
    EXPECT_EQ(TextOf("Canvas/Rules/Rule0/State"), "播放中");
    EXPECT_EQ(TextOf("Canvas/Units/Unit1/State"), "激励视频 · 播放中");
    // The test acts as the network, in the order of a real showing: shown, watched to the end,
    // closed. The frames after it let the result and the cooldown reach the screen.
    second->OnShow();
    static_cast<ADRewardedVideo*>(second)->PlayResult(true);
    second->OnClose();
    Frames(3);
    EXPECT_EQ(TextOf("Canvas/Results/Result0"), "助手 100 播放结果：看完了");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(TextOf("Canvas/Rules/Rule0/State").rfind("冷却中 ", 0), 0u)
        << TextOf("Canvas/Rules/Rule0/State");

    // Inside the rule's interval a play is refused by the center.
    Press("Canvas/Rules/Rule0/Play");
    Frames(1);
    // Only a few frames have passed of the rule's 30 seconds, so both the rule and the helper give
    // the cooldown as the reason.
    EXPECT_EQ(TextOf("Canvas/Results/Result0"), "助手 100 播放结果：ADRule In CD");
    EXPECT_EQ(TextOf("Canvas/Results/Result1"), "规则 100 播放：ADRule In CD");
}

}  // namespace
