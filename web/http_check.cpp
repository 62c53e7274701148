// The engine's HTTP in the page, on the real engine objects: requests to the
// page's own server go out through the browser's fetch and finish in
// Http::Poll, frame by frame. tests/web_e2e loads http_check.html and reads
// window.httpCheck: its phase ("loading" until the program runs, "running",
// "done" once every request has finished) and one line per case, rewritten
// each frame so that a request that never ends is seen as such.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Http.h"
#include "engine/Runtime.h"
#include "engine/Texture.h"

namespace {

// clang-format off
EM_JS(void, report_start, (), { window.httpCheck = { phase: "running", done: false, frames: 0, lines: [] }; });
EM_JS(void, report, (const char* line), { window.httpCheck.lines.push(UTF8ToString(line)); });
EM_JS(void, report_frame, (int frames, int done), {
    window.httpCheck.frames = frames;
    window.httpCheck.done = !!done;
    window.httpCheck.phase = done ? "done" : "running";
});
EM_JS(void, page_base, (char* out, int size), {
    stringToUTF8(location.href.replace(/[^/]*$/, ""), out, size);
});
// clang-format on

struct Case {
    std::string name;
    engine::HttpRequestPtr request;
};

struct Check {
    engine::Runtime runtime;
    std::vector<Case> cases;
    int frames = 0;
};

Check* g_check = nullptr;

std::string Describe(const Case& c) {
    const engine::HttpRequest& r = *c.request;
    std::string line = c.name + " done=" + (r.isDone ? "1" : "0") + " ok=" + (r.ok() ? "1" : "0") +
                       " net=" + (r.isNetworkError ? "1" : "0") + " http=" + (r.isHttpError ? "1" : "0") +
                       " code=" + std::to_string(r.responseCode) + " bytes=" + std::to_string(r.data.size());
    if (r.texture)
        line += " texture=" + std::to_string(r.texture->width) + "x" + std::to_string(r.texture->height);
    for (const auto& [name, value] : r.responseHeaders)
        if (name == "Content-Type" || name == "content-type") line += " type=" + value;
    if (!r.error.empty()) line += " error=" + r.error;
    return line;
}

// No frame limit of its own: how long a loaded machine takes is the test's
// call, and it reads which request is still open from the lines.
void Frame() {
    Check& c = *g_check;
    engine::Http::Poll();  // what each frame does at its early stage
    bool all = true;
    report_start();
    for (const Case& k : c.cases) {
        all &= k.request->isDone;
        report(Describe(k).c_str());
    }
    report_frame(++c.frames, all);
    if (all) emscripten_cancel_main_loop();
}

}  // namespace

int main() {
    static char base[2048];
    page_base(base, sizeof base);
    const std::string root = base;
    g_check = new Check;  // lives with the page: the frames use it after main returns
    auto& cases = g_check->cases;
    cases.push_back({"page", engine::Http::Get(root + "stackgame.html")});
    cases.push_back({"missing", engine::Http::Get(root + "no-such-file")});
    cases.push_back(
        {"texture", engine::Http::GetTexture(root + "generated/Resources/Game/Textures/UI/prop_change.png")});
    cases.push_back({"notapicture", engine::Http::GetTexture(root + "stackgame.html")});
    cases.push_back({"scheme", engine::Http::Get("ftp://127.0.0.1/x")});
    auto smuggled = std::make_shared<engine::HttpRequest>();
    smuggled->url = root + "stackgame.html";
    smuggled->headers.emplace_back("X-Test", "a\r\nInjected: 1");
    engine::Http::Send(smuggled);
    cases.push_back({"smuggled", smuggled});
    cases.push_back({"refused", engine::Http::Get("http://127.0.0.1:9/")});
    auto aborted = engine::Http::Get(root + "stackgame.wasm");
    aborted->Abort();
    cases.push_back({"aborted", aborted});
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
