// A message-channel reply as the service writes it before its substitution
// table: four key bytes (little-endian), then the payload. The input goes
// through the table and the wire body to the channel's reply handler, with a
// listener under each key the service answers on; every payload is read into
// each message type of the service, as a listener of the game would.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/NetMgr.h"
#include "net/RankMessages.h"
#include "support.h"

namespace {

using KwGame::Base::Bytes;
using KwGame::Base::IMessage;
using KwGame::Base::JsonMessage;
using KwGame::Base::NetMgr;

// A message that reads must write text that reads again to the same text.
template <class T>
void ReadAs(const Bytes* payload) {
    std::shared_ptr<T> m = JsonMessage::Deserialize<T>(payload);
    if (!m) return;
    Bytes out;
    static_cast<const IMessage&>(*m).ToData(out);
    std::shared_ptr<T> again = JsonMessage::Deserialize<T>(out);
    if (!again) fuzz::Fail("a message read from a reply writes text it cannot read back");
    Bytes twice;
    static_cast<const IMessage&>(*again).ToData(twice);
    if (twice != out) fuzz::Fail("a message read from a reply does not write the same text twice");
}

struct Heard {
    uint32_t key = 0;
    int calls = 0;
    bool absent = false;
    Bytes payload;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureRuntime();
    // No address: nothing this channel does leaves the process.
    NetMgr net(std::nullopt);
    Heard heard;
    const uint32_t keys[] = {NetMgr::Key(2, 5), NetMgr::Key(2, 6), NetMgr::Key(2, 7), NetMgr::Key(2, 8),
                             NetMgr::Key(1, 1)};
    for (uint32_t key : keys)
        net.RegisterListener(key / NetMgr::MAINNUM, key % NetMgr::MAINNUM,
                             NetMgr::Listener::Bind(&heard, [&heard, key](const Bytes* payload) {
                                 ++heard.calls;
                                 heard.key = key;
                                 heard.absent = !payload;
                                 if (payload) heard.payload = *payload;
                                 ReadAs<KwGame::Base::GameRankList>(payload);
                                 ReadAs<KwGame::Base::CountryBack>(payload);
                                 ReadAs<KwGame::Base::NickNameBack>(payload);
                                 ReadAs<KwGame::Base::GameRank>(payload);
                                 ReadAs<KwGame::Base::PlayerRankDataQuest>(payload);
                                 ReadAs<KwGame::Base::GameRankCountry>(payload);
                                 ReadAs<KwGame::Base::GameRankNickName>(payload);
                             }));
    int errors = 0;
    net.ResisterErrorListener(
        NetMgr::ErrorListener::Bind(&errors, [&errors](const std::string&) { ++errors; }));

    Bytes wire(data, data + size);
    NetMgr::Encode(wire);
    net.OnReply(std::string(), &wire);

    if (errors) fuzz::Fail("a reply reached the error listeners");
    bool known = false;
    uint32_t key = 0;
    if (size >= 4) {
        key = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
              (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
        for (uint32_t k : keys) known = known || k == key;
    }
    if (!known) {
        if (heard.calls) fuzz::Fail("a reply without a listened key was delivered");
        return 0;
    }
    if (heard.calls != 1 || heard.key != key)
        fuzz::Fail("a reply was not delivered once to its key's listener");
    if (heard.absent != (size == 4)) fuzz::Fail("the payload's presence does not match the reply's length");
    if (!heard.absent && heard.payload != Bytes(data + 4, data + size))
        fuzz::Fail("the payload is not the reply after its key");
    return 0;
}
