/*
 * Turns a UTF-8 string into positioned glyphs inside a rect and then into textured quads. Text is
 * decoded to code points, split at newlines into paragraphs, broken greedily into lines, aligned,
 * and stored as pen positions in local units. Glyphs are measured and rasterised at a whole pixel
 * size, and a units-per-pixel factor converts the results back. The layout is cached under a key
 * of its inputs and is rebuilt only when one of them changes. Mesh building reads that layout,
 * fetches the glyphs from the font's shared atlas, and takes texture coordinates only once the
 * fetching is done.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

// ---- UTF-8 ---------------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // Checking the length here keeps the reads of s[i + k] below inside the string. Only one
        // byte is skipped on an error, so decoding resynchronises at the next valid lead byte: a
        // lone E2 82 at the end gives two U+FFFD.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. E4 BD A0
        // goes 0x4, 0x13D, 0x4F60.
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || c < kMin[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Picks the shortest form by magnitude, which is the form DecodeUtf8 accepts. U+00E9 falls in the
// two-byte branch and becomes C3 A9.
std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// ---- line breaking ------------------------------------------------------------------

namespace {
// The ideographic space U+3000 counts too, so it hangs at a line end like an ordinary space. It
// also lies in the IsCjk range, which is why CanBreakBetween tests for spaces first.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // extension planes
}

// Closing punctuation stays with the character before it.
bool NoBreakBefore(char32_t c) {
    static const std::u32string_view k = U"，。、！？；：）》〉】」』〕］｝”’…‥·・ー～%,.!?;:)]}>";
    return k.find(c) != std::u32string_view::npos;
}
// Opening punctuation stays with the character after it.
bool NoBreakAfter(char32_t c) {
    static const std::u32string_view k = U"（《〈【「『〔［｛“‘([{<";
    return k.find(c) != std::u32string_view::npos;
}
}  // namespace

// The order of the tests matters: punctuation rules come before the space and CJK rules, so "a !"
// does not break after its space. Latin letters next to each other give no break, while
// "well-known" may break after the hyphen.
bool CanBreakBetween(char32_t a, char32_t b) {
    if (IsSpace(b)) return false;  // break after the spaces, not before them
    if (NoBreakBefore(b) || NoBreakAfter(a)) return false;
    if (IsSpace(a)) return true;
    if (IsCjk(a) || IsCjk(b)) return true;
    return a == '-';
}

// ---- layout ---------------------------------------------------------------------------

namespace {
struct RawLine {
    std::u32string text;
    float width = 0;
};

// Rounds a local coordinate to a whole screen pixel. At scale 2, 10.3 becomes 20.6, then 21, then
// 10.5.
float Snap(float v, float scale) {
    return scale > 0 ? std::round(v * scale) / scale : v;
}

// Appends the lines of one paragraph to out, filling each line as far as it goes. adv must hold
// one advance per character of p, in the same units as maxW.
void BreakParagraph(std::u32string_view p, bool wrap, float maxW, const std::vector<float>& adv,
                    std::vector<RawLine>& out) {
    const size_t n = p.size();
    auto widthOf = [&](size_t a, size_t b) {
        while (b > a && IsSpace(p[b - 1])) --b;
        float w = 0;
        for (size_t k = a; k < b; ++k) w += adv[k];
        return w;
    };
    // An empty paragraph still yields a line, so blank lines between newlines take up height.
    if (n == 0) {
        out.push_back({});
        return;
    }
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        size_t lastBreak = std::u32string_view::npos;
        float x = 0;
        size_t j = i;
        for (; j < n; ++j) {
            const char32_t c = p[j];
            // Requiring j > start puts at least one character on each line, so the outer loop
            // advances even when maxW is zero. Spaces never trigger a wrap, and the small
            // tolerance absorbs rounding in the summed advances.
            if (wrap && j > start && x + adv[j] > maxW + 1e-3f && !IsSpace(c)) break;
            x += adv[j];
            if (j + 1 < n && CanBreakBetween(c, p[j + 1])) lastBreak = j + 1;
        }
        size_t end = j;
        // Backs up to the last allowed break, or splits the word at j when there is none. With
        // advances of 10 and maxW 45, "ab cde" overflows at 'd' (index 4), returns to index 3, and
        // gives "ab" of width 20 and then "cde".
        if (j < n && lastBreak != std::u32string_view::npos && lastBreak > start) end = lastBreak;
        size_t shown = end;  // trailing spaces hang past the line and are not kept
        while (shown > start && IsSpace(p[shown - 1])) --shown;
        out.push_back({std::u32string(p.substr(start, shown - start)), widthOf(start, end)});
        i = end;
        if (i < n)
            while (i < n && IsSpace(p[i])) ++i;  // a wrapped line starts at its first word
    }
}

// Lays out at the given fontSize; s.fontSize is not read here, which lets best fit try several
// sizes with one settings object. fontSize must be at least 1, because PopulateMesh divides by the
// unit derived from it.
TextLayout LayoutAtSize(Font& font, std::u32string_view text, const TextLayoutSettings& s, int fontSize) {
    TextLayout L;
    L.fontSize = fontSize;
    const float scale = s.pixelScale > 0 ? s.pixelScale : 1;
    const int px = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, Font::kMaxPixelSize);
    L.pixelSize = px;
    // Size 44 at scale 1.5 gives 66 pixels and a unit of about 0.667. If the pixel size was
    // clamped, unit grows to match, so the text keeps its local size and only loses resolution.
    const float unit = static_cast<float>(fontSize) / static_cast<float>(px);  // local units per pixel
    Font::Metrics m = font.GetMetrics(px);
    L.lineHeight = m.lineHeight * unit;
    const float ascent = m.ascent * unit;
    const float step = L.lineHeight * s.lineSpacing;

    std::vector<RawLine> raw;
    size_t start = 0;
    for (;;) {
        // A trailing newline leaves one last empty paragraph, so "a\n" counts as two lines.
        // Carriage returns are dropped below, so CRLF text breaks the same way.
        size_t nl = text.find(U'\n', start);
        std::u32string para(
            text.substr(start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start));
        para.erase(std::remove(para.begin(), para.end(), U'\r'), para.end());
        std::vector<float> adv(para.size());
        for (size_t k = 0; k < para.size(); ++k)
            adv[k] = para[k] == U'\t' ? font.Advance(U' ', px) * 4 * unit : font.Advance(para[k], px) * unit;
        BreakParagraph(para, s.wrap, s.rect.width, adv, raw);
        if (nl == std::u32string_view::npos) break;
        start = nl + 1;
    }
    // The loop above adds one blank line even for empty text; removing it makes the line count and
    // height zero.
    if (text.empty()) raw.clear();

    L.totalLines = static_cast<int>(raw.size());
    // The first line takes the full line height and later ones take the spaced step: with height
    // 50 and spacing 1.2, three lines need 50 + 2 × 60 = 170.
    auto heightOf = [&](size_t lines) { return lines == 0 ? 0.0f : L.lineHeight + (lines - 1) * step; };
    L.height = heightOf(raw.size());
    size_t shown = raw.size();
    if (s.truncate) {
        shown = 0;
        while (shown < raw.size() && heightOf(shown + 1) <= s.rect.height + 0.01f) ++shown;
        // The first line always shows, even in a box a little too low for the
        // font's line height: a missing label is worse than one that overhangs.
        if (shown == 0 && !raw.empty()) shown = 1;
    }
    float widest = 0;
    for (auto& r : raw) widest = std::max(widest, r.width);
    L.width = widest;
    // Uses the height of all lines, before truncation; otherwise best fit would accept any size
    // that had been cut down. When wrapping, width is not tested, so a long word may be split
    // rather than shrunk.
    L.fits = L.height <= s.rect.height + 0.01f && (s.wrap || widest <= s.rect.width + 0.01f);

    const int a = static_cast<int>(s.alignment);
    // Relies on TextAnchor's values running row by row, three to a row. MiddleRight is 5, so hf =
    // 2 × 0.5 = 1 and vf = 1 × 0.5 = 0.5.
    const float hf = (a % 3) * 0.5f, vf = (a / 3) * 0.5f;
    // y is up, so the free height is taken off the top edge: 60 units of text centred in a 100
    // unit rect start 20 below it. When the text is taller than the rect the free height is
    // negative and the text overhangs.
    const float top = Snap(s.rect.yMax() - (s.rect.height - heightOf(shown)) * vf, scale);
    for (size_t li = 0; li < shown; ++li) {
        TextLayout::Line line;
        line.first = L.glyphs.size();
        line.width = raw[li].width;
        line.text = raw[li].text;
        float x = Snap(s.rect.xMin() + (s.rect.width - line.width) * hf, scale);
        const float baseline = top - ascent - static_cast<float>(li) * step;
        for (char32_t c : raw[li].text) {
            L.glyphs.push_back({c, x, baseline, static_cast<int>(li)});
            // Must use the same advances as the line breaking above, including four spaces per
            // tab, or the glyphs would not match the measured line width.
            x += c == U'\t' ? font.Advance(U' ', px) * 4 * unit : font.Advance(c, px) * unit;
        }
        line.count = L.glyphs.size() - line.first;
        L.lines.push_back(std::move(line));
    }
    return L;
}
}  // namespace

TextLayout LayoutText(Font& font, std::u32string_view text, const TextLayoutSettings& s) {
    return LayoutAtSize(font, text, s, std::max(1, s.fontSize));
}

// ---- Text -------------------------------------------------------------------------------

Font* Text::resolvedFont() {
    // The returned pointer does not own the font; the member or the static below keeps it alive.
    if (font) return font.get();
    static std::shared_ptr<Font> held;  // keeps the default alive for raw pointers
    held = Font::Default();
    return held.get();
}

void Text::WarmGlyphs(float pixelScale) {
    Font* f = resolvedFont();
    if (!f || text.empty() || !(pixelScale > 0)) return;
    const int size = resizeTextForBestFit ? std::max(1, resizeTextMaxSize) : fontSize;
    // Same rounding and clamp as in LayoutAtSize, so the glyphs warmed here have the pixel size
    // that drawing asks for.
    const int pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * pixelScale)), 1,
                                     Font::kMaxPixelSize);
    const int outlinePx =
        outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * pixelScale))) : 0;
    for (char32_t c : DecodeUtf8(text)) {
        if (c == U' ' || c == U'\t' || c == 0x3000 || c == U'\n') continue;
        // The result is ignored; the call is made to have the glyph rasterised.
        f->GetGlyph(c, pixelSize, 0);
        if (outlinePx > 0) f->GetGlyph(c, pixelSize, outlinePx);
    }
}

float Text::PixelScale() const {
    Canvas* c = canvas();
    Canvas* root = c ? c->rootCanvas() : nullptr;
    // Without a canvas one unit counts as one pixel.
    return root ? root->scaleFactor() : 1.0f;
}

TextLayoutSettings Text::Settings(float pixelScale) const {
    TextLayoutSettings s;
    s.fontSize = fontSize;
    s.pixelScale = pixelScale;
    if (RectTransform* rt = rectTransform()) s.rect = rt->rect();
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    return s;
}

// The returned reference is to the cached member, so a later call that rebuilds the layout changes
// what it shows.
const TextLayout& Text::layout() {
    Font* f = resolvedFont();
    if (!f) {
        layout_ = {};
        hasLayout_ = false;
        return layout_;
    }
    const float scale = PixelScale();
    TextLayoutSettings s = Settings(scale);
    // Filled by position, so the order must follow Key's fields. Whatever the layout comes to
    // depend on has to be added here, or stale lines would be returned; colours, outline and
    // shadow are left out because they do not move glyphs.
    Key k{text,
          f,
          fontSize,
          resizeTextMinSize,
          resizeTextMaxSize,
          resizeTextForBestFit,
          s.wrap,
          s.truncate,
          scale,
          lineSpacing,
          s.rect,
          alignment};
    if (hasLayout_ && k == cacheKey_) return layout_;
    const std::u32string chars = DecodeUtf8(text);
    if (resizeTextForBestFit) {
        // If the minimum exceeds the maximum, both bounds become the maximum: 50 and 40 give the
        // single size 40.
        int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
        int hi = std::max(lo, resizeTextMaxSize);
        // The largest size that fits; the smallest when none does.
        TextLayout best = LayoutAtSize(*f, chars, s, lo);
        while (lo < hi) {
            // Rounding up makes mid greater than lo, so lo = mid always advances. For 10 to 13
            // with 11 the largest that fits: 12 fails, hi becomes 11, then 11 fits and the search
            // ends. This assumes that sizes below a fitting one fit too.
            int mid = (lo + hi + 1) / 2;
            TextLayout t = LayoutAtSize(*f, chars, s, mid);
            if (t.fits) {
                lo = mid;
                best = std::move(t);
            } else {
                hi = mid - 1;
            }
        }
        if (best.fontSize != lo) best = LayoutAtSize(*f, chars, s, lo);
        layout_ = std::move(best);
    } else {
        layout_ = LayoutAtSize(*f, chars, s, std::max(1, fontSize));
    }
    cacheKey_ = k;
    hasLayout_ = true;
    return layout_;
}

// Measures at fontSize even when best fit is on, and leaves the cached layout alone.
float Text::preferredWidth() {
    Font* f = resolvedFont();
    if (!f) return 0;
    TextLayoutSettings s = Settings(PixelScale());
    s.wrap = false;
    s.truncate = false;
    return LayoutAtSize(*f, DecodeUtf8(text), s, std::max(1, fontSize)).width;
}

float Text::preferredHeight() {
    Font* f = resolvedFont();
    if (!f) return 0;
    TextLayoutSettings s = Settings(PixelScale());
    s.truncate = false;
    return LayoutAtSize(*f, DecodeUtf8(text), s, std::max(1, fontSize)).height;
}

void Text::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float w = preferredWidth();
    // Collapsing the anchors to a point makes the rect's size equal to sizeDelta, so the values
    // set below are the real size.
    rt->set_anchorMax(rt->anchorMin());
    rt->set_sizeDelta({std::ceil(w), rt->sizeDelta().y});
    // Comes after the width is set, because preferredHeight wraps at the rect's current width.
    // Rounding the width up keeps the widest line from wrapping.
    rt->set_sizeDelta({rt->sizeDelta().x, std::ceil(preferredHeight())});
}

void Text::PopulateMesh(UIMesh& mesh, const UIBuildContext&) {
    Font* f = resolvedFont();
    if (!f || text.empty()) return;
    const TextLayout& L = layout();
    if (L.glyphs.empty()) return;
    const float unit = static_cast<float>(L.fontSize) / static_cast<float>(L.pixelSize);
    // Dividing by unit turns canvas units into pixels; the minimum of 1 keeps a thin outline from
    // rounding away.
    const int outlinePx =
        outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth / unit))) : 0;
    const bool shadow = shadowOffset.x != 0 || shadowOffset.y != 0;
    // Glyphs first, so every rasterisation (and atlas growth) happens before any uv is taken.
    struct Quad {
        Font::Glyph g;
        float x, baseline;
    };
    std::vector<Quad> fills, outlines;
    // Read before the first GetGlyph, so that a clear during the loop shows as a changed number.
    // Glyph rects copied before a clear would point at the wrong part of the atlas.
    const unsigned generation = f->atlasGeneration();
    for (const auto& p : L.glyphs) {
        if (p.c == U' ' || p.c == U'\t' || p.c == 0x3000) continue;
        fills.push_back({f->GetGlyph(p.c, L.pixelSize, 0), p.x, p.baseline});
        if (outlinePx > 0) outlines.push_back({f->GetGlyph(p.c, L.pixelSize, outlinePx), p.x, p.baseline});
    }
    if (f->atlasGeneration() != generation) {
        // The atlas was cleared while rasterising: fetch the glyphs again.
        fills.clear();
        outlines.clear();
        for (const auto& p : L.glyphs) {
            if (p.c == U' ' || p.c == U'\t' || p.c == 0x3000) continue;
            fills.push_back({f->GetGlyph(p.c, L.pixelSize, 0), p.x, p.baseline});
            if (outlinePx > 0)
                outlines.push_back({f->GetGlyph(p.c, L.pixelSize, outlinePx), p.x, p.baseline});
        }
    }
    auto atlas = f->atlas();
    mesh.texture = atlas;
    const float AW = static_cast<float>(atlas->width), AH = static_cast<float>(atlas->height);
    auto emit = [&](const Quad& q, Vector2 offset, Color c) {
        if (q.g.w <= 0 || q.g.h <= 0) return;
        const float x0 = q.x + q.g.offsetX * unit + offset.x;
        // The font's vertical offset runs downwards while UI space is y-up, hence the minus:
        // baseline 100, offsetY -30 and unit 0.5 put the top edge at 115.
        const float y1 = q.baseline - q.g.offsetY * unit + offset.y;
        const float x1 = x0 + q.g.w * unit, y0 = y1 - q.g.h * unit;
        mesh.AddQuad({x0, y0}, {x1, y1}, {q.g.x / AW, q.g.y / AH},
                     {(q.g.x + q.g.w) / AW, (q.g.y + q.g.h) / AH}, c);
    };
    // Quads are added back to front: shadow, outline, fill. The shadow uses the outlined glyphs
    // when there are any, so it matches the full silhouette. Alphas are multiplied by the text's
    // own, so fading the text fades all its layers: 0.35 at half alpha gives 0.175.
    if (shadow) {
        Color sc = shadowColor;
        sc.a *= color.a;
        for (const auto& q : outlinePx > 0 ? outlines : fills) emit(q, shadowOffset, sc);
    }
    if (outlinePx > 0) {
        Color oc = outlineColor;
        oc.a *= color.a;
        for (const auto& q : outlines) emit(q, {}, oc);
    }
    for (const auto& q : fills) emit(q, {}, color);
}

}  // namespace engine
