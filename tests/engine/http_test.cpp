// The HTTP client against real local servers (tests/support/http_test_server.py):
// plain and TLS, errors, limits, redirects, pictures, aborts and the frame loop.
#include "engine/Http.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "support/TestServer.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;
using testsupport::TestServer;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so a change of the system time during a test can't stretch or shorten the
// bounds measured with it.
double SecondsSince(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Polls until every request is done or the wall-clock bound runs out, so a
// broken client fails the test instead of hanging it.
bool Drive(const std::vector<HttpRequestPtr>& requests, double maxSeconds = 15) {
    auto start = Clock::now();
    for (;;) {
        Http::Poll();
        bool all = true;
        // One unfinished request keeps the loop going. With an empty list `all` stays true, so
        // Drive returns true after a single poll.
        for (auto& r : requests) all = all && r->isDone;
        if (all) return true;
        // Checked after the done test, so requests that finish in the very last poll still count
        // as success even when the time is already up.
        if (SecondsSince(start) > maxSeconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
// Wraps the single request in a list, so both forms share one polling loop and one time bound.
bool Drive(const HttpRequestPtr& r, double maxSeconds = 15) {
    return Drive(std::vector<HttpRequestPtr>{r}, maxSeconds);
}

std::string Header(const HttpRequest& r, const std::string& name) {
    for (auto& [k, v] : r.responseHeaders)
        if (k == name) return v;
    return "<none>";
}

// Copies by iterator, not as a C string, so zero bytes inside the text survive.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A 2 x 1 RGBA PNG: opaque red, then half-transparent blue.
const std::vector<uint8_t> kTinyPng = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                       0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                                       0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
                                       0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                       0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
                                       0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Each test's runtime holds its transfers and settings; its end aborts what is still in flight.
class HttpTest : public testsupport::RuntimeTest {
  protected:
    // One server process object serves the whole suite instead of one per test. HttpsTest inherits
    // these statics, so its suite builds and deletes its own plain server in the same pointer.
    static void SetUpTestSuite() { server_ = new TestServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so a server that did not start
    // gives its own error text here instead of a row of failed requests.
    void SetUp() override { ASSERT_TRUE(server_->ok()) << server_->error(); }
    static std::string Url(const std::string& path) { return server_->url(path); }

    static TestServer* server_;
};
TestServer* HttpTest::server_ = nullptr;

TEST_F(HttpTest, GetReturnsStatusBodyAndHeaders) {
    auto r = Http::Get(Url("/echo?x=1&y=two"));
    // Get only starts the exchange. The request becomes done through later polling, which is why
    // it must still be open here and counted as the one active transfer.
    EXPECT_FALSE(r->isDone);
    EXPECT_EQ(Http::Active(), 1u);
    ASSERT_TRUE(Drive(r));
    EXPECT_TRUE(r->ok()) << r->error;
    EXPECT_EQ(r->responseCode, 200);
    EXPECT_TRUE(r->error.empty());
    EXPECT_EQ(Header(*r, "X-Test-Server"), "echo");
    EXPECT_EQ(Header(*r, "Content-Type"), "application/json");
    auto j = nlohmann::json::parse(r->text());
    EXPECT_EQ(j["method"], "GET");
    EXPECT_EQ(j["query"], "x=1&y=two");
    // Finishing a request also takes it off the active count. Other tests rely on this count to
    // see that nothing is left in flight.
    EXPECT_EQ(Http::Active(), 0u);
}

TEST_F(HttpTest, PostSendsBodyAndHeadersInOrder) {
    // The explicit length of 9 is needed because the second byte is zero: built from the literal
    // alone, the string would end after "a". The bytes are a, 0, b, 0xff, CR, LF, e, n, d.
    std::string body("a\0b\xff\r\nend", 9);
    auto r = std::make_shared<HttpRequest>();
    r->method = HttpRequest::Method::Post;
    r->url = Url("/echo");
    r->body = Bytes(body);
    r->headers = {{"X-Zulu", "1"}, {"X-Alpha", "2"}, {"Content-Type", "application/x-test"}, {"X-Mike", "3"}};
    Http::Send(r);
    r->body.clear();  // the transfer keeps its own copy
    ASSERT_TRUE(Drive(r));
    ASSERT_TRUE(r->ok()) << r->error;
    auto j = nlohmann::json::parse(r->text());
    EXPECT_EQ(j["method"], "POST");
    // Base64 of the nine bytes in groups of three: 61 00 62 gives YQBi, ff 0d 0a gives /w0K and 65
    // 6e 64 gives ZW5k. A client that stopped at the zero byte or changed the line break would
    // show up here.
    EXPECT_EQ(j["body_base64"], "YQBi/w0KZW5k");
    std::vector<std::string> ours;
    // The server echoes each header as a name and value pair, including ones the client adds by
    // itself, so only the names this test set are kept for the comparison.
    for (auto& h : j["headers"]) {
        std::string name = h[0];
        if (name.starts_with("X-") || name == "Content-Type") ours.push_back(name + "=" + std::string(h[1]));
    }
    // The order sent is deliberately not alphabetical. A client that kept headers in a sorted map
    // would yield Content-Type, X-Alpha, X-Mike, X-Zulu and fail.
    EXPECT_EQ(ours, (std::vector<std::string>{"X-Zulu=1", "X-Alpha=2", "Content-Type=application/x-test",
                                              "X-Mike=3"}));
}

TEST_F(HttpTest, PostHelperSetsTheContentType) {
    auto r = Http::Post(Url("/echo"), Bytes("{\"k\":1}"), "application/json");
    ASSERT_TRUE(Drive(r));
    ASSERT_TRUE(r->ok()) << r->error;
    auto j = nlohmann::json::parse(r->text());
    EXPECT_EQ(j["body"], "{\"k\":1}");
    // Assigned anew at each Content-Type header, so the last one decides. A different default type
    // sent after the wanted one would turn this back to false.
    bool found = false;
    for (auto& h : j["headers"])
        if (h[0] == "Content-Type") found = h[1] == "application/json";
    EXPECT_TRUE(found);
}

TEST_F(HttpTest, StatusCodesSetTheHttpErrorFlag) {
    struct Case {
        int status;
        bool httpError;
    };
    // 399 and 400 sit on either side of the limit: the error flag starts at exactly 400, and 201
    // or 399 are still successes.
    for (Case c : {Case{200, false}, Case{201, false}, Case{399, false}, Case{400, true}, Case{404, true},
                   Case{500, true}, Case{503, true}}) {
        SCOPED_TRACE(c.status);
        auto r = Http::Get(Url("/status/" + std::to_string(c.status)));
        ASSERT_TRUE(Drive(r));
        // A reply with status 404 or 503 is a completed exchange, so it must not count as a
        // network error. The two flags tell "no usable reply" from "the server said no".
        EXPECT_FALSE(r->isNetworkError) << r->error;
        EXPECT_EQ(r->isHttpError, c.httpError);
        EXPECT_EQ(r->ok(), !c.httpError);
        EXPECT_EQ(r->responseCode, c.status);
        // The body is delivered for error statuses too, so callers can read what the server wrote
        // about the failure.
        EXPECT_EQ(r->text(), "status " + std::to_string(c.status));
        EXPECT_EQ(r->error.empty(), !c.httpError);
    }
}

TEST_F(HttpTest, FailedExchangesAreNetworkErrors) {
    struct Case {
        std::string name, url, errorPart;
    };
    // The parts "onnect" and "edirect" leave off the first letter so that the match holds whether
    // the message writes it as a capital or not. Six redirects are one more than the five that
    // FollowsUpToTheRedirectLimit shows to be accepted.
    std::vector<Case> cases = {
        {"refused port", "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/", "onnect"},
        {"not HTTP", Url("/garbage"), ""},
        {"cut mid-body", Url("/cut"), "remaining"},
        {"too many redirects", Url("/redirect/6"), "edirect"},
        {"redirect to a file", Url("/redirect-to?url=file:///etc/passwd"), "file"},
        {"other scheme", "ftp://127.0.0.1:" + std::to_string(server_->port()) + "/", "ftp"},
        {"no URL", "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = Clock::now();
        auto r = Http::Get(c.url);
        ASSERT_TRUE(Drive(r, 10));
        // Tighter than the 10 s given to Drive: these failures must be noticed when they happen,
        // not by waiting for a long timeout.
        EXPECT_LT(SecondsSince(start), 5.0);
        EXPECT_TRUE(r->isNetworkError);
        EXPECT_FALSE(r->isHttpError);
        EXPECT_FALSE(r->ok());
        EXPECT_FALSE(r->error.empty());
        EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << r->error;
        // On Unix systems /etc/passwd holds a line starting with "root:", so finding it in the
        // body would mean the redirect had been followed into the local file.
        EXPECT_EQ(r->text().find("root:"), std::string::npos);
    }
}

TEST_F(HttpTest, FollowsUpToTheRedirectLimit) {
    auto r = Http::Get(Url("/redirect/5"));
    ASSERT_TRUE(Drive(r));
    ASSERT_TRUE(r->ok()) << r->error;
    EXPECT_EQ(r->text(), "done");
    EXPECT_EQ(Header(*r, "Location"), "<none>");  // only the final reply's headers

    // Three hops are within the default limit, as the five above show, so the failure below can
    // only come from the lowered setting. It has to be set before Get.
    Http::settings().maxRedirects = 2;
    auto tooFar = Http::Get(Url("/redirect/3"));
    ASSERT_TRUE(Drive(tooFar));
    EXPECT_TRUE(tooFar->isNetworkError);
}

TEST_F(HttpTest, SlowReplyTimesOutNearTheTimeout) {
    auto r = std::make_shared<HttpRequest>();
    r->url = Url("/slow?s=5");
    // The server holds its answer for 5 s, ten times this limit, so the client has to give up by
    // itself.
    r->timeout = 0.5f;
    auto start = Clock::now();
    Http::Send(r);
    ASSERT_TRUE(Drive(r, 10));
    double took = SecondsSince(start);
    EXPECT_TRUE(r->isNetworkError);
    EXPECT_NE(r->error.find("timed out"), std::string::npos) << r->error;
    // The lower bound leaves 50 ms for coarse timers. The upper bound of 2.5 s is half the
    // server's delay, so passing both means the timeout ended the wait and not the reply.
    EXPECT_GE(took, 0.45);
    EXPECT_LT(took, 2.5);
}

TEST_F(HttpTest, RepliesOverTheCapEndWithoutBufferingPastIt) {
    // 64 * 1024 is 65536, the number that appears in the request paths and in the expected error
    // text. All three must change together.
    const size_t cap = 64 * 1024;
    struct Case {
        std::string name, path;
        bool ok;
        bool refusedBeforeBody;  // from the declared length
    };
    // The limit is inclusive: a body of exactly 65536 bytes succeeds with or without a declared
    // length. The two 3000000-byte cases cover both ways of noticing an excess, from the announced
    // length and by counting while chunks arrive.
    for (auto& c : {Case{"exactly the cap", "/big?n=65536", true, false},
                    Case{"declared length over the cap", "/big?n=3000000", false, true},
                    Case{"chunked, no length", "/big?n=3000000&chunked=1", false, false},
                    Case{"chunked at the cap", "/big?n=65536&chunked=1", true, false}}) {
        SCOPED_TRACE(c.name);
        Http::settings().maxBodyBytes = cap;
        auto r = Http::Get(Url(c.path));
        ASSERT_TRUE(Drive(r));
        EXPECT_EQ(r->ok(), c.ok) << r->error;
        // Holds for failed replies too: what was received before the refusal may stay in data, but
        // never more than the cap.
        EXPECT_LE(r->data.size(), cap);
        if (c.ok) {
            EXPECT_EQ(r->data.size(), cap);
        } else {
            EXPECT_TRUE(r->isNetworkError);
            EXPECT_EQ(r->error, "reply larger than 65536 bytes");
            // Only a declared length lets the client refuse before it stores anything. A chunked
            // reply can leave up to 65536 bytes behind, so nothing is asserted about its data
            // beyond the cap.
            if (c.refusedBeforeBody) {
                EXPECT_TRUE(r->data.empty());
            }
        }
    }
}

TEST_F(HttpTest, ChangingTheCapMidFlightDoesNotMoveIt) {
    Http::settings().maxBodyBytes = 1000;
    auto r = Http::Get(Url("/big?n=5000&chunked=1"));
    // The new cap of 1048576 bytes would let the 5000-byte body through. The request must still
    // fail at 1000, which shows that the limit is taken when the request is sent and not read
    // again for each chunk.
    Http::settings().maxBodyBytes = 1u << 20;
    ASSERT_TRUE(Drive(r));
    EXPECT_TRUE(r->isNetworkError);
    EXPECT_LE(r->data.size(), 1000u);
}

// Adds a TLS server with a fresh self-signed certificate for each test. The plain server of the
// base class stays available beside it, and the exit test uses both.
class HttpsTest : public HttpTest {
  protected:
    // The order matters: the scratch folder must exist before the certificate is written there,
    // and the certificate and key paths must be filled in before the server gets them as
    // arguments.
    void SetUp() override {
        HttpTest::SetUp();
        ASSERT_FALSE(dir_.empty()) << "no scratch folder";
        ASSERT_TRUE(testsupport::MakeSelfSignedCert(dir_, cert_, key_));
        tls_ =
            std::make_unique<TestServer>(std::vector<std::string>{"--https", "--cert", cert_, "--key", key_});
        ASSERT_TRUE(tls_->ok()) << tls_->error();
    }
    // The base class is torn down while the TLS server is still up; the server goes last.
    void TearDown() override {
        HttpTest::TearDown();
        tls_.reset();
    }
    // Members are initialised in the order declared, so scratch_ must stay above dir_, which reads
    // its path. Destruction runs the other way, so the server object goes before the folder
    // holding its certificate.
    testsupport::ScratchDir scratch_{"http-test"};
    const std::string dir_ = scratch_.path().string();
    std::string cert_, key_;
    std::unique_ptr<TestServer> tls_;
};

TEST_F(HttpsTest, TrustedCertificateConnects) {
    // A self-signed certificate is its own issuer, so giving it as the CA bundle is enough for the
    // chain check to succeed.
    Http::settings().caBundle = cert_;
    auto r = Http::Get(tls_->url("/echo"));
    ASSERT_TRUE(Drive(r));
    EXPECT_TRUE(r->ok()) << r->error;
    EXPECT_EQ(nlohmann::json::parse(r->text())["method"], "GET");
}

TEST_F(HttpsTest, UntrustedOrMismatchedCertificateIsRefused) {
    struct Case {
        std::string name, caBundle, url;
    };
    // Same server and port, but reached under a host name the certificate is not made for. With
    // cert_ as the bundle the chain check passes, so the name check alone has to refuse this case.
    std::string mismatch = "https://localhost:" + std::to_string(tls_->port()) + "/echo";
    for (auto& c : {Case{"not trusted", "", tls_->url("/echo")}, Case{"wrong host name", cert_, mismatch}}) {
        SCOPED_TRACE(c.name);
        Http::settings().caBundle = c.caBundle;
        auto r = Http::Get(c.url);
        ASSERT_TRUE(Drive(r));
        EXPECT_TRUE(r->isNetworkError);
        EXPECT_TRUE(r->data.empty());
        // The handshake fails before any HTTP is exchanged, so there is no status to report and
        // the code stays 0.
        EXPECT_EQ(r->responseCode, 0);
        // The wording depends on the TLS library in use, so either word is accepted.
        EXPECT_TRUE(r->error.find("certificate") != std::string::npos ||
                    r->error.find("SSL") != std::string::npos)
            << r->error;
    }
}

// The process ends with a transfer in flight and a kept-alive TLS connection:
// exit must neither crash nor leak (the sanitizer build fails the exit code).
TEST_F(HttpsTest, ExitWithTransfersInFlightIsClean) {
    // In this style gtest runs the test binary again for the child and repeats this test up to the
    // exit statement, instead of continuing in a fork of a process that may hold threads. The
    // child therefore goes through its own SetUp.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the first request succeeded and both slow ones are still
    // active; otherwise it exits with 3, so a run that never had transfers in flight can't pass.
    // The second slow request's pointer is dropped at once, and Active still has to count it.
    EXPECT_EXIT(
        {
            Http::settings().caBundle = cert_;
            auto done = Http::Get(tls_->url("/echo"));
            bool finished = Drive(done);
            auto pending = Http::Get(tls_->url("/slow?s=5"));
            Http::Get(server_->url("/slow?s=5"));
            for (int i = 0; i < 20; ++i) {
                // Twenty rounds with 5 ms pauses give the slow transfers at least 100 ms to get
                // under way, far less than the 5 s their replies take.
                Http::Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::exit(finished && done->ok() && !pending->isDone && Http::Active() == 2 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HttpTest, TextureDownloadDecodesThroughTheFrameLoop) {
    auto r = Http::GetTexture(Url("/image.png?w=5&h=4"));
    // The real frame: the poll system registered on Send completes it.
    auto start = Clock::now();
    // Steps the scene and never calls Http::Poll directly. If Send did not hook the polling into
    // the frame, the request would stay open until the 15 s run out.
    while (!r->isDone && SecondsSince(start) < 15) {
        Scene::Current().Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(r->isDone);
    ASSERT_TRUE(r->ok()) << r->error;
    ASSERT_TRUE(r->texture);
    EXPECT_EQ(r->texture->width, 5);
    EXPECT_EQ(r->texture->height, 4);
    // Four bytes per pixel without row padding: 5 * 4 * 4 = 80. The offset below relies on this.
    ASSERT_EQ(r->texture->pixels.size(), 5u * 4 * 4);
    // Pixel (x, y) is (x, y, 200, 255): checks channel order and that rows run top to bottom.
    const uint8_t* p = &r->texture->pixels[(2 * 5 + 3) * 4];
    // The pointer is at byte (2 * 5 + 3) * 4 = 52, which is pixel x = 3, y = 2. With the rows
    // upside down the second value would be 1, and with red and blue swapped the first would be
    // 200.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{3, 2, 200, 255}));
}

TEST_F(HttpTest, BodiesThatAreNoPictureLeaveTheTextureNull) {
    struct Case {
        std::string name, path, errorPart;
    };
    // 20000 x 2 pixels would need only 160000 bytes, so that case shows that a side length is
    // limited by itself and not just the total size. The last case has an acceptable size and must
    // fail in the decoder instead.
    for (auto& c : {Case{"not an image", "/echo", "not a PNG, JPEG or WebP"},
                    Case{"huge claimed size", "/claim.png?w=60000&h=60000", "too large"},
                    Case{"too wide", "/claim.png?w=20000&h=2", "too large"},
                    Case{"header only, no pixels", "/claim.png?w=64&h=64", "cannot decode"}}) {
        SCOPED_TRACE(c.name);
        auto r = Http::GetTexture(Url(c.path));
        ASSERT_TRUE(Drive(r));
        // The exchange itself worked, so both error flags stay false and the status is 200.
        // Callers must test ok() or texture, because the flags alone don't reveal a picture that
        // failed to decode.
        EXPECT_FALSE(r->isNetworkError);
        EXPECT_FALSE(r->isHttpError);
        EXPECT_EQ(r->responseCode, 200);
        EXPECT_FALSE(r->texture);
        EXPECT_FALSE(r->ok());
        EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << r->error;
    }
    // An HTTP error is reported as such and not decoded.
    auto missing = Http::GetTexture(Url("/status/404"));
    ASSERT_TRUE(Drive(missing));
    EXPECT_TRUE(missing->isHttpError);
    EXPECT_EQ(missing->error, "HTTP 404");
    EXPECT_FALSE(missing->texture);
}

TEST(TextureDecode, ReadsJpeg) {
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 10, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(s);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 160, 220, 255));
    std::vector<uint8_t> buf(64 * 1024);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    // The 0 after the stream tells SDL_image not to close it, which the position query below
    // needs.
    ASSERT_EQ(IMG_SaveJPG_RW(s, rw, 0, 95), 0) << IMG_GetError();
    // The write position is the length of the encoded file, and it has to be read before the
    // stream is closed. Decode must get this length and not buf.size(), since the rest of the 64
    // KB buffer is unused.
    size_t size = static_cast<size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);

    std::string error;
    auto t = Texture::Decode(buf.data(), size, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->width, 24);
    EXPECT_EQ(t->height, 10);
    // Byte (5 * 24 + 12) * 4 = 528, pixel x = 12, y = 5, in the middle of the picture.
    const uint8_t* p = &t->pixels[(5 * 24 + 12) * 4];
    // JPEG is lossy, so the colours may be off by a few steps even at quality 95. It has no alpha
    // channel, so alpha must come out as exactly 255.
    EXPECT_NEAR(p[0], 40, 6);
    EXPECT_NEAR(p[1], 160, 6);
    EXPECT_NEAR(p[2], 220, 6);
    EXPECT_EQ(p[3], 255);
}

TEST(TextureDecode, RefusesDamagedAndOversizedPictures) {
    const std::vector<uint8_t>& png = kTinyPng;
    std::string error;
    // The whole file must decode first; otherwise the refusal of its shortened copy below would
    // prove nothing.
    auto t = Texture::Decode(png.data(), png.size(), error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 1);
    EXPECT_EQ(t->pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    // A PNG's signature (8 bytes) and header chunk (25 bytes) end at byte 33, so 40 bytes keep the
    // stated size but lose the pixel data. The refusal has to come from the missing data, not from
    // a missing header.
    std::vector<uint8_t> cut(png.begin(), png.begin() + 40);
    std::vector<uint8_t> jpegNoFrame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9};
    // A JPEG frame header claiming 65000 x 65000.
    std::vector<uint8_t> jpegHuge = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0xFD, 0xE8,
                                     0xFD, 0xE8, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    // The empty case passes a size of 0 together with a data() pointer that may be null, so Decode
    // has to check the size before it reads.
    for (auto& c : {Case{"empty", {}}, Case{"short", {0x89, 0x50}}, Case{"cut PNG", cut},
                    Case{"JPEG without a frame", jpegNoFrame}, Case{"huge JPEG", jpegHuge}}) {
        SCOPED_TRACE(c.name);
        // Without this, a message left by the previous case would satisfy the check that an error
        // was given.
        error.clear();
        EXPECT_FALSE(Texture::Decode(c.bytes.data(), c.bytes.size(), error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(HttpTest, AbortStopsATransferMidBody) {
    // 512 MiB is 536870912 bytes, above the 400000000 requested, so the size cap can't end the
    // transfer before Abort does.
    Http::settings().maxBodyBytes = 512u << 20;
    auto r = Http::Get(Url("/big?n=400000000&chunked=1"));
    auto start = Clock::now();
    // Waits for the first bytes, so that the abort hits a transfer whose body is already arriving.
    // This relies on data filling up while the request is still open.
    while (r->data.empty() && SecondsSince(start) < 10) {
        Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(r->data.empty());
    EXPECT_FALSE(r->isDone);
    r->Abort();
    // Abort completes the request on the spot: the flags, the error text and the active count are
    // final before any further poll.
    EXPECT_TRUE(r->isDone);
    EXPECT_TRUE(r->isNetworkError);
    EXPECT_EQ(r->error, "aborted");
    EXPECT_LT(r->data.size(), 400000000u);
    EXPECT_EQ(Http::Active(), 0u);
    Http::Poll();  // nothing left to complete it twice
    EXPECT_EQ(r->error, "aborted");

    auto never = std::make_shared<HttpRequest>();
    never->Abort();  // not sent: nothing happens
    EXPECT_FALSE(never->isDone);
}

TEST_F(HttpTest, AbortAllEndsEverythingInFlight) {
    std::vector<HttpRequestPtr> all;
    // A reply takes 3 s, so none of the five can finish before the abort and all of them must end
    // with the same error.
    for (int i = 0; i < 5; ++i) all.push_back(Http::Get(Url("/slow?s=3")));
    Http::Poll();
    EXPECT_EQ(Http::Active(), 5u);
    Http::AbortAll();
    EXPECT_EQ(Http::Active(), 0u);
    for (auto& r : all) {
        EXPECT_TRUE(r->isDone);
        EXPECT_EQ(r->error, "aborted");
    }
}

TEST_F(HttpTest, DroppedRequestFinishesSafely) {
    std::weak_ptr<HttpRequest> watch;
    {
        auto r = Http::Get(Url("/slow?s=0.2"));
        // A weak pointer watches the request without owning it. Once the block ends, only the
        // client can be keeping it alive.
        watch = r;
    }
    EXPECT_FALSE(watch.expired());  // kept alive while in flight
    auto start = Clock::now();
    // Drive would need an owning pointer, which would defeat the test, so the loop waits on the
    // active count instead.
    while (Http::Active() > 0 && SecondsSince(start) < 10) {
        Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Http::Active(), 0u);
    // The client must drop its own reference when the transfer ends; otherwise each finished
    // request would stay in memory.
    EXPECT_TRUE(watch.expired());
}

TEST_F(HttpTest, ManyRequestsInFlightAllComplete) {
    std::vector<HttpRequestPtr> all;
    // Every fourth request is slow, 10 of 40, so quick replies overtake slow ones. Each URL and
    // body carries its own index, which exposes a reply delivered to the wrong request.
    for (int i = 0; i < 40; ++i)
        all.push_back(
            i % 4 == 0 ? Http::Get(Url("/slow?s=0.3&i=" + std::to_string(i)))
                       : Http::Post(Url("/echo?i=" + std::to_string(i)), Bytes("body " + std::to_string(i))));
    EXPECT_EQ(Http::Active(), 40u);
    ASSERT_TRUE(Drive(all, 20));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        auto& r = all[static_cast<size_t>(i)];
        ASSERT_TRUE(r->ok()) << r->error;
        if (i % 4 == 0) {
            EXPECT_EQ(r->text(), "slow");
        } else {
            auto j = nlohmann::json::parse(r->text());
            EXPECT_EQ(j["query"], "i=" + std::to_string(i));
            EXPECT_EQ(j["body"], "body " + std::to_string(i));
        }
    }
}

TEST_F(HttpTest, DoneRequestCanBeSentAgain) {
    auto r = Http::Get(Url("/status/404"));
    ASSERT_TRUE(Drive(r));
    EXPECT_TRUE(r->isHttpError);
    r->url = Url("/echo");
    // Send must clear the outcome of the earlier 404 before the new exchange starts, or a caller
    // polling isDone would take the old result for the new one.
    Http::Send(r);
    EXPECT_FALSE(r->isDone);
    EXPECT_TRUE(r->error.empty());
    EXPECT_EQ(r->responseCode, 0);
    Http::Send(r);  // already in flight: ignored
    EXPECT_EQ(Http::Active(), 1u);
    ASSERT_TRUE(Drive(r));
    EXPECT_TRUE(r->ok()) << r->error;
}

TEST_F(HttpTest, HeaderWithALineBreakOrNoNameIsNotSent) {
    struct Case {
        std::string name, value, error;
    };
    // In the third case the name itself holds the break, and the message shows it only up to
    // there, as X-Token, so the error stays on one line.
    for (const auto& c : {
             Case{"X-Token", "abc\r\nX-Injected: 1", "header \"X-Token\" is empty or holds a line break"},
             Case{"X-Token", "abc\nX-Injected: 1", "header \"X-Token\" is empty or holds a line break"},
             Case{"X-Token\r\nX-Injected", "1", "header \"X-Token\" is empty or holds a line break"},
             Case{"", "1", "header \"\" is empty or holds a line break"},
         }) {
        // PrintToString writes CR and LF as escapes, which keeps the trace on one line.
        SCOPED_TRACE(testing::PrintToString(c.name + ": " + c.value));
        auto r = std::make_shared<HttpRequest>();
        r->method = HttpRequest::Method::Post;
        r->url = Url("/echo");
        // The faulty header comes after a good one. The whole request must be refused, not sent
        // with the bad header left out.
        r->headers = {{"X-Fine", "yes"}, {c.name, c.value}};
        Http::Send(r);
        // Done straight after Send with no poll, so the check runs before a transfer is created.
        EXPECT_TRUE(r->isDone);
        EXPECT_TRUE(r->isNetworkError);
        EXPECT_EQ(r->error, c.error);
        EXPECT_EQ(Http::Active(), 0u);
    }
}

// An address the library would have to guess at (no scheme: a bare word is
// taken for a host name) never becomes a transfer: done at Send, no lookup.
TEST_F(HttpTest, AnAddressWithoutAnHttpSchemeAndHostFailsAtSend) {
    const std::string port = std::to_string(server_->port());
    struct Case {
        std::string url, errorPart;
    };
    // Ports end at 65535, so 99999 is out of range, and "8x" must not be read as 8. A user name
    // before "@" does not count as a host, and a bracketed IPv6 address needs its closing bracket.
    for (const auto& c : {
             Case{"20006", "names no scheme"},
             Case{"127.0.0.1:" + port + "/status/200", "names no scheme"},
             Case{"//127.0.0.1:" + port + "/status/200", "names no scheme"},
             Case{"ftp://127.0.0.1:" + port + "/", "not ftp://"},
             Case{"file:///etc/passwd", "not file://"},
             Case{"http:///status/200", "names no host"},
             Case{"https://:" + port + "/", "names no host"},
             Case{"http://user@/x", "names no host"},
             Case{"http://127.0.0.1:99999/", "port"},
             Case{"http://127.0.0.1:8x/", "port"},
             Case{"http://127.0.0.1:" + port + "/a b", "space"},
             Case{"http://[::1/", "]"},
             Case{"", "names no scheme"},
         }) {
        SCOPED_TRACE(c.url);
        // Both methods go through the same cases, so the address check can't depend on the kind of
        // request.
        for (auto method : {HttpRequest::Method::Get, HttpRequest::Method::Post}) {
            auto r = std::make_shared<HttpRequest>();
            r->method = method;
            r->url = c.url;
            Http::Send(r);
            EXPECT_TRUE(r->isDone);
            EXPECT_EQ(Http::Active(), 0u);
            EXPECT_TRUE(r->isNetworkError);
            EXPECT_FALSE(r->ok());
            EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << r->error;
            Http::AbortAll();  // what an unfixed client started goes nowhere
        }
    }
    // The scheme in capitals is still http.
    auto upper = Http::Get("HTTP://127.0.0.1:" + port + "/status/200");
    ASSERT_TRUE(Drive(upper));
    EXPECT_TRUE(upper->ok()) << upper->error;
}

// However often a service fails, each kind of failure is one warning; the
// repeats still reach the log's handlers at information level.
TEST_F(HttpTest, EachKindOfFailureWarnsOnce) {
    std::vector<std::string> warnings;
    int repeats = 0;
    // rfind with position 0 is a "starts with" test, which leaves out log lines from other parts
    // of the engine. The handler writes to local variables by reference, so it must be removed
    // before they go out of scope.
    int token = Debug::AddLogHandler([&](const std::string& msg, const std::string&, LogType type) {
        if (msg.rfind("http: ", 0) != 0) return;
        if (type == LogType::Warning)
            warnings.push_back(msg);
        else
            ++repeats;
    });
    const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/q";
    std::vector<HttpRequestPtr> all;
    for (int i = 0; i < 20; ++i) all.push_back(Http::Post(refused, Bytes("x")));
    for (int i = 0; i < 5; ++i) all.push_back(Http::Get(Url("/status/404")));
    for (int i = 0; i < 3; ++i) all.push_back(Http::Get(Url("/status/500")));
    // The echo reply is JSON with status 200, so these fail at decoding and form a kind of their
    // own.
    for (int i = 0; i < 3; ++i) all.push_back(Http::GetTexture(Url("/echo")));
    for (int i = 0; i < 3; ++i) all.push_back(Http::Get("20006"));
    bool done = Drive(all);
    // Removed before the assertion below, which returns from the test on failure and would
    // otherwise leave the handler pointing at dead locals.
    Debug::RemoveLogHandler(token);
    ASSERT_TRUE(done) << "the requests did not all finish within 15 s";
    // Refused POST, 404, 500, not a picture, no scheme.
    ASSERT_EQ(warnings.size(), 5u) << testing::PrintToString(warnings);
    // 20 + 5 + 3 + 3 + 3 = 34 failures, of which the first of each of the five kinds is a warning.
    // The other 29 must still be logged, so nothing is silently dropped.
    EXPECT_EQ(repeats, 34 - 5);
    // Counts the warnings containing the text. Five warnings in all and one hit for each of the
    // five texts means that no kind is missing or repeated.
    auto has = [&](const std::string& part) {
        return std::count_if(warnings.begin(), warnings.end(),
                             [&](const std::string& w) { return w.find(part) != std::string::npos; });
    };
    EXPECT_EQ(has("POST 127.0.0.1"), 1);
    EXPECT_EQ(has("HTTP 404"), 1);
    EXPECT_EQ(has("HTTP 500"), 1);
    EXPECT_EQ(has("picture"), 1);
    EXPECT_EQ(has("no scheme"), 1);
}

TEST_F(HttpTest, LogLinesNameTheHostButNeverTheQuery) {
    std::vector<std::string> lines;
    int token = Debug::AddLogHandler(
        [&](const std::string& msg, const std::string&, LogType) { lines.push_back(msg); });
    // Two kinds of failure produce log lines here: an error status, and a connection cut in the
    // middle of the reply. The second also carries a secret in its body.
    auto r = Http::Get(Url("/status/403?token=SECRET123"));
    auto cut = Http::Post(Url("/cut?token=SECRET456"), Bytes("password=SECRET789"));
    ASSERT_TRUE(Drive({r, cut}));
    Debug::RemoveLogHandler(token);
    // Without any lines the loop below would check nothing and pass.
    ASSERT_FALSE(lines.empty());
    bool host = false;
    for (auto& l : lines) {
        EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
        host = host || l.find("127.0.0.1") != std::string::npos;
    }
    EXPECT_TRUE(host);
    // The error text is for callers to show or log, so it must keep the query out just as the log
    // does.
    EXPECT_EQ(r->error.find("SECRET"), std::string::npos);
    EXPECT_EQ(cut->error.find("SECRET"), std::string::npos);
}

TEST_F(HttpTest, EscapeQueryValueRoundTrips) {
    struct Case {
        std::string in, out;
    };
    // A space becomes %20 and a literal plus becomes %2B, because many servers read a bare plus in
    // a query as a space. Text beyond ASCII is escaped byte by byte, so two characters of three
    // UTF-8 bytes each give six escapes.
    for (auto& c : {Case{"", ""}, Case{"plain-._~AZaz09", "plain-._~AZaz09"},
                    Case{"a b&c=d/e?f#g", "a%20b%26c%3Dd%2Fe%3Ff%23g"},
                    Case{"\xe4\xbd\xa0\xe5\xa5\xbd", "%E4%BD%A0%E5%A5%BD"}, Case{"+%", "%2B%25"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Http::EscapeQueryValue(c.in), c.out);
    }
    // Left unescaped, the "&" would end the value after "x=1" and begin a second argument, so the
    // server's parsed result shows whether the escaping holds in practice.
    std::string value = "x=1&y=2 \xe4\xbd\xa0";
    auto r = Http::Get(Url("/echo?v=" + Http::EscapeQueryValue(value)));
    ASSERT_TRUE(Drive(r));
    ASSERT_TRUE(r->ok()) << r->error;
    EXPECT_EQ(nlohmann::json::parse(r->text())["args"]["v"], value);
}

// The canned replies and picture file other tests serve through the server.
TEST_F(HttpTest, ServerServesCannedRoutesAndAGivenPicture) {
    testsupport::ScratchDir scratch("http-routes");
    const std::string dir = scratch.path().string();
    ASSERT_FALSE(dir.empty()) << "no scratch folder";
    {
        // The streams live in their own block so that they are flushed and closed before the
        // server is started with these files.
        std::ofstream routes(dir + "/routes.json");
        routes
            << R"({"/config": {"status": 201, "body": "hello", "headers": [["X-One", "1"], ["Content-Type", "text/plain"]]},
                      "/config?v=2": {"body": "second"},
                      "/blob": {"body_base64": "AAEC/w=="},
                      "/late": {"body": "late", "delay": 0.3}})";
        std::ofstream pic(dir + "/pic.png", std::ios::binary);
        pic.write(reinterpret_cast<const char*>(kTinyPng.data()),
                  static_cast<std::streamsize>(kTinyPng.size()));
    }
    {
        // Declared inside a block, so the server is gone before the scratch folder that holds its
        // files.
        TestServer canned({"--routes", dir + "/routes.json", "--png", dir + "/pic.png"});
        ASSERT_TRUE(canned.ok()) << canned.error();
        auto config = Http::Get(canned.url("/config"));
        auto second = Http::Get(canned.url("/config?v=2"));
        // No route is listed for v=3, so this one falls back to the plain /config entry, while v=2
        // has an exact match that wins over it.
        auto other = Http::Get(canned.url("/config?v=3"));
        auto blob = Http::Get(canned.url("/blob"));
        auto late = Http::Get(canned.url("/late"));
        auto picture = Http::GetTexture(canned.url("/image.png"));
        auto start = Clock::now();
        ASSERT_TRUE(Drive({config, second, other, blob, late, picture}));
        // The bound comes from the 0.3 s delay of /late: Drive returns only once the slowest of
        // the six is done.
        EXPECT_GE(SecondsSince(start), 0.3);
        EXPECT_EQ(config->responseCode, 201);
        EXPECT_EQ(config->text(), "hello");
        EXPECT_EQ(Header(*config, "X-One"), "1");
        EXPECT_EQ(Header(*config, "Content-Type"), "text/plain");
        EXPECT_EQ(second->text(), "second");
        EXPECT_EQ(other->text(), "hello");
        // "AAEC/w==" is Base64 for the four bytes 0, 1, 2 and 255, which shows that binary replies
        // arrive unchanged.
        EXPECT_EQ(blob->data, (std::vector<uint8_t>{0, 1, 2, 255}));
        EXPECT_EQ(late->text(), "late");
        ASSERT_TRUE(picture->ok()) << picture->error;
        EXPECT_EQ(picture->texture->width, 2);
        EXPECT_EQ(picture->texture->height, 1);
    }
}

}  // namespace
