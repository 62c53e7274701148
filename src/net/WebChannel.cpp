#include "net/WebChannel.h"

namespace KwGame::Base {

void WebChannel::SendStruct::Dispose() {
    if (request && !request->isDone) request->Abort();
    request.reset();
    callback = nullptr;
}

WebChannel::~WebChannel() {
    Clear();
}

void WebChannel::Send(const std::string& address, std::vector<uint8_t> body, Callback callback) {
    auto r = std::make_shared<engine::HttpRequest>();
    r->method = engine::HttpRequest::Method::Post;
    r->url = address;
    r->body = std::move(body);
    r->timeout = callback ? questTimeout : sendTimeout;
    if (callback) ssPool.push_back({r, std::move(callback)});
    engine::Http::Send(r);
}

void WebChannel::Get(const std::string& address, Callback callback) {
    auto r = std::make_shared<engine::HttpRequest>();
    r->method = engine::HttpRequest::Method::Get;
    r->url = address;
    r->timeout = getTimeout;
    ssPool.push_back({r, std::move(callback)});
    engine::Http::Send(r);
}

void WebChannel::Fail(const std::string& error, Callback callback) {
    auto r = std::make_shared<engine::HttpRequest>();
    r->isDone = true;
    r->isNetworkError = true;
    r->error = error;
    ssPool.push_back({r, std::move(callback)});
}

std::string WebChannel::ErrorText(const engine::HttpRequest& r) {
    if (!r.error.empty()) return r.error;
    if (r.isHttpError) return "HTTP " + std::to_string(r.responseCode);
    return "network error";
}

void WebChannel::OnUpdate() {
    for (size_t i = 0; i < ssPool.size();) {
        if (!ssPool[i].request || !ssPool[i].request->isDone) {
            ++i;
            continue;
        }
        SendStruct entry = std::move(ssPool[i]);
        ssPool.erase(ssPool.begin() + static_cast<std::ptrdiff_t>(i));
        const engine::HttpRequest& r = *entry.request;
        if (entry.callback) {
            if (r.isNetworkError || r.isHttpError)
                entry.callback(ErrorText(r), nullptr);
            else
                entry.callback(std::string(), &r.data);
        }
        entry.Dispose();
        // A callback may have cleared the pool; the index check ends the walk then.
    }
}

void WebChannel::Clear() {
    std::vector<SendStruct> pending = std::move(ssPool);
    ssPool.clear();
    for (auto& e : pending) e.Dispose();
}

}  // namespace KwGame::Base
