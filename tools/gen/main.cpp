// The content generator: draws the game's textures and synthesises its sound
// effects into the build tree, from what the configuration records name.
//
//   stackgame_gen --assets <dir holding Resources/> --out <generated dir>
//
// Writes <out>/Resources/Game/... and, last, <out>/content-manifest.txt with
// one written file per line; files an earlier run wrote that this run did not
// are removed. Output is the same on every run.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "Gen.h"

namespace fs = std::filesystem;

namespace gen {

// Turns a name below Resources/Game into a full path in the output tree, making its parent folder
// on the way, so callers can open the file at once.
std::string Output::Path(const std::string& rel) {
    fs::path p = fs::path(out_) / "Resources" / "Game" / rel;
    std::error_code ec;
    fs::create_directories(p.parent_path(),
                           ec);  // the parts race to make shared folders: only the result counts
    if (!fs::is_directory(p.parent_path(), ec))
        throw GenError("cannot make the folder " + p.parent_path().string());
    return p.string();
}

// Parts call this from their own threads, so the shared list changes only under the lock. The
// order of entries depends on thread timing.
void Output::Record(const std::string& rel) {
    std::lock_guard lock(m_);
    written_.push_back("Resources/Game/" + rel);
}

// The file is recorded only after the write succeeded, so a failed picture never reaches the
// manifest.
void Output::Png(const std::string& rel, const Image& img, bool dither) {
    std::string error;
    if (!WritePng(Path(rel), img, error, dither)) throw GenError(rel + ": " + error);
    Record(rel);
}

// Writes to a .tmp neighbour and renames it over the real name, so a write that stops halfway
// leaves the earlier file as it was. The inner braces close the stream before the rename.
void Output::Bytes(const std::string& rel, const std::vector<uint8_t>& data) {
    std::string file = Path(rel), tmp = file + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!f) throw GenError(rel + ": cannot write " + tmp);
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) throw GenError(rel + ": cannot write " + file);
    Record(rel);
}

void Output::Text(const std::string& rel, const std::string& text) {
    Bytes(rel, std::vector<uint8_t>(text.begin(), text.end()));
}

// Returns a copy made under the lock, so the caller can walk it without holding the mutex.
std::vector<std::string> Output::Written() {
    std::lock_guard lock(m_);
    return written_;
}

Json Output::ReadAssetJson(const std::string& rel) const {
    fs::path p = fs::path(assets_) / "Resources" / "Game" / rel;
    std::ifstream in(p, std::ios::binary);
    if (!in) throw GenError("cannot read " + p.string());
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        // The last two arguments make bad JSON throw, which the catch below rewords with the
        // file's path, and let the records contain comments.
        return Json::parse(ss.str(), nullptr, true, true);
    } catch (const Json::exception& e) {
        throw GenError(p.string() + ": " + e.what());
    }
}

// With the error code passed in, a lookup that fails counts as "not there" instead of throwing.
bool Output::AssetExists(const std::string& rel) const {
    std::error_code ec;
    return fs::is_regular_file(fs::path(assets_) / "Resources" / "Game" / rel, ec);
}

// Cuts everything up to and including the marker: "Resources/Game/UI/a.png" gives "UI/a.png". A
// path without the marker is taken as already relative. Empty results, a leading slash and any
// ".." are refused, even inside a name such as "a..b".
std::string BelowGame(const std::string& resourcePath) {
    const std::string marker = "Resources/Game/";
    size_t at = resourcePath.find(marker);
    std::string rel = at == std::string::npos ? resourcePath : resourcePath.substr(at + marker.size());
    if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos)
        throw GenError("refused resource path '" + resourcePath + "'");
    return rel;
}

RGBA CandyColour(int i) {
    static const char* kColours[] = {"#FF6B5A", "#3FA9F5", "#4CC36A", "#FFC531", "#FF8A3D",
                                     "#A77BF3", "#FF7BB0", "#2EC4B6", "#7BD3F7", "#F25F5C"};
    constexpr int n = sizeof kColours / sizeof kColours[0];
    // The double modulo wraps negative indexes too: with 10 colours, 10 gives 0, and -1 gives (-1
    // + 10) % 10 = 9, the last one.
    return Hex(kColours[((i % n) + n) % n]);
}

}  // namespace gen

int main(int argc, char** argv) {
    std::string assets, out;
    // Arguments are read in pairs; an unknown pair is skipped, and so is a last option with no
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--assets")
            assets = argv[i + 1];
        else if (a == "--out")
            out = argv[i + 1];
    }
    if (assets.empty() || out.empty()) {
        std::fprintf(stderr, "usage: stackgame_gen --assets <dir holding Resources/> --out <dir>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    gen::Output output(assets, out);

    // The parts are independent: run them side by side.
    const std::pair<const char*, std::function<void(gen::Output&)>> parts[] = {
        {"backgrounds", gen::MakeBackgrounds},
        {"brick skins", gen::MakeBrickSkins},
        {"player skins", gen::MakePlayerSkins},
        {"shape icons", gen::MakeShapeIcons},
        {"UI sprites", gen::MakeUISprites},
        {"sounds", gen::MakeSounds},
        {"seat patterns", gen::MakeSeatPatterns},
        {"skin shop sprites", gen::MakeSkinShopSprites},
        {"music", gen::MakeMusic},
        {"promo icons", gen::MakePromoIcons},
        {"app icons", gen::MakeAppIcons},
    };
    // Both vectors get their full size before any thread starts. Each thread then writes only its
    // own slot, which needs no lock as long as nothing resizes them.
    std::vector<std::string> errors(std::size(parts));
    std::vector<double> took(std::size(parts));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(parts); ++i)
        threads.emplace_back([&, i] {
            const auto t0 = std::chrono::steady_clock::now();
            // An exception that left a thread's function would end the whole process, so it is
            // kept as text and reported after the join.
            try {
                parts[i].second(output);
            } catch (const std::exception& e) {
                errors[i] = std::string(parts[i].first) + ": " + e.what();
            }
            took[i] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        });
    // `errors`, `took` and the list of written files are complete only once all threads are
    // joined.
    for (auto& t : threads) t.join();
    bool failed = false;
    for (auto& e : errors)
        if (!e.empty()) {
            std::fprintf(stderr, "stackgame_gen: %s\n", e.c_str());
            failed = true;
        }
    // Leaving here keeps the old manifest, so a failed run removes nothing and the next good run
    // still knows the earlier files.
    if (failed) return 1;

    // Drop what an earlier run made and this one did not (a removed skin, say).
    std::vector<std::string> written = output.Written();
    // The set sorts the names and drops duplicates, which makes the manifest the same whichever
    // thread finished first.
    std::set<std::string> now(written.begin(), written.end());
    const fs::path manifest = fs::path(out) / "content-manifest.txt";
    {
        // The old list must be read before the manifest is truncated below. On a first run the
        // open fails and the loop body never runs.
        std::ifstream old(manifest);
        std::string line;
        while (std::getline(old, line)) {
            // Only lines that start with Resources/Game/ and hold no ".." may lead to a removal,
            // so an edited manifest cannot reach files outside that folder.
            if (line.empty() || now.count(line) || line.find("..") != std::string::npos ||
                line.rfind("Resources/Game/", 0) != 0)
                continue;
            // A file that is already gone is no reason to fail the run, so the result is ignored.
            std::error_code ec;
            fs::remove(fs::path(out) / line, ec);
        }
    }
    {
        std::ofstream m(manifest, std::ios::trunc);
        for (auto& f : now) m << f << '\n';
        if (!m) {
            std::fprintf(stderr, "stackgame_gen: cannot write %s\n", manifest.string().c_str());
            return 1;
        }
    }
    // This is elapsed time for the whole run. The parts overlap, so their own times can add up to
    // more.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string each;
    for (size_t i = 0; i < std::size(parts); ++i)
        each +=
            (i ? ", " : "") + std::string(parts[i].first) + " " + std::to_string(static_cast<int>(took[i]));
    std::printf("stackgame_gen: %zu files in %.0f ms (%s)\n", now.size(), ms, each.c_str());
    return 0;
}
