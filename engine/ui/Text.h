#pragma once
// UI text: UTF-8 strings laid out in the rect with the font's glyph atlas.
// Wrapping breaks Latin text at spaces and CJK text between any two
// characters (never before closing or after opening punctuation); "\n" breaks
// a line. Optional best fit shrinks the size until the text fits; an outline
// and a drop shadow keep labels readable on colour.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

struct TextLayoutSettings {
    int fontSize = 44;      // canvas units
    float pixelScale = 1;   // screen pixels per unit: glyphs are rasterised at fontSize × pixelScale
    Rect rect;              // local rectangle to lay out in
    bool wrap = true;       // wrap at the rect's width
    bool truncate = true;   // drop lines past the rect's height (the first line always stays)
    float lineSpacing = 1;  // multiple of the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
};

struct TextLayout {
    struct Placed {
        char32_t c;
        float x;         // pen position (local units)
        float baseline;  // local units, y up
        int line;
    };
    struct Line {
        size_t first = 0, count = 0;  // glyphs of this line in `glyphs`
        float width = 0;              // without trailing spaces
        std::u32string text;
    };
    std::vector<Placed> glyphs;
    std::vector<Line> lines;
    float width = 0;   // widest line
    float height = 0;  // of all lines, truncated or not
    float lineHeight = 0;
    int fontSize = 0;  // the size used (best fit may shrink it)
    int pixelSize = 0;
    bool fits = true;    // every line fits the rect (height, and width when not wrapping)
    int totalLines = 0;  // before truncation
};

// Pure layout, for Text and for tests.
TextLayout LayoutText(Font& font, std::u32string_view text, const TextLayoutSettings& s);
// Whether a line may break between a and b.
bool CanBreakBetween(char32_t a, char32_t b);

class Text : public Graphic {
  public:
    std::string text;
    std::shared_ptr<Font> font;  // empty: Font::Default()
    int fontSize = 44;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    // Outline in canvas units (0: none); drawn in outlineColor × the text's alpha.
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 0.6f};
    // Drop shadow offset in canvas units ((0, 0): none), y up.
    Vector2 shadowOffset{};
    Color shadowColor{0, 0, 0, 0.35f};

    std::string TypeName() const override { return "Text"; }
    void PopulateMesh(UIMesh& mesh, const UIBuildContext& ctx) override;
    void SetNativeSize() override;

    // Layout in the current rect at the canvas's scale.
    const TextLayout& layout();
    int lineCount() { return static_cast<int>(layout().lines.size()); }
    // The size the text wants with no wrapping (width) / wrapped at the rect's width (height).
    float preferredWidth();
    float preferredHeight();
    Font* resolvedFont();
    // Rasterises the text's glyphs (and their outline) at its size times
    // `pixelScale` ahead of its first draw: for a window not open yet. A best
    // fit text is warmed at its largest size, the one that usually fits.
    void WarmGlyphs(float pixelScale);

    template <class F>
    static void Reflect(F& f) {
        Graphic::Reflect(f);
        f.Field("text", &Text::text);
        f.Field("font", &Text::font);
        f.Field("fontSize", &Text::fontSize);
        f.Field("alignment", &Text::alignment);
        f.Field("horizontalOverflow", &Text::horizontalOverflow);
        f.Field("verticalOverflow", &Text::verticalOverflow);
        f.Field("lineSpacing", &Text::lineSpacing);
        f.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
        f.Field("resizeTextMinSize", &Text::resizeTextMinSize);
        f.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
        f.Field("outlineWidth", &Text::outlineWidth);
        f.Field("outlineColor", &Text::outlineColor);
        f.Field("shadowOffset", &Text::shadowOffset);
        f.Field("shadowColor", &Text::shadowColor);
    }

  private:
    float PixelScale() const;
    TextLayoutSettings Settings(float pixelScale) const;

    struct Key {
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0, minSize = 0, maxSize = 0;
        bool bestFit = false, wrap = true, truncate = true;
        float scale = 0, lineSpacing = 0;
        Rect rect;
        TextAnchor alignment{};
        bool operator==(const Key&) const = default;
    };
    Key cacheKey_;
    TextLayout layout_;
    bool hasLayout_ = false;
};

}  // namespace engine
