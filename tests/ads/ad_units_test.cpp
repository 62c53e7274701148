// The unit bases, the delayed actions, the main-thread hand-off and the rule chain.
#include <gmock/gmock.h>

#include <thread>

#include "ad_fixture.h"
#include "ads/ADPlayHelper.h"
#include "engine/Time.h"

namespace {

using namespace adtest;
using ::testing::ElementsAre;

// Follows single units through their play, then the helpers around them. In most unit tests
// LoadAndPlay answers the load and plays the rule, the test calls a hook such as OnClose as the
// network would, and the rule's outcome appears in plays. What depends on time, such as the reload
// after a close, the banner refresh or giving up a load, happens only while Run turns frames and
// updates the center. DalayDo is tested alone with a clock set by hand, and HelperTest runs chains
// of rules through ADPlayHelper on units that already have their ads.
TEST_F(AdTest, ARewardedVideoReportsCompletionOnlyWhenWatchedToTheEnd) {
    auto c = OneUnitCenter("v1", 10);
    auto* v = static_cast<ADRewardedVideo*>(LoadAndPlay(*c, "v1", 10));
    ASSERT_TRUE(v);
    v->PlayResult(true);
    v->OnClose();
    EXPECT_FALSE(v->_complete);
    // One second covers the half second reload delay, so the OnLoadOver in the next LoadAndPlay
    // answers a fresh load.
    RunSeconds(*c, 1);
    LoadAndPlay(*c, "v1", 10);
    // Without a PlayResult(true) for this play the close counts as unwatched; the first play's
    // result does not carry over.
    v->OnClose();
    EXPECT_THAT(plays, ElementsAre("10:ok", "10:no play complete"));
    // A close while not playing reports nothing.
    v->OnClose();
    EXPECT_EQ(plays.size(), 2u);
    // Statistic 2 for each play, 3 only for the watched one.
    int started = 0, ended = 0;
    for (auto& s : Stats()) {
        if (s == "A--D--S+4+1+v1+2") ++started;
        if (s == "A--D--S+4+1+v1+3") ++ended;
    }
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ended, 1);
}

TEST_F(AdTest, AClosedUnitLoadsAgainHalfASecondLater) {
    auto c = OneUnitCenter("i1", 1);
    ADBase* u = LoadAndPlay(*c, "i1", 1);
    ASSERT_TRUE(u);
    NetworkCalls().clear();
    u->OnClose();
    // For an interstitial the close alone is success; no PlayResult is needed as with a rewarded
    // video.
    EXPECT_THAT(plays, ElementsAre("1:ok"));
    RunSeconds(*c, 0.4f);
    EXPECT_TRUE(NetworkCalls().empty());
    // 0.4 and 0.2 seconds make 0.6, just past the half second delay.
    RunSeconds(*c, 0.2f);
    EXPECT_THAT(NetworkCalls(), ElementsAre("load:i1"));
}

TEST_F(AdTest, AFailedShowReportsShowFailWithoutAReload) {
    auto c = OneUnitCenter("i1", 1);
    ADBase* u = LoadAndPlay(*c, "i1", 1);
    ASSERT_TRUE(u);
    NetworkCalls().clear();
    // An empty error text would read as success, so the unit puts "ShowFail" in its place.
    u->OnShowFail("");
    EXPECT_THAT(plays, ElementsAre("1:ShowFail"));
    RunSeconds(*c, 1);
    EXPECT_TRUE(NetworkCalls().empty());
    EXPECT_FALSE(u->IsPlaying());
}

TEST_F(AdTest, AShownBannerReloadsAndShowsTheFreshAdEveryTenSeconds) {
    auto c = OneUnitCenter("b1", 5);
    auto* b = static_cast<ADBanner*>(LoadAndPlay(*c, "b1", 5));
    ASSERT_TRUE(b);
    b->OnShow();  // shown: the rule reports success and keeps playing
    EXPECT_THAT(plays, ElementsAre("5:ok"));
    EXPECT_TRUE(c->rules[0]->isPlaying);
    NetworkCalls().clear();
    Run(*c, 1);  // the first update after the play starts a new load
    EXPECT_THAT(NetworkCalls(), ElementsAre("load:b1"));
    // Read before the answer, since the next switch is timed from the moment the ad arrives:
    // swithTimer becomes this time plus 10.
    const float loadedAt = ADBase::Now();
    b->OnLoadOver("");
    EXPECT_THAT(NetworkCalls(), ElementsAre("load:b1", "play:b1"));
    EXPECT_FLOAT_EQ(b->swithTimer, loadedAt + 10);
    // Load answers while playing are not reported to the rule.
    EXPECT_EQ(loads.size(), 1u);
    // 9.8 seconds stay short of the ten; the further 0.4 make 10.2 and bring the next load.
    RunSeconds(*c, 9.8f);
    EXPECT_EQ(NetworkCalls().size(), 2u);
    RunSeconds(*c, 0.4f);
    EXPECT_THAT(NetworkCalls(), ElementsAre("load:b1", "play:b1", "load:b1"));
    // Closing ends the refresh.
    b->Close();
    // An ad that arrives after the close must not be shown, so the only play counted since the
    // list was cleared is the earlier refresh.
    b->OnLoadOver("");
    RunSeconds(*c, 11);
    EXPECT_EQ(std::count(NetworkCalls().begin(), NetworkCalls().end(), "play:b1"), 1);
}

TEST_F(AdTest, ANativeAdIsShownUnderTheCentersParent) {
    auto c = OneUnitCenter("n1", 6);
    engine::GameObject* parent = engine::GameObject::Create("NativeParent");
    // Set before the play, because the unit must have its windowParent when it shows the ad.
    c->Data_Transform = engine::Ref<engine::Transform>(parent->transform());
    auto* n = static_cast<ADNative*>(LoadAndPlay(*c, "n1", 6));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->windowParent.get(), parent->transform());
    EXPECT_TRUE(n->IsPlaying());
}

TEST_F(AdTest, AHungLoadIsGivenUpAfterTenMinutesWithoutAReport) {
    auto c = OneUnitCenter("v1", 1);
    ADBase* u = Unit(*c, "v1");
    ASSERT_TRUE(u);
    c->Load(1);
    EXPECT_EQ(u->loadstate, LoadStateTypt::Loading);
    // loadTimer holds the time at which the load is given up, not the time it began, so half a
    // second from now falls within the second run below.
    u->loadTimer = ADBase::Now() + 0.5f;  // as if ten minutes had nearly passed
    RunSeconds(*c, 1);
    EXPECT_EQ(u->loadstate, LoadStateTypt::NoFile);
    EXPECT_TRUE(loads.empty());
    EXPECT_FLOAT_EQ(ADBase::LoadOutTime, 600);
}

TEST_F(AdTest, APlayResultFromAnotherThreadArrivesWithTheNextManagerUpdate) {
    auto c = OneUnitCenter("i1", 1);
    ADBase* u = LoadAndPlay(*c, "i1", 1);
    ASSERT_TRUE(u);
    std::thread worker([u] { u->OnClose(); });
    worker.join();
    // The worker has been joined and its call is complete, so an empty list means that the result
    // is held back and not delivered on the worker's thread.
    EXPECT_TRUE(plays.empty());
    c->OnUpdate();
    EXPECT_THAT(plays, ElementsAre("1:ok"));
}

TEST_F(AdTest, APlayResultFromAnotherThreadArrivesWithTheNextFrameWithoutAManagerUpdate) {
    auto c = OneUnitCenter("i1", 1);
    ADBase* u = LoadAndPlay(*c, "i1", 1);
    ASSERT_TRUE(u);
    std::thread worker([u] { u->OnClose(); });
    worker.join();
    EXPECT_TRUE(plays.empty());
    // Only the scene steps here; the center's OnUpdate is not called, so the frame alone must
    // deliver the result.
    engine::Scene::Current().Step(testsupport::kFrame);
    EXPECT_THAT(plays, ElementsAre("1:ok"));
}

TEST(DalayDo, SecondsRunStrictlyAfterTheirTimeAndFramesCountEachWalk) {
    // Sets the clock directly: the two second action is due at 12, and each OnUpdata call below is
    // one walk.
    engine::Time::time = 10;
    DalayDo d;
    std::vector<std::string> ran;
    d.DoSecond(2, [&] { ran.push_back("s"); });
    d.DoFrame(0, [&] { ran.push_back("f0"); });
    // Counts 0 and 1 both run in the first walk. The action added from inside f1 runs in that same
    // walk, so the list must cope with growing while it is walked.
    d.DoFrame(1, [&] {
        ran.push_back("f1");
        d.DoFrame(0, [&] { ran.push_back("added"); });
    });
    // Runs in the third walk, which is also the first one past time 12, so it follows "s".
    d.DoFrame(3, [&] { ran.push_back("f3"); });
    d.OnUpdata();
    EXPECT_THAT(ran, ElementsAre("f0", "f1", "added"));
    engine::Time::time = 12;  // exactly due: not yet
    d.OnUpdata();
    EXPECT_THAT(ran, ElementsAre("f0", "f1", "added"));
    engine::Time::time = 12.01;
    d.OnUpdata();
    EXPECT_THAT(ran, ElementsAre("f0", "f1", "added", "s", "f3"));
    EXPECT_TRUE(d.items.empty());
}

// Rules 10, 11, 12 on three videos; the test answers each play.
class HelperTest : public AdTest {
  protected:
    std::unique_ptr<ADCenter> c;
    void SetUp() override {
        AdTest::SetUp();
        c = Center(
            R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "v1"}, {"Id": 2, "ADMgrType": 4, "ADId": "v2"},
                                  {"Id": 3, "ADMgrType": 4, "ADId": "v3"}],
                       "RuleInfo": [{"Id": 10, "Ads": [1]}, {"Id": 11, "Ads": [2]}, {"Id": 12, "Ads": [3]}]})");
        // Gives the three units their ads up front, so a helper's Load is answered at once.
        for (const char* id : {"v1", "v2", "v3"}) Unit(*c, id)->OnLoadOver("");
    }
    // The video of the rule that is playing ends, watched or not.
    void Finish(const char* id, bool watched) {
        // The cast holds because the three units are rewarded videos. A failing ASSERT below
        // leaves only this function, and the calling test goes on.
        auto* v = static_cast<ADRewardedVideo*>(Unit(*c, id));
        ASSERT_TRUE(v->IsPlaying()) << id;
        v->PlayResult(watched);
        v->OnClose();
    }
};

TEST_F(HelperTest, PlaysTheMainRuleThenTheFollowUpsThatOnCheckAllows) {
    // The first id is the main rule and the others are its follow-ups. OnCheck gets a position in
    // this list, so allowing only 2 skips rule 11 and plays rule 12, which is v3.
    ADPlayHelper h(c.get(), {10, 11, 12});
    std::vector<std::string> got;
    h.OnLoad = [&](const std::string& e) { got.push_back("load:" + e); };
    h.OnPlay = [&](const std::string& e) { got.push_back("play:" + (e.empty() ? std::string("ok") : e)); };
    h.OnCheck = [](int index) { return index == 2; };
    h.Load();
    EXPECT_THAT(got, ElementsAre("load:"));
    NetworkCalls().clear();
    h.Play();
    Finish("v1", true);
    Finish("v3", false);  // a follow-up's error does not stop the chain
    EXPECT_THAT(NetworkCalls(), ElementsAre("play:v1", "play:v3"));
    // OnPlay is called once, with the main rule's result; v3 ending unwatched adds nothing.
    EXPECT_THAT(got, ElementsAre("load:", "play:ok"));
    EXPECT_FALSE(h.useing);
}

TEST_F(HelperTest, AFailedMainRuleEndsTheChainWithItsError) {
    ADPlayHelper h(c.get(), {10, 11});
    std::string result = "none";
    h.OnPlay = [&](const std::string& e) { result = e; };
    h.Load();
    h.Play();
    // The unwatched main video ends the chain, so v2 stays idle although its ad is loaded.
    Finish("v1", false);
    EXPECT_EQ(result, "no play complete");
    EXPECT_FALSE(Unit(*c, "v2")->IsPlaying());
}

TEST_F(HelperTest, AFailedLoadOfTheMainRuleReleasesTheHelper) {
    ADPlayHelper h(c.get(), {10});
    c->LoadCfg(ADCenterConfig::Parse(R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "v1"}],
                                         "RuleInfo": [{"Id": 10, "Ads": [1]}]})"));
    // v1 keeps its loaded ad across the reload, so its state is put back to Loading; otherwise
    // Load would succeed at once and there would be no failure to answer with.
    Unit(*c, "v1")->loadstate = LoadStateTypt::Loading;
    std::string loadResult = "none";
    h.OnLoad = [&](const std::string& e) { loadResult = e; };
    h.Load();
    Unit(*c, "v1")->OnLoadOver("no fill");
    EXPECT_EQ(loadResult, "no fill");
    EXPECT_FALSE(h.useing);
    // Released: later results of the center reach it no more.
    std::string played = "none";
    h.OnPlay = [&](const std::string& e) { played = e; };
    // Makes the center report a play result for the same rule, which a helper still attached would
    // pass to OnPlay.
    c->Play(10);
    EXPECT_EQ(played, "none");
}

}  // namespace
