// engine/Http in the browser: the page's own fetch through emscripten_fetch.
// The browser runs the transfer and calls back between frames; the callback
// only marks the request, and Http::Poll finishes it at the frame's early
// stage, as the desktop form does. Redirects, TLS trust and compression are
// the browser's.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "engine/Http.h"
#include "engine/HttpShared.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"

namespace engine {

struct HttpRequest::Impl {
    emscripten_fetch_t* fetch = nullptr;
    uint64_t serial = 0;  // what the callbacks are told, so a late one finds nothing
    bool finished = false;
    std::string host;
    std::vector<std::string> headerStrings;  // kept alive for the fetch
    std::vector<const char*> headerPointers;
};

namespace {

using namespace http_detail;

// clang-format off
// emscripten_fetch_close forgets a transfer under way but leaves the browser's
// request running, and that request's callbacks then write into the freed
// emscripten_fetch_t (and allocate the whole reply): what took its memory is
// overwritten. So the request is stopped first, its callbacks dropped.
EM_JS(void, web_fetch_cancel, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];  // Fetch keeps them off by one
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.onprogress = xhr.onreadystatechange = xhr.ontimeout = null;
    xhr.abort();
});
// clang-format on

}  // namespace

struct detail::HttpModule {
    std::vector<HttpRequestPtr> inFlight;
    Http::Settings settings;
    FailureLog failures;
    uint64_t nextSerial = 1;

    HttpRequest* BySerial(uint64_t serial) {
        for (auto& r : inFlight)
            if (r->impl->serial == serial) return r.get();
        return nullptr;
    }
    void Close(HttpRequest& r) {
        if (!r.impl->fetch) return;
        emscripten_fetch_t* f = r.impl->fetch;
        r.impl->fetch = nullptr;
        r.impl->serial = 0;  // an abort calls back at once: let it find nothing
        if (f->readyState != 4) web_fetch_cancel(f->id);
        emscripten_fetch_close(f);
    }
    ~HttpModule() {
        for (auto& r : inFlight) Close(*r);
    }
};

namespace {
using Module = detail::HttpModule;

Module& M() {
    return Runtime::Current().http().get();
}

std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    return host;
}

void FailNow(HttpRequest& r, const std::string& why) {
    http_detail::FailNow(M().failures, r, HostOf(r.url), why);
}

void OnFetchDone(emscripten_fetch_t* f) {
    const auto serial = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f->userData));
    if (serial == 0) return;
    if (HttpRequest* r = M().BySerial(serial)) r->impl->finished = true;
}

void ReadHeaders(HttpRequest& r, emscripten_fetch_t* f) {
    size_t n = emscripten_fetch_get_response_headers_length(f);
    if (n == 0) return;
    std::string all(n + 1, '\0');
    emscripten_fetch_get_response_headers(f, all.data(), all.size());
    all.resize(n);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        std::string_view line(all.data() + pos, (end == std::string::npos ? all.size() : end) - pos);
        pos = end == std::string::npos ? all.size() : end + 1;
        AddHeaderLine(r.responseHeaders, line);
    }
}

void Finish(HttpRequest& r, size_t maxBody) {
    emscripten_fetch_t* f = r.impl->fetch;
    const unsigned status = f->status;
    // 0: no answer at all (refused, cut, timed out, refused by the page's rules);
    // 65535: aborted.
    if (status == 0 || status == 0xFFFF) {
        r.isNetworkError = true;
        r.error = status == 0 ? "no answer from the server (refused, cut off or timed out)" : "aborted";
    } else {
        r.responseCode = status;
        ReadHeaders(r, f);
        const size_t bytes = static_cast<size_t>(f->numBytes);
        if (bytes > maxBody) {
            r.isNetworkError = true;
            r.error = "reply larger than " + std::to_string(maxBody) + " bytes";
            r.data.assign(f->data, f->data + maxBody);
        } else {
            r.data.assign(f->data, f->data + bytes);
            r.isHttpError = status >= 400;
            if (r.isHttpError) r.error = "HTTP " + std::to_string(status);
        }
    }
    CompleteReply(M().failures, r, r.impl->host);
    M().Close(r);
    r.isDone = true;
}

}  // namespace

HttpRequest::HttpRequest() : impl(std::make_unique<Impl>()) {}

HttpRequest::~HttpRequest() {
    if (impl && impl->fetch) {
        emscripten_fetch_t* f = impl->fetch;
        impl->fetch = nullptr;
        emscripten_fetch_close(f);
    }
}

void HttpRequest::Abort() {
    Module& m = M();
    HttpRequestPtr keep = TakeInFlight(m.inFlight, this);
    if (!keep) return;
    m.Close(*this);
    MarkAborted(*this);
}

Http::Settings& Http::settings() {
    return M().settings;
}

void Http::Send(const HttpRequestPtr& request) {
    if (!request) return;
    HttpRequest& r = *request;
    if (r.impl->fetch) return;  // already in flight
    ClearResults(r);

    Module& m = M();
    HttpRequest::Impl& t = *r.impl;
    t.finished = false;
    t.host = HostOf(r.url);
    if (std::string why = UrlProblem(r.url); !why.empty()) return FailNow(r, why);
    if (std::string why = HeaderProblem(r); !why.empty()) return FailNow(r, why);
    t.headerStrings.clear();
    for (const auto& [name, value] : r.headers) {
        t.headerStrings.push_back(name);
        t.headerStrings.push_back(value);
    }
    t.headerPointers.clear();
    for (const auto& s : t.headerStrings) t.headerPointers.push_back(s.c_str());
    t.headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, MethodName(r.method));
    // REPLACE: straight to the network. Without it the transfer first looks in
    // Emscripten's IndexedDB file cache and starts a task later, reading the
    // request from memory a close may have freed by then.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.onsuccess = OnFetchDone;
    attr.onerror = OnFetchDone;
    t.serial = m.nextSerial++;
    attr.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(t.serial));
    attr.requestHeaders = t.headerPointers.data();
    if (r.method == HttpRequest::Method::Post) {
        attr.requestData = reinterpret_cast<const char*>(r.body.data());
        attr.requestDataSize = r.body.size();
    }
    if (long ms = TimeoutMs(r); ms > 0) attr.timeoutMSecs = static_cast<unsigned>(ms);
    // Added before the fetch starts: a browser may answer from its cache at once.
    m.inFlight.push_back(request);
    t.fetch = emscripten_fetch(&attr, r.url.c_str());
    if (!t.fetch) {
        m.inFlight.pop_back();
        return FailNow(r, "the browser refused the transfer");
    }
}

void Http::Poll() {
    Module& m = M();
    if (m.inFlight.empty()) return;
    std::vector<HttpRequestPtr> done;
    for (auto it = m.inFlight.begin(); it != m.inFlight.end();) {
        if ((*it)->impl->finished) {
            done.push_back(std::move(*it));
            it = m.inFlight.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : done) Finish(*r, m.settings.maxBodyBytes);
}

size_t Http::Active() {
    return M().inFlight.size();
}

void Http::AbortAll() {
    std::vector<HttpRequestPtr> all = M().inFlight;
    for (auto& r : all) r->Abort();
}

std::string Http::EscapeQueryValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void hooks::PollHttp() {
    if (Runtime::Current().http().find()) Http::Poll();
}

}  // namespace engine
