#pragma once
// Images on the CPU side, shared by the loader, the UI toolkit (glyph atlases)
// and the renderer, which uploads a texture when its version changes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace engine {

class Texture : public Asset {
  public:
    Texture() = default;
    Texture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, rows top to bottom
    bool linear = true;           // bilinear sampling; false for pixel-exact
    bool repeat = false;
    unsigned version = 1;  // bump after changing pixels
    // Renderer-owned GPU handle; 0 until uploaded.
    unsigned gpuId = 0;
    unsigned gpuVersion = 0;

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void Touch() { ++version; }

    // Largest picture decoded: bigger ones are refused from their header,
    // before any pixel memory is taken.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = 64ll * 1024 * 1024;

    // A PNG or JPEG through SDL2_image, converted to RGBA8. Null on failure,
    // with `error` saying why (not an image, damaged, or too large).
    static std::shared_ptr<Texture> Decode(const void* bytes, size_t size, std::string& error);
    static std::shared_ptr<Texture> LoadFile(const std::string& file, std::string& error);
};

// A rectangle of a texture, with a nine-slice border (left, bottom, right, top) in pixels.
class Sprite : public Asset {
  public:
    std::shared_ptr<Texture> texture;
    float x = 0, y = 0, w = 0, h = 0;  // pixel rect inside the texture, origin top-left
    Vector4 border;                    // left, bottom, right, top
    float pixelsPerUnit = 100;
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> t);
};

}  // namespace engine
