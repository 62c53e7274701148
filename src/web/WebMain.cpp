// The game in a page. The browser owns the frame loop, so everything the run
// holds lives on the heap for as long as the page does; main() only reads the
// page's options and mounts the saved files, and the game starts once the
// browser has handed them over.
//
// The page's address picks the mode as the desktop command line does:
//   ?automation        time moves only by command (the page's stackgame.command)
//   ?seed=N            the random seed
//   ?no-debug-overlay  no version label
// (also ?debug-overlay, ?quiet, ?verbose); any other parameter is ignored.
// stackgame_command (stackgame.command in the page) takes one automation line
// and returns its one-line answer, in either mode; stackgame_back is the
// browser's back gesture, which the page turns into the game's back key.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/Options.h"
#include "app/StartScene.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/platform/Window.h"
#include "engine/render/DebugOverlay.h"
#include "engine/web/WebStore.h"
#include "game/GameMain.h"
#include "game/QuitRequest.h"
#include "screens/BackKey.h"

namespace {

constexpr const char* kDataDir = "/data";  // persistent (IndexedDB)
constexpr const char* kAssetDir = "/assets";
constexpr const char* kGeneratedDir = "/generated";

struct Page {
    Options options;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<Automation> automation;
    std::string failure;  // why the game did not start, for the page and the automation
    bool started = false;
    bool hallShown = false;
    bool stopped = false;  // another tab plays now: no frames, no writes
    std::string unkept;    // why the browser keeps nothing of the store, as last told to it
    bool toldUnkept = false;
};

// The player's one notice that this visit plays without saving, in the game's tip bubble.
constexpr const char* kUnkeptTip = "无法保存进度";
constexpr float kUnkeptTipSeconds = 3;

Page& ThePage() {
    static Page* page = new Page;  // never destroyed: the page may call in at any time
    return *page;
}

// clang-format off
EM_JS(void, page_status, (const char* phase, const char* detail), {
    if (Module.stackgameStatus) Module.stackgameStatus(UTF8ToString(phase), UTF8ToString(detail));
});
// A start failure: `kind` picks the page's line for the player ("options", "webgl", "error").
EM_JS(void, page_failed, (const char* kind, const char* detail), {
    if (Module.stackgameFailed) Module.stackgameFailed(UTF8ToString(kind), UTF8ToString(detail));
});
EM_JS(void, page_query, (char* out, int size), {
    stringToUTF8(location.search || "", out, size);
});
// The page makes this tab the one that plays (one tab at a time), then calls back.
EM_JS(void, page_claim, (), {
    var go = function() { _stackgame_claimed(); };
    if (Module.stackgameClaim) Module.stackgameClaim(go); else go();
});
// The page fetches the assets the hall does not need (its second package), then calls back.
EM_JS(void, page_after_rest, (), {
    var go = function() { _stackgame_rest_in(); };
    if (Module.stackgameRest) Module.stackgameRest(go); else go();
});
// clang-format on

void Fail(const std::string& why, const char* kind = "error") {
    ThePage().failure = why;
    std::fprintf(stderr, "stackgame: %s\n", why.c_str());
    page_failed(kind, why.c_str());
}

// The store follows what the browser keeps (a write may be refused at any time); once the hall
// is up, the player is told the first time it keeps nothing.
void FollowStorage() {
    Page& p = ThePage();
    std::string why = engine::web::Unkept();
    if (why != p.unkept) {
        p.unkept = std::move(why);
        engine::PlayerPrefs::SetUnkept(p.unkept);
    }
    if (p.unkept.empty() || p.toldUnkept || !p.hallShown || !GameMain::Ins || !GameMain::Ins->Tips) return;
    p.toldUnkept = true;
    GameMain::Ins->Tips->ShowTip(kUnkeptTip, kUnkeptTipSeconds);
}

// After each frame drawn: the first one of the hall tells the page it is playable.
void AfterFrame() {
    Page& p = ThePage();
    if (!p.hallShown && GameMain::Ins && GameMain::Ins->GameStatus == SBGameStatus::GameStatus::Hall) {
        p.hallShown = true;
        page_status("hall", "");
    }
    FollowStorage();
}

void Start(void*) {
    Page& p = ThePage();
    if (p.stopped) return;
    const Options& o = p.options;
    engine::Debug::SetConsoleEnabled(!o.quiet);
    engine::Debug::SetConsoleVerbose(o.verbose);
    engine::RuntimeOptions ro;
    if (o.seed) ro.seed = *o.seed;
    ro.assetRoots = {kAssetDir, kGeneratedDir};
    ro.dataDir = kDataDir;
    // The browser may hold sound back until the player touches the page.
    ro.audio = true;
    ro.silentAudio = false;
    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    ro.window = wo;
    p.runtime = std::make_unique<engine::Runtime>(ro);
    FollowStorage();  // before the first command can set anything
    if (!p.runtime->windowOpen()) return Fail(p.runtime->windowError(), "webgl");
    if (o.debugOverlay) engine::DebugOverlay::Enable(engine::DebugOverlay::VersionLabel(STACKGAME_VERSION));
    std::string problem;
    if (!BuildStartScene({}, &problem)) return Fail("the game's configuration is damaged: " + problem);
    p.automation = std::make_unique<Automation>();
    p.started = true;
    page_status("started", "");

    if (o.automation) {
        // Time moves only by command; the frames keep the last picture up and the input read.
        emscripten_set_main_loop(
            [] {
                engine::Window::PumpEvents();
                engine::Window::Present();
                AfterFrame();
            },
            0, 0);
    } else {
        engine::RunWindowLoop([] {
            AfterFrame();
            // "确定" under "退出游戏?": the page leaves the game.
            if (!QuitRequest::Instance().Pending()) return true;
            page_status("quit", "");
            return false;
        });
    }
}

// The first package holds what the hall of a fresh record shows; a saved record may
// wear any skin there, so it starts once the rest is in (on a later visit the
// service worker has it at once).
void StartWithItsFiles(void*) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(kDataDir) / engine::PlayerPrefs::kFileName, ec)) {
        page_status("loading", "the rest of the assets");
        page_after_rest();
    } else {
        Start(nullptr);
    }
}

// The page's query string as command-line words: "?automation&seed=3" is
// --automation --seed 3. Share links and ad platforms add parameters of their
// own (utm_source, fbclid...): only the ones the page knows are taken, the
// names of the rest go to `ignored`.
std::vector<std::string> PageArguments(const std::string& query, std::vector<std::string>& ignored) {
    static const char* const kKnown[] = {"automation",    "seed",  "no-debug-overlay",
                                         "debug-overlay", "quiet", "verbose"};
    std::vector<std::string> args;
    size_t pos = query.empty() || query[0] != '?' ? 0 : 1;
    while (pos < query.size()) {
        size_t end = query.find('&', pos);
        std::string part = query.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? query.size() : end + 1;
        if (part.empty()) continue;
        size_t eq = part.find('=');
        const std::string name = part.substr(0, eq);
        if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
            ignored.push_back(name);
            continue;
        }
        args.push_back("--" + name);
        if (eq != std::string::npos) args.push_back(part.substr(eq + 1));
    }
    return args;
}

}  // namespace

extern "C" {

// This tab may play: the saved files are read now, after any other tab has written its own.
EMSCRIPTEN_KEEPALIVE void stackgame_claimed() {
    page_status("loading", "saved games");
    engine::web::MountPersistent(kDataDir, StartWithItsFiles, nullptr);
}

EMSCRIPTEN_KEEPALIVE void stackgame_rest_in() {
    Start(nullptr);
}

// Another tab takes over: the frames stop and what is pending is written; the
// page hands over once the browser's storage has it (Module.stackgameStore.whenIdle).
EMSCRIPTEN_KEEPALIVE void stackgame_stop() {
    Page& p = ThePage();
    if (p.stopped) return;
    p.stopped = true;
    if (p.started) {
        emscripten_cancel_main_loop();
        engine::AudioDevice::Shutdown();
    }
    engine::PlayerPrefs::Close();
    page_status("stopped", "");
}

// One automation line in, its one-line answer out (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* stackgame_command(const char* line) {
    static std::string answer;
    Page& p = ThePage();
    if (p.stopped) {
        answer = Automation::Json{{"ok", false}, {"error", "the game plays in another tab"}}.dump();
    } else if (p.automation) {
        answer = p.automation->HandleLine(line ? line : "");
    } else {
        const std::string why = p.failure.empty() ? "the game is still loading" : p.failure;
        answer = Automation::Json{{"ok", false}, {"error", why}}.dump();
    }
    return answer.c_str();
}

// The browser's back gesture, as the back key.
EMSCRIPTEN_KEEPALIVE void stackgame_back() {
    if (ThePage().started) BackKey::Press();
}

}  // extern "C"

int main() {
    static char query[4096];
    page_query(query, sizeof query);
    std::vector<std::string> ignored;
    ParsedOptions parsed = ParseOptions(PageArguments(query, ignored));
    if (!ignored.empty()) {
        std::string names;
        for (const std::string& n : ignored) names += (names.empty() ? "" : ", ") + n;
        if (names.size() > 200) names = names.substr(0, 200) + "...";  // the address is anyone's text
        std::printf("stackgame: the address's parameters the page does not use are ignored: %s\n",
                    names.c_str());
    }
    if (!parsed.ok()) {
        Fail(parsed.error, "options");
        return 0;
    }
    const RunMode mode = ModeOf(parsed.options);
    if (mode != RunMode::Window && mode != RunMode::WindowAutomation) {
        Fail("the page plays in a window, with or without automation", "options");
        return 0;
    }
    ThePage().options = parsed.options;
    page_claim();
    return 0;
}
