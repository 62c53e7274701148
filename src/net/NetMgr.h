#pragma once
// The message channel to the game-data service: a message goes out as a POST
// to the base address followed by its decimal key (main * 10000 + sub), its
// bytes passed through a fixed substitution table; replies come back through
// the inverse table and are routed by the key in their first four bytes.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/GameServices.h"
#include "engine/Delegate.h"
#include "net/JsonMessage.h"
#include "net/WebChannel.h"

namespace KwGame::Base {

class NetMgr : public IMessageChannel {
  public:
    static constexpr uint32_t MAINNUM = 10000;
    // Gets the reply's payload: the bytes after the key, null for a bare four-byte reply.
    using Listener = engine::Delegate<void(const Bytes* payload)>;
    using ErrorListener = engine::Delegate<void(const std::string&)>;

    // The substitution tables shared with the server: a fixed permutation and its inverse.
    static const std::array<uint8_t, 256> g_SendByteMap;
    static const std::array<uint8_t, 256> g_RecvByteMap;

    std::map<uint32_t, Listener> callBackLiseners;
    ErrorListener ErrorCall;
    WebChannel webchannel;
    std::optional<std::string> url;

    // With no address (or an empty one) nothing goes out: a quest fails at
    // once and its error reaches the error listeners at the next poll; a send
    // is dropped.
    explicit NetMgr(std::optional<std::string> baseUrl);

    // The error a quest reports when there is no address.
    static constexpr const char* kNoAddress = "no game-data address is set";
    bool HasAddress() const { return url && !url->empty(); }

    static uint32_t Key(uint32_t main, uint32_t sub) { return main * MAINNUM + sub; }

    // A message type without an id pair is not sent (logged on the Net channel).
    void Send(const IMessage& message);
    void Quest(const IMessage& message);
    void Send(uint32_t main, uint32_t sub, Bytes bytes);
    void Quest(uint32_t main, uint32_t sub, Bytes bytes);
    // One listener per key: a second registration keeps the first and gives false.
    bool RegisterListener(uint32_t main, uint32_t sub, Listener callback);
    void UnRegisterListener(uint32_t main, uint32_t sub);
    // Takes the key's listener off only when it is `mine` (the same object and method).
    void UnRegisterListener(uint32_t main, uint32_t sub, const Listener& mine);
    void ResisterErrorListener(const ErrorListener& callback) { ErrorCall += callback; }
    void UnResisterErrorListener(const ErrorListener& callback) { ErrorCall -= callback; }
    void OnUpdate() { webchannel.OnUpdate(); }
    void Clear();

    void Poll() override { OnUpdate(); }

    // The body as it goes on the wire (in place).
    static void Encode(Bytes& bytes);
    static void Decode(Bytes& bytes);

    // What a quest's finished request comes to (the channel's callback): an
    // error goes to the error listeners, a body is decoded and routed by its key.
    void OnReply(const std::string& error, const Bytes* body);

    // Expires when the channel is destroyed: a client that may outlive it
    // checks this before touching it.
    std::weak_ptr<const void> Life() const { return life_; }

  private:
    std::string Address(uint32_t main, uint32_t sub) const;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace KwGame::Base
