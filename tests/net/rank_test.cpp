// The rank client against the loopback rank service, on a channel of its own
// and on the game root's.
#include <gmock/gmock.h>

#include <fstream>

#include "net/RankConnect.h"
#include "net_fixture.h"
#include "support/start_scene.h"

namespace {

using namespace nettest;
using namespace KwGame::Base;

// Adds nothing to NetTest but a suite name; each test still gets a server started by the base
// SetUp.
class RankTest : public NetTest {};

TEST_F(RankTest, AScoreIsSentUnderKey20005AndNoReplyIsAwaited) {
    NetMgr net(ChannelBase(server()));
    // The client is declared after the channel, so it is destroyed first and can still remove its
    // listeners.
    RankConnect rank(86, std::string("小明"), &net);
    rank.SendRequest(1500, RankType::Score);
    // A score leaves no entry waiting for an answer, unlike the country change further down, whose
    // end is seen by ssPool becoming empty.
    EXPECT_TRUE(net.webchannel.ssPool.empty());
    // With no reply to wait for, the server's own record is the sign that the request arrived.
    ASSERT_TRUE(PollUntil(
        net, [&] { return Recorded().size() == 1; }, 10));
    auto rec = Recorded()[0];
    EXPECT_EQ(rec["path"], "/GameStatic.asmx/GameStaticData/20005");
    // The record holds the body as a string, so it has to be parsed a second time.
    auto body = nlohmann::json::parse(rec["body"].get<std::string>());
    EXPECT_EQ(body["RankType"], 1);
    EXPECT_EQ(body["Num"], 1500);
    EXPECT_EQ(body["NickName"], "小明");
    EXPECT_EQ(body["KindID"], 19);
    ASSERT_TRUE(body["Machine"].is_string());
    // MatchesRegex must match the whole string: exactly 32 lower-case hex digits, nothing before
    // or after.
    EXPECT_THAT(body["Machine"].get<std::string>(), ::testing::MatchesRegex("[0-9a-f]{32}"));
    // Exactly the message's fields, spelled as declared.
    std::vector<std::string> keys;
    for (auto& [k, v] : body.items()) keys.push_back(k);
    // Fails on an extra key as well as on a missing one, whatever their order.
    EXPECT_THAT(keys, ::testing::UnorderedElementsAre("KindID", "Machine", "NickName", "RankType", "Num"));
}

TEST_F(RankTest, ARankListArrivesForTheAskedType) {
    NetMgr net(ChannelBase(server()));
    RankConnect rank(86, std::nullopt, &net);
    std::vector<GameRankList> lists;
    rank.afterGetResult = [&](const GameRankList& l) { lists.push_back(l); };
    // Star travels as 2 and Score as 1; the reply's RankType is checked against the same number
    // below.
    rank.SendQuest(RankType::Star);
    ASSERT_TRUE(PollUntil(
        net, [&] { return !lists.empty(); }, 10));
    auto body = nlohmann::json::parse(Recorded()[0]["body"].get<std::string>());
    EXPECT_EQ(body["rankType"], 2);  // lower case in this one message
    EXPECT_FALSE(body.contains("RankType"));
    // A reference into lists is fine here because nothing polls any more, so the vector cannot
    // grow and move its elements.
    const GameRankList& l = lists[0];
    ASSERT_EQ(l.list.size(), 3u);
    EXPECT_EQ(l.list[0].Rank, 1);
    EXPECT_EQ(l.list[0].NickName.value_or(""), "玩家1");
    EXPECT_FLOAT_EQ(l.list[2].Num, 2000);
    EXPECT_EQ(l.UserRank, 7);
    EXPECT_FLOAT_EQ(l.UserNum, 1200.5f);
    EXPECT_EQ(l.RankType, 2);
}

TEST_F(RankTest, AnEmptyRankListStillReachesTheCaller) {
    NetMgr net(ChannelBase(server(), "empty"));
    RankConnect rank(0, std::nullopt, &net);
    int calls = 0;
    // Starts at 99 so that the final 0 can only have been written by the callback.
    size_t rows = 99;
    rank.afterGetResult = [&](const GameRankList& l) {
        ++calls;
        rows = l.list.size();
    };
    rank.SendQuest(RankType::Score);
    ASSERT_TRUE(PollUntil(
        net, [&] { return calls > 0; }, 10));
    EXPECT_EQ(rows, 0u);
}

TEST_F(RankTest, CountryAndNicknameChangeAtOnceAndAgainOnConfirmation) {
    NetMgr net(ChannelBase(server()));
    RankConnect rank(1, std::string("old"), &net);
    std::vector<int> countries;
    std::vector<std::string> names;
    rank.changeCountry = [&](int c) { countries.push_back(c); };
    rank.changeNickName = [&](const std::string& n) { names.push_back(n); };
    rank.SendCountryID(86);
    // Checked before any frame has run, so the new value must come from the call itself and not
    // from the reply.
    EXPECT_EQ(rank.countryID, 86);
    rank.SendNickname("新名字");
    EXPECT_EQ(rank.nickName.value_or(""), "新名字");
    ASSERT_TRUE(PollUntil(
        net, [&] { return !countries.empty() && !names.empty(); }, 10));
    // A single entry shows that the callback ran once for the change.
    EXPECT_EQ(countries, std::vector<int>{86});
    EXPECT_EQ(names, std::vector<std::string>{"新名字"});
    auto rec = Recorded();
    ASSERT_EQ(rec.size(), 2u);
    // A set, because the two requests are independent and the order in which the server records
    // them does not matter.
    std::set<int> keys = {rec[0]["key"].get<int>(), rec[1]["key"].get<int>()};
    EXPECT_EQ(keys, (std::set<int>{20007, 20008}));
}

TEST_F(RankTest, TheServersCountryWinsOverTheOneSent) {
    // A service that answers every country change with 44.
    std::string routes = dir_ + "/routes.json";
    // The reply is a four-byte key followed directly by the JSON text. The low byte comes first:
    // 0x27 + 0x4E * 256 = 39 + 19968 = 20007.
    Bytes reply = {0x27, 0x4E, 0, 0};  // key 20007 (0x4E27) little-endian
    std::string json = R"({"KindID":19,"Machine":null,"CountryID":44})";
    reply.insert(reply.end(), json.begin(), json.end());
    // Encode works in place on the key and the text together, so it must come after the JSON is
    // appended.
    NetMgr::Encode(reply);
    std::string blob = dir_ + "/country44.bin";
    // Binary mode keeps the encoded bytes as they are, and the temporary stream closes the file
    // before the server can be asked for it.
    std::ofstream(blob, std::ios::binary)
        .write(reinterpret_cast<const char*>(reply.data()), static_cast<std::streamsize>(reply.size()));
    std::ofstream(routes) << R"({"/fixed/20007": {"body_file": ")" << blob << R"("}})";
    testsupport::TestServer fixed({"--routes", routes});
    ASSERT_TRUE(fixed.ok()) << fixed.error();
    // The channel appends the key to its base, so key 20007 asks for /fixed/20007, the one route
    // defined above.
    NetMgr net(fixed.url("/fixed/"));
    RankConnect rank(1, std::nullopt, &net);
    std::vector<int> countries;
    rank.changeCountry = [&](int c) { countries.push_back(c); };
    rank.SendCountryID(86);
    // Until the reply is polled in, the value sent is the one that holds.
    EXPECT_EQ(rank.countryID, 86);
    ASSERT_TRUE(PollUntil(
        net, [&] { return !countries.empty(); }, 10));
    // The reply overwrites the local 86 with 44, and the callback hears the 44 alone.
    EXPECT_EQ(rank.countryID, 44);
    EXPECT_EQ(countries, std::vector<int>{44});
}

TEST_F(RankTest, AReplyWithoutPayloadIsIgnoredAndTheClientLeavesWithItsListeners) {
    NetMgr net(ChannelBase(server(), "four"));
    {
        // The inner scope ends both clients while the channel is still alive, so the listener list
        // can be inspected afterwards.
        RankConnect rank(5, std::string("me"), &net);
        int calls = 0;
        rank.changeCountry = [&](int) { ++calls; };
        rank.SendCountryID(9);
        // No callback will come, so the wait is for the pending entry to go, which shows the
        // request has been dealt with.
        ASSERT_TRUE(PollUntil(
            net, [&] { return net.webchannel.ssPool.empty(); }, 10));
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(rank.countryID, 9);
        EXPECT_EQ(net.callBackLiseners.size(), 3u);
        // A second client is refused by the one-listener-per-key rule.
        RankConnect second(1, std::nullopt, &net);
        EXPECT_EQ(net.callBackLiseners.size(), 3u);
    }
    EXPECT_TRUE(net.callBackLiseners.empty());
}

// A second client on the same channel is refused its keys; leaving must not
// take the first client's listeners with it, or the first goes deaf.
TEST_F(RankTest, ARefusedSecondClientLeavesTheFirstOneHearing) {
    NetMgr net(ChannelBase(server()));
    RankConnect first(1, std::nullopt, &net);
    std::vector<int> countries;
    first.changeCountry = [&](int c) { countries.push_back(c); };
    { RankConnect second(2, std::nullopt, &net); }
    // The count alone does not say whose listeners are left, so a request through the first client
    // follows.
    EXPECT_EQ(net.callBackLiseners.size(), 3u);
    first.SendCountryID(86);
    ASSERT_TRUE(PollUntil(
        net, [&] { return !countries.empty(); }, 10))
        << "the first client heard no reply within 10 s";
    EXPECT_EQ(countries, std::vector<int>{86});
}

// A client may outlive the channel it spoke through (the game root's goes
// with the root): from then on it sends nothing and leaves without touching it.
TEST_F(RankTest, AClientThatOutlivesItsChannelSendsNothingAndLeavesCleanly) {
    // Both are held by pointer so that the channel can be ended before the client, the reverse of
    // the usual order.
    auto net = std::make_unique<NetMgr>(ChannelBase(server()));
    auto rank = std::make_unique<RankConnect>(86, std::string("me"), net.get());
    EXPECT_EQ(rank->Channel(), net.get());
    net.reset();
    EXPECT_EQ(rank->Channel(), nullptr);
    rank->SendRequest(10, RankType::Score);
    rank->SendQuest(RankType::Score);
    rank->SendCountryID(7);
    rank->SendNickname("n");
    EXPECT_EQ(rank->countryID, 7);  // kept locally as before
    EXPECT_EQ(rank->nickName.value_or(""), "n");
    // Checked before any frame runs: none of the four calls may have started a transfer.
    EXPECT_EQ(engine::Http::Active(), 0u);
    rank.reset();  // reads nothing of the channel that is gone (AddressSanitizer watches)
    // A few frames give a request that was queued by mistake the chance to reach the server and
    // show up in the record.
    Frames(3);
    EXPECT_TRUE(Recorded().empty());
}

// The same on the game root's channel: the root goes, the client stays.
TEST_F(RankTest, AClientOfTheGameRootOutlivesTheRoot) {
    // The address has to be in the environment before the scene starts and is removed right after,
    // ahead of the assert, so that a failure here does not pass it on to later tests.
    setenv("STACKGAME_GAMEDATA_URL", server().url("").c_str(), 1);
    GameMain* gm = FreshStartScene();
    unsetenv("STACKGAME_GAMEDATA_URL");
    ASSERT_TRUE(gm);
    auto rank =
        std::make_unique<RankConnect>(86, std::string("root"), dynamic_cast<NetMgr*>(gm->NetMgr.get()));
    ASSERT_TRUE(rank->Channel());
    // gm points into the ended scene from here on and must not be used again.
    FreshRuntime();  // the scene, the root and its channel end
    EXPECT_EQ(rank->Channel(), nullptr);
    // With the channel gone, this call and the destruction below just have to return without
    // touching it.
    rank->SendCountryID(3);
    rank.reset();
}

TEST_F(RankTest, TheGameRootPollsItsChannelEveryFrame) {
    setenv("STACKGAME_GAMEDATA_URL", server().url("").c_str(), 1);
    GameMain* gm = FreshStartScene();
    unsetenv("STACKGAME_GAMEDATA_URL");
    ASSERT_TRUE(gm);
    auto* net = dynamic_cast<NetMgr*>(gm->NetMgr.get());
    ASSERT_TRUE(net);
    // The environment gives the bare server address; the root's channel must have added the
    // /GameStatic.asmx/GameStaticData/ part.
    EXPECT_EQ(net->url.value_or(""), ChannelBase(server()));
    RankConnect rank(86, std::string("root"), net);
    EXPECT_EQ(rank.Channel(), net);
    std::vector<GameRankList> lists;
    rank.afterGetResult = [&](const GameRankList& l) { lists.push_back(l); };
    rank.SendQuest(RankType::Score);
    // Only frames: the root does the polling.
    EXPECT_TRUE(FramesUntilReal([&] { return !lists.empty(); }, 10));
    EXPECT_EQ(gm->GameStatus, SBGameStatus::GameStatus::Hall);
}

}  // namespace
