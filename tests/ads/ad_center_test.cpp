// The ad center's rules over the test network: loading across a rule's ads,
// cool-downs, reloading a configuration, the statistic line and its fan-out.
#include <gmock/gmock.h>

#include "ad_fixture.h"

namespace {

using namespace adtest;
using ::testing::ElementsAre;

// Drives an ad center from JSON rule configurations while the tests play the network's part. A
// test asks for a load or play by rule id, then answers through the unit's own hooks, OnLoadOver,
// PlayResult and OnClose. Outcomes are read from three places: loads and plays, where the fixture
// collects the center's results as "10:ok" or "10:error text"; NetworkCalls(), for requests that
// reached the network; and Stats(), for the statistic lines. Applying a configuration already
// starts the units loading, so tests that count calls or lines clear or note them first.
const char* kTwoVideos = R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "v1"},
                                        {"Id": 2, "ADMgrType": 4, "ADId": "v2"}],
                             "RuleInfo": [{"Id": 10, "Ads": [1, 2], "PlayDur": 30}]})";

TEST_F(AdTest, EveryConfiguredAdStartsLoadingOnItsUnit) {
    auto c = Center(kTwoVideos);
    EXPECT_THAT(NetworkCalls(), ElementsAre("load:v1", "load:v2"));
    ASSERT_EQ(c->rules.size(), 1u);
    EXPECT_EQ(c->rules[0]->Ads.size(), 2u);
    // After the prefix come the ADMgrType of the configuration (4 here), 1 for these videos, the
    // unit id and the step reached: 0 when a load starts, 1 when it succeeds.
    EXPECT_THAT(Stats(), ElementsAre("A--D--S+4+1+v1+0", "A--D--S+4+1+v2+0"));
}

TEST_F(AdTest, ALoadFallsThroughToTheNextAdOfTheRule) {
    auto c = Center(kTwoVideos);
    c->Load(10);
    // Both units have been loading since the configuration was applied, so v1's failure makes the
    // rule turn to v2 and wait for it instead of reporting "no fill".
    Unit(*c, "v1")->OnLoadOver("no fill");
    EXPECT_TRUE(loads.empty());  // the second ad has not answered yet
    Unit(*c, "v2")->OnLoadOver("");
    EXPECT_THAT(loads, ElementsAre("10:ok"));
    EXPECT_EQ(c->rules[0]->cur, c->GetADOByADId("v2"));
    // The statistic line of a TopOn rewarded video whose load succeeded.
    EXPECT_EQ(Stats().back(), "A--D--S+4+1+v2+1");
}

TEST_F(AdTest, ARuleWhoseAdsAllFailReportsOnceWithTheLastError) {
    auto c = Center(kTwoVideos);
    c->Load(10);
    Unit(*c, "v1")->OnLoadOver("first");
    Unit(*c, "v2")->OnLoadOver("second");
    // Only the error of the last ad is passed on; "first" is dropped when the rule moves from v1
    // to v2.
    EXPECT_THAT(loads, ElementsAre("10:second"));
    EXPECT_FALSE(c->rules[0]->cur);
    // Late answers of that load are ignored.
    Unit(*c, "v1")->OnLoadOver("");
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(AdTest, AnAlreadyLoadedUnitAnswersAtOnceWithoutAStatistic) {
    auto c = Center(kTwoVideos);
    Unit(*c, "v1")->OnLoadOver("");
    // Counted after v1's answer, whose success line is therefore included; a line added by
    // Load(10) itself would show as a difference.
    size_t stats = Stats().size();
    c->Load(10);
    EXPECT_THAT(loads, ElementsAre("10:ok"));
    EXPECT_EQ(c->rules[0]->cur, c->GetADOByADId("v1"));
    EXPECT_EQ(Stats().size(), stats);
}

TEST_F(AdTest, ASecondPlayWithinTheCoolDownIsRefusedEvenWhenLoaded) {
    auto c = Center(kTwoVideos);
    c->Load(10);
    Unit(*c, "v1")->OnLoadOver("");
    c->Play(10);
    EXPECT_EQ(NetworkCalls().back(), "play:v1");
    auto* video = static_cast<ADRewardedVideo*>(Unit(*c, "v1"));
    // The watched result has to come before OnClose, because the close is what turns it into the
    // rule's play result.
    video->PlayResult(true);
    video->OnClose();
    EXPECT_THAT(plays, ElementsAre("10:ok"));
    RunSeconds(*c, 1);  // reloads 0.5 s after the close
    // Answers the reload, so that the rule has an ad again and the refusal below can only come
    // from the 30 second PlayDur, of which about one second has passed.
    Unit(*c, "v1")->OnLoadOver("");
    c->Load(10);
    ASSERT_TRUE(c->rules[0]->cur);
    c->Play(10);
    EXPECT_EQ(plays.back(), "10:ADRule In CD");
    // Without a loaded ad, once the cool-down is over.
    c->rules[0]->nextPlayTime = 0;
    c->rules[0]->cur.reset();
    c->Play(10);
    EXPECT_EQ(plays.back(), "10:ADRule no load");
}

TEST_F(AdTest, RulesWithNoKnownAdsAreNotMadeAndUnknownRulesAnswerNoRule) {
    // Rule 10 names ads 7 and 8, which ADInfo lacks, and rule 11 has no list, so neither has an ad
    // to play.
    auto c = Center(R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "v1"}],
                        "RuleInfo": [{"Id": 10, "Ads": [7, 8]}, {"Id": 11}]})");
    EXPECT_TRUE(c->rules.empty());
    c->Load(10);
    c->Play(11);
    EXPECT_THAT(loads, ElementsAre("10:no rule"));
    EXPECT_THAT(plays, ElementsAre("11:no rule"));
}

TEST_F(AdTest, ReloadingKeepsKnownUnitsDropsTheRestAndRebuildsTheRules) {
    auto c = Center(kTwoVideos);
    ADBase* v1 = Unit(*c, "v1");
    // Holding the old rule keeps it alive past the reload, so its emptied ad list can be checked
    // below.
    std::shared_ptr<ADRule> oldRule = c->rules[0];
    NetworkCalls().clear();
    // Units are matched by ADId, not by Id: v1 moves from Id 1 to Id 5 and still keeps its unit
    // object and the load it has under way.
    c->LoadCfg(ADCenterConfig::Parse(R"({"ADInfo": [{"Id": 5, "ADMgrType": 4, "ADId": "v1"},
                                                     {"Id": 6, "ADMgrType": 4, "ADId": "v3"}],
                                         "RuleInfo": [{"Id": 20, "Ads": [5, 6], "PlayDur": 0}]})"));
    // v1 kept (no new load), v3 new, v2 gone.
    EXPECT_THAT(NetworkCalls(), ElementsAre("load:v3"));
    EXPECT_EQ(Unit(*c, "v1"), v1);
    EXPECT_EQ(c->GetADOByADId("v1")->Id, 5);
    EXPECT_FALSE(c->GetADOByADId("v2"));
    ASSERT_EQ(c->rules.size(), 1u);
    EXPECT_EQ(c->rules[0]->Id, 20);
    EXPECT_TRUE(oldRule->Ads.empty());
    // The dropped unit leaves its manager on the next update and frees its entry.
    ADMgr* mgr = c->ADMgrs.at(0);
    // v1, v2 and v3: the dropped v2 is still listed until the manager's next update.
    EXPECT_EQ(mgr->adItems.size(), 3u);
    Run(*c, 1);
    EXPECT_EQ(mgr->adItems.size(), 2u);
    // Index 1 is v2, the second rewarded video of the network's unit configuration; clearing its
    // flag marks the entry as free.
    EXPECT_FALSE(mgr->adconfig->GetADInfo(ADType::RewardedVideo)[1]->used);
    // The kept unit reports to the new rule.
    c->Load(20);
    // Answers the load begun under the first configuration, which rule 20 has been waiting for
    // since Load(20).
    v1->OnLoadOver("");
    EXPECT_THAT(loads, ElementsAre("20:ok"));
}

class ADMgr_Mintegral : public ADMgr {};

TEST_F(AdTest, AUnitIdMovedToAnotherNetworkIsANewAdOfThatNetwork) {
    // A second network that knows a unit id TopOn also has.
    ADMgr::RegisterManager("KwBasic.AD.ADMgr_Mintegral", [] { return std::make_unique<ADMgr_Mintegral>(); });
    ADMgr::RegisterUnit("KwBasic.AD.ADRewardedVideo_Mintegral",
                        [] { return std::make_shared<TestUnit<ADRewardedVideo>>(); });
    // The unit file has to be in the asset folder before a configuration first names this network,
    // as the LoadCfg below does with ADMgrType 2.
    std::ofstream(dir_ + "/Resources/MintegralConfig_Android.asset")
        << R"({"type": "ADNetworkConfig", "data": {"RewardedVideo": [{"adUnitId": "v1"}]}})";
    auto c = Center(kTwoVideos);
    ADBase* old = Unit(*c, "v1");
    // Nothing is left on TopOn: its manager goes, and v1 is Mintegral's now (the fuzz case
    // ad_rules/moved-network; the ad kept TopOn's manager after it was freed).
    c->LoadCfg(ADCenterConfig::Parse(R"({"ADInfo": [{"Id": 1, "ADMgrType": 2, "ADId": "v1"}],
                                         "RuleInfo": [{"Id": 10, "Ads": [1]}]})"));
    ASSERT_EQ(c->ADMgrs.size(), 1u);
    EXPECT_EQ(c->ADMgrs[0]->m_type, ADMgrType::Mintegral);
    ASSERT_EQ(c->ados.size(), 1u);
    // The ad must point at the manager that now serves it, since the TopOn manager is no longer in
    // the center's list.
    EXPECT_EQ(c->ados[0]->admgr, c->ADMgrs[0]);
    EXPECT_NE(Unit(*c, "v1"), old);
    EXPECT_EQ(Stats().back(), "A--D--S+2+1+v1+0");
    c->Load(10);
    Unit(*c, "v1")->OnLoadOver("");
    EXPECT_THAT(loads, ElementsAre("10:ok"));
    EXPECT_EQ(Stats().back(), "A--D--S+2+1+v1+1");
}

TEST_F(AdTest, ConfigurationFaultsAreLoggedAndSkipped) {
    // Created before the center, because the faults are logged while the configuration is being
    // applied.
    LogCapture log(LogHelper::SYS);
    auto c = Center(R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "v1"},
                                   {"Id": 2, "ADMgrType": 4, "ADId": "nothing"},
                                   {"Id": 1, "ADMgrType": 4, "ADId": "v2"},
                                   {"Id": 3, "ADMgrType": 0, "ADId": "v3"},
                                   {"Id": 4, "ADMgrType": 4, "ADId": "i1"}],
                        "RuleInfo": [{"Id": 10, "Ads": [1, 2, 3, 4]}]})");
    EXPECT_EQ(log.Count("NO AD:nothing"), 1);
    EXPECT_EQ(log.Count("adIDic contain:1"), 1);
    // A network with no manager (ADMOB) ends the walk: i1 after it is not applied.
    EXPECT_FALSE(c->GetADOByADId("i1"));
    EXPECT_FALSE(c->GetADOByADId("v3"));
    ASSERT_EQ(c->rules.size(), 1u);
    ASSERT_EQ(c->rules[0]->Ads.size(), 1u);
    // Of the ads 1 to 4 the rule asks for, only 1 was made. The second entry with Id 1 is dropped
    // as a duplicate, so Id 1 still means v1 and not v2.
    EXPECT_EQ(c->rules[0]->Ads[0]->ADId(), "v1");
}

TEST_F(AdTest, TheStatisticLineReachesOnlyTheVuzService) {
    auto other = std::make_unique<InformationCollection::ICMgr_Memory>();
    // The raw pointer is taken before the adapter is moved into the manager, which owns it from
    // then on.
    auto* umeng = other.get();
    InformationCollection::ICMemoryConfig cfg;
    cfg.flag = static_cast<int>(InformationCollection::IcSdkEnum::Umeng);
    icmgr_->AddAdapter(std::move(other), cfg);
    auto c = Center(kTwoVideos);
    EXPECT_EQ(Stats().size(), 2u);
    // The two load lines went to the VUZ adapter alone; this one saw nothing but its own start-up.
    EXPECT_THAT(umeng->calls, ElementsAre("init"));
}

TEST_F(AdTest, TheBuiltInRuleFileIsReadWhenNothingElseIsInForce) {
    // The game's own file names TopOn ads this test network does not know.
    LogCapture log(LogHelper::SYS);
    // With no address list there is no download, so the built-in file is read at the first Load.
    ADCenter c(std::nullopt, icmgr_);
    c.Load(100);
    ASSERT_TRUE(c.m_cfg);
    EXPECT_FALSE(c.m_cfg->ADInfo.empty());
    // Each entry of the file fails the unit lookup once, so the log count equals the number of
    // entries.
    EXPECT_EQ(log.Count("NO AD:"), static_cast<int>(c.m_cfg->ADInfo.size()));
    EXPECT_THAT(loads, ::testing::IsEmpty());
}

TEST_F(AdTest, AMissingBuiltInRuleFileGivesAnEmptyConfiguration) {
    LogCapture log(LogHelper::SYS);
    ADCenter c(std::nullopt, icmgr_);
    // Has to be set before the first Load or Play, since that is when the built-in file is looked
    // for.
    c.localpath = "NoSuchRuleFile";
    c.OnResult.Add(this,
                   [this](int id, const std::string& e) { plays.push_back(std::to_string(id) + ":" + e); });
    c.Play(100);
    EXPECT_EQ(log.Count("InitLocalConfig NO File:NoSuchRuleFile"), 1);
    ASSERT_TRUE(c.m_cfg);
    EXPECT_TRUE(c.m_cfg->ADInfo.empty());
    EXPECT_THAT(plays, ElementsAre("100:no rule"));
}

TEST_F(AdTest, ParsingARuleFileIsLenientAboutMissingLists) {
    auto cfg = ADCenterConfig::Parse(R"({"RuleInfo": [{"Id": 3}]})");
    ASSERT_TRUE(cfg);
    EXPECT_TRUE(cfg->ADInfo.empty());
    ASSERT_EQ(cfg->RuleInfo.size(), 1u);
    EXPECT_TRUE(cfg->RuleInfo[0].Ads.empty());
    // A missing list reads as empty, but text that is not JSON, or a list of the wrong type, gives
    // no configuration at all.
    EXPECT_FALSE(ADCenterConfig::Parse("not json"));
    EXPECT_FALSE(ADCenterConfig::Parse(R"({"ADInfo": "x"})"));
    ADCenterConfig a, b;
    b.ADInfo.resize(2);
    a.SetValue(b);
    EXPECT_EQ(a.ADInfo.size(), 2u);
}

TEST_F(AdTest, CloseStopsTheRulesAd) {
    auto c = Center(R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "b1"}],
                        "RuleInfo": [{"Id": 30, "Ads": [1]}]})");
    Unit(*c, "b1")->OnLoadOver("");
    c->Load(30);
    c->Play(30);
    EXPECT_TRUE(c->rules[0]->isPlaying);
    c->Close(30);
    EXPECT_FALSE(c->rules[0]->isPlaying);
    // Closing also takes the ad away from the rule, so the rule no longer has one chosen to play.
    EXPECT_FALSE(c->rules[0]->cur);
    EXPECT_FALSE(Unit(*c, "b1")->IsPlaying());
    c->Clear();
    EXPECT_TRUE(c->ados.empty());
}

}  // namespace
