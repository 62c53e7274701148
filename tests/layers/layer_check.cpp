/*
 * Turns the text of the layer list into a table of permitted folders and holds the includes of the
 * source tree against it. Check drives the work: for each source file it finds the layer, reads
 * the includes line by line, resolves each to a file on disk and compares that file's layer with
 * the permitted ones. Problems are collected as message strings and don't stop the run. Errors
 * found while parsing travel in the Rules and come out first.
 */
#include "layers/layer_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace layers {

namespace {

// Strips carriage returns too, so a list with Windows line ends parses alike. A blank string
// returns early, because substr with npos as its start would throw.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string Location(int number) {
    return std::string(kRulesPath) + ":" + std::to_string(number);
}

// Compares the extension exactly, case included; files with another extension are not scanned.
bool IsSource(const fs::path& p) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".inc", ".ipp"};
    return kExtensions.count(p.extension().string()) > 0;
}

// The set is sorted, so names come out alphabetically: a line "net: engine core" is reported as
// "core engine".
std::string Joined(const std::set<std::string>& names) {
    if (names.empty()) return "nothing";
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

}  // namespace

// A line that can't be used is recorded as an error and skipped, and parsing goes on, so one run
// reports all the bad lines.
Rules ParseRules(const std::string& text) {
    Rules rules;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        std::string line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        size_t colon = line.find(':');
        std::string folder = Trim(line.substr(0, colon));
        if (colon == std::string::npos || folder.empty() || folder.find(' ') != std::string::npos) {
            rules.errors.push_back(Location(number) + ": not \"folder: folders it may include\"");
            continue;
        }
        // The first line for a folder stands; the names on a repeated one are not read.
        if (rules.folders.count(folder)) {
            rules.errors.push_back(Location(number) + ": " + folder + " has a line already (" +
                                   Location(rules.folders[folder].number) + ")");
            continue;
        }
        Rules::Line entry;
        entry.number = number;
        entry.text = line;
        std::istringstream names(line.substr(colon + 1));
        for (std::string name; names >> name;) {
            // Naming itself changes nothing, as Check lets a folder include its own files anyway.
            if (name == folder) continue;
            // Folders are entered only once their line is done, so this finds earlier lines only.
            // The name is still permitted below, which keeps one mistake in the list from also
            // being reported at each include that relies on it.
            if (!rules.folders.count(name))
                rules.errors.push_back(Location(number) + ": " + folder + " names " + name +
                                       ", which has no line above it");
            entry.mayInclude.insert(name);
        }
        rules.folders[folder] = entry;
    }
    return rules;
}

// For example "src/net/N.h" gives "net", "src/main.cpp" gives "main.cpp" and "tests/a.cpp" gives
// an empty string.
std::string LayerOf(const fs::path& relative) {
    auto it = relative.begin();
    if (it == relative.end()) return "";
    std::string top = it->string();
    if (top == "engine") return "engine";
    if (top != "src" || ++it == relative.end()) return "";
    std::string second = it->string();
    return second;  // a folder under src/, or a file directly in it
}

std::vector<Include> ReadIncludes(const fs::path& file) {
    // Group 1 is the opening quote or bracket, group 2 the target. The anchor at the line's start
    // allows only blanks before '#', which keeps out includes behind "//".
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (std::regex_search(line, m, kInclude)) out.push_back({number, m[2].str(), m[1].str() == "\""});
    }
    return out;
}

std::optional<fs::path> Resolve(const fs::path& root, const fs::path& from, const Include& include) {
    std::vector<fs::path> candidates;
    // Normalising joins the parts: "../../game/G.h" from "src/core/sub/C.cpp" becomes
    // "src/game/G.h", so a relative path can't hide the folder it reaches.
    if (include.quoted) candidates.push_back(from.parent_path() / include.target);
    candidates.push_back(fs::path("src") / include.target);
    candidates.push_back(fs::path(include.target));
    for (const fs::path& c : candidates) {
        fs::path normal = c.lexically_normal();
        if (normal.empty() || *normal.begin() == "..") continue;  // outside the tree
        std::error_code ec;
        if (fs::is_regular_file(root / normal, ec)) return normal;
    }
    return std::nullopt;
}

std::vector<std::string> Check(const fs::path& root, const Rules& rules) {
    std::vector<std::string> messages = rules.errors;
    std::vector<fs::path> files;
    for (const char* top : {"engine", "src"}) {
        std::error_code ec;
        // A missing top folder is skipped, as the recursive iterator would throw on it.
        if (!fs::is_directory(root / top, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && IsSource(entry.path()))
                files.push_back(fs::relative(entry.path(), root));
    }
    // Directory iteration has no fixed order; sorting makes the messages come out the same on each
    // run.
    std::sort(files.begin(), files.end());
    std::set<std::string> unlisted;
    for (const fs::path& file : files) {
        const std::string layer = LayerOf(file);
        auto rule = rules.folders.find(layer);
        if (rule == rules.folders.end()) {
            // Only the first file of an unlisted folder is reported, and none of that folder's
            // includes are checked.
            if (unlisted.insert(layer).second)
                messages.push_back(file.string() + ": " + layer + " has no line in " + kRulesPath);
            continue;
        }
        for (const Include& include : ReadIncludes(root / file)) {
            std::optional<fs::path> target = Resolve(root, file, include);
            if (!target) continue;
            const std::string to = LayerOf(*target);
            // An empty layer means a project file outside engine/ and src/, which the list doesn't
            // govern.
            if (to.empty() || to == layer || rule->second.mayInclude.count(to)) continue;
            messages.push_back(file.string() + ":" + std::to_string(include.line) + ": includes \"" +
                               include.target + "\" of " + to + ", but " + layer + " may include " +
                               Joined(rule->second.mayInclude) + " (" + Location(rule->second.number) + ")");
        }
    }
    return messages;
}

}  // namespace layers
