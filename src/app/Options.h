#pragma once
// The command line: every option in one struct, parsed and checked before
// anything starts, and the run mode the options ask for.
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<long> frames;
    std::string dataDir;  // empty: the default data folder
    std::string assets;   // empty: the assets beside the binary or the source tree's
    std::optional<unsigned> seed;
    bool automation = false;
    bool autoplay = false;
    std::optional<int> matches;
    bool quiet = false;
    bool verbose = false;
    bool uiDemo = false;
    std::string demo;  // a demo canvas by name (app/Demos.h); empty: the game
    bool devKeys = false;
    std::string screenshot;
    int width = 540, height = 960;
#ifdef NDEBUG
    bool debugOverlay = false;
#else
    bool debugOverlay = true;
#endif
};

// How the frames are driven.
enum class RunMode {
    Window,              // the window on the wall clock, optionally for --frames N
    WindowAutomation,    // the window, answering automation commands
    Screenshot,          // N fixed frames offscreen, the last one written as a PNG
    HeadlessFrames,      // N fixed frames with no window
    HeadlessAutomation,  // automation with no window; time moves only on command
    Matches,             // whole matches with no window, one line each
};

struct ParsedOptions {
    Options options;
    // Set when the command line is refused; the program prints it with the usage and exits 2.
    std::string error;
    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name. The first problem (or --help)
// ends the parse, so what comes after it is not looked at.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

RunMode ModeOf(const Options& o);
// A window is made (on screen or offscreen) in this mode.
bool NeedsWindow(RunMode mode);

// The --help text.
const char* Usage();
