// Messages as JSON: exact field names, absent strings as null, and lenient reading.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Runtime.h"
#include "net/NetMgr.h"
#include "net/NetSettings.h"
#include "net/RankMessages.h"
#include "support/scratch_dir.h"

namespace {

using namespace KwGame::Base;

// Bytes are copied one for one, with no terminator and no UTF-8 check, so the tests can compare
// the exact wire text.
std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
Bytes Of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The whole text is compared, which pins the field order as well as the names: KindID, then
// Machine, then NickName.
TEST(JsonMessage, FieldsGoOutUnderTheirOwnNamesAndAbsentStringsAsNull) {
    GameRankNickName m;
    // Machine is cleared by hand so that the exact text below does not depend on what a new
    // message puts there.
    m.Machine = std::nullopt;
    EXPECT_EQ(Text(m.GetBytes()), R"({"KindID":19,"Machine":null,"NickName":null})");
    m.NickName = "名";
    Bytes data;
    // ToData fills a buffer the caller owns and must give the same form as GetBytes.
    m.ToData(data);
    EXPECT_EQ(Text(data), R"({"KindID":19,"Machine":null,"NickName":"名"})");
    // The id is optional, so it is asserted before the next line dereferences it.
    ASSERT_TRUE(m.MessageID());
    EXPECT_EQ(NetMgr::Key(m.MessageID()->main, m.MessageID()->sub), 20008u);
}

TEST(JsonMessage, NestedListsAndRecordsRoundTrip) {
    GameRankList l;
    // Row 0 stays untouched: its missing name must come back as absent, not as an empty string.
    // Row 1 carries the real values.
    l.list.resize(2);
    l.list[1].NickName = "b";
    l.list[1].Num = 2.5f;
    l.UserRank = 3;
    auto back = JsonMessage::Deserialize<GameRankList>(l.GetBytes());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->list.size(), 2u);
    EXPECT_FALSE(back->list[0].NickName.has_value());
    EXPECT_EQ(back->list[1].NickName.value_or(""), "b");
    EXPECT_FLOAT_EQ(back->list[1].Num, 2.5f);
    EXPECT_EQ(back->UserRank, 3);
}

struct ParseCase {
    const char* text;
    bool parses;
    int countryID;  // when it parses
};

TEST(JsonMessage, ReadingIsLenientAboutKeysButNotAboutKinds) {
    // In the rows that must fail, the 0 is filler; the loop compares countryID for parsing rows
    // alone.
    const ParseCase cases[] = {
        {R"({"CountryID":44})", true, 44},                  // missing fields keep defaults
        {R"({"CountryID":44,"Extra":[1,2]})", true, 44},    // unknown keys are skipped
        {R"({"CountryID":null,"Machine":null})", true, 0},  // null keeps the default
        {R"({"CountryID":44.0})", true, 44},                // a whole number with a fraction part
        {R"({"CountryID":"44"})", false, 0},                // a text where a number belongs
        {R"({"CountryID":4.5})", false, 0},                 // not a whole number
        {R"({"CountryID":99999999999})", false, 0},         // beyond an int
        {R"([1,2])", false, 0},                             // not an object
        {R"({"CountryID":)", false, 0},                     // cut short
        {"", false, 0},                                     // empty
    };
    for (const auto& c : cases) {
        // Unreadable input gives an empty result instead of an exception, so a single loop can
        // cover both outcomes.
        auto m = JsonMessage::Deserialize<CountryBack>(Of(c.text));
        EXPECT_EQ(static_cast<bool>(m), c.parses) << c.text;
        // EXPECT_EQ does not stop the test, so m can still be empty here and has to be checked
        // before it is dereferenced.
        if (m && c.parses) {
            EXPECT_EQ(m->CountryID, c.countryID) << c.text;
        }
    }
    EXPECT_FALSE(JsonMessage::Deserialize<CountryBack>(nullptr));
}

TEST(JsonMessage, BadUtf8InAFieldIsReplacedNotThrown) {
    GameRankNickName m;
    // The literal is split because a hex escape takes as many hex digits as follow: "\xffb" would
    // be read as one escape. The byte 0xff cannot occur in valid UTF-8.
    m.NickName = std::string(
        "a\xff"
        "b");
    std::string text = Text(m.GetBytes());
    // The check ends after the "a", so it does not fix which replacement stands in for the bad
    // byte.
    EXPECT_NE(text.find("\"NickName\":\"a"), std::string::npos);
    EXPECT_TRUE(JsonMessage::Deserialize<NickNameBack>(m.GetBytes()));
}

}  // namespace

namespace {

// Each call changes what is remembered, so the order of these lines matters. Two reasons that
// differ just in their digits, 0 ms and 17 ms, count as one kind.
TEST(FailureLog, OnceForEachSourceAndKindOfReasonPerRuntime) {
    EXPECT_TRUE(LogFailureOnce("ad rules", "Failed to connect after 0 ms"));
    EXPECT_FALSE(LogFailureOnce("ad rules", "Failed to connect after 17 ms"));  // same kind
    EXPECT_TRUE(LogFailureOnce("ad rules", "HTTP 500"));
    EXPECT_TRUE(LogFailureOnce("message channel", "Failed to connect after 3 ms"));
    {
        // The inner runtime starts with an empty memory; when the block ends, the outer one
        // answers again with its own.
        engine::Runtime fresh;
        EXPECT_TRUE(LogFailureOnce("ad rules", "HTTP 500")) << "a fresh start logs it again";
    }
    EXPECT_FALSE(LogFailureOnce("ad rules", "HTTP 500")) << "the outer runtime still remembers";
}

// Transfers may fail on worker threads at once: one of them logs.
TEST(FailureLog, ThreadsFailingTogetherLogOnce) {
    // This call runs before the threads start, so whatever the first call sets up is already in
    // place when they compete.
    LogFailureOnce("warm-up", "made on the main thread");
    std::atomic<int> logged{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&logged] {
            // Eight threads make 200 calls each, 1600 in all, with texts that differ in the number
            // alone, so exactly one call may return true.
            for (int n = 0; n < 200; ++n)
                if (LogFailureOnce("rank", "timeout after " + std::to_string(n) + " ms")) ++logged;
        });
    // Joining first makes the count below final.
    for (auto& t : threads) t.join();
    EXPECT_EQ(logged.load(), 1);
}

TEST(NetSettingsFile, AddressesComeFromTheNetSectionAndTheEnvironmentWins) {
    testsupport::ScratchDir scratch("net-settings");
    ASSERT_FALSE(scratch.path().empty()) << "no scratch folder";
    const std::string dir = scratch.path().string();
    const std::string file = dir + "/settings.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Read opens it.
    std::ofstream(file)
        << R"({"Net": {"GameDataHost": "http://data.example/", "ADRuleHost": "http://rules.example",
                                      "PromotionUrl": "http://promo.example/list", "PromotionAppId": 7}})";
    // Values inherited from the shell would win over the file, so both are removed first.
    unsetenv("STACKGAME_GAMEDATA_URL");
    unsetenv("STACKGAME_ADRULE_URL");
    NetSettings s = NetSettings::Read(file);
    // The data host ends in a slash and the rule host does not; both must give an address with a
    // single slash at the join.
    EXPECT_EQ(s.MessageBaseUrl().value_or(""), "http://data.example/GameStatic.asmx/GameStaticData/");
    ASSERT_EQ(s.ADRuleUrls().size(), 1u);
    EXPECT_EQ(s.ADRuleUrls()[0], "http://rules.example/Config/19/1/ADRuleCfg_Android.json");
    EXPECT_EQ(s.PromotionUrl, "http://promo.example/list");
    EXPECT_EQ(s.PromotionAppId, "");  // not a text: ignored
    setenv("STACKGAME_ADRULE_URL", "http://other.example", 1);
    EXPECT_EQ(NetSettings::Read(file).ADRuleUrls()[0],
              "http://other.example/Config/19/1/ADRuleCfg_Android.json");
    // The environment belongs to the whole process: left set, it would give the next Read a rule
    // address and reach later tests.
    unsetenv("STACKGAME_ADRULE_URL");
    // No file, no environment: no service is contacted.
    NetSettings none = NetSettings::Read(dir + "/no_such_file.json");
    EXPECT_FALSE(none.MessageBaseUrl());
    EXPECT_TRUE(none.ADRuleUrls().empty());
}

}  // namespace
