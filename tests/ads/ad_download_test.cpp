// The rule file over real HTTP on loopback: downloaded, falling through its
// addresses on every kind of failure, and started by the game root.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "ad_fixture.h"
#include "net/NetMgr.h"
#include "net/NetSettings.h"
#include "support/start_scene.h"

namespace {

using namespace adtest;
using ::testing::ElementsAre;

// Runs the center's rule download against a local server that serves these rules and records its
// requests in a file. Most tests hand the center a list of addresses and turn frames until
// webquest is empty or the expected configuration is in force, then check m_cfg, curcurindex and
// the number of requests. The last two start the whole game scene instead and pass the addresses
// through environment variables, which must be set before the scene starts and are removed right
// after, so that later tests do not inherit them.
const char* kServedRules =
    R"({"ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "v1"}, {"Id": 2, "ADMgrType": 4, "ADId": "b1"}],
                               "RuleInfo": [{"Id": 10, "Ads": [1], "PlayDur": 30}, {"Id": 11, "Ads": [2]}]})";

class DownloadTest : public AdTest {
  protected:
    void SetUp() override {
        AdTest::SetUp();
        std::ofstream(dir_ + "/rules.json") << kServedRules;
        record_ = dir_ + "/record.jsonl";
        // The rule file is written before the server that is to serve it starts.
        server_ = std::make_unique<testsupport::TestServer>(
            std::vector<std::string>{"--adrule", dir_ + "/rules.json", "--record", record_});
        ASSERT_TRUE(server_->ok()) << server_->error();
    }
    std::string RulePath() const { return "/Config/19/1/ADRuleCfg_Android.json"; }
    // Frames with real time passing, the center updated after each, until done().
    template <class F>
    static bool UpdateUntil(ADCenter& c, F done, double limit) {
        // The center's OnUpdate runs with the frames because that is where it polls its download;
        // the limit is in seconds of real time.
        return testsupport::RealFramesUntil(done, limit, [&] { c.OnUpdate(); });
    }
    // Counts the non-empty lines of the record; a file that does not exist yet gives 0.
    int Requests() const {
        std::ifstream in(record_);
        int n = 0;
        std::string line;
        while (std::getline(in, line)) n += !line.empty();
        return n;
    }
    std::unique_ptr<testsupport::TestServer> server_;
    std::string record_;
};

TEST_F(DownloadTest, TheDownloadedFileReplacesTheBuiltInOne) {
    ADCenter c(std::vector<std::string>{server_->url(RulePath())}, icmgr_);
    // Puts a configuration in force before the download ends, so the checks below show a
    // replacement and not just a first load.
    c.InitLocalConfig();  // the built-in file first
    ASSERT_TRUE(c.m_cfg);
    ASSERT_TRUE(UpdateUntil(
        c, [&] { return !c.webquest; }, 10));
    ASSERT_EQ(c.m_cfg->ADInfo.size(), 2u);
    EXPECT_EQ(c.m_cfg->ADInfo[1].ADId, "b1");
    ASSERT_EQ(c.rules.size(), 2u);
    EXPECT_TRUE(c.GetADOByADId("v1"));
    EXPECT_EQ(Requests(), 1);
}

// Addresses that fail, each followed by the good one: the center moves on, in time.
struct FaultCase {
    const char* name;
    std::string path;  // empty: a refused port
};
// Cases print by name in test listings and failures.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleFaults : public DownloadTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RuleFaults, MoveOnToTheNextAddress) {
    const FaultCase& f = GetParam();
    const size_t oldCap = engine::Http::settings().maxBodyBytes;
    // 64 * 1024 is 65536 bytes, so the 1000000 byte answer of the Oversized case goes over the cap
    // while the rule file stays well under it. The setting is shared by the whole process, hence
    // the saved old value.
    engine::Http::settings().maxBodyBytes = 64 * 1024;
    std::string bad = f.path.empty()
                          ? "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/r.json"
                          : server_->url(f.path);
    std::vector<std::string> lines;
    int token =
        engine::Debug::AddLogHandler([&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning && m.find("ad rules") != std::string::npos) lines.push_back(m);
        });
    // The last argument is the time-out, here one second, which the six second answer of the slow
    // case overruns.
    ADCenter c(std::vector<std::string>{bad, server_->url(RulePath())}, icmgr_, 1);
    auto start = std::chrono::steady_clock::now();
    // m_cfg is null until an answer has been accepted, so it is tested first; two ads identify the
    // served file.
    bool done = UpdateUntil(
        c, [&] { return c.m_cfg && c.m_cfg->ADInfo.size() == 2; }, 8);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine::Debug::RemoveLogHandler(token);
    // Restored, like the log handler, before the first ASSERT: a failing ASSERT leaves the test at
    // once, and the small cap would stay on for the tests after it.
    engine::Http::settings().maxBodyBytes = oldCap;
    ASSERT_TRUE(done);
    // Four seconds lies between the one second time-out and the six second answer, so a center
    // that waited for the slow server would fail here.
    EXPECT_LT(took, 4);
    // The index has moved past both addresses, the bad one and the good one.
    EXPECT_EQ(c.curcurindex, 2u);
    // One warning for the failed address and none for the good one.
    EXPECT_EQ(lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleFaults,
                         ::testing::Values(FaultCase{"SlowPastTheTimeOut", "/slow?s=6"},
                                           FaultCase{"Refused", ""}, FaultCase{"CutMidBody", "/cut"},
                                           FaultCase{"Garbage", "/garbage"},
                                           FaultCase{"Oversized", "/big?n=1000000"},
                                           FaultCase{"WrongStatus", "/status/503"}),
                         [](const auto& i) { return CaseName(i.param.name); });

TEST_F(DownloadTest, AFileThatIsNoConfigurationLeavesTheOneInForce) {
    std::string routes = dir_ + "/routes.json";
    std::ofstream(routes) << R"({"/bad.json": {"body": "<html>oops</html>"}})";
    testsupport::TestServer other({"--routes", routes});
    ASSERT_TRUE(other.ok());
    ADCenter c(std::vector<std::string>{other.url("/bad.json"), server_->url(RulePath())}, icmgr_);
    c.InitLocalConfig();
    // Kept to compare pointers: the same object must still be in force after the bad answer, not
    // merely an equal one.
    auto builtIn = c.m_cfg;
    ASSERT_TRUE(UpdateUntil(
        c, [&] { return !c.webquest; }, 10));
    // A good answer that is not a configuration ends the download: the next address is not tried.
    EXPECT_EQ(c.m_cfg, builtIn);
    EXPECT_EQ(c.curcurindex, 1u);
}

TEST_F(DownloadTest, AfterTheLastAddressFailsNothingMoreIsTriedAndTheBuiltInServes) {
    ADCenter c(std::vector<std::string>{server_->url("/status/500"), server_->url("/status/404")}, icmgr_);
    ASSERT_TRUE(UpdateUntil(
        c, [&] { return !c.webquest; }, 10));
    // Half a second of further frames gives an unwanted third request the chance to show up in the
    // record.
    RunSeconds(c, 0.5f);
    EXPECT_EQ(Requests(), 2);
    // Running out of addresses does not itself load the built-in file; the Load below does.
    EXPECT_FALSE(c.m_cfg);
    c.Load(100);
    ASSERT_TRUE(c.m_cfg);
    EXPECT_FALSE(c.m_cfg->ADInfo.empty());
}

TEST_F(DownloadTest, TheGameRootStartsTheCenterAtTheRuleHostSetting) {
    // Only the server's base address is given. The root adds the path itself, which the recorded
    // request confirms at the end.
    setenv("STACKGAME_ADRULE_URL", server_->url("").c_str(), 1);
    GameMain* gm = FreshStartScene();
    unsetenv("STACKGAME_ADRULE_URL");
    ASSERT_TRUE(gm);
    auto* c = dynamic_cast<ADCenter*>(gm->ADCenter.get());
    ASSERT_TRUE(c);
    // The root's frames poll it: the served file comes into force.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bounded by the real clock, because the answer comes over a real connection; the short sleep
    // in the loop leaves the server time to run.
    while (!(c->m_cfg && c->m_cfg->ADInfo.size() == 2) && std::chrono::steady_clock::now() < until) {
        engine::Scene::Current().Step(testsupport::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(c->m_cfg);
    EXPECT_EQ(c->m_cfg->ADInfo.size(), 2u);
    std::ifstream in(record_);
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find(RulePath()), std::string::npos);
}

TEST_F(DownloadTest, WithNoServerTheGamePlaysOnAndSaysSoOnce) {
    // setenv copies its value, so the temporary string may go away after the call. The rules and
    // the message channel each get a port where nothing listens.
    setenv("STACKGAME_ADRULE_URL", ("http://127.0.0.1:" + std::to_string(testsupport::UnusedPort())).c_str(),
           1);
    setenv("STACKGAME_GAMEDATA_URL",
           ("http://127.0.0.1:" + std::to_string(testsupport::UnusedPort())).c_str(), 1);
    std::vector<std::string> warnings;
    // Installed before the scene starts, so a refusal during start-up is caught too.
    int token =
        engine::Debug::AddLogHandler([&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning && m.find("not logged again") != std::string::npos)
                warnings.push_back(m);
        });
    GameMain* gm = FreshStartScene();
    unsetenv("STACKGAME_ADRULE_URL");
    unsetenv("STACKGAME_GAMEDATA_URL");
    ASSERT_TRUE(gm);
    auto* net = dynamic_cast<KwGame::Base::NetMgr*>(gm->NetMgr.get());
    ASSERT_TRUE(net);
    // Asked three times, refused three times: one line.
    for (int i = 0; i < 3; ++i) net->Quest(2, 6, {});
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits until the channel's ssPool is empty and both warnings are in, but for five seconds at
    // most.
    while (std::chrono::steady_clock::now() < until &&
           (net->webchannel.ssPool.size() || warnings.size() < 2)) {
        engine::Scene::Current().Step(testsupport::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Two more seconds of frames, so that a repeated warning would raise the count above two.
    testsupport::RuntimeTest::Seconds(2);
    engine::Debug::RemoveLogHandler(token);
    EXPECT_EQ(gm->GameStatus, SBGameStatus::GameStatus::Hall);
    ASSERT_EQ(warnings.size(), 2u);
    // The texts are joined because either connection may be refused first.
    EXPECT_THAT(warnings[0] + warnings[1], ::testing::HasSubstr("ad rules"));
    EXPECT_THAT(warnings[0] + warnings[1], ::testing::HasSubstr("message channel"));
}

}  // namespace
