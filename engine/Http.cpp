#include "engine/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>

#include "engine/HttpShared.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"

namespace engine {

// Transfer state of one request while it is in flight.
struct HttpRequest::Impl {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    size_t maxBody = 0;
    bool tooBig = false;  // the write callback refused more bytes
    std::string host;     // for log lines: never the path or query
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Frees the curl handles; the multi handle must have let go of `easy`.
    void Release() {
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        if (headers) curl_slist_free_all(headers);
        headers = nullptr;
    }
};

namespace {

using namespace http_detail;

constexpr long kConnectLimitMs = 30000;

}  // namespace

// The runtime's transfers: at its end it lets go of whatever is still in
// flight, closes kept-alive connections and shuts libcurl down.
struct detail::HttpModule {
    bool curlReady = false;
    CURLM* multi = nullptr;
    std::vector<HttpRequestPtr> inFlight;
    Http::Settings settings;
    FailureLog failures;

    HttpModule() {
        curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (curlReady) multi = curl_multi_init();
    }
    bool Ready() const { return multi != nullptr; }

    // Stops `r`'s transfer without finishing it.
    void Detach(HttpRequest& r) {
        if (!r.impl) return;
        if (r.impl->easy && multi) curl_multi_remove_handle(multi, r.impl->easy);
        r.impl->Release();
    }

    ~HttpModule() {
        // No logging here: the log may already be gone.
        std::vector<HttpRequestPtr> left = std::move(inFlight);
        for (auto& r : left) Detach(*r);
        left.clear();
        if (multi) curl_multi_cleanup(multi);
        if (curlReady) curl_global_cleanup();
    }
};

namespace {
using Module = detail::HttpModule;

Module& M() {
    return Runtime::Current().http().get();
}

std::string HostOf(const std::string& url) {
    std::string host;
    CURLU* u = curl_url();
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = h;
        curl_free(h);
    }
    curl_url_cleanup(u);
    return host.empty() ? "(bad URL)" : host;
}

size_t OnBody(char* ptr, size_t size, size_t count, void* user) {
    auto* r = static_cast<HttpRequest*>(user);
    size_t n = size * count;
    if (r->data.size() + n > r->impl->maxBody) {
        // Returning short makes curl stop with CURLE_WRITE_ERROR.
        r->impl->tooBig = true;
        return 0;
    }
    r->data.insert(r->data.end(), reinterpret_cast<uint8_t*>(ptr), reinterpret_cast<uint8_t*>(ptr) + n);
    return n;
}

size_t OnHeader(char* ptr, size_t size, size_t count, void* user) {
    auto* r = static_cast<HttpRequest*>(user);
    size_t n = size * count;
    std::string_view line(ptr, n);
    if (line.starts_with("HTTP/")) {
        // A new reply (after a redirect or a 100 Continue): keep only the last one's headers.
        r->responseHeaders.clear();
        return n;
    }
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        // An obsolete folded continuation of the previous header.
        if (!r->responseHeaders.empty()) {
            std::string_view more = TrimHeaderText(line);
            if (!more.empty()) {
                r->responseHeaders.back().second += ' ';
                r->responseHeaders.back().second += more;
            }
        }
        return n;
    }
    AddHeaderLine(r->responseHeaders, line);
    return n;
}

void Finish(HttpRequest& r, CURLcode result) {
    HttpRequest::Impl& t = *r.impl;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    r.responseCode = code;
    if (result == CURLE_OK) {
        r.isNetworkError = false;
        r.isHttpError = code >= 400;
        if (r.isHttpError) r.error = "HTTP " + std::to_string(code);
    } else {
        r.isNetworkError = true;
        if (t.tooBig || result == CURLE_FILESIZE_EXCEEDED)
            r.error = "reply larger than " + std::to_string(t.maxBody) + " bytes";
        else if (t.errorBuffer[0])
            r.error = t.errorBuffer;
        else
            r.error = curl_easy_strerror(result);
    }
    // curl's texts carry timings; its code is the kind of failure.
    std::string kind = t.tooBig ? "too big" : "curl " + std::to_string(static_cast<int>(result));
    CompleteReply(M().failures, r, t.host, kind);
    M().Detach(r);
    r.isDone = true;
}

void FailNow(HttpRequest& r, const std::string& why) {
    http_detail::FailNow(M().failures, r, HostOf(r.url), why);
}

}  // namespace

HttpRequest::HttpRequest() : impl(std::make_unique<Impl>()) {}

HttpRequest::~HttpRequest() {
    // Only reachable in flight at exit, when the module lets go of it.
    if (impl && impl->easy) M().Detach(*this);
}

void HttpRequest::Abort() {
    Module& m = M();
    HttpRequestPtr keep = TakeInFlight(m.inFlight, this);
    if (!keep) return;
    m.Detach(*this);
    MarkAborted(*this);
}

Http::Settings& Http::settings() {
    return M().settings;
}

void Http::Send(const HttpRequestPtr& request) {
    if (!request) return;
    HttpRequest& r = *request;
    if (r.impl->easy) return;  // already in flight
    ClearResults(r);

    // Refused before curl sees it: curl would take a bare word for a host name.
    if (std::string why = UrlProblem(r.url); !why.empty()) return FailNow(r, why);
    Module& m = M();
    if (!m.Ready()) return FailNow(r, "libcurl could not start");
    HttpRequest::Impl& t = *r.impl;
    t.tooBig = false;
    t.errorBuffer[0] = 0;
    t.maxBody = m.settings.maxBodyBytes;
    t.host = HostOf(r.url);
    t.easy = curl_easy_init();
    if (!t.easy) return FailNow(r, "libcurl could not make a transfer");
    CURL* e = t.easy;

    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, std::max(0L, m.settings.maxRedirects));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m.settings.caBundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, m.settings.caBundle.c_str());
    // A declared length over the cap fails before any body arrives; the write
    // callback covers replies that declare none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBody));
    long connectMs = kConnectLimitMs;
    if (long ms = TimeoutMs(r); ms > 0) {
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
        connectMs = std::min(connectMs, ms);
    }
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode

    if (r.method == HttpRequest::Method::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        // A copy, so changing `body` while in flight cannot pull bytes from under curl.
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS,
                         r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (std::string why = HeaderProblem(r); !why.empty()) {
        t.Release();
        return FailNow(r, why);
    }
    bool hasExpect = false;
    for (const auto& [name, value] : r.headers) {
        // "Name;" is curl's spelling of a header sent with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* next = curl_slist_append(t.headers, line.c_str());
        if (!next) {
            t.Release();
            return FailNow(r, "out of memory for the headers");
        }
        t.headers = next;
        if (curl_strnequal(name.c_str(), "Expect", 7)) hasExpect = true;
    }
    // No 100-continue round trip for large bodies unless asked for.
    if (!hasExpect && r.method == HttpRequest::Method::Post)
        t.headers = curl_slist_append(t.headers, "Expect:");
    if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

    if (curl_multi_add_handle(m.multi, e) != CURLM_OK) {
        t.Release();
        return FailNow(r, "libcurl refused the transfer");
    }
    m.inFlight.push_back(request);
}

void Http::Poll() {
    Module& m = M();
    if (!m.multi || m.inFlight.empty()) return;
    int running = 0;
    curl_multi_perform(m.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;  // msg is invalid once the handle is removed
        auto it = std::find_if(m.inFlight.begin(), m.inFlight.end(),
                               [&](const auto& p) { return p->impl->easy == easy; });
        if (it == m.inFlight.end()) {
            curl_multi_remove_handle(m.multi, easy);
            continue;
        }
        HttpRequestPtr r = std::move(*it);
        m.inFlight.erase(it);
        Finish(*r, result);
    }
}

size_t Http::Active() {
    return M().inFlight.size();
}

void Http::AbortAll() {
    std::vector<HttpRequestPtr> all = M().inFlight;
    for (auto& r : all) r->Abort();
}

std::string Http::EscapeQueryValue(const std::string& value) {
    if (value.empty()) return {};
    char* s = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (!s) return {};
    std::string out(s);
    curl_free(s);
    return out;
}

void hooks::PollHttp() {
    if (Runtime::Current().http().find()) Http::Poll();
}

}  // namespace engine
