// A rank service reply to the rank client: the first byte picks the reply's
// key (the list, the country, the nickname), the rest is the payload as the
// service writes it (none: the bare four-byte reply). It reaches the client
// the way the channel delivers it, through the table and the reply handler.
#include <cstdint>
#include <optional>
#include <string>

#include "net/NetMgr.h"
#include "net/RankConnect.h"
#include "support.h"

namespace {
using namespace KwGame::Base;
constexpr int kCountry = 5;
const char* const kNick = "me";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureRuntime();
    if (size == 0) return 0;
    const uint32_t subs[] = {MessageID::SubID_RankQuest, MessageID::SubID_RankSendCountryID,
                             MessageID::SubID_RankSendNickName};
    const uint32_t key = NetMgr::Key(MessageID::MainID_Game, subs[data[0] % 3]);

    NetMgr net(std::nullopt);
    RankConnect rank(kCountry, std::string(kNick), &net);
    int lists = 0, countries = 0, names = 0;
    size_t rows = 0;
    int country = 0;
    std::string name;
    rank.afterGetResult = [&](const GameRankList& l) {
        ++lists;
        for (const GameRankListInfo& row : l.list) rows += row.NickName.value_or("").size() + 1;
    };
    rank.changeCountry = [&](int c) {
        ++countries;
        country = c;
    };
    rank.changeNickName = [&](const std::string& n) {
        ++names;
        name = n;
    };

    Bytes wire = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                  static_cast<uint8_t>(key >> 24)};
    wire.insert(wire.end(), data + 1, data + size);
    NetMgr::Encode(wire);
    net.OnReply(std::string(), &wire);

    if (lists + countries + names > 1) fuzz::Fail("one reply reached the client more than once");
    if (size == 1 && lists + countries + names) fuzz::Fail("a reply without payload reached the client");
    if (lists && key != NetMgr::Key(2, MessageID::SubID_RankQuest)) fuzz::Fail("a list under another key");
    if (countries) {
        if (key != NetMgr::Key(2, MessageID::SubID_RankSendCountryID))
            fuzz::Fail("a country under another key");
        if (rank.countryID != country) fuzz::Fail("the client keeps another country than it reported");
    } else if (rank.countryID != kCountry) {
        fuzz::Fail("a refused reply changed the country");
    }
    if (names) {
        if (key != NetMgr::Key(2, MessageID::SubID_RankSendNickName))
            fuzz::Fail("a nickname under another key");
        if (rank.nickName.value_or("") != name)
            fuzz::Fail("the client keeps another nickname than it reported");
    } else if (rank.nickName != std::optional<std::string>(kNick)) {
        fuzz::Fail("a refused reply changed the nickname");
    }
    (void)rows;
    return 0;
}
