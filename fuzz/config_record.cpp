// A .asset configuration record: {"type": ..., "data": {...}} of any registered record type.
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadInput<engine::ScriptableObject>(".asset", data, size);
    return 0;
}
