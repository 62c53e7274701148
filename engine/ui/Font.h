#pragma once
// Fonts for UI text: a TrueType/OpenType face read through SDL2_ttf, with its
// glyphs rasterised on demand into one shared atlas texture (white, coverage
// in alpha, so vertex colours tint it).
//
// Font::Default() is the game's font: the build's subset of Noto Sans CJK SC
// ("Game/Font/NotoSansSC-Subset" under an asset root, or the generated file
// beside the build), falling back to the system's Noto Sans CJK SC, then to
// any sans face the system has.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Assets.h"
#include "engine/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Font : public Asset {
  public:
    struct Metrics {
        float ascent = 0;      // pixels above the baseline
        float descent = 0;     // pixels below it (positive)
        float lineHeight = 0;  // baseline to baseline
    };
    // A glyph in the atlas; offsets are from the pen position on the baseline, y down.
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // atlas pixels (w or h 0: nothing to draw)
        int offsetX = 0, offsetY = 0;
        float advance = 0;
    };

    ~Font() override;

    // The file's bytes are read now; faces open on first use (main thread).
    static std::shared_ptr<Font> FromFile(const std::string& file, int faceIndex, std::string& error);
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> bytes, int faceIndex,
                                            const std::string& name);

    static std::shared_ptr<Font> Default();
    static void SetDefault(std::shared_ptr<Font> font);
    // The system's Noto Sans CJK SC (face index set), or "" when it is not installed.
    static std::string SystemCjkPath(int& faceIndex);
    // Where the build writes the subset (empty when this build has none).
    static std::string GeneratedSubsetPath();

    int faceIndex() const { return faceIndex_; }
    const std::string& file() const { return file_; }
    // Whether a face opens at all (a damaged file does not).
    bool valid();

    Metrics GetMetrics(int pixelSize);
    float Advance(char32_t c, int pixelSize);
    float Kerning(char32_t a, char32_t b, int pixelSize);
    bool HasGlyph(char32_t c);
    // Rasterises when missing. outlinePx > 0 gives the glyph grown by that many pixels.
    Glyph GetGlyph(char32_t c, int pixelSize, int outlinePx = 0);

    std::shared_ptr<Texture> atlas() const { return atlas_; }
    // Changes whenever glyph positions become stale (the atlas was cleared).
    unsigned atlasGeneration() const { return generation_; }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    // How many times any font's atlas has been cleared.
    static unsigned atlasClears();

    static constexpr int kMaxPixelSize = 400;

  private:
    Font() = default;
    TTF_Font* Face(int pixelSize);
    bool Place(int w, int h, int& x, int& y);
    void Grow();

    std::vector<uint8_t> bytes_;
    int faceIndex_ = 0;
    std::string file_;
    bool broken_ = false;
    std::unordered_map<int, TTF_Font*> faces_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> advances_;
    std::shared_ptr<Texture> atlas_;
    unsigned generation_ = 1;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace engine
