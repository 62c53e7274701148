#pragma once
// A queue of HTTP requests polled once per frame by its owner: each finished
// request is handed to its callback on the main thread, in queue order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Http.h"

namespace KwGame::Base {

class WebChannel {
  public:
    // (error text, empty on success; reply body, null on failure).
    using Callback = std::function<void(const std::string& error, const std::vector<uint8_t>* body)>;

    // One tracked request. Disposing it aborts the request and drops the callback.
    struct SendStruct {
        engine::HttpRequestPtr request;
        Callback callback;
        void Dispose();
    };

    std::vector<SendStruct> ssPool;

    // Time-outs in seconds: a POST with a callback, one without, a GET.
    float questTimeout = 15;
    float sendTimeout = 30;
    float getTimeout = 600;

    WebChannel() = default;
    ~WebChannel();
    WebChannel(const WebChannel&) = delete;
    WebChannel& operator=(const WebChannel&) = delete;

    // POSTs the bytes as they are. With a callback the result is reported by
    // OnUpdate; without one nothing is tracked or reported.
    void Send(const std::string& address, std::vector<uint8_t> body, Callback callback);
    void Get(const std::string& address, Callback callback);
    // Reports `error` to `callback` at the next OnUpdate, in queue order, with
    // nothing sent: for a request that cannot be made.
    void Fail(const std::string& error, Callback callback);
    // Reports every finished request; entries a callback adds are seen in the same walk.
    void OnUpdate();
    // Drops every pending request without calling its callback.
    void Clear();

    // The text a failed request reports: the transfer's own reason, or "HTTP <status>".
    static std::string ErrorText(const engine::HttpRequest& r);
};

}  // namespace KwGame::Base
