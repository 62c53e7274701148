// A .mat file: shader, blend, queue and properties.
#include "engine/render/Material.h"

#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadInput<engine::Material>(".mat", data, size);
    return 0;
}
