#pragma once
// A match for friends sharing one phone: two to four people take seats in
// turn, the empty seats optionally filled by bots. Party matches pay nothing
// and count only in their own counter.
#include <string>

struct PartySetup {
    static constexpr int kMinPeople = 2;
    static constexpr int kMaxPeople = 4;
    int people = 0;  // 0: an ordinary match
    bool botsFill = true;

    bool On() const { return people >= kMinPeople; }
    // Seats taken in the match: the people, then the bots up to four.
    int Seats() const { return botsFill ? kMaxPeople : people; }
    bool operator==(const PartySetup&) const = default;
};

namespace Party {
// "玩家N" for the person in seat `seat` (0-based).
std::string Name(int seat);
// The seat's colour as a hex text (the palette's seat colours).
const char* SeatColour(int seat);
}  // namespace Party
