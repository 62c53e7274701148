#pragma once
// What a match needs to be played again: the seed it ran on, the facts of the
// record it read (arena, grade, owned shapes, matches played), the party, and
// every input of the people with the frame it came in. Kept as a small text
// file in the data folder; a file that is damaged or written by someone else
// is refused whole, never half read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Party.h"

struct MatchRecord {
    enum class Kind : uint8_t {
        Press = 0,   // joystick pressed (value 1) or released (value 0)
        Aim = 1,     // joystick offset in radii
        Ready = 2,   // "准备好了"
        Change = 3,  // the change-brick prop
        Choose = 4,  // choose-one-of-three, value the shape row
        Delete = 5,  // delete-brick, value the brick's place in the active list
    };
    struct Event {
        uint32_t frame = 0;  // frames since the match began
        Kind kind = Kind::Press;
        float value = 0;
        bool operator==(const Event&) const = default;
    };

    static constexpr const char* kFileName = "lastmatch.replay";
    static constexpr size_t kMaxBytes = 512 * 1024;
    static constexpr size_t kMaxEvents = 40000;
    static constexpr size_t kMaxShapes = 256;

    uint32_t seed = 0;
    int task = 0;
    int numGames = 0;
    int grade = 0;
    std::vector<int> ownedRows;  // shape rows the player owned
    PartySetup party;
    std::vector<Event> events;
    uint32_t frames = 0;    // the match's length, to its end
    uint64_t pile = 0;      // the final pile's fingerprint (PileFingerprint)
    bool finished = false;  // frames and pile are known

    bool operator==(const MatchRecord&) const = default;

    std::string Encode() const;
    // The record in `text`, or none with the reason in `why`.
    static std::optional<MatchRecord> Decode(std::string_view text, std::string* why = nullptr);

    // The file in the data folder of the open store, "" without one.
    static std::string FilePath();
    bool Save(const std::string& path) const;
    // A file larger than kMaxBytes is not read.
    static std::optional<MatchRecord> Load(const std::string& path, std::string* why = nullptr);
};

// FNV-1a over the raw bits of the numbers, so two piles match only when every
// bit does.
struct BitHash {
    uint64_t value = 1469598103934665603ull;
    void Add(float f);
    void Add(uint32_t v);
};
