#pragma once
// Reads the layer list (src/layers.txt) and every include of engine/ and src/, and names each
// include that points at a folder its own folder may not include.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layers {

namespace fs = std::filesystem;

inline constexpr const char* kRulesPath = "src/layers.txt";

struct Rules {
    struct Line {
        int number = 0;
        std::set<std::string> mayInclude;
        std::string text;  // as written, for the messages
    };
    std::map<std::string, Line> folders;
    // Lines that say nothing a check can use, and lists that point up.
    std::vector<std::string> errors;
};

// "folder: below below ...", one folder a line, bottom to top; '#' starts a comment. A folder may
// name only folders on earlier lines, which keeps the order free of circles.
Rules ParseRules(const std::string& text);

// The layer a path (relative to the source root) belongs to: "engine" for engine/, the folder
// under src/, the file's own name for a file directly in src/; empty for any other path.
std::string LayerOf(const fs::path& relative);

struct Include {
    int line = 0;
    std::string target;
    bool quoted = false;
};
std::vector<Include> ReadIncludes(const fs::path& file);

// The project file an include names, relative to the root, resolved as the build does: a quoted
// one beside its file first, then under src/ and the root; an angled one under src/ and the root.
// None for a header that is not the project's (a system or library header).
std::optional<fs::path> Resolve(const fs::path& root, const fs::path& from, const Include& include);

// One message per include against the list ("file:line: ..."), per folder without a line, and
// per error in the list itself; empty when the tree keeps its layers.
std::vector<std::string> Check(const fs::path& root, const Rules& rules);

}  // namespace layers
