// WebP pictures through the engine's decoder and its asset loader: each kind of
// first chunk (lossless, lossy, lossy with alpha) gives its size from the header
// and its pixels; a damaged or oversized header is refused before decoding.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Texture.h"
#include "engine/render/Render.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;

namespace {

// A picture with every channel varying, so a swapped channel or row shows.
std::vector<uint8_t> Pattern(int w, int h, bool alpha) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>(128 + (x < w / 2 ? 60 : -60));
            p[3] = alpha ? static_cast<uint8_t>(y < h / 2 ? 255 : 64) : 255;
        }
    return px;
}

std::string Encode(const std::vector<uint8_t>& px, int w, int h, bool lossless) {
    uint8_t* out = nullptr;
    size_t n = lossless ? WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &out)
                        : WebPEncodeRGBA(px.data(), w, h, w * 4, 95.0f, &out);
    std::string bytes(reinterpret_cast<const char*>(out), n);
    WebPFree(out);
    return bytes;
}

struct Kind {
    const char* name;
    bool lossless;
    bool alpha;
    const char* chunk;  // the first chunk the encoder writes
    int tolerance;      // per channel
};

TEST(TextureWebp, EachKindDecodesToItsSizeAndPixels) {
    const Kind kinds[] = {
        {"lossless with alpha", true, true, "VP8L", 0},
        {"lossy, opaque", false, false, "VP8 ", 40},
        {"lossy with alpha", false, true, "VP8X", 40},
    };
    const int w = 37, h = 21;  // odd sizes: the lossy coder works in 16 x 16 blocks
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        auto px = Pattern(w, h, k.alpha);
        std::string bytes = Encode(px, w, h, k.lossless);
        ASSERT_GT(bytes.size(), 16u);
        EXPECT_EQ(bytes.substr(12, 4), k.chunk);
        std::string error;
        auto t = Texture::Decode(bytes.data(), bytes.size(), error);
        ASSERT_NE(t, nullptr) << error;
        ASSERT_EQ(t->width, w);
        ASSERT_EQ(t->height, h);
        int worst = 0;
        for (size_t i = 0; i < px.size(); ++i)
            worst = std::max(worst, std::abs(int(t->pixels[i]) - int(px[i])));
        EXPECT_LE(worst, k.tolerance);
    }
}

TEST(TextureWebp, DamagedOrOversizedHeadersAreRefused) {
    auto px = Pattern(8, 8, false);
    const std::string good = Encode(px, 8, 8, true);
    std::string huge = good;
    // VP8L: 14 bits of width - 1, then 14 of height - 1, little-endian after the signature.
    const uint32_t bits = 16383u | (16383u << 14);
    for (int i = 0; i < 4; ++i) huge[21 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    std::string unknown = good;
    unknown.replace(12, 4, "ABCD");
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"cut inside the header", good.substr(0, 20), "damaged WebP header"},
        {"an unknown first chunk", unknown, "damaged WebP header"},
        {"RIFF but not WebP", "RIFF\x10\x00\x00\x00WAVEfmt " + std::string(18, '\0'), "damaged WebP header"},
        {"claims 16384 x 16384", huge, "image too large: 16384x16384"},
        {"cut after the header", good.substr(0, good.size() / 2), "cannot decode the image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Texture::Decode(c.bytes.data(), c.bytes.size(), error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The records name pictures as .png; one stored as WebP under the same name is the one loaded.
class TextureWebpAsset : public testsupport::RuntimeTest {};

TEST_F(TextureWebpAsset, APictureNamedPngIsFoundAsWebp) {
    RegisterRenderComponents();
    testsupport::ScratchDir scratch{"texture-webp"};
    Assets::SetRoot(scratch.path().string());
    auto file = scratch.path() / "Resources/Game/Textures/w.webp";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Encode(Pattern(12, 10, true), 12, 10, true);
    auto t = Assets::Load<Texture>("Assets/Resources/Game/Textures/w.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 12);
    EXPECT_EQ(t->height, 10);
}

}  // namespace
