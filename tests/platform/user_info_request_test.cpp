// The signed user-info request and the native banner's picture download
// against local servers: what the service receives, and every way the
// exchange can fail ending quietly without a call back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Http.h"
#include "game/GameMain.h"
#include "platform/Native_Banner.h"
#include "platform_fixture.h"
#include "support/TestServer.h"
#include "support/scratch_dir.h"
#include "support/start_scene.h"

using nlohmann::json;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// plain char can hold. The sign is sent in upper case, so the system's digest passes through here
// before it is compared.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// SetUp makes the certificate and the settings, Serve then starts the server and points the SDK at
// it, and LogInAndWait runs frames until the routine ends. Serve needs cert, key and dir, so it
// has to come after SetUp. Received afterwards reads what the server wrote down.
class UserInfoRequest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_FALSE(dir.empty()) << "no scratch folder";
        ASSERT_TRUE(testsupport::MakeSelfSignedCert(dir, cert, key))
            << "openssl could not make a certificate";
        record = dir + "/requests.jsonl";
        // The certificate is self-signed, so the client must be given it as its own authority or
        // the HTTPS handshake would not verify.
        engine::Http::settings().caBundle = cert;
        auto& s = OppoSDK::settings();
        s.ApkName = "com.stack.battle.nearme.gamecenter";
        s.AppKey = "aB9cJ1rY0qK0zM6bD0pD9dA9v";
        s.AppSecret = "0123456789abcdef0123456789abcdef";
        s.UserInfoTimeout = 15;
    }
    void TearDown() override {
        server.reset();
        PlatformTest::TearDown();
    }
    // The user-info service on the shared test server: one canned reply per mode.
    void Serve(const std::string& mode) {
        // The default is a good reply, and each failing mode changes just the part it is about, so
        // a failure has a single cause. The mode "ok" matches no branch and leaves the reply as it
        // is here.
        json reply = {{"status", 200},
                      {"body", R"({"code":0,"userInfo":{"userId":"u1","nickName":"n"}})"},
                      {"headers", {{"Content-Type", "application/json"}}}};
        if (mode == "status500") {
            reply["status"] = 500;
            reply["body"] = R"({"userInfo":null,"error":"server"})";
        } else if (mode == "garbage") {
            reply["body"] = R"({"userInfo": {"userId": <<<not json)";  // names the key, but broken
        } else if (mode == "nouser") {
            reply["body"] = R"({"code":1,"msg":"bad sign"})";
        } else if (mode == "big") {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the server starts. With 15 bytes of JSON around the filler the body is 200015
            // bytes, well over the 65536 that the fault test allows.
            std::ofstream(dir + "/big.json", std::ios::binary)
                << R"({"userInfo":")" << std::string(200000, 'x') << R"("})";
            reply.erase("body");
            reply["body_file"] = dir + "/big.json";
        } else if (mode == "silent") {
            reply["delay"] = 3600;  // never answers while the test runs
        }
        std::ofstream(dir + "/routes.json") << json{{"/instant-game-open/userInfo", reply}}.dump();
        server = std::make_unique<testsupport::TestServer>(std::vector<std::string>{
            "--https", "--cert", cert, "--key", key, "--record", record, "--routes", dir + "/routes.json"});
        ASSERT_TRUE(server->ok()) << server->error();
        // The port is known only once the server runs, so the host is filled in last.
        OppoSDK::settings().UserInfoHost = "127.0.0.1:" + std::to_string(server->port());
    }
    // Rereads the whole record on each call, so it can be polled while frames run. A file that is
    // not there yet gives an empty list.
    std::vector<json> Received() {
        std::vector<json> out;
        std::ifstream in(record);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(json::parse(line));
        return out;
    }
    // Logs in and runs until the request routine has ended; false on a hang.
    bool LogInAndWait(const std::string& token, double limit = 20) {
        sdk = OppoSDK::Ins();
        sdk->OnUserInfoBack = [this] { ++callbacks; };
        if (!Send("OnLoginSuccess", token)) return false;
        // An idle coroutine count means the routine has ended, whether it succeeded or failed; the
        // callback count tells which.
        return FramesUntil([this] { return sdk->RunningCoroutineCount() == 0; }, limit);
    }

    // Declared first because dir is built from its path. Members are destroyed in reverse order,
    // so the folder also outlives the server that uses it.
    testsupport::ScratchDir scratch{"oppo-userinfo"};
    const std::string dir = scratch.path().string();
    std::string cert, key, record;
    std::unique_ptr<testsupport::TestServer> server;
    OppoSDK* sdk = nullptr;
    int callbacks = 0;
};

TEST_F(UserInfoRequest, TheServiceGetsTheSignedQueryAndTheReplyCallsBack) {
    Serve("ok");
    using namespace std::chrono;
    long long before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    LogCapture log;
    // The space, plus, ampersand and equals sign would change or split the query if sent bare, and
    // the last character takes several bytes in UTF-8.
    const std::string token = "tok en/+&=中";
    ASSERT_TRUE(LogInAndWait(token));
    long long after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(callbacks, 1);

    auto got = Received();
    ASSERT_EQ(got.size(), 1u);
    const json& r = got[0];
    EXPECT_EQ(r["path"], "/instant-game-open/userInfo");
    const json& a = r["args"];
    EXPECT_EQ(a["pkgName"], "com.stack.battle.nearme.gamecenter");
    EXPECT_EQ(a["token"], token) << "percent-encoded on the way, whole on arrival";
    EXPECT_EQ(a["version"], "1.0.0");
    EXPECT_FALSE(a.contains("appKey"));
    EXPECT_FALSE(a.contains("appSecret"));
    EXPECT_EQ(r["query"].get<std::string>().find(OppoSDK::settings().AppSecret), std::string::npos);
    EXPECT_EQ(r["query"].get<std::string>().find(OppoSDK::settings().AppKey), std::string::npos);
    // The query's keys in the order the service documents.
    EXPECT_EQ(r["query"].get<std::string>().rfind("pkgName=", 0), 0u);
    std::string stamp = a["timeStamp"];
    ASSERT_FALSE(stamp.empty());
    EXPECT_NE(stamp[0], '0');
    EXPECT_GE(std::stoll(stamp), before);
    EXPECT_LE(std::stoll(stamp), after);
    // The sign over the values as sent, computed here by the system's md5sum
    // (the token's non-ASCII character signs as "?").
    std::string text =
        "appKey=aB9cJ1rY0qK0zM6bD0pD9dA9v&appSecret=0123456789abcdef0123456789abcdef"
        "&pkgName=com.stack.battle.nearme.gamecenter&timeStamp=" +
        stamp + "&token=tok en/+&=?";
    // The signature covers the raw values, so the token stands in the text unencoded. The stamp is
    // taken from the recorded request because it cannot be known beforehand.
    EXPECT_EQ(a["sign"], Upper(SystemMd5(text)));
    bool contentType = false;
    for (auto& h : r["headers"])
        if (h[0] == "Content-Type" && h[1] == "application/json") contentType = true;
    EXPECT_TRUE(contentType) << r["headers"].dump();
    // Neither the token nor the key or secret reach the log.
    for (auto& line : log.lines()) {
        EXPECT_EQ(line.find("tok en"), std::string::npos) << line;
        EXPECT_EQ(line.find(OppoSDK::settings().AppSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(OppoSDK::settings().AppKey), std::string::npos) << line;
    }
}

TEST_F(UserInfoRequest, WithoutACallbackSetTheReplyIsJustRead) {
    Serve("ok");
    sdk = OppoSDK::Ins();
    ASSERT_TRUE(Send("OnLoginSuccess", "t"));
    ASSERT_TRUE(FramesUntil([this] { return sdk->RunningCoroutineCount() == 0; }, 20));
    EXPECT_EQ(Received().size(), 1u);
}

struct Fault {
    const char* name;
    const char* mode;  // nullptr: nothing listens
    float timeout;
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class UserInfoFaults : public UserInfoRequest, public ::testing::WithParamInterface<Fault> {};

TEST_P(UserInfoFaults, EndQuietlyWithoutCallingBack) {
    const Fault& f = GetParam();
    OppoSDK::settings().UserInfoTimeout = f.timeout;
    engine::Http::settings().maxBodyBytes = 64 * 1024;
    // A case without a mode starts no server and aims at a port nothing is bound to, so the
    // connection itself fails.
    if (f.mode)
        Serve(f.mode);
    else
        OppoSDK::settings().UserInfoHost = "127.0.0.1:" + std::to_string(testsupport::UnusedPort());
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(LogInAndWait("tok", 20))
        << f.name << ": the routine hangs; " << engine::Http::Active() << " in flight";
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(callbacks, 0) << f.name;
    // The 5 seconds of margin allow for frames and start-up: the silent case must end within 6
    // seconds although its reply is an hour away.
    EXPECT_LT(took, f.timeout + 5) << f.name;
    if (f.mode) {
        // Exactly one recorded request also shows that a failed exchange is not tried again.
        EXPECT_EQ(Received().size(), 1u) << f.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UserInfoFaults,
                         ::testing::Values(Fault{"refused", nullptr, 15}, Fault{"silent", "silent", 1.0f},
                                           Fault{"status500", "status500", 15},
                                           Fault{"garbage", "garbage", 15}, Fault{"nouser", "nouser", 15},
                                           Fault{"oversized", "big", 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserInfoRequest, ADestroyedBridgeStopsItsRequest) {
    Serve("silent");
    sdk = OppoSDK::Ins();
    sdk->OnUserInfoBack = [this] { ++callbacks; };
    ASSERT_TRUE(Send("OnLoginSuccess", "tok"));
    // Waits until the server has recorded the request, so that the object is destroyed with a
    // transfer really in flight; the silent mode keeps it open.
    ASSERT_TRUE(FramesUntil([this] { return !Received().empty(); }, 10));
    engine::DestroyImmediate(sdk->gameObject());
    EXPECT_TRUE(FramesUntil([] { return engine::Http::Active() == 0; }, 5)) << "the transfer is stopped";
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
