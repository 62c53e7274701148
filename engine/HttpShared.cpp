#include "engine/HttpShared.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine {

namespace http_detail {

const char* MethodName(HttpRequest::Method m) {
    return m == HttpRequest::Method::Post ? "POST" : "GET";
}

void ClearResults(HttpRequest& r) {
    r.isDone = r.isNetworkError = r.isHttpError = false;
    r.responseCode = 0;
    r.error.clear();
    r.data.clear();
    r.responseHeaders.clear();
    r.texture.reset();
}

std::string HeaderProblem(const HttpRequest& r) {
    for (const auto& [name, value] : r.headers) {
        // A line break would let a value smuggle in headers of its own.
        if (name.empty() || (name + value).find_first_of("\r\n") != std::string::npos)
            return "header \"" + name.substr(0, name.find_first_of("\r\n")) +
                   "\" is empty or holds a line break";
    }
    return {};
}

long TimeoutMs(const HttpRequest& r) {
    if (r.timeout <= 0) return 0;
    return std::max(1L, std::lround(static_cast<double>(r.timeout) * 1000.0));
}

std::string_view TrimHeaderText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool AddHeaderLine(std::vector<std::pair<std::string, std::string>>& headers, std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    headers.emplace_back(std::string(TrimHeaderText(line.substr(0, colon))),
                         std::string(TrimHeaderText(line.substr(colon + 1))));
    return true;
}

namespace {

void LogError(const HttpRequest& r, const std::string& host) {
    Debug::LogWarning(std::string("http: ") + MethodName(r.method) + " " + host + ": " + r.error);
}

}  // namespace

void FailNow(HttpRequest& r, const std::string& host, const std::string& why) {
    r.isNetworkError = true;
    r.error = why;
    r.isDone = true;
    LogError(r, host);
}

void CompleteReply(HttpRequest& r, const std::string& host) {
    if (r.decodeTexture && !r.isNetworkError && !r.isHttpError) {
        std::string why;
        r.texture = Texture::Decode(r.data.data(), r.data.size(), why);
        if (!r.texture) r.error = "cannot use the reply as a picture: " + why;
    }
    if (!r.error.empty()) LogError(r, host);
}

HttpRequestPtr TakeInFlight(std::vector<HttpRequestPtr>& inFlight, const HttpRequest* r) {
    auto it = std::find_if(inFlight.begin(), inFlight.end(), [&](const auto& p) { return p.get() == r; });
    if (it == inFlight.end()) return nullptr;
    HttpRequestPtr taken = std::move(*it);
    inFlight.erase(it);
    return taken;
}

void MarkAborted(HttpRequest& r) {
    r.isNetworkError = true;
    r.isHttpError = false;
    r.error = "aborted";
    r.isDone = true;
}

}  // namespace http_detail

// The request makers are the same on both forms: only Send differs.
HttpRequestPtr Http::Get(const std::string& url) {
    auto r = std::make_shared<HttpRequest>();
    r->url = url;
    Send(r);
    return r;
}

HttpRequestPtr Http::Post(const std::string& url, std::vector<uint8_t> body, const std::string& contentType) {
    auto r = std::make_shared<HttpRequest>();
    r->method = HttpRequest::Method::Post;
    r->url = url;
    r->body = std::move(body);
    if (!contentType.empty()) r->headers.emplace_back("Content-Type", contentType);
    Send(r);
    return r;
}

HttpRequestPtr Http::GetTexture(const std::string& url) {
    auto r = std::make_shared<HttpRequest>();
    r->url = url;
    r->decodeTexture = true;
    Send(r);
    return r;
}

}  // namespace engine
