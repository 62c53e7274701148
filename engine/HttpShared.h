#pragma once
// What both forms of engine/Http do alike: Http.cpp over libcurl and
// web/HttpFetch.cpp over the browser's fetch. Each form builds this file, so
// a request is checked, read and finished the same way on both.
#include <set>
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

// Why `url` cannot go out, or empty when it can: only an absolute http:// or
// https:// address naming a host. A bare word ("20006") would otherwise be
// taken for a host name and looked up, and reach whatever machine that is.
std::string UrlProblem(const std::string& url);

// The limit for the whole exchange in milliseconds (at least 1); 0 for none.
long TimeoutMs(const HttpRequest& r);

// Spaces and tabs off both ends, and the line end off the back.
std::string_view TrimHeaderText(std::string_view s);

// Adds a "Name: value" reply line to `headers`; a line with no colon (the
// blank one, or junk) adds nothing and gives false.
bool AddHeaderLine(std::vector<std::pair<std::string, std::string>>& headers, std::string_view line);

// The failures already warned about, one form's own: the first failure of a
// kind (method, host and reason) is a warning, the rest go to the verbose
// log only, so a service that is down gives one line however often it is
// asked.
class FailureLog {
  public:
    // `kind` names the reason without what changes from one try to the next
    // (curl's texts carry timings); empty: the error text is the kind.
    void Report(const HttpRequest& r, const std::string& host, const std::string& kind);
    static constexpr size_t kMaxKinds = 256;  // past it every failure is verbose-only

  private:
    std::set<std::string> seen_;
};

// Ends `r` as a network error before anything went out.
void FailNow(FailureLog& log, HttpRequest& r, const std::string& host, const std::string& why);

// With the reply in: decodes the picture when one was asked for and logs the
// error, if any, under `kind` (see FailureLog). `host` is for the log line:
// never the path or query.
void CompleteReply(FailureLog& log, HttpRequest& r, const std::string& host, const std::string& kind = {});

// Takes `r` out of the list of requests in flight; null when it was not in it.
// The caller holds the result, so taking it out cannot destroy it.
HttpRequestPtr TakeInFlight(std::vector<HttpRequestPtr>& inFlight, const HttpRequest* r);

// Ends `r` the way HttpRequest::Abort promises.
void MarkAborted(HttpRequest& r);

}  // namespace engine::http_detail
