#pragma once
// What both forms of engine/Http do alike: Http.cpp over libcurl and
// web/HttpFetch.cpp over the browser's fetch. Each form builds this file, so
// a request is checked, read and finished the same way on both.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Http.h"

namespace engine::http_detail {

const char* MethodName(HttpRequest::Method m);

// Forgets what an earlier exchange left, so a done request can go out again.
void ClearResults(HttpRequest& r);

// Why the request's headers cannot go out, or empty when they can.
std::string HeaderProblem(const HttpRequest& r);

// The limit for the whole exchange in milliseconds (at least 1); 0 for none.
long TimeoutMs(const HttpRequest& r);

// Spaces and tabs off both ends, and the line end off the back.
std::string_view TrimHeaderText(std::string_view s);

// Adds a "Name: value" reply line to `headers`; a line with no colon (the
// blank one, or junk) adds nothing and gives false.
bool AddHeaderLine(std::vector<std::pair<std::string, std::string>>& headers, std::string_view line);

// Ends `r` as a network error before anything went out.
void FailNow(HttpRequest& r, const std::string& host, const std::string& why);

// With the reply in: decodes the picture when one was asked for and logs the
// error, if any. `host` is for the log line: never the path or query.
void CompleteReply(HttpRequest& r, const std::string& host);

// Takes `r` out of the list of requests in flight; null when it was not in it.
// The caller holds the result, so taking it out cannot destroy it.
HttpRequestPtr TakeInFlight(std::vector<HttpRequestPtr>& inFlight, const HttpRequest* r);

// Ends `r` the way HttpRequest::Abort promises.
void MarkAborted(HttpRequest& r);

}  // namespace engine::http_detail
