/*
 * Turns the argument list into one Options struct, or into the first reason to refuse it.
 * ParseOptions walks the arguments once, checking each value as it goes, and hands the struct to
 * CheckCombination only at the end, so the combination rules do not depend on the order of the
 * options. ModeOf then picks the run mode and relies on those rules having held: a run that ends
 * up as HeadlessFrames or Screenshot is sure to have a frame count.
 */
#include "app/Options.h"

#include "app/Demos.h"

namespace {

// Written by hand apart from the parser, so an option added to ParseOptions appears in the help
// only when its line is added here too.
const char* kUsage =
    "usage: stackgame [options]\n"
    "  --headless          run with no window\n"
    "  --frames N          run N frames (of 1/60 s when headless), then exit 0\n"
    "  --screenshot FILE   render --frames N frames offscreen and write the last one as a PNG\n"
    "  --size WxH          window or screenshot size in pixels (default 540x960)\n"
    "  --debug-overlay     show frame rate, memory and version (on by default in debug builds)\n"
    "  --no-debug-overlay  hide it\n"
    "  --data-dir DIR      where the preference store lives (default: ~/.local/share/stackgame)\n"
    "  --assets DIR        asset root holding Resources/ (default: the assets beside the binary,\n"
    "                      or the source tree's assets)\n"
    "  --seed S            seed for all game randomness\n"
    "  --matches N         with --headless: play N whole matches, one line each, then a summary\n"
    "  --automation        read JSON-line commands on standard input, answer one line each\n"
    "  --autoplay          play match after match by itself (the player's seat aims like a bot),\n"
    "                      in the window, with --screenshot, or with --headless --frames N\n"
    "  --quiet             no log lines on standard error\n"
    "  --verbose           every log line on standard error, information and detail included\n"
    "  --ui-demo           show the UI toolkit's test canvas instead of the game\n"
    "  --demo NAME         show a demo of the debug tools instead of the game: widgets,\n"
    "                      statemachine, ...\n"
    "  --dev-keys          turn on the development keys (on by default in debug builds)\n"
    "  --help              this text\n";

// A whole, non-negative decimal number and nothing else.
bool ParseNumber(const std::string& text, long& out) {
    // std::stol throws on text with no number and on one too large for a long; both become false.
    // It also stops quietly at the first foreign character, which the length check catches: "12x"
    // uses 2 of 3 characters. `out` is written only on success.
    try {
        size_t used = 0;
        long v = std::stol(text, &used);
        if (used != text.size() || v < 0) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

bool ParseSize(const std::string& text, int& w, int& h) {
    // The split is at the first x: "540x960" gives "540" and "960", while "540x960x2" leaves
    // "960x2", which ParseNumber refuses.
    size_t x = text.find('x');
    long a, b;
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), a) || !ParseNumber(text.substr(x + 1), b))
        return false;
    // Both limits are allowed values. Checking them as long values first means the casts to int
    // below cannot lose anything.
    if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

std::string DemoNames() {
    std::string out;
    for (const std::string& n : Demos::Names()) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The options that make sense only together, or not at all together.
std::string CheckCombination(const Options& o) {
    // The first broken rule gives the message, and an empty string means the options are accepted.
    // `frames` is tested for being given, not for its value, so --frames 0 satisfies the rules
    // that ask for it.
    if (!o.screenshot.empty() && !o.frames) return "--screenshot needs --frames N";
    if (!o.screenshot.empty() && o.automation) return "--screenshot and --automation do not mix";
    // The match runner plays the game root's matches; the UI demo has none.
    if (o.matches && (!o.headless || o.automation || !o.screenshot.empty() || o.uiDemo))
        return "--matches runs alone with --headless";
    if (o.autoplay && (o.automation || o.matches || o.uiDemo))
        return "--autoplay does not mix with --automation, --matches or --ui-demo";
    // A demo has no matches to play.
    if (!o.demo.empty() && (o.uiDemo || o.matches || o.autoplay))
        return "--demo does not mix with --ui-demo, --matches or --autoplay";
    // A headless run must be told what drives it. A screenshot is left out here because the first
    // rule already made it bring a frame count.
    if (o.headless && o.screenshot.empty() && !o.frames && !o.automation && !o.matches)
        return "--headless needs --frames N, --matches N or --automation";
    return {};
}

}  // namespace

const char* Usage() {
    return kUsage;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one that starts with dashes, and moves `i` on
        // so the loop does not read it as an option. It returns false when the arguments have run
        // out.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        auto fail = [&](std::string message) {
            r.error = std::move(message);
            return r;
        };
        std::string v;
        long n = 0;
        // Returns with no error and without the combination check, so the help is shown whatever
        // came before it. A bad argument ahead of --help still ends the parse first.
        if (a == "--help" || a == "-h") {
            o.help = true;
            return r;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--automation") {
            o.automation = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--ui-demo") {
            o.uiDemo = true;
        } else if (a == "--demo") {
            if (!value(o.demo) || o.demo.empty()) return fail("--demo needs a name: " + DemoNames());
            // Names are looked up during the parse, so a demo has to be in the list by then to be
            // accepted.
            if (!Demos::Find(o.demo))
                return fail("unknown demo '" + o.demo + "'; the demos are " + DemoNames());
        } else if (a == "--dev-keys") {
            o.devKeys = true;
        } else if (a == "--debug-overlay") {
            o.debugOverlay = true;
        } else if (a == "--no-debug-overlay") {
            // Both overlay switches write the same field, so the last one given wins.
            o.debugOverlay = false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file name");
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return fail("--size needs WIDTHxHEIGHT, e.g. 540x960");
        } else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, n)) return fail("--frames needs a whole number");
            o.frames = n;
        } else if (a == "--matches") {
            // The upper limit keeps the count within an int for the cast below, and the lower one
            // means a set `matches` is never zero.
            if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 1000000)
                return fail("--matches needs a count from 1");
            o.matches = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, n)) return fail("--seed needs a whole number");
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--assets") {
            if (!value(o.assets) || o.assets.empty()) return fail("--assets needs a folder");
        } else {
            return fail("unknown option " + a);
        }
    }
    r.error = CheckCombination(o);
    return r;
}

RunMode ModeOf(const Options& o) {
    // The order of the tests matters. A screenshot comes first, so adding --headless to it changes
    // nothing here. Matches must be tested before plain headless, since they are accepted only
    // together with --headless and would otherwise run as HeadlessFrames.
    if (!o.screenshot.empty()) return RunMode::Screenshot;
    if (o.automation) return o.headless ? RunMode::HeadlessAutomation : RunMode::WindowAutomation;
    if (o.matches) return RunMode::Matches;
    if (o.headless) return RunMode::HeadlessFrames;
    return RunMode::Window;
}

bool NeedsWindow(RunMode mode) {
    return mode == RunMode::Window || mode == RunMode::WindowAutomation || mode == RunMode::Screenshot;
}
