/*
 * Turns a 0-based seat into display text; seats outside 0 to 3 are coloured white.
 */
#include "game/Party.h"

namespace Party {

std::string Name(int seat) {
    return "玩家" + std::to_string(seat + 1);
}

const char* SeatColour(int seat) {
    static constexpr const char* kColours[] = {"#FF6B5A", "#3FA9F5", "#4CC36A", "#FFC531"};
    return seat >= 0 && seat < 4 ? kColours[seat] : "#FFFFFF";
}

}  // namespace Party
