#pragma once
// HTTP requests over libcurl's multi interface, driven once per frame on the
// main thread (Http::Poll runs at the frame's early stage). A request is a
// shared handle: create it, Send it, then read isDone / the error flags each
// frame. Nothing blocks and nothing runs on another thread.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Texture;

class HttpRequest {
  public:
    enum class Method { Get, Post };

    // What to send; change before Send.
    Method method = Method::Get;
    std::string url;
    std::vector<uint8_t> body;                                 // POST body
    std::vector<std::pair<std::string, std::string>> headers;  // in order
    float timeout = 30;  // seconds for the whole exchange; <= 0: none (connecting still gives up after 30 s)
    bool decodeTexture = false;  // decode the reply body as an image when done

    // What came back; valid once isDone.
    bool isDone = false;          // finished: answered, failed or aborted
    bool isNetworkError = false;  // no full HTTP answer: refused, time-out, TLS, cut, too big, too many
                                  // redirects, aborted
    bool isHttpError = false;     // answered with a status of 400 or more
    long responseCode = 0;        // the last status received; 0 when there was no HTTP answer
    std::string error;            // empty on success; else why, fit for a log line (no URL in it)
    std::vector<uint8_t> data;    // the reply body; on a network error, what arrived (never past the cap)
    std::vector<std::pair<std::string, std::string>> responseHeaders;  // the final reply's, in order
    // With decodeTexture: the decoded picture, or null. A reply that does not
    // decode is not a network error: isNetworkError stays false, responseCode
    // stays, error says why and ok() is false.
    std::shared_ptr<Texture> texture;

    std::string text() const { return std::string(data.begin(), data.end()); }
    // Finished with what was asked for: a full answer below 400, and the
    // picture when decodeTexture.
    bool ok() const { return isDone && !isNetworkError && !isHttpError && (!decodeTexture || texture); }
    // Stops a request in flight; it ends done with isNetworkError and error
    // "aborted". Does nothing otherwise.
    void Abort();

    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    struct Impl;
    std::unique_ptr<Impl> impl;  // transfer state while in flight
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class Http {
  public:
    // Limits and trust, process-wide. TLS peer and host checks are always on.
    struct Settings {
        std::string caBundle;                    // PEM file of trusted CAs; empty: the system's
        size_t maxBodyBytes = 8u * 1024 * 1024;  // a larger reply ends as an error
        long maxRedirects = 5;                   // more ends as an error
    };
    static Settings& settings();

    static HttpRequestPtr Get(const std::string& url);
    static HttpRequestPtr Post(const std::string& url, std::vector<uint8_t> body,
                               const std::string& contentType = "application/octet-stream");
    // A GET whose reply is decoded into a texture.
    static HttpRequestPtr GetTexture(const std::string& url);

    // Starts the transfer; the request is kept alive until it is done. A done
    // request may be sent again (its results are cleared); sending one in
    // flight does nothing. Only http:// and https:// URLs, also on redirects.
    static void Send(const HttpRequestPtr& request);
    // Advances every transfer and completes finished ones. Called once per frame.
    static void Poll();
    // Requests in flight.
    static size_t Active();
    // Aborts everything in flight (tests, shutdown). At process exit whatever
    // is still in flight is dropped and libcurl is shut down.
    static void AbortAll();

    // Percent-encodes a query value (RFC 3986 unreserved characters stay).
    static std::string EscapeQueryValue(const std::string& value);
};

}  // namespace engine
