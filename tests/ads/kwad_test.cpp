// Cross-promotion over loopback: the advert list, pictures fetched once per
// address and shared, and the order and random play units.
#include "ads/KwAD.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "engine/Time.h"
#include "support/case_name.h"
#include "support/recording_server_test.h"

namespace {

using namespace KwBasic::AD::KwAD;

class KwADTest : public testsupport::RecordingServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeDir("kwad"));
        ASSERT_NO_FATAL_FAILURE(StartServer());
    }
    // Frames of a sixtieth of a second with real time passing, the client updated after each.
    template <class F>
    static bool UpdateUntil(KwAD& ad, F done, double limit) {
        return testsupport::RealFramesUntil(done, limit, [&] { ad.OnUpdate(); });
    }
    // Game seconds of frames, the client updated after each.
    static void Run(KwAD& ad, float seconds) {
        int n = static_cast<int>(seconds / testsupport::kFrame + 0.5f);
        for (int i = 0; i < n; ++i) {
            engine::Scene::Current().Step(testsupport::kFrame);
            ad.OnUpdate();
        }
    }
    // Game seconds of frames in which every request settles before game time
    // moves on, so a failure lands at the same game time on any machine.
    // `asked` gets the game time of each new request. False when a request
    // has not settled within 10 s of real time.
    static bool RunSettled(KwAD& ad, float seconds, std::vector<double>& asked) {
        int n = static_cast<int>(seconds / testsupport::kFrame + 0.5f);
        for (int i = 0; i < n; ++i) {
            engine::Scene::Current().Step(testsupport::kFrame);
            size_t before = ad.channle.ssPool.size();
            ad.OnUpdate();
            if (ad.channle.ssPool.size() > before) asked.push_back(engine::Time::unscaledTime);
            auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!ad.channle.ssPool.empty()) {
                if (std::chrono::steady_clock::now() > limit) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                engine::Http::Poll();
                ad.OnUpdate();
            }
        }
        return true;
    }
    std::vector<nlohmann::json> Recorded(const std::string& path) const {
        std::vector<nlohmann::json> out;
        for (auto& j : RecordingServerTest::Recorded())
            if (j["path"] == path) out.push_back(j);
        return out;
    }
    std::unique_ptr<KwAD> Ready() {
        auto ad = std::make_unique<KwAD>(server_->url("/advert"), "com.example.stack");
        EXPECT_TRUE(UpdateUntil(
            *ad, [&] { return ad->HaveInfo(); }, 10));
        return ad;
    }
};

TEST_F(KwADTest, TheListIsAskedForWithThePackageNameAndKeptInReplyOrder) {
    auto ad = Ready();
    auto asked = Recorded("/advert");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["method"], "POST");
    EXPECT_EQ(asked[0]["body"], R"({"PackageName":"com.example.stack"})");
    ASSERT_EQ(ad->adlist->size(), 4u);
    auto pos1 = ad->GetADByPos(1);
    ASSERT_EQ(pos1.size(), 3u);
    EXPECT_EQ(pos1[0]->LinkUrl(), "https://games.example/a");
    EXPECT_EQ(pos1[2]->LinkUrl(), "https://games.example/d");
    EXPECT_TRUE(ad->GetADByPos(7).empty());
    EXPECT_EQ(ad->GetADByLinkUrl("https://games.example/c").size(), 1u);
    EXPECT_EQ(ad->GetADByImgUrl(pos1[0]->ImgUrl()).size(), 2u);  // a and c share a picture
}

TEST_F(KwADTest, PicturesAreFetchedOncePerAddressAndShared) {
    auto ad = Ready();
    ad->DownAD(1);
    ad->DownAD(1);  // in flight: not asked again
    ad->DownAD(2);
    ASSERT_TRUE(UpdateUntil(
        *ad, [&] { return ad->channle.ssPool.empty(); }, 10));
    EXPECT_EQ(Recorded("/image.png").size(), 3u);  // three addresses among four ads
    auto a = ad->GetADByLinkUrl("https://games.example/a")[0];
    auto c = ad->GetADByLinkUrl("https://games.example/c")[0];
    ASSERT_TRUE(a->texture);
    EXPECT_EQ(a->texture, c->texture);
    EXPECT_EQ(a->texture->width, 40);
    auto b = ad->GetADByLinkUrl("https://games.example/b")[0];
    ASSERT_TRUE(b->texture);
    EXPECT_EQ(b->texture->width, 48);  // the picture's own size
    EXPECT_EQ(b->texture->height, 32);
    // Clearing position 2 takes the shared picture from position 1 as well.
    ad->ClearRes(2);
    EXPECT_FALSE(c->texture);
    EXPECT_FALSE(a->texture);
    EXPECT_TRUE(b->texture);
    ad->ClearAllRes();
    EXPECT_FALSE(b->texture);
    // A picture already present is not fetched again; a cleared one is.
    ad->DownAD(1);
    ASSERT_TRUE(UpdateUntil(
        *ad, [&] { return ad->channle.ssPool.empty(); }, 10));
    EXPECT_EQ(Recorded("/image.png").size(), 6u);
}

TEST_F(KwADTest, AnOrderUnitShowsEachAdInTurnOnceItsPictureIsThere) {
    auto ad = Ready();
    auto unit = ad->CreatPlayer(1, KwAD::PlayMode::Order, 5);
    std::vector<std::pair<std::string, double>> shown;
    unit->OnPlay = [&](const KwADItemStruct& it) { shown.emplace_back(it.LinkUrl(), engine::Time::time); };
    ad->DownAD(1);
    ASSERT_TRUE(UpdateUntil(
        *ad, [&] { return ad->channle.ssPool.empty(); }, 10));
    Run(*ad, 1);
    EXPECT_TRUE(shown.empty());  // waits for Play()
    unit->Play();
    Run(*ad, 16);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, "https://games.example/a");
    EXPECT_EQ(shown[1].first, "https://games.example/b");
    EXPECT_EQ(shown[2].first, "https://games.example/d");
    EXPECT_EQ(shown[3].first, "https://games.example/a");
    EXPECT_NEAR(shown[1].second - shown[0].second, 5, 0.05);
    EXPECT_NEAR(shown[3].second - shown[2].second, 5, 0.05);
    // Closed: gone at the next update.
    unit->Close();
    Run(*ad, 6);
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_TRUE(ad->playunitlist.empty());
}

TEST_F(KwADTest, AnAdWhosePictureIsMissingIsFetchedByTheSwitchAndShownWhenItArrives) {
    auto ad = Ready();
    auto unit = ad->CreatPlayer(2, KwAD::PlayMode::Order, 100);
    int shown = 0;
    unit->OnPlay = [&](const KwADItemStruct&) { ++shown; };
    unit->Play();
    ASSERT_TRUE(UpdateUntil(
        *ad, [&] { return shown == 1; }, 10));
    EXPECT_EQ(Recorded("/image.png").size(), 1u);
}

TEST_F(KwADTest, ARandomUnitShowsEveryAdOncePerPass) {
    auto ad = Ready();
    auto unit = ad->CreatPlayer(1, KwAD::PlayMode::Random, 0);
    std::vector<std::string> shown;
    unit->OnPlay = [&](const KwADItemStruct& it) { shown.push_back(it.LinkUrl()); };
    ad->DownAD(1);
    ASSERT_TRUE(UpdateUntil(
        *ad, [&] { return ad->channle.ssPool.empty(); }, 10));
    unit->Play();
    Run(*ad, 0.5f);  // dur 0: a new choice every frame
    ASSERT_GE(shown.size(), 12u);
    for (size_t pass = 0; pass + 3 <= 12; pass += 3) {
        std::set<std::string> seen(shown.begin() + static_cast<long>(pass),
                                   shown.begin() + static_cast<long>(pass) + 3);
        EXPECT_EQ(seen.size(), 3u) << "pass from " << pass;
    }
}

TEST_F(KwADTest, TheSettingsGiveTheAddressAndTheGamesId) {
    NetSettings s;
    EXPECT_FALSE(KwAD::FromSettings(s));  // no address: no client, nothing asked
    s.PromotionUrl = server_->url("/advert");
    s.PromotionAppId = "com.example.fromsettings";
    auto ad = KwAD::FromSettings(s);
    ASSERT_TRUE(ad);
    ASSERT_TRUE(UpdateUntil(
        *ad, [&] { return ad->HaveInfo(); }, 10));
    auto asked = Recorded("/advert");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(asked[0]["body"].get<std::string>())["PackageName"],
              "com.example.fromsettings");
}

TEST_F(KwADTest, APositionWithoutAdsGivesAUnitThatShowsNothing) {
    auto ad = Ready();
    auto unit = ad->CreatPlayer(9, KwAD::PlayMode::Random, 1);
    int shown = 0;
    unit->OnPlay = [&](const KwADItemStruct&) { ++shown; };
    unit->Play();
    Run(*ad, 3);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(Recorded("/image.png").empty());
}

// The list request failing every way: logged, no ads, nothing retried, nothing hangs.
struct ListFault {
    const char* name;
    std::string path;  // empty: refused
    bool errorLine;    // "KwAD MainInfo Error:" expected (else the reply came but holds no list)
    bool haveInfo;     // a reply that parses but has no list still counts as the list
};
// Cases print by name in test listings and failures.
void PrintTo(const ListFault& c, std::ostream* os) {
    *os << c.name;
}

class ListFaults : public KwADTest, public ::testing::WithParamInterface<ListFault> {};

TEST_P(ListFaults, LeaveNoAds) {
    const ListFault& f = GetParam();
    const size_t oldCap = engine::Http::settings().maxBodyBytes;
    engine::Http::settings().maxBodyBytes = 64 * 1024;
    std::vector<std::string> errors;
    int token =
        engine::Debug::AddLogHandler([&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error && m.find("KwAD MainInfo Error:") != std::string::npos)
                errors.push_back(m);
        });
    std::string url = f.path.empty()
                          ? "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/advert"
                          : server_->url(f.path);
    KwAD ad(url, "com.example.stack", 1);
    bool settled = UpdateUntil(
        ad, [&] { return ad.channle.ssPool.empty(); }, 8);
    engine::Debug::RemoveLogHandler(token);
    engine::Http::settings().maxBodyBytes = oldCap;
    ASSERT_TRUE(settled);
    EXPECT_EQ(ad.HaveInfo(), f.haveInfo);
    EXPECT_EQ(errors.size(), f.errorLine ? 1u : 0u);
    EXPECT_TRUE(ad.GetADByPos(1).empty());
}

INSTANTIATE_TEST_SUITE_P(KwAD, ListFaults,
                         ::testing::Values(ListFault{"Refused", "", true, false},
                                           ListFault{"SlowPastTheTimeOut", "/slow?s=6", true, false},
                                           ListFault{"CutMidBody", "/cut", true, false},
                                           ListFault{"Garbage", "/garbage", true, false},
                                           ListFault{"Oversized", "/big?n=1000000", true, false},
                                           ListFault{"WrongStatus", "/status/500", true, false},
                                           ListFault{"NotJson", "/status/200", false, false},
                                           ListFault{"NoListInIt", "/echo", false, true}),
                         [](const auto& i) { return CaseName(i.param.name); });

TEST_F(KwADTest, PicturesBeforeTheListAndFailedPicturesAreHandled) {
    std::vector<std::string> errors;
    int token =
        engine::Debug::AddLogHandler([&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error) errors.push_back(m);
        });
    KwAD ad(server_->url("/advert"), "x");
    ad.DownAD(1);
    engine::Debug::RemoveLogHandler(token);
    EXPECT_THAT(errors, ::testing::Contains("DownAD No Info"));
    ASSERT_TRUE(UpdateUntil(
        ad, [&] { return ad.HaveInfo(); }, 10));
    // A picture address that fails, then works: the ad can ask again.
    auto item = (*ad.adlist)[0];
    item->m_info.ImgUrl = server_->url("/status/404");
    ad.DownAD(1);
    ASSERT_TRUE(UpdateUntil(
        ad, [&] { return ad.channle.ssPool.empty(); }, 10));
    EXPECT_FALSE(item->texture);
    EXPECT_FALSE(ad.imgstate[server_->url("/status/404")]);
    item->m_info.ImgUrl = server_->url("/echo");  // not a picture at all
    ad.DownImg(item->ImgUrl());
    ASSERT_TRUE(UpdateUntil(
        ad, [&] { return ad.channle.ssPool.empty(); }, 10));
    EXPECT_FALSE(item->texture);
    item->m_info.ImgUrl = server_->url("/image.png?w=9&h=9");
    ad.DownImg(item->ImgUrl());
    ASSERT_TRUE(UpdateUntil(
        ad, [&] { return ad.channle.ssPool.empty(); }, 10));
    ASSERT_TRUE(item->texture);
    EXPECT_EQ(item->texture->width, 9);
}

// A unit switching fast over ads whose picture keeps failing: the picture is
// asked again only after a wait that grows, and the failure is one log line.
TEST_F(KwADTest, AFailedPictureIsAskedAgainOnlyAfterAGrowingWait) {
    auto ad = Ready();
    const std::string broken = server_->url("/status/404");
    for (const auto& item : ad->GetADByPos(1)) item->m_info.ImgUrl = broken;
    std::vector<std::string> warnings;
    int token =
        engine::Debug::AddLogHandler([&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning) warnings.push_back(m);
        });
    auto unit = ad->CreatPlayer(1, KwAD::PlayMode::Order, 0.05f);
    int shown = 0;
    unit->OnPlay = [&](const KwADItemStruct&) { ++shown; };
    unit->Play();
    std::vector<double> asked;
    bool settled = RunSettled(*ad, 10, asked);
    engine::Debug::RemoveLogHandler(token);
    ASSERT_TRUE(settled) << "a picture request did not settle within 10 s";
    EXPECT_EQ(shown, 0);
    // 1 s after the first failure, then 2 s, then 4 s: asked at about 0, 1, 3 and 7 s.
    ASSERT_EQ(asked.size(), 4u) << testing::PrintToString(asked);
    EXPECT_EQ(Recorded("/status/404").size(), 4u);
    for (size_t i = 1; i < asked.size(); ++i) {
        double wait = asked[i] - asked[i - 1];
        double expected = KwAD::kFirstRetrySeconds * (1 << (i - 1));
        EXPECT_GE(wait, expected) << "request " << i;
        EXPECT_LT(wait, expected + 0.2) << "request " << i;
    }
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("HTTP 404") != std::string::npos; }),
              1)
        << testing::PrintToString(warnings);
    // The longest wait holds however many failures came before.
    ad->imgretry[broken].failures = 60;
    ad->imgretry[broken].notBefore = 0;
    asked.clear();
    ASSERT_TRUE(RunSettled(*ad, 1, asked));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(ad->imgretry[broken].notBefore - asked[0], KwAD::kLongestRetrySeconds, 0.1);
}

TEST_F(KwADTest, PictureDownloadsThatFailInAnyWayLeaveNoPictureAndEndInTime) {
    auto ad = Ready();
    const size_t oldCap = engine::Http::settings().maxBodyBytes;
    engine::Http::settings().maxBodyBytes = 64 * 1024;
    ad->channle.getTimeout = 1;
    const std::vector<std::string> bad = {
        server_->url("/slow?s=6"),
        server_->url("/cut"),
        server_->url("/garbage"),
        server_->url("/big?n=1000000"),
        server_->url("/status/500"),
        "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/p.png"};
    auto item = (*ad->adlist)[3];  // the one ad of its picture
    auto start = std::chrono::steady_clock::now();
    for (const auto& url : bad) ad->DownImg(url);
    EXPECT_EQ(ad->channle.ssPool.size(), bad.size());
    bool settled = UpdateUntil(
        *ad, [&] { return ad->channle.ssPool.empty(); }, 8);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine::Http::settings().maxBodyBytes = oldCap;
    ASSERT_TRUE(settled);
    EXPECT_LT(took, 4);
    for (const auto& url : bad) EXPECT_FALSE(ad->imgstate[url]) << url;
    EXPECT_FALSE(item->texture);
}

}  // namespace
