#include "net/NetMgr.h"

#include <fmt/format.h>

#include "core/Tracelet.h"

namespace KwGame::Base {

namespace {
constexpr std::array<uint8_t, 256> kSend = {
    0xF0, 0x4D, 0x07, 0xAF, 0x62, 0x79, 0x60, 0xEF, 0x69, 0x54, 0x5C, 0xDE, 0x37, 0x8E, 0xD1, 0x19,
    0xF9, 0x83, 0x40, 0xA3, 0xC5, 0xC7, 0x2B, 0xB4, 0x51, 0x34, 0x41, 0xDD, 0x33, 0xDF, 0x3A, 0x0A,
    0x76, 0x6F, 0xAD, 0x59, 0x73, 0x98, 0xA5, 0x4A, 0xF2, 0xD5, 0xBE, 0x61, 0x49, 0x12, 0xF1, 0xA8,
    0x78, 0xED, 0xE1, 0xA0, 0x35, 0x81, 0x44, 0x2A, 0x46, 0x9D, 0x22, 0x4C, 0x0D, 0xE0, 0xBF, 0x87,
    0xB6, 0xA1, 0xB0, 0x74, 0xA6, 0xC8, 0xBA, 0x9F, 0x5F, 0xE7, 0x7C, 0x0C, 0xD0, 0x4F, 0x57, 0x7D,
    0x1C, 0x24, 0xF7, 0xFF, 0x8F, 0xD8, 0xF3, 0xDA, 0x1E, 0xC2, 0x1F, 0x77, 0x09, 0xAE, 0x67, 0x10,
    0xEA, 0x8C, 0x92, 0xCD, 0xCB, 0xA2, 0xD4, 0xB5, 0x8B, 0x8A, 0xB2, 0xB9, 0x11, 0xC3, 0x30, 0x5B,
    0x2C, 0x68, 0xE2, 0x4B, 0x18, 0x26, 0x14, 0x94, 0xD7, 0x4E, 0x84, 0xBD, 0x58, 0xD6, 0x97, 0x08,
    0x36, 0xFC, 0xC1, 0x1A, 0x72, 0x71, 0x03, 0xA4, 0x65, 0xA9, 0xE3, 0x53, 0x6A, 0x3F, 0x80, 0x13,
    0x2D, 0xAC, 0xCF, 0xEC, 0xC6, 0xF4, 0x05, 0x0B, 0x38, 0xC9, 0x70, 0x9A, 0xB3, 0x64, 0x7B, 0xDB,
    0x2E, 0x9E, 0x96, 0xC0, 0x1B, 0x6B, 0x1D, 0x88, 0x89, 0x27, 0xF8, 0xAB, 0xB7, 0x00, 0xCC, 0x06,
    0x43, 0x95, 0x52, 0x90, 0x8D, 0x3C, 0x66, 0x0E, 0x21, 0x39, 0x7A, 0xEE, 0x47, 0x45, 0xAA, 0x7E,
    0xCA, 0xB8, 0x6C, 0xE8, 0xFB, 0xBB, 0x28, 0x0F, 0x15, 0xE6, 0xEB, 0x56, 0x7F, 0xC4, 0xD2, 0xE4,
    0xE9, 0x50, 0x6D, 0x31, 0x5E, 0x75, 0x82, 0xB1, 0xA7, 0x23, 0x86, 0xFD, 0xCE, 0x01, 0x5D, 0x91,
    0x32, 0x48, 0x99, 0xBC, 0x85, 0x04, 0x42, 0xFE, 0x02, 0x93, 0x55, 0xF6, 0x3B, 0xD3, 0x63, 0x9C,
    0x5A, 0x9B, 0x17, 0x3D, 0xFA, 0x2F, 0x3E, 0xDC, 0x16, 0x29, 0x25, 0xF5, 0xE5, 0x20, 0x6E, 0xD9};

constexpr std::array<uint8_t, 256> Inverse(const std::array<uint8_t, 256>& t) {
    std::array<uint8_t, 256> inv{};
    for (int i = 0; i < 256; ++i) inv[t[static_cast<size_t>(i)]] = static_cast<uint8_t>(i);
    return inv;
}

constexpr bool IsPermutation(const std::array<uint8_t, 256>& t) {
    std::array<bool, 256> seen{};
    for (uint8_t v : t) {
        if (seen[v]) return false;
        seen[v] = true;
    }
    return true;
}
static_assert(IsPermutation(kSend), "the send table must be a permutation to have an inverse");
}  // namespace

const std::array<uint8_t, 256> NetMgr::g_SendByteMap = kSend;
const std::array<uint8_t, 256> NetMgr::g_RecvByteMap = Inverse(kSend);

NetMgr::NetMgr(std::optional<std::string> baseUrl) : url(std::move(baseUrl)) {}

void NetMgr::Encode(Bytes& bytes) {
    for (auto& b : bytes) b = g_SendByteMap[b];
}

void NetMgr::Decode(Bytes& bytes) {
    for (auto& b : bytes) b = g_RecvByteMap[b];
}

std::string NetMgr::Address(uint32_t main, uint32_t sub) const {
    return *url + std::to_string(Key(main, sub));
}

void NetMgr::Send(const IMessage& message) {
    const MessageIDAttribute* id = message.MessageID();
    if (!id) {
        Tracelet::LogError("Send: the message type has no message id", LogHelper::Net);
        return;
    }
    Bytes data;
    message.ToData(data);
    Send(id->main, id->sub, std::move(data));
}

void NetMgr::Quest(const IMessage& message) {
    const MessageIDAttribute* id = message.MessageID();
    if (!id) {
        Tracelet::LogError("Quest: the message type has no message id", LogHelper::Net);
        return;
    }
    Bytes data;
    message.ToData(data);
    Quest(id->main, id->sub, std::move(data));
}

void NetMgr::Send(uint32_t main, uint32_t sub, Bytes bytes) {
    // Without a base the address would be the bare key, which HTTP reads as a host.
    if (!HasAddress()) return;
    Encode(bytes);
    webchannel.Send(Address(main, sub), std::move(bytes), nullptr);
}

void NetMgr::Quest(uint32_t main, uint32_t sub, Bytes bytes) {
    auto reply = [this](const std::string& error, const Bytes* body) { OnReply(error, body); };
    if (!HasAddress()) {
        webchannel.Fail(kNoAddress, std::move(reply));
        return;
    }
    Encode(bytes);
    webchannel.Send(Address(main, sub), std::move(bytes), std::move(reply));
}

bool NetMgr::RegisterListener(uint32_t main, uint32_t sub, Listener callback) {
    uint32_t key = Key(main, sub);
    if (callBackLiseners.count(key)) {
        if (Tracelet::Active(LogHelper::Net))
            Tracelet::LogError(fmt::format("Registered Listener:{}_{}_{}", main, sub,
                                           fmt::ptr(callback.empty() ? nullptr : &callback)),
                               LogHelper::Net);
        return false;
    }
    callBackLiseners.emplace(key, std::move(callback));
    return true;
}

void NetMgr::UnRegisterListener(uint32_t main, uint32_t sub) {
    callBackLiseners.erase(Key(main, sub));
}

void NetMgr::UnRegisterListener(uint32_t main, uint32_t sub, const Listener& mine) {
    auto it = callBackLiseners.find(Key(main, sub));
    if (it != callBackLiseners.end() && it->second == mine) callBackLiseners.erase(it);
}

void NetMgr::Clear() {
    webchannel.Clear();
    callBackLiseners.clear();
}

void NetMgr::OnReply(const std::string& error, const Bytes* body) {
    if (!error.empty()) {
        if (ErrorCall) {
            ErrorListener call = ErrorCall;  // a listener may remove itself
            call(error);
        }
        return;
    }
    if (!body || body->size() < 4) return;  // no key: dropped
    Bytes reply = *body;
    Decode(reply);
    uint32_t key = static_cast<uint32_t>(reply[0]) | (static_cast<uint32_t>(reply[1]) << 8) |
                   (static_cast<uint32_t>(reply[2]) << 16) | (static_cast<uint32_t>(reply[3]) << 24);
    auto it = callBackLiseners.find(key);
    if (it == callBackLiseners.end()) return;
    Listener listener = it->second;  // it may unregister itself while it runs
    if (reply.size() == 4) {
        listener(nullptr);
        return;
    }
    Bytes payload(reply.begin() + 4, reply.end());
    listener(&payload);
}

}  // namespace KwGame::Base
