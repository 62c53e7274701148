// Messages as JSON: exact field names, absent strings as null, and lenient reading.
#include <gtest/gtest.h>

#include "net/NetMgr.h"
#include "net/RankMessages.h"

namespace {

using namespace KwGame::Base;

std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
Bytes Of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(JsonMessage, FieldsGoOutUnderTheirOwnNamesAndAbsentStringsAsNull) {
    GameRankNickName m;
    m.Machine = std::nullopt;
    EXPECT_EQ(Text(m.GetBytes()), R"({"KindID":19,"Machine":null,"NickName":null})");
    m.NickName = "名";
    Bytes data;
    m.ToData(data);
    EXPECT_EQ(Text(data), R"({"KindID":19,"Machine":null,"NickName":"名"})");
    ASSERT_TRUE(m.MessageID());
    EXPECT_EQ(NetMgr::Key(m.MessageID()->main, m.MessageID()->sub), 20008u);
}

TEST(JsonMessage, NestedListsAndRecordsRoundTrip) {
    GameRankList l;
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
        auto m = JsonMessage::Deserialize<CountryBack>(Of(c.text));
        EXPECT_EQ(static_cast<bool>(m), c.parses) << c.text;
        if (m && c.parses) {
            EXPECT_EQ(m->CountryID, c.countryID) << c.text;
        }
    }
    EXPECT_FALSE(JsonMessage::Deserialize<CountryBack>(nullptr));
}

TEST(JsonMessage, BadUtf8InAFieldIsReplacedNotThrown) {
    GameRankNickName m;
    m.NickName = std::string(
        "a\xff"
        "b");
    std::string text = Text(m.GetBytes());
    EXPECT_NE(text.find("\"NickName\":\"a"), std::string::npos);
    EXPECT_TRUE(JsonMessage::Deserialize<NickNameBack>(m.GetBytes()));
}

}  // namespace
