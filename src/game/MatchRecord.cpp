/*
 * Turns a match record into text and back, and keeps that text in a file. Encode writes a fixed
 * first line, the heading lines, one line per input and, for a finished match, an end line; Decode
 * takes these apart line by line through Split and Number and gives up at the first line it cannot
 * accept. Save and Load wrap the two with file handling, and a refusal reaches the caller as an
 * empty result with its reason set through Fail. BitHash reads floats through the same bit view as
 * the text form.
 */
#include "game/MatchRecord.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Prefs.h"

namespace {
// A float's bits and back (the browser's library has no std::bit_cast yet).
uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
float FloatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
constexpr std::string_view kMagic = "stackgame-replay 1";

bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// Whole lines of "name value..." fields; each number is checked for range.
template <class T>
bool Number(std::string_view s, T& out, int base = 10) {
    if (s.empty()) return false;
    // The number must fill the whole field: "12x" stops before the end and is refused. By then out
    // may already hold 12, so callers must not use it after a false return.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size();
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string_view::npos) j = line.size();
        // Runs of spaces give no empty fields. The pieces are views into the caller's text and
        // must not outlive it.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::string FloatBits(float f) {
    // Hex of the bits rather than a decimal, so the value comes back exactly: 1.0f is written as
    // 3f800000. The padding to eight digits is needed because ParseFloatBits refuses any other
    // length.
    return fmt::format("{:08x}", BitsOf(f));
}

bool ParseFloatBits(std::string_view s, float& out) {
    uint32_t bits = 0;
    if (s.size() != 8 || !Number(s, bits, 16)) return false;
    out = FloatOf(bits);
    // A stored offset is a finite number; anything else is not ours.
    return std::isfinite(out);
}
}  // namespace

void BitHash::Add(uint32_t v) {
    // The shifts feed the bytes lowest first whatever the machine's byte order: 0x0102 goes in as
    // 02, 01, 00, 00. The order of the Add calls changes the result too.
    for (int i = 0; i < 4; ++i) {
        value ^= (v >> (8 * i)) & 0xFFu;
        value *= 1099511628211ull;
    }
}

void BitHash::Add(float f) {
    Add(BitsOf(f));
}

std::string MatchRecord::Encode() const {
    std::string out(kMagic);
    out += fmt::format("\nseed {}\ntask {}\ngames {}\ngrade {}\nparty {} {}\nowned", seed, task, numGames,
                       grade, party.people, party.botsFill ? 1 : 0);
    for (int row : ownedRows) out += fmt::format(" {}", row);
    out += '\n';
    for (const Event& e : events)
        out += fmt::format("e {} {} {}\n", e.frame, static_cast<int>(e.kind), FloatBits(e.value));
    // Without an end line Decode leaves finished false. The pile is padded to the sixteen digits
    // Decode insists on.
    if (finished) out += fmt::format("end {} {:016x}\n", frames, pile);
    return out;
}

std::optional<MatchRecord> MatchRecord::Decode(std::string_view text, std::string* why) {
    if (text.size() > kMaxBytes) return Fail(why, "too large"), std::nullopt;
    MatchRecord r;
    bool seenSeed = false, seenParty = false;
    size_t lineNo = 0;
    uint32_t lastFrame = 0;
    std::set<std::string_view> headings;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? text.size() - at : nl - at);
        // A last line without a newline is still read, and a newline at the very end does not
        // produce an extra empty line.
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line != kMagic) return Fail(why, "not a match record"), std::nullopt;
            continue;
        }
        auto f = Split(line);
        // Blank lines are skipped, even after the end line, but still counted, so the number in an
        // error matches the file.
        if (f.empty()) continue;
        auto bad = [&] {
            Fail(why, fmt::format("line {} is damaged", lineNo));
            return std::nullopt;
        };
        if (r.finished) return bad();  // nothing may follow the end
        const std::string_view name = f[0];
        // Each heading line stands once: a second "owned" would add past the shape limit.
        if (name != "e" && !headings.insert(name).second) return bad();
        if (name == "seed" && f.size() == 2) {
            if (!Number(f[1], r.seed)) return bad();
            seenSeed = true;
        } else if ((name == "task" || name == "games" || name == "grade") && f.size() == 2) {
            int v = 0;
            if (!Number(f[1], v) || v < 0) return bad();
            (name == "task" ? r.task : name == "games" ? r.numGames : r.grade) = v;
        } else if (name == "party" && f.size() == 3) {
            int fill = 0;
            if (!Number(f[1], r.party.people) || !Number(f[2], fill) || fill < 0 || fill > 1) return bad();
            if (r.party.people != 0 &&
                (r.party.people < PartySetup::kMinPeople || r.party.people > PartySetup::kMaxPeople))
                return bad();
            r.party.botsFill = fill == 1;
            seenParty = true;
        } else if (name == "owned") {
            // f holds at least the name, so the subtraction cannot wrap. "owned" with nothing
            // after it is valid and means no shapes, which is how Encode writes an empty list.
            if (f.size() - 1 > kMaxShapes) return bad();
            for (size_t i = 1; i < f.size(); ++i) {
                int row = 0;
                if (!Number(f[i], row) || row < 0 || row >= static_cast<int>(kMaxShapes)) return bad();
                r.ownedRows.push_back(row);
            }
        } else if (name == "e" && f.size() == 4) {
            Event e;
            int kind = 0;
            // The range is checked before the cast below, so the stored kind is always one of the
            // enumerators. A new Kind needs this bound raised, or Decode refuses the records that
            // use it.
            if (!Number(f[1], e.frame) || !Number(f[2], kind) || kind < 0 || kind > 5 ||
                !ParseFloatBits(f[3], e.value))
                return bad();
            // Inputs come in frame order.
            if (e.frame < lastFrame || r.events.size() >= kMaxEvents) return bad();
            lastFrame = e.frame;
            e.kind = static_cast<Kind>(kind);
            r.events.push_back(e);
        } else if (name == "end" && f.size() == 3) {
            // The length may equal the last input's frame but not come before it.
            if (!Number(f[1], r.frames) || f[2].size() != 16 || !Number(f[2], r.pile, 16) ||
                r.frames < lastFrame)
                return bad();
            r.finished = true;
        } else {
            return bad();
        }
    }
    if (lineNo == 0) return Fail(why, "empty"), std::nullopt;
    // The other headings may be absent and keep their defaults, and so may the end line: a record
    // cut off before its end still decodes, as unfinished.
    if (!seenSeed || !seenParty) return Fail(why, "incomplete"), std::nullopt;
    return r;
}

std::string MatchRecord::FilePath() {
    std::string store = engine::PlayerPrefs::Path();
    // Save and Load both refuse an empty path, so callers can pass this result straight on.
    if (store.empty()) return "";
    return (std::filesystem::path(store).parent_path() / kFileName).string();
}

bool MatchRecord::Save(const std::string& path) const {
    if (path.empty()) return false;
    // Written beside and renamed over, so a crash leaves the old record or the new one.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << Encode();
        // The flush brings out a failed write while the old record is still in place. The block
        // then closes the stream before the rename.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

std::optional<MatchRecord> MatchRecord::Load(const std::string& path, std::string* why) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return Fail(why, "no record"), std::nullopt;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxBytes) return Fail(why, "too large"), std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(why, "cannot be read"), std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives a short read, which is refused rather than
    // decoded with trailing zero bytes.
    if (static_cast<size_t>(in.gcount()) != size) return Fail(why, "cannot be read"), std::nullopt;
    return Decode(text, why);
}
