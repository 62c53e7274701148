#pragma once
// A match the program never finished (killed, or the phone took it away)
// counts as the loss that leaving it would have been, so quitting cannot save
// a win streak. The store holds a mark from the start of a match to its end:
// the number of finished matches when it started. At the next start a mark
// that is still there is settled once.
namespace UnfinishedMatch {

inline constexpr const char* kKey = "MatchInProgress";

// A match starts: the mark is written.
void Begin();
// The match was decided and counted: the mark goes.
void End();
// At start-up: a mark left by a match that was never counted counts it as a
// loss (one more match, the streak ended) and goes. True when it counted one.
bool Settle();

}  // namespace UnfinishedMatch
