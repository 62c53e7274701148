// Image bytes as the texture loader gets them (a downloaded ad picture, a .png in the assets).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Texture.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureRuntime();
    std::string error;
    auto texture = engine::Texture::Decode(data, size, error);
    if (texture) {
        if (texture->width <= 0 || texture->height <= 0 ||
            texture->pixels.size() != static_cast<size_t>(texture->width) * texture->height * 4)
            fuzz::Fail("a decoded texture whose size and pixels disagree");
    } else if (error.empty()) {
        fuzz::Fail("an image refused without a reason");
    }
    return 0;
}
