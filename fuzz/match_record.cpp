// A last-match replay file as it might be found in the data folder: any text
// either reads as a record whose own text reads back to the same record, or is
// refused with a reason. Read records stay inside the limits a replay relies on.
#include <cstdint>
#include <string>

#include "game/MatchRecord.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    std::optional<MatchRecord> rec = MatchRecord::Decode(text, &why);
    if (!rec) {
        if (why.empty()) fuzz::Fail("a refused record without a reason");
        return 0;
    }
    if (rec->events.size() > MatchRecord::kMaxEvents) fuzz::Fail("more events than a record may hold");
    if (rec->ownedRows.size() > MatchRecord::kMaxShapes) fuzz::Fail("more shape rows than a record may hold");
    const std::string once = rec->Encode();
    std::optional<MatchRecord> back = MatchRecord::Decode(once, &why);
    if (!back) fuzz::Fail("a record's own text does not read back: " + why + "\n" + once);
    if (!(*back == *rec)) fuzz::Fail("a record does not read back the same:\n" + once);
    return 0;
}
