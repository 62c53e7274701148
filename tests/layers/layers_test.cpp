// The source tree keeps the layer order of src/layers.txt, and the check that says so finds an
// include that points up or sideways in any of the forms an include can take.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layers/layer_check.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, which the first test below turns into a
// failure of its own.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Puts one message on a line, for a readable failure text.
std::string Lines(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& m : messages) out += m + "\n";
    return out;
}

TEST(Layers, TheSourceTreeKeepsTheOrderOfItsList) {
    // The root comes from the build as a macro, so the test doesn't depend on the directory it is
    // started in.
    const fs::path root = STACKGAME_SOURCE_DIR;
    const std::string text = ReadText(root / layers::kRulesPath);
    // Stops here when the list is missing or empty; otherwise each folder would be reported as
    // having no line, hiding the real cause.
    ASSERT_FALSE(text.empty()) << "no " << layers::kRulesPath;
    std::vector<std::string> messages = layers::Check(root, layers::ParseRules(text));
    EXPECT_TRUE(messages.empty()) << "includes against " << layers::kRulesPath << ":\n" << Lines(messages);
}

// The real tree read against a list with one permission taken away: the check must see the real
// includes it then refuses (a scanner that read nothing would pass the test above).
TEST(Layers, TheRealTreeBreaksAListThatTakesAPermissionAway) {
    const fs::path root = STACKGAME_SOURCE_DIR;
    layers::Rules rules = layers::ParseRules(ReadText(root / layers::kRulesPath));
    // The subscript below would quietly create a line for a missing folder, so its presence is
    // checked first.
    ASSERT_TRUE(rules.folders.count("screens"));
    rules.folders["screens"].mayInclude.erase("game");
    std::vector<std::string> messages = layers::Check(root, rules);
    // Needs at least one real include from screens to game, which proves that files were found,
    // read and resolved.
    ASSERT_FALSE(messages.empty());
    for (const std::string& m : messages) {
        // rfind with position 0 matches only at the start, so this is a prefix test: no folder
        // other than screens may be affected by the change.
        EXPECT_EQ(m.rfind("src/screens/", 0), 0u) << m;
        EXPECT_NE(m.find("\" of game, but screens may include"), std::string::npos) << m;
    }
}

// A small source tree and its list, written out as text, with the full set of messages expected
// from it.
struct TreeCase {
    const char* name;
    const char* rules;
    std::map<std::string, std::string> files;  // path under the root: text
    std::vector<std::string> expected;         // the messages, in order
};

// Shared by most cases, whose messages cite its line numbers: engine is 1, core 2, net 3, platform
// 4 and game 5. Since net and platform don't name each other, an include between them is sideways.
constexpr const char* kThree =
    "engine:\n"
    "core: engine\n"
    "net: engine core\n"
    "platform: engine core\n"
    "game: engine core net platform\n";

// Targets are often empty files because Resolve only needs them to exist. That is also why
// <net/if.h> passes: the folder net is there, but no such file is. In the last case the repeated
// core line is skipped before its names are read, so game, which has no line, brings no third
// message.
const std::vector<TreeCase> kTreeCases = {
    {"DownIsAllowed",
     kThree,
     {{"engine/E.h", "#pragma once\n"},
      {"src/core/C.h", "#include \"engine/E.h\"\n"},
      {"src/game/G.cpp", "#include \"core/C.h\"\n#include \"net/N.h\"\n#include \"G.h\"\n"},
      {"src/game/G.h", ""},
      {"src/net/N.h", "#include \"core/C.h\"\n"}},
     {}},
    {"UpIsRefusedWithFileLineAndRule",
     kThree,
     {{"src/core/C.cpp", "#include \"core/C.h\"\n\n#include \"game/G.h\"\n"},
      {"src/core/C.h", ""},
      {"src/game/G.h", ""}},
     {"src/core/C.cpp:3: includes \"game/G.h\" of game, but core may include engine "
      "(src/layers.txt:2)"}},
    {"SidewaysIsRefused",
     kThree,
     {{"src/net/N.cpp", "#include \"platform/P.h\"\n"}, {"src/platform/P.h", ""}},
     {"src/net/N.cpp:1: includes \"platform/P.h\" of platform, but net may include core engine "
      "(src/layers.txt:3)"}},
    {"ARelativePathUpIsRefused",
     kThree,
     {{"src/core/sub/C.cpp", "#include \"../../game/G.h\"\n"}, {"src/game/G.h", ""}},
     {"src/core/sub/C.cpp:1: includes \"../../game/G.h\" of game, but core may include engine "
      "(src/layers.txt:2)"}},
    {"AngleBracketsCountToo",
     kThree,
     {{"src/core/C.cpp", "  #  include <game/G.h>\n"}, {"src/game/G.h", ""}},
     {"src/core/C.cpp:1: includes \"game/G.h\" of game, but core may include engine "
      "(src/layers.txt:2)"}},
    {"ASystemHeaderNamedLikeAFolderIsNotOurs",
     kThree,
     {{"src/core/C.cpp", "#include <net/if.h>\n#include <string>\n"}, {"src/net/N.h", ""}},
     {}},
    {"ACommentedIncludeIsNotAnInclude",
     kThree,
     {{"src/core/C.cpp", "// #include \"game/G.h\"\n"}, {"src/game/G.h", ""}},
     {}},
    {"TheEngineIncludesNothingOfTheGame",
     kThree,
     {{"engine/render/R.cpp", "#include \"core/C.h\"\n"}, {"src/core/C.h", ""}},
     {"engine/render/R.cpp:1: includes \"core/C.h\" of core, but engine may include nothing "
      "(src/layers.txt:1)"}},
    {"AFolderWithoutALineIsNamed",
     kThree,
     {{"src/party/A.cpp", "#include \"core/C.h\"\n"}, {"src/party/B.cpp", ""}, {"src/core/C.h", ""}},
     {"src/party/A.cpp: party has no line in src/layers.txt"}},
    {"AFileDirectlyInSrcHasALineOfItsOwn",
     "engine:\ncore: engine\ngame: engine core\nmain.cpp: engine core\n",
     {{"src/main.cpp", "#include \"core/C.h\"\n#include \"game/G.h\"\n"},
      {"src/core/C.h", ""},
      {"src/game/G.h", ""}},
     {"src/main.cpp:2: includes \"game/G.h\" of game, but main.cpp may include core engine "
      "(src/layers.txt:4)"}},
    {"AListThatPointsUpIsRefused",
     "engine:\n# the game first, by mistake\ngame: engine core\ncore: engine\n",
     {},
     {"src/layers.txt:3: game names core, which has no line above it"}},
    {"ALineWithoutAFolderIsRefused",
     "engine:\ncore engine\ncore: engine\ncore: engine game\n",
     {},
     {"src/layers.txt:2: not \"folder: folders it may include\"",
      "src/layers.txt:4: core has a line already (src/layers.txt:3)"}},
};

class LayerTreeTest : public ::testing::TestWithParam<TreeCase> {};

// Compares the whole vector, so an extra message, a missing one or a different order fails as well
// as a wrong text.
TEST_P(LayerTreeTest, ReportsExactlyTheIncludesAgainstTheList) {
    const TreeCase& c = GetParam();
    testsupport::ScratchDir dir("layers");
    // With an empty path the files below would be written relative to the working directory.
    ASSERT_FALSE(dir.path().empty());
    for (const auto& [path, text] : c.files) {
        fs::create_directories((dir.path() / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Check reads it.
        std::ofstream(dir.path() / path) << text;
    }
    // Where a case has no files, neither top folder exists and only the errors of the list itself
    // remain.
    EXPECT_EQ(layers::Check(dir.path(), layers::ParseRules(c.rules)), c.expected);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Trees, LayerTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
