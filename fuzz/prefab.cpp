// A .prefab file: the object tree with its components, fields and references.
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto prefab = fuzz::LoadInput<engine::PrefabAsset>(".prefab", data, size);
    if (prefab && !prefab->root) fuzz::Fail("a prefab loaded without a root");
    return 0;
}
