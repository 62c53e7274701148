// The command line: values, refusals (each with its message), --help's place
// and the run mode each combination asks for.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(OptionsTest, ReadsEveryValue) {
    ParsedOptions p = ParseOptions({"--screenshot", "shot.png", "--frames", "30", "--size", "1080x1920",
                                    "--seed", "7", "--data-dir", "D", "--assets", "A", "--quiet", "--verbose",
                                    "--dev-keys", "--no-debug-overlay", "--ui-demo"});
    // A refused command line stops the test here and prints the parser's message, since the values
    // below would then say nothing useful.
    ASSERT_TRUE(p.ok()) << p.error;
    const Options& o = p.options;
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "D");
    EXPECT_EQ(o.assets, "A");
    // Quiet and verbose are accepted together, and neither one switches the other off.
    EXPECT_TRUE(o.quiet && o.verbose && o.devKeys && o.uiDemo);
    EXPECT_FALSE(o.debugOverlay);
    EXPECT_FALSE(o.help);
}

// A demo brings no run mode of its own. The options around it decide, so one demo can end in a
// screenshot and another be driven headless by automation.
TEST(OptionsTest, ADemoIsChosenByNameAndDrivenLikeTheGame) {
    ParsedOptions p = ParseOptions({"--demo", "widgets", "--screenshot", "w.png", "--frames", "10"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.demo, "widgets");
    EXPECT_EQ(ModeOf(p.options), RunMode::Screenshot);
    p = ParseOptions({"--demo", "statemachine", "--headless", "--automation"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(ModeOf(p.options), RunMode::HeadlessAutomation);
}

TEST(OptionsTest, DefaultsWithNoArguments) {
    ParsedOptions p = ParseOptions({});
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.options.width, 540);
    EXPECT_EQ(p.options.height, 960);
    // Frames and seed must both test as false when not given, so a caller can tell that no limit
    // and no seed were asked for.
    EXPECT_FALSE(p.options.frames);
    EXPECT_FALSE(p.options.seed);
    EXPECT_TRUE(p.options.dataDir.empty() && p.options.assets.empty());
    EXPECT_EQ(ModeOf(p.options), RunMode::Window);
}

// Options take effect in the order given, which also settles opposites: 5 then 9 frames leaves 9,
// and --debug-overlay after --no-debug-overlay turns the overlay back on.
TEST(OptionsTest, TheLastOfARepeatedOptionWins) {
    ParsedOptions p = ParseOptions(
        {"--headless", "--frames", "5", "--frames", "9", "--no-debug-overlay", "--debug-overlay"});
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.options.frames, 9);
    EXPECT_TRUE(p.options.debugOverlay);
}

// An option that takes a value swallows the next argument unseen. Here --headless becomes the
// folder name and never acts as a switch, so the mode stays Window; --frames 3 alone does not take
// the window away.
TEST(OptionsTest, AValueIsTheNextArgumentWhateverItLooksLike) {
    ParsedOptions p = ParseOptions({"--data-dir", "--headless", "--frames", "3"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.dataDir, "--headless");
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(ModeOf(p.options), RunMode::Window);
}

// One command line and the whole message it must give. The message is compared exactly, so a
// change of wording in the parser has to be made in the tables below too.
struct Refusal {
    Args args;
    std::string message;
};

// Cases print as their command line in test listings and failures.
void PrintTo(const Args& args, std::ostream* os) {
    // The space goes before every argument but the first, so an empty last argument, as in
    // --data-dir with "", shows only as a trailing space.
    for (size_t i = 0; i < args.size(); ++i) *os << (i ? " " : "") << args[i];
}
// GoogleTest finds this overload by the namespace of Refusal, so the two must stay together. Args
// is only an alias of a standard vector, which that lookup would not tie to this namespace, hence
// the direct call.
void PrintTo(const Refusal& c, std::ostream* os) {
    PrintTo(c.args, os);
}

// Carries nothing but the parameter. Both tables below, Values and Combinations, run through the
// same test body.
class OptionsRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(OptionsRefusalTest, SaysWhy) {
    ParsedOptions p = ParseOptions(GetParam().args);
    EXPECT_EQ(p.error, GetParam().message);
    EXPECT_FALSE(p.ok());
    // A refusal must not look like a request for help, or a caller that checks help first would
    // hide the error.
    EXPECT_FALSE(p.options.help);
}

// Each line here fails on a single option or its value. The numbers lie outside the accepted
// ranges: a width of 15, a height of 8193, 0 or 1000001 matches. A frame count too large for a
// 64-bit integer is refused, not cut down to fit. Demo names are matched with their case, so
// Widgets is unknown, and three messages spell out both known names.
INSTANTIATE_TEST_SUITE_P(
    Values, OptionsRefusalTest,
    ::testing::Values(
        Refusal{{"--bogus"}, "unknown option --bogus"}, Refusal{{"frames"}, "unknown option frames"},
        Refusal{{"--headless", "--frames", "nope"}, "--frames needs a whole number"},
        Refusal{{"--headless", "--frames", "-1"}, "--frames needs a whole number"},
        Refusal{{"--headless", "--frames", "12x"}, "--frames needs a whole number"},
        Refusal{{"--headless", "--frames", "99999999999999999999999"}, "--frames needs a whole number"},
        Refusal{{"--headless", "--frames"}, "--frames needs a whole number"},
        Refusal{{"--size", "12"}, "--size needs WIDTHxHEIGHT, e.g. 540x960"},
        Refusal{{"--size", "15x960"}, "--size needs WIDTHxHEIGHT, e.g. 540x960"},
        Refusal{{"--size", "540x8193"}, "--size needs WIDTHxHEIGHT, e.g. 540x960"},
        Refusal{{"--size", "540x"}, "--size needs WIDTHxHEIGHT, e.g. 540x960"},
        Refusal{{"--headless", "--matches", "0"}, "--matches needs a count from 1"},
        Refusal{{"--headless", "--matches", "1000001"}, "--matches needs a count from 1"},
        Refusal{{"--seed", "1.5"}, "--seed needs a whole number"},
        Refusal{{"--screenshot"}, "--screenshot needs a file name"},
        Refusal{{"--screenshot", ""}, "--screenshot needs a file name"},
        Refusal{{"--data-dir", ""}, "--data-dir needs a folder"},
        Refusal{{"--assets"}, "--assets needs a folder"},
        Refusal{{"--demo"}, "--demo needs a name: statemachine, widgets"},
        Refusal{{"--demo", "nope"}, "unknown demo 'nope'; the demos are statemachine, widgets"},
        Refusal{{"--demo", "Widgets"}, "unknown demo 'Widgets'; the demos are statemachine, widgets"}));

// Here each option is fine by itself and the mix, or a missing partner, is refused. The exact
// message also fixes which rule speaks when --matches meets another option: with --ui-demo it is
// the --matches rule, with --demo it is the --demo rule. Autoplay gives a headless run no end, so
// --headless --autoplay still lacks a frame count.
INSTANTIATE_TEST_SUITE_P(
    Combinations, OptionsRefusalTest,
    ::testing::Values(
        Refusal{{"--screenshot", "x.png"}, "--screenshot needs --frames N"},
        Refusal{{"--screenshot", "x.png", "--frames", "1", "--automation"},
                "--screenshot and --automation do not mix"},
        Refusal{{"--matches", "2"}, "--matches runs alone with --headless"},
        Refusal{{"--headless", "--matches", "2", "--automation"}, "--matches runs alone with --headless"},
        Refusal{{"--headless", "--matches", "2", "--screenshot", "x", "--frames", "1"},
                "--matches runs alone with --headless"},
        // The UI demo has no game root to play matches on.
        Refusal{{"--headless", "--matches", "2", "--ui-demo"}, "--matches runs alone with --headless"},
        Refusal{{"--autoplay", "--automation"},
                "--autoplay does not mix with --automation, --matches or --ui-demo"},
        Refusal{{"--autoplay", "--ui-demo"},
                "--autoplay does not mix with --automation, --matches or --ui-demo"},
        Refusal{{"--demo", "widgets", "--ui-demo"},
                "--demo does not mix with --ui-demo, --matches or --autoplay"},
        Refusal{{"--demo", "widgets", "--autoplay"},
                "--demo does not mix with --ui-demo, --matches or --autoplay"},
        Refusal{{"--demo", "statemachine", "--headless", "--matches", "1"},
                "--demo does not mix with --ui-demo, --matches or --autoplay"},
        Refusal{{"--headless"}, "--headless needs --frames N, --matches N or --automation"},
        Refusal{{"--headless", "--autoplay"}, "--headless needs --frames N, --matches N or --automation"}));

// Parsing stops at the help option, so --bogus after it is not looked at. The checks on
// combinations are skipped as well: --headless alone is refused for want of --frames, yet
// --headless --help passes.
TEST(OptionsTest, HelpEndsTheParseWhereItStands) {
    for (const Args& args :
         {Args{"--help"}, Args{"-h"}, Args{"--help", "--bogus"}, Args{"--headless", "--help"}}) {
        ParsedOptions p = ParseOptions(args);
        EXPECT_TRUE(p.options.help) << args.back();
        EXPECT_TRUE(p.ok()) << p.error;
    }
    // A problem before it is still a problem.
    ParsedOptions p = ParseOptions({"--bogus", "--help"});
    // The parse ends at the first problem too, so the --help behind --bogus is not reached.
    EXPECT_FALSE(p.options.help);
    EXPECT_EQ(p.error, "unknown option --bogus");
}

// The names are searched as plain text together with their placeholders, so the usage must write
// them with the same single space, as in --size WxH. The list is kept by hand: a new option is not
// covered until it is added here.
TEST(OptionsTest, UsageNamesEveryOption) {
    const std::string usage = Usage();
    for (const char* option :
         {"--headless", "--frames N", "--screenshot FILE", "--size WxH", "--debug-overlay",
          "--no-debug-overlay", "--data-dir DIR", "--assets DIR", "--seed S", "--matches N", "--automation",
          "--autoplay", "--quiet", "--verbose", "--ui-demo", "--demo NAME", "--dev-keys", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The expected mode and, apart from it, whether that mode needs a window.
struct ModeCase {
    Args args;
    RunMode mode;
    bool window;
};

// An empty command line would print as nothing and leave its case without a readable label; the
// call below then adds no text to it.
void PrintTo(const ModeCase& c, std::ostream* os) {
    if (c.args.empty()) *os << "no options";
    PrintTo(c.args, os);
}

class RunModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RunModeTest, FollowsTheOptions) {
    ParsedOptions p = ParseOptions(GetParam().args);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(ModeOf(p.options), GetParam().mode);
    // The window question is asked of the mode, not of the options, so rows that share a mode must
    // also share this value.
    EXPECT_EQ(NeedsWindow(ModeOf(p.options)), GetParam().window);
}

// Each pair of rows shows what a single option changes. Adding --headless to --automation or to
// --frames 3 picks the headless mode, while --autoplay leaves the mode as it was. A screenshot
// comes before all of these, so neither --headless, --frames nor --ui-demo changes its mode, and
// it needs a window even with --headless.
INSTANTIATE_TEST_SUITE_P(
    Modes, RunModeTest,
    ::testing::Values(
        ModeCase{{}, RunMode::Window, true}, ModeCase{{"--frames", "120"}, RunMode::Window, true},
        ModeCase{{"--autoplay"}, RunMode::Window, true},
        ModeCase{{"--automation"}, RunMode::WindowAutomation, true},
        ModeCase{{"--headless", "--automation"}, RunMode::HeadlessAutomation, false},
        ModeCase{{"--headless", "--frames", "3"}, RunMode::HeadlessFrames, false},
        ModeCase{{"--headless", "--frames", "3", "--autoplay"}, RunMode::HeadlessFrames, false},
        ModeCase{{"--headless", "--matches", "3"}, RunMode::Matches, false},
        ModeCase{{"--screenshot", "f.png", "--frames", "3"}, RunMode::Screenshot, true},
        // A screenshot renders offscreen whether or not --headless is given.
        ModeCase{{"--screenshot", "f.png", "--frames", "3", "--headless"}, RunMode::Screenshot, true},
        ModeCase{{"--ui-demo", "--screenshot", "f.png", "--frames", "3"}, RunMode::Screenshot, true}));

}  // namespace
