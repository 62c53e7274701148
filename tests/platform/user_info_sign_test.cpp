// The signed user-info request's parts and the channel settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Prefs.h"
#include "platform/OppoSDK.h"
#include "platform_fixture.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Fixed settings let each expected text be written out in full. The host is a name under the
// reserved .test domain, used just to build the address.
class UserInfoSign : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        auto& s = OppoSDK::settings();
        s.ApkName = "com.stack.battle.nearme.gamecenter";
        s.AppKey = "aB9cJ1rY0qK0zM6bD0pD9dA9v";
        s.AppSecret = "0123456789abcdef0123456789abcdef";
        s.UserInfoHost = "open.example.test";
    }
};

TEST_F(UserInfoSign, SignTextHasTheFiveParametersInOrder) {
    std::string text = OppoSDK::SignText("1700000000123", "tok");
    EXPECT_EQ(text,
              "appKey=aB9cJ1rY0qK0zM6bD0pD9dA9v&appSecret=0123456789abcdef0123456789abcdef"
              "&pkgName=com.stack.battle.nearme.gamecenter&timeStamp=1700000000123&token=tok");
    EXPECT_NE(text.back(), '&');
    // An empty token is the last value, still without a trailing "&".
    EXPECT_NE(OppoSDK::SignText("1", "").back(), '&');
}

TEST_F(UserInfoSign, SignIsTheUpperCaseMd5OfTheText) {
    for (const char* token : {"tok", "a b+c/d=e&f", "长令牌"}) {
        std::string text = OppoSDK::SignText("1700000000123", token);
        std::string expected = Upper(SystemMd5(text));
        ASSERT_EQ(expected.size(), 32u);
        if (std::string(token) == "长令牌") {
            // ASCII bytes: each non-ASCII character signs as "?".
            std::string ascii = OppoSDK::SignText("1700000000123", "???");
            expected = Upper(SystemMd5(ascii));
        }
        std::string sign = OppoSDK::Sign(text);
        EXPECT_EQ(sign, expected) << token;
        EXPECT_TRUE(std::regex_match(sign, std::regex("[0-9A-F]{32}"))) << sign;
    }
}

TEST_F(UserInfoSign, TimeStampIsWholeUtcMillisecondsWithoutLeadingZeros) {
    using namespace std::chrono;
    // The two clock readings enclose the call, so the stamp can be checked against real time
    // without a fixed clock.
    long long before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::string stamp = OppoSDK::TimeStampNow();
    long long after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(std::regex_match(stamp, std::regex("[1-9][0-9]*"))) << stamp;
    long long value = std::stoll(stamp);
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
    // Milliseconds, not seconds or ticks: 13 digits for the years around now.
    EXPECT_EQ(stamp.size(), 13u);
}

TEST_F(UserInfoSign, AddressCarriesTheEncodedValuesButNeitherKeyNorSecret) {
    // Space, ampersand, equals sign and slash become %20, %26, %3D and %2F, and é becomes its two
    // UTF-8 bytes, %C3%A9. The sign is passed in ready-made, so the address can be checked without
    // computing a digest.
    std::string url = OppoSDK::UserInfoUrl("1700000000123", "a b&c=d/é", "ABCDEF");
    EXPECT_EQ(
        url,
        "https://open.example.test/instant-game-open/userInfo?pkgName=com.stack.battle.nearme.gamecenter"
        "&timeStamp=1700000000123&token=a%20b%26c%3Dd%2F%C3%A9&sign=ABCDEF&version=1.0.0");
    EXPECT_EQ(url.find("appKey"), std::string::npos);
    EXPECT_EQ(url.find("appSecret"), std::string::npos);
    EXPECT_EQ(url.find(OppoSDK::settings().AppSecret), std::string::npos);
}

class OppoSettings : public testsupport::RuntimeTest {
  protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()) << "no scratch folder"; }
    // Environment variables belong to the whole process, so one left set would override the
    // settings of the tests that follow. Unsetting a name that was not set does no harm.
    void TearDown() override {
        unsetenv("STACKGAME_OPPO_APPSECRET");
        unsetenv("STACKGAME_OPPO_USERINFOHOST");
    }
    testsupport::ScratchDir scratch{"oppo-settings"};
    const std::string dir = scratch.path().string();
};

TEST_F(OppoSettings, DefaultsAreEmpty) {
    // An empty path names no file, so what comes back is built in: empty texts and a timeout of 15
    // seconds.
    OppoSDK::Settings s = OppoSDK::ReadSettings("");
    EXPECT_EQ(s.AppKey, "");
    EXPECT_EQ(s.AppSecret, "");
    EXPECT_EQ(s.ApkName, "");
    EXPECT_EQ(s.UserInfoHost, "") << "no service address is built in";
    EXPECT_FLOAT_EQ(s.UserInfoTimeout, 15);
}

TEST_F(OppoSettings, FileInTheDataFolderThenTheEnvironment) {
    {
        // The inner block closes the stream, so the whole text is on disk before the settings are
        // read.
        std::ofstream out(dir + "/settings.json");
        out << R"({"OppoSDK": {"ApkName": "com.a.b", "AppKey": "K", "AppSecret": "file-secret", "AppId": 30123456,
                   "VIDEOID": "123456", "UserInfoTimeout": 4}})";
    }
    // SettingsPath follows the folder that PlayerPrefs has opened, so the folder must be opened
    // first.
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir));
    EXPECT_EQ(std::filesystem::path(OppoSDK::SettingsPath()).lexically_normal(),
              std::filesystem::path(dir + "/settings.json").lexically_normal());
    // AppSecret is given in both places to show that the environment wins. UserInfoHost is given
    // by the environment alone, so a value needs no entry in the file to be set.
    setenv("STACKGAME_OPPO_APPSECRET", "env-secret", 1);
    setenv("STACKGAME_OPPO_USERINFOHOST", "127.0.0.1:9", 1);
    OppoSDK::Settings s = OppoSDK::ReadSettings(OppoSDK::SettingsPath());
    EXPECT_EQ(s.ApkName, "com.a.b");
    EXPECT_EQ(s.AppKey, "K");
    EXPECT_EQ(s.AppSecret, "env-secret");
    // Written as a bare number in the file, yet read into a text field like the quoted VIDEOID
    // below.
    EXPECT_EQ(s.AppId, "30123456");
    EXPECT_EQ(s.VIDEOID, "123456");
    EXPECT_EQ(s.UserInfoHost, "127.0.0.1:9");
    EXPECT_FLOAT_EQ(s.UserInfoTimeout, 4);
}

// Neither unreadable JSON nor an absent file is an error to the caller: both give empty settings.
TEST_F(OppoSettings, ABrokenFileGivesTheDefaults) {
    {
        std::ofstream out(dir + "/settings.json");
        out << "{ not json";
    }
    OppoSDK::Settings s = OppoSDK::ReadSettings(dir + "/settings.json");
    EXPECT_EQ(s.AppKey, "");
    EXPECT_EQ(s.UserInfoHost, "");
    EXPECT_EQ(OppoSDK::ReadSettings(dir + "/missing.json").UserInfoHost, "");
}

}  // namespace
