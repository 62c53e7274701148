// The message channel over real HTTP on loopback: addresses by key, the
// substituted body, routing of replies by their own key, and every fault mode.
#include <gmock/gmock.h>

#include <chrono>
#include <set>
#include <thread>

#include "core/Tracelet.h"
#include "net/RankMessages.h"
#include "net/WebChannel.h"
#include "net_fixture.h"
#include "support/case_name.h"

namespace {

using namespace nettest;
using KwGame::Base::WebChannel;
using ::testing::HasSubstr;

// Checks all 256 byte values. Getting each one back through the receive table, together with 256
// different outputs, shows that the send table is a permutation and the other its inverse.
TEST(ByteMaps, TheReceiveTableUndoesTheSendTable) {
    std::set<int> seen;
    int fixedPoints = 0;
    for (int b = 0; b < 256; ++b) {
        uint8_t s = NetMgr::g_SendByteMap[static_cast<size_t>(b)];
        seen.insert(s);
        EXPECT_EQ(NetMgr::g_RecvByteMap[s], b);
        if (s == b) ++fixedPoints;
    }
    EXPECT_EQ(seen.size(), 256u);
    // A table that leaves text readable on the wire would be no table at all.
    EXPECT_LT(fixedPoints, 8);
    // Encode and Decode work in place, so the plain text is kept apart for the two comparisons.
    Bytes text = {'{', '"', 'a', '"', ':', '1', '}'};
    Bytes wire = text;
    NetMgr::Encode(wire);
    EXPECT_NE(wire, text);
    NetMgr::Decode(wire);
    EXPECT_EQ(wire, text);
}

// Listeners by key that note what they got, in order.
struct Heard {
    // One entry for each call, as "name:body", or "name:absent" when the listener was given a null
    // pointer.
    std::vector<std::string> log;
    // The listener captures this object's address, so a Heard must live as long as the channel can
    // still call it.
    NetMgr::Listener For(const std::string& name) {
        return NetMgr::Listener::Bind(this, [this, name](const Bytes* p) {
            log.push_back(name + (p ? ":" + std::string(p->begin(), p->end()) : ":absent"));
        });
    }
};

TEST_F(NetTest, AQuestPostsTheSubstitutedBodyToTheBaseAddressAndKey) {
    // The numbers 2 and 7 used below make the key 20007, and the address is the base with that key
    // appended.
    NetMgr net(ChannelBase(server()));
    Heard heard;
    net.RegisterListener(2, 7, heard.For("country"));
    KwGame::Base::GameRankCountry m;
    m.CountryID = 86;
    net.Quest(m);
    // The reply arrives only while the channel is polled, so the wait does the polling itself and
    // gives up after ten seconds.
    ASSERT_TRUE(PollUntil(
        net, [&] { return !heard.log.empty(); }, 10));
    auto rec = Recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0]["path"], "/GameStatic.asmx/GameStaticData/20007");
    EXPECT_EQ(rec[0]["method"], "POST");
    // The server undid the table: the body was the message's JSON, not the plain text.
    auto body = nlohmann::json::parse(rec[0]["body"].get<std::string>());
    EXPECT_EQ(body["CountryID"], 86);
    // The test never sets this field; the message fills it in on its own.
    EXPECT_EQ(body["KindID"], 19);
    EXPECT_NE(rec[0]["body_base64"], "");
    // The reply carries the country number back, so this covers the way in through the receive
    // table as well as the way out.
    EXPECT_THAT(heard.log[0], HasSubstr("\"CountryID\":86"));
}

TEST_F(NetTest, AnEmptyBodyGoesOutAsAZeroLengthPost) {
    NetMgr net(ChannelBase(server()));
    Heard heard;
    net.RegisterListener(2, 6, heard.For("list"));
    net.Quest(2, 6, Bytes{});
    ASSERT_TRUE(PollUntil(
        net, [&] { return !heard.log.empty(); }, 10));
    auto rec = Recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0]["method"], "POST");
    EXPECT_EQ(rec[0]["body_base64"], "");
    // The check of the value sits inside a loop over the headers and would pass unnoticed if the
    // header were missing, so its presence is noted separately.
    bool sawLength = false;
    for (auto& h : rec[0]["headers"])
        if (h[0] == "Content-Length") {
            sawLength = true;
            EXPECT_EQ(h[1], "0");
        }
    EXPECT_TRUE(sawLength);
}

// Replies of odd shapes, each from a mode of the server, to a rank-list request.
struct ReplyCase {
    const char* name;
    const char* mode;
    // In calling order. Empty means that the reply is dropped without a call.
    std::vector<std::string> heard;  // what the listeners of 20006 and 20008 got
};
// Cases print by name in test listings and failures.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyShapes : public NetTest, public ::testing::WithParamInterface<ReplyCase> {};

// Only 20006 is requested, yet 20008 has a listener too. If "nick" is heard, the key was taken
// from the reply and not from the request.
TEST_P(ReplyShapes, AreRoutedByTheKeyTheyCarry) {
    const ReplyCase& c = GetParam();
    NetMgr net(ChannelBase(server(), c.mode));
    Heard heard;
    net.RegisterListener(2, 6, NetMgr::Listener::Bind(&heard, [&](const Bytes* p) {
                             heard.log.push_back(p ? "list" : "list:absent");
                         }));
    net.RegisterListener(2, 8, NetMgr::Listener::Bind(&heard, [&](const Bytes* p) {
                             heard.log.push_back(p ? "nick" : "nick:absent");
                         }));
    std::vector<std::string> errors;
    net.ResisterErrorListener(
        NetMgr::ErrorListener::Bind(&errors, [&](const std::string& e) { errors.push_back(e); }));
    net.Quest(2, 6, KwGame::Base::PlayerRankDataQuest().GetBytes());
    // Waits for the pool to empty and not for a listener, because in some cases no listener is
    // ever called.
    ASSERT_TRUE(PollUntil(
        net, [&] { return net.webchannel.ssPool.empty(); }, 10));
    // Polls a little longer so that a second or late call would still show up in the log.
    PollFor(net, 0.1);
    EXPECT_EQ(heard.log, c.heard);
    // An odd reply is not a fault: even one too short to hold a key leaves the error listeners
    // silent.
    EXPECT_TRUE(errors.empty());
}

// A reply of just the key reaches its listener with a null body. One shorter than a key, or under
// a key without a listener, reaches nobody.
INSTANTIATE_TEST_SUITE_P(Channel, ReplyShapes,
                         ::testing::Values(ReplyCase{"Plain", "", {"list"}},
                                           ReplyCase{"FourBytesOnly", "four", {"list:absent"}},
                                           ReplyCase{"ShorterThanAKey", "short", {}},
                                           ReplyCase{"UnderAnotherKey", "as-20008", {"nick"}},
                                           ReplyCase{"UnderAKeyNobodyHears", "as-30001", {}}),
                         [](const auto& i) { return CaseName(i.param.name); });

TEST_F(NetTest, TwoFinishedRequestsAreReportedInOnePollInListOrder) {
    NetMgr first(ChannelBase(server(), "late-400"));
    std::vector<std::string> order;
    // Both requests on one channel: the slow one first in the list, the quick one second.
    NetMgr& net = first;
    net.RegisterListener(2, 6,
                         NetMgr::Listener::Bind(&order, [&](const Bytes*) { order.push_back("slow"); }));
    net.RegisterListener(2, 7,
                         NetMgr::Listener::Bind(&order, [&](const Bytes*) { order.push_back("quick"); }));
    net.Quest(2, 6, Bytes{});
    // The address is put together when Quest is called, so changing the base now sends only the
    // second request to the plain server.
    net.url = ChannelBase(server());
    net.Quest(2, 7, Bytes{});
    ASSERT_EQ(net.webchannel.ssPool.size(), 2u);
    // Let both finish without polling the channel.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Looks at the requests directly, because OnUpdate would report and remove whichever finished
    // first.
    auto done = [&] {
        for (auto& e : net.webchannel.ssPool)
            if (!e.request->isDone) return false;
        return true;
    };
    while (!done() && std::chrono::steady_clock::now() < until) {
        // Steps the scene, which moves the requests along, without touching the channel.
        engine::Scene::Current().Step(testsupport::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done());
    // A single update has to report both and empty the pool. The order follows their places in the
    // list, so "slow" comes first although it finished last.
    net.OnUpdate();
    EXPECT_EQ(order, (std::vector<std::string>{"slow", "quick"}));
    EXPECT_TRUE(net.webchannel.ssPool.empty());
}

TEST_F(NetTest, ClearWithAQuestPendingDropsItsCallbackAndTheListeners) {
    NetMgr net(ChannelBase(server(), "late-300"));
    int heard = 0, errors = 0;
    net.RegisterListener(2, 6, NetMgr::Listener::Bind(&heard, [&](const Bytes*) { ++heard; }));
    net.ResisterErrorListener(NetMgr::ErrorListener::Bind(&errors, [&](const std::string&) { ++errors; }));
    net.Quest(2, 6, Bytes{});
    ASSERT_EQ(net.webchannel.ssPool.size(), 1u);
    // Keeps a share of the request, since Clear empties the pool and the test still has to look at
    // its state afterwards.
    engine::HttpRequestPtr pending = net.webchannel.ssPool[0].request;
    net.Clear();
    EXPECT_TRUE(net.webchannel.ssPool.empty());
    EXPECT_TRUE(net.callBackLiseners.empty());
    // Keeps polling after the clear, so that a late reply, or an error caused by the abort, would
    // be counted.
    PollFor(net, 0.8);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(errors, 0);
    // Nothing is left running on the network.
    EXPECT_TRUE(pending->isDone);
}

// Send puts no entry in the pool, and the pool is what the channel reports from, so success and
// failure both stay silent.
TEST_F(NetTest, AFireAndForgetSendIsNotTracked) {
    NetMgr net(ChannelBase(server()));
    int errors = 0;
    net.ResisterErrorListener(NetMgr::ErrorListener::Bind(&errors, [&](const std::string&) { ++errors; }));
    net.Send(2, 5, Bytes{'x'});
    EXPECT_TRUE(net.webchannel.ssPool.empty());
    // A send to nowhere reports nothing either.
    net.url = "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/";
    net.Send(2, 5, Bytes{'y'});
    // Exactly one request may reach the server: the first. The second went to a port where nobody
    // listens.
    EXPECT_TRUE(PollUntil(
        net, [&] { return Recorded().size() == 1; }, 10));
    // Leaves time for the refused connection to fail before the error count is read.
    PollFor(net, 0.3);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Recorded()[0]["key"], 20005);
}

TEST_F(NetTest, ASecondListenerForAKeyIsRefusedAndTheFirstKeepsTheReplies) {
    // Switches the network log on, because the refusal shows itself only as a log line. It is
    // switched off again below so that later tests don't inherit it.
    Tracelet::SetLogActive(LogHelper::Net);
    std::vector<std::string> lines;
    // Keeps just the message text. The handler refers to a local vector, so it must be removed
    // before the test returns; it goes before the first ASSERT that could leave early.
    int token = engine::Debug::AddLogHandler(
        [&](const std::string& c, const std::string&, engine::LogType) { lines.push_back(c); });
    NetMgr net(ChannelBase(server()));
    std::vector<std::string> got;
    net.RegisterListener(2, 8, NetMgr::Listener::Bind(&got, [&](const Bytes*) { got.push_back("first"); }));
    // Bound to another target than the first, so it is refused for the key alone and not as the
    // same listener registered twice.
    net.RegisterListener(2, 8,
                         NetMgr::Listener::Bind(&lines, [&](const Bytes*) { got.push_back("second"); }));
    engine::Debug::RemoveLogHandler(token);
    Tracelet::SetLogActive(0);
    bool logged = false;
    // Looks for the part with the two numbers of the key only, leaving the rest of the wording
    // free.
    for (auto& l : lines)
        if (l.find("Registered Listener:2_8_") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    net.Quest(2, 8, Bytes{});
    ASSERT_TRUE(PollUntil(
        net, [&] { return !got.empty(); }, 10));
    EXPECT_EQ(got, std::vector<std::string>{"first"});
    // One removal empties the table, which also shows that the refused listener left no entry
    // behind.
    net.UnRegisterListener(2, 8);
    EXPECT_TRUE(net.callBackLiseners.empty());
}

// Every way a request can fail: the error listeners hear it once, in time, and nothing else happens.
struct FaultCase {
    const char* name;
    // Ends in "k=" so that the appended key becomes a query value: "/cut?k=" is requested as
    // "/cut?k=20006" and the path stays intact.
    std::string path;  // on the test server; empty: a refused port
    // In seconds. The slow case asks for a delay of 8 against a limit of 1; the others have 15, so
    // that their own fault comes first.
    float timeout;     // the channel's time-out for the case
};
// Cases print by name in test listings and failures.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelFaults : public NetTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ChannelFaults, ReachTheErrorListenersOnceAndInTime) {
    const FaultCase& c = GetParam();
    // The cap is global to the process, so the old value is kept and put back for the tests that
    // follow.
    const size_t oldCap = engine::Http::settings().maxBodyBytes;
    // 64 * 1024 is 65536 bytes, well below the 1000000 that the oversized case asks for.
    engine::Http::settings().maxBodyBytes = 64 * 1024;
    NetMgr net(c.path.empty() ? "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/"
                              : server().url(c.path));
    net.webchannel.questTimeout = c.timeout;
    int heard = 0;
    std::vector<std::string> errors;
    net.RegisterListener(2, 6, NetMgr::Listener::Bind(&heard, [&](const Bytes*) { ++heard; }));
    net.ResisterErrorListener(
        NetMgr::ErrorListener::Bind(&errors, [&](const std::string& e) { errors.push_back(e); }));
    auto start = std::chrono::steady_clock::now();
    net.Quest(2, 6, Bytes{});
    // Waits two seconds beyond the limit checked below. With a time-out of 1, an error after 5
    // seconds is still received and then fails as late, not as missing.
    bool done = PollUntil(
        net, [&] { return !errors.empty(); }, c.timeout + 5);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Restored before the ASSERT, which would leave the test at once and keep the small cap in
    // force.
    engine::Http::settings().maxBodyBytes = oldCap;
    ASSERT_TRUE(done) << "no error reported";
    EXPECT_LT(took, c.timeout + 3);
    // Goes on polling so that a second report of the same fault would be seen.
    PollFor(net, 0.2);
    EXPECT_EQ(errors.size(), 1u);
    // The ASSERT above guarantees at least one entry, so the index is valid even if the count is
    // wrong.
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(net.webchannel.ssPool.empty());
}

INSTANTIATE_TEST_SUITE_P(Channel, ChannelFaults,
                         ::testing::Values(FaultCase{"SlowPastTheTimeOut", "/slow?s=8&k=", 1.0f},
                                           FaultCase{"Refused", "", 15.0f},
                                           FaultCase{"CutMidBody", "/cut?k=", 15.0f},
                                           FaultCase{"Garbage", "/garbage?k=", 15.0f},
                                           FaultCase{"Oversized", "/big?n=1000000&k=", 15.0f},
                                           FaultCase{"WrongStatus", "/status/500?k=", 15.0f},
                                           FaultCase{"NotFound", "/status/404?k=", 15.0f}),
                         [](const auto& i) { return CaseName(i.param.name); });

// No base address: the address would be the bare key ("20006"), which HTTP
// reads as a host on another machine. Nothing may go out, not even a lookup.
TEST_F(NetTest, WithNoBaseAddressNothingGoesOutAndAQuestFailsToTheErrorListeners) {
    // An address that was never given and one that is empty must behave alike.
    for (std::optional<std::string> base : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(base ? "empty address" : "no address");
        NetMgr net(base);
        std::vector<std::string> errors;
        net.ResisterErrorListener(
            NetMgr::ErrorListener::Bind(&errors, [&](const std::string& e) { errors.push_back(e); }));
        net.Quest(2, 6, Bytes{});
        net.Send(2, 5, Bytes{'x'});
        // Checked before any polling: neither call may have started a request, not even one that
        // would fail at once.
        EXPECT_EQ(engine::Http::Active(), 0u);
        for (const auto& entry : net.webchannel.ssPool) EXPECT_TRUE(entry.request->isDone);
        engine::Http::AbortAll();  // what an unfixed channel started goes nowhere
        ASSERT_TRUE(PollUntil(
            net, [&] { return !errors.empty(); }, 5))
            << "no error reached the listener within 5 s";
        // Exactly one error for two calls: Quest reports the missing address, while Send stays
        // silent as it does for other failures.
        EXPECT_EQ(errors, std::vector<std::string>{NetMgr::kNoAddress});
        EXPECT_TRUE(net.webchannel.ssPool.empty());
        // Removing the listener stops the reports.
        net.UnResisterErrorListener(NetMgr::ErrorListener::Bind(&errors, [](const std::string&) {}));
        // The removal passed a different function with the same target, so it is the target that
        // identifies a listener. The count staying at 1 shows that it was found.
        net.Quest(2, 6, Bytes{});
        PollFor(net, 0.3);
        EXPECT_EQ(errors.size(), 1u);
        // The server's own record confirms that neither base led to a request.
        EXPECT_TRUE(Recorded().empty());
    }
}

TEST_F(NetTest, AnEntryAddedByACallbackIsReportedInTheSameWalk) {
    // Uses the channel without a NetMgr, so no keys are involved: the callback gets an error text
    // and a body, null on failure.
    WebChannel ch;
    std::vector<std::string> got;
    ch.Get(server().url("/status/200"), [&](const std::string&, const Bytes*) {
        got.push_back("first");
        // An entry whose request has already failed.
        auto failed = std::make_shared<engine::HttpRequest>();
        // Built by hand as already failed, so the entry is ready to be reported without any
        // network traffic.
        failed->isDone = true;
        failed->isNetworkError = true;
        failed->error = "refused";
        // Grows the pool while OnUpdate is walking it. Such a push can invalidate iterators into
        // the pool, so the walk must not rely on one across a callback.
        ch.ssPool.push_back({failed, [&](const std::string& e, const Bytes* b) {
                                 got.push_back(b ? "second:ok?" : "second:" + e);
                             }});
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits on the request itself and leaves the channel alone, so the first callback can't run
    // before the single update below.
    while (!ch.ssPool[0].request->isDone && std::chrono::steady_clock::now() < until) {
        engine::Scene::Current().Step(testsupport::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One update must report both, which means the walk reads the pool's size again after a
    // callback instead of fixing its end at the start.
    ch.OnUpdate();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second:refused"}));
}

}  // namespace
