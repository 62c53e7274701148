/*
 * Holds the steps of an HTTP exchange that need no transport: refusing requests that cannot go
 * out, splitting reply headers and settling the result fields. Send in Http.cpp clears old
 * results, then checks the URL and the headers, and a refusal ends in FailNow. A finished transfer
 * passes through CompleteReply, an abort through TakeInFlight and MarkAborted. FailNow and
 * CompleteReply report to a FailureLog that the caller passes in. The makers at the end fill a new
 * request and hand it to Send.
 */
#include "engine/HttpShared.h"

#include <algorithm>
#include <cctype>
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

// The first bad header decides the answer. Its name is cut at the first line break, so the message
// stays on one line.
std::string HeaderProblem(const HttpRequest& r) {
    for (const auto& [name, value] : r.headers) {
        // A line break would let a value smuggle in headers of its own.
        if (name.empty() || (name + value).find_first_of("\r\n") != std::string::npos)
            return "header \"" + name.substr(0, name.find_first_of("\r\n")) +
                   "\" is empty or holds a line break";
    }
    return {};
}

std::string UrlProblem(const std::string& url) {
    auto lower = [](std::string_view v) {
        std::string out(v);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    // Unsigned, so UTF-8 bytes from 0x80 up pass; as negative chars they would compare below the
    // space and be refused.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F) return "the address holds a space or a control character";
    const size_t sep = url.find("://");
    const std::string scheme = sep == std::string::npos ? std::string() : lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") {
        bool named = !scheme.empty() && std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        return named ? "only http:// and https:// addresses are fetched, not " + scheme + "://"
                     : "only http:// and https:// addresses are fetched (this one names no scheme)";
    }
    // `sep` is a real position here: without a separator the scheme is empty and has been refused
    // above.
    std::string_view rest = std::string_view(url).substr(sep + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User info goes first, or the colon in "user:pw@host" would be taken for the start of the
    // port.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    // An IPv6 host has colons of its own, so the port is looked for only after the bracket.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return "the address's host is not closed by ]";
        host = authority.substr(1, close - 1);
        port = authority.substr(close + 1);
        if (!port.empty() && port.front() != ':') return "the address has junk after its host";
    } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
    }
    if (host.empty()) return "the address names no host";
    if (!port.empty()) {
        port.remove_prefix(1);  // the colon
        // The length is tested first, so std::stol gets at most five digits and cannot overflow. A
        // lone trailing colon leaves an empty port, which passes without being converted.
        bool digits = port.size() <= 5 &&
                      std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || (!port.empty() && std::stol(std::string(port)) > 65535))
            return "the address's port is not a number up to 65535";
    }
    return {};
}

long TimeoutMs(const HttpRequest& r) {
    if (r.timeout <= 0) return 0;
    // 0.0001 s rounds to 0 ms, which would mean no limit, so it is raised to 1.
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

// Reads `r.error`, so the caller must set it first. Once `seen_` is full the insert is skipped,
// which bounds the set and makes even new kinds verbose.
void FailureLog::Report(const HttpRequest& r, const std::string& host, const std::string& kind) {
    std::string line = std::string("http: ") + MethodName(r.method) + " " + host + ": " + r.error;
    bool first =
        seen_.size() < kMaxKinds &&
        seen_.insert(std::string(MethodName(r.method)) + " " + host + "\n" + (kind.empty() ? r.error : kind))
            .second;
    if (first)
        Debug::LogWarning(line + " (said once; repeats go to the verbose log)");
    else
        Debug::Log(line, Debug::Detail::Fine);
}

void FailNow(FailureLog& log, HttpRequest& r, const std::string& host, const std::string& why) {
    r.isNetworkError = true;
    r.error = why;
    r.isDone = true;
    // The empty kind makes the error text set just above part of the key.
    log.Report(r, host, {});
}

// Expects the error flags, `error` and `data` to be settled already. It leaves `isDone` alone;
// Finish in Http.cpp sets that afterwards.
void CompleteReply(FailureLog& log, HttpRequest& r, const std::string& host, const std::string& kind) {
    if (r.decodeTexture && !r.isNetworkError && !r.isHttpError) {
        std::string why;
        r.texture = Texture::Decode(r.data.data(), r.data.size(), why);
        if (!r.texture) {
            r.error = "cannot use the reply as a picture: " + why;
            log.Report(r, host, "not a picture");
            // Leaves here so that one failure is not reported twice.
            return;
        }
    }
    // An HTTP error drops `kind`, since curl's result is the same for every status; "HTTP 404" and
    // "HTTP 500" from one host then each get their own warning.
    if (!r.error.empty()) log.Report(r, host, r.isNetworkError ? kind : std::string());
}

HttpRequestPtr TakeInFlight(std::vector<HttpRequestPtr>& inFlight, const HttpRequest* r) {
    auto it = std::find_if(inFlight.begin(), inFlight.end(), [&](const auto& p) { return p.get() == r; });
    if (it == inFlight.end()) return nullptr;
    HttpRequestPtr taken = std::move(*it);
    inFlight.erase(it);
    return taken;
}

// Whatever status and body bytes had already arrived stay in place, and nothing is logged.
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
    // A request that Send refuses comes back already done, with `error` set.
    Send(r);
    return r;
}

HttpRequestPtr Http::Post(const std::string& url, std::vector<uint8_t> body, const std::string& contentType) {
    auto r = std::make_shared<HttpRequest>();
    r->method = HttpRequest::Method::Post;
    r->url = url;
    r->body = std::move(body);
    // An empty `contentType` adds no header of its own here.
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
