// Text: UTF-8 decoding, line breaking of CJK and Latin text, alignment, best
// fit, glyph geometry and effects. Glyph metrics come from SDL_ttf with no
// window (the system's Noto Sans CJK SC, which the setup script installs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui_fixture.h"

namespace uitest {
namespace {

// Checks text layout from the bottom up: UTF-8 decoding and break rules as plain functions, then
// LayoutText on a real font, then the Text component's layout and mesh. The fixture loads one font
// and installs it as the default, so Text components created without a font draw from the same
// object that the tests measure. Lay feeds decoded text through LayoutText, and Lines turns the
// result back into UTF-8 for comparison. Most expected numbers rest on size 40, where a CJK glyph
// advances 40, so widths can be counted in characters. When no font is found, or loading fails,
// SetUp ends early and the test body does not run.
class TextLayoutTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        int face = 0;
        std::string path = Font::SystemCjkPath(face);
        if (path.empty())
            GTEST_SKIP() << "Noto Sans CJK is not installed (scripts/setup installs fonts-noto-cjk)";
        std::string error;
        font = Font::FromFile(path, face, error);
        ASSERT_TRUE(font) << error;
        ASSERT_TRUE(font->valid());
        Font::SetDefault(font);
        cjk = font->Advance(U'中', 40);
    }
    // The default height of 1000 leaves room for every line in the short texts used here, so
    // truncation shows up just where a test passes a small height.
    TextLayout Lay(const std::string& text, float width, float height = 1000,
                   TextAnchor align = TextAnchor::UpperLeft, int size = 40) {
        TextLayoutSettings s;
        s.fontSize = size;
        s.rect = Rect(0, 0, width, height);
        s.alignment = align;
        return LayoutText(*font, DecodeUtf8(text), s);
    }
    static std::vector<std::string> Lines(const TextLayout& l) {
        std::vector<std::string> out;
        for (auto& line : l.lines) out.push_back(EncodeUtf8(line.text));
        return out;
    }
    std::shared_ptr<Font> font;
    float cjk = 0;
};

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("a中😀"), (std::u32string{U'a', U'中', U'😀'}));
    // Malformed input yields one U+FFFD per byte, not one per broken sequence: the two bytes of an
    // overlong slash give two, and the three bytes of an encoded surrogate give three.
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD})) << "overlong";
    EXPECT_EQ(DecodeUtf8("\xE4\xB8"), (std::u32string{0xFFFD, 0xFFFD})) << "cut short";
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD})) << "surrogate";
    EXPECT_EQ(DecodeUtf8("x\xFFy"), (std::u32string{U'x', 0xFFFD, U'y'}));
    EXPECT_EQ(EncodeUtf8(DecodeUtf8("叠叠乐 ok")), "叠叠乐 ok");
}

// The arguments are the characters before and after the possible break, so order matters: a space
// followed by 'b' may break, while 'a' followed by a space may not.
TEST(LineBreaks, CjkAnywhereLatinAtSpacesPunctuationStays) {
    EXPECT_TRUE(CanBreakBetween(U'中', U'文'));
    EXPECT_TRUE(CanBreakBetween(U'a', U'中'));
    EXPECT_TRUE(CanBreakBetween(U' ', U'b'));
    EXPECT_FALSE(CanBreakBetween(U'a', U'b'));
    EXPECT_FALSE(CanBreakBetween(U'a', U' ')) << "breaks come after spaces";
    EXPECT_FALSE(CanBreakBetween(U'好', U'，')) << "no line starts with a comma";
    EXPECT_FALSE(CanBreakBetween(U'好', U'。'));
    EXPECT_FALSE(CanBreakBetween(U'（', U'好')) << "no line ends with an opening bracket";
    EXPECT_FALSE(CanBreakBetween(U'「', U'好'));
}

TEST_F(TextLayoutTest, CjkAdvancesAreOneEm) {
    EXPECT_FLOAT_EQ(cjk, 40);
    EXPECT_GT(font->GetMetrics(40).lineHeight, 40);
    EXPECT_TRUE(font->HasGlyph(U'叠'));
}

struct WrapCase {
    const char* text;
    // Width in multiples of the font size. The test multiplies it by 40, so 2.5 means 100 units,
    // which is two full CJK glyphs and half of a third.
    float widthInEm;
    std::vector<std::string> lines;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrapCase. Without it a failing case is printed as raw bytes.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" in " << c.widthInEm << " em";
}

class Wrapping : public TextLayoutTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrapping, BreaksLinesToFitTheWidth) {
    const WrapCase& c = GetParam();
    TextLayout l = Lay(c.text, c.widthInEm * 40);
    EXPECT_EQ(Lines(l), c.lines);
    for (auto& line : l.lines) EXPECT_LE(line.width, c.widthInEm * 40 + 1e-3f) << EncodeUtf8(line.text);
    EXPECT_EQ(static_cast<int>(l.lines.size()), l.totalLines);
}

// In the comma case 100 units hold 你好 (80) but not the comma (120). A break before the comma is
// forbidden, so the line ends after 你 and 好 moves down with it. Width 3.99 gives 159.6, just short
// of four glyphs at 160, while width 4 shows that an exact fit stays on one line. An empty text
// has no lines at all, yet a blank line between two newlines counts as one.
INSTANTIATE_TEST_SUITE_P(
    Table, Wrapping,
    ::testing::Values(WrapCase{"你好世界你好世界你好", 4.5f, {"你好世界", "你好世界", "你好"}},
                      WrapCase{"你好世界", 4, {"你好世界"}}, WrapCase{"你好世界", 3.99f, {"你好世", "界"}},
                      // The comma may not start a line: it pulls the character before it along.
                      WrapCase{"你好，世界", 2.5f, {"你", "好，", "世界"}},
                      WrapCase{"（你好）世界", 2.5f, {"（你", "好）", "世界"}},
                      WrapCase{"a\n\nb", 10, {"a", "", "b"}},
                      WrapCase{"第一行\n第二行很长很长", 4, {"第一行", "第二行很", "长很长"}},
                      WrapCase{"", 10, {}}),
    // The texts are Chinese: named by position, width and line count.
    [](const ::testing::TestParamInfo<WrapCase>& i) {
        // Test names may hold only letters, digits and underscores, so the width is scaled by 100
        // to lose its decimal point: the 3.99 case becomes Case2_width399_lines2. The index keeps
        // names unique when width and line count coincide.
        return "Case" + std::to_string(i.index) + "_width" +
               std::to_string(static_cast<int>(std::lround(i.param.widthInEm * 100))) + "_lines" +
               std::to_string(i.param.lines.size());
    });

TEST_F(TextLayoutTest, LatinWrapsAtSpacesAndLongWordsBreakAnywhere) {
    float hello = 0;
    // The sum includes the space, so the width is that of "hello world" plus 2, too little for
    // "foo". The expected lines also show that the space at the break is dropped.
    for (char32_t c : std::u32string(U"hello world")) hello += font->Advance(c, 40);
    TextLayout l = Lay("hello world foo", hello + 2);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"hello world", "foo"}));
    // Mixed scripts break between a Latin word and CJK.
    TextLayout m = Lay("金币x10领取", 3 * 40);
    // The four CJK glyphs alone need 160 of the 120 available, so at least two lines are certain
    // whatever the Latin part measures.
    ASSERT_GE(m.lines.size(), 2u);
    for (auto& line : m.lines) EXPECT_LE(line.width, 120 + 1e-3f);
    // A word wider than the line is cut where it overflows.
    TextLayout w = Lay("abcdefghijklmnopqrstuvwxyz", 100);
    EXPECT_GT(w.lines.size(), 2u);
    for (auto& line : w.lines) EXPECT_LE(line.width, 100 + 1e-3f);
    // Without wrapping one long line is kept.
    TextLayoutSettings s;
    s.fontSize = 40;
    s.rect = Rect(0, 0, 100, 1000);
    s.wrap = false;
    TextLayout n = LayoutText(*font, DecodeUtf8("你好世界你好"), s);
    EXPECT_EQ(n.lines.size(), 1u);
    // Six glyphs of 40 give 240. The width reports the real extent even beyond the 100 wide rect,
    // and fits turns false because of it.
    EXPECT_FLOAT_EQ(n.width, 240);
    EXPECT_FALSE(n.fits);
}

TEST_F(TextLayoutTest, TruncationKeepsWhatFitsAndAlwaysTheFirstLine) {
    const float lh = font->GetMetrics(40).lineHeight;
    TextLayout l = Lay("一二三四五六", 80, lh * 2 + 1);
    // Two glyphs fit in 80, so six make three lines. The height has room for two, and totalLines
    // still counts the line that was cut.
    EXPECT_EQ(l.totalLines, 3);
    EXPECT_EQ(l.lines.size(), 2u);
    EXPECT_FALSE(l.fits);
    TextLayout tiny = Lay("一二三四", 80, 10);
    EXPECT_EQ(tiny.lines.size(), 1u);
    TextLayoutSettings s;
    s.fontSize = 40;
    s.rect = Rect(0, 0, 80, 10);
    s.truncate = false;
    EXPECT_EQ(LayoutText(*font, DecodeUtf8("一二三四"), s).lines.size(), 2u);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRect) {
    // The rect is centred on the origin with y pointing up: x runs from -200 to 200, and the top
    // edge is y = 100. Baselines are therefore found by subtracting the ascent from the top of a
    // line.
    const Rect r(-200, -100, 400, 200);
    auto lay = [&](TextAnchor a) {
        TextLayoutSettings s;
        s.fontSize = 40;
        s.rect = r;
        s.alignment = a;
        return LayoutText(*font, DecodeUtf8("你好"), s);
    };
    const Font::Metrics m = font->GetMetrics(40);
    TextLayout ul = lay(TextAnchor::UpperLeft);
    ASSERT_EQ(ul.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(ul.glyphs[0].x, -200);
    EXPECT_FLOAT_EQ(ul.glyphs[1].x, -160);
    EXPECT_FLOAT_EQ(ul.glyphs[0].baseline, 100 - m.ascent);
    TextLayout mc = lay(TextAnchor::MiddleCenter);
    // Two glyphs are 80 wide, so centring on 0 starts the first at -40. The baseline check allows
    // 1 unit for rounding.
    EXPECT_FLOAT_EQ(mc.glyphs[0].x, -40);
    EXPECT_NEAR(mc.glyphs[0].baseline, std::round(m.lineHeight * 0.5f) - m.ascent, 1);
    TextLayout lr = lay(TextAnchor::LowerRight);
    EXPECT_FLOAT_EQ(lr.glyphs[1].x + 40, 200);
    EXPECT_FLOAT_EQ(lr.glyphs[0].baseline, -100 + m.lineHeight - m.ascent);
    // Line spacing stretches the gap between baselines.
    TextLayoutSettings s;
    s.fontSize = 40;
    s.rect = Rect(0, 0, 40, 1000);
    s.lineSpacing = 1.5f;
    TextLayout two = LayoutText(*font, DecodeUtf8("上下"), s);
    ASSERT_EQ(two.lines.size(), 2u);
    // A width of 40 puts one glyph on each line, so the two glyphs' baselines are the baselines of
    // the two lines. The upper one is larger because y points up.
    EXPECT_NEAR(two.glyphs[0].baseline - two.glyphs[1].baseline, m.lineHeight * 1.5f, 1e-3f);
}

TEST_F(TextLayoutTest, TextComponentLaysOutInItsRectAtTheCanvasScale) {
    Screen::SetResolution(540, 960);
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->gameObject()->AddComponent<CanvasScaler>()->Apply();  // scale 0.5
    RectTransform* rt = MakeRect("Label", canvas, {}, {300, 400});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = 40;
    t->text = "轮到你时，左右移动找准位置";
    const TextLayout& l = t->layout();
    // Layout sizes stay in canvas units while glyphs are rasterised in pixels: size 40 at scale
    // 0.5 gives 20. The line widths below are thus compared with 300, not 150. Seven glyphs of 40
    // fit in that, so the 13 characters take two lines.
    EXPECT_EQ(l.pixelSize, 20) << "glyphs are drawn at screen size";
    EXPECT_EQ(t->lineCount(), 2);
    for (auto& line : l.lines) EXPECT_LE(line.width, 300 + 1e-3f);
    // The preferred width is that of the unwrapped text, 13 glyphs of 40, even though the rect is
    // narrower.
    EXPECT_NEAR(t->preferredWidth(), 13 * 40, 2);
    EXPECT_NEAR(t->preferredHeight(), l.height, 1e-3f);
    // A changed text lays out again.
    t->text = "短";
    EXPECT_EQ(t->lineCount(), 1);
    t->SetNativeSize();
    EXPECT_NEAR(rt->rect().width, 40, 1);
}

TEST_F(TextLayoutTest, BestFitShrinksUntilTheTextFits) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rt = MakeRect("Label", canvas, {}, {300, 120});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = "坚持到最后的人获胜！坚持到最后的人获胜！";
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 10;
    t->resizeTextMaxSize = 60;
    const TextLayout& l = t->layout();
    // At size 60 five glyphs fit across 300, so the 20 characters need four lines, far more than
    // 120 units of height can hold. The reference is read before the text changes below.
    EXPECT_LT(l.fontSize, 60);
    EXPECT_GE(l.fontSize, 10);
    EXPECT_TRUE(l.fits);
    EXPECT_EQ(l.lines.size(), static_cast<size_t>(l.totalLines));
    // One size larger would not fit.
    TextLayoutSettings s;
    s.fontSize = l.fontSize + 1;
    s.rect = rt->rect();
    EXPECT_FALSE(LayoutText(*font, DecodeUtf8(t->text), s).fits);
    // A short text takes the largest size.
    t->text = "好";
    EXPECT_EQ(t->layout().fontSize, 60);
}

TEST_F(TextLayoutTest, GlyphQuadsComeFromTheAtlasWithOutlineAndShadow) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rt = MakeRect("Label", canvas, {}, {600, 100});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = 52;
    t->alignment = TextAnchor::MiddleCenter;
    t->text = "开始 游戏";
    UIMesh plain;
    t->PopulateMesh(plain, {});
    // A glyph takes four vertices, so glyph q starts at vertex q * 4.
    ASSERT_EQ(plain.vertices.size(), 4u * 4) << "four glyphs; the space draws nothing";
    ASSERT_EQ(plain.texture, font->atlas());
    // Every quad sits inside the rect and samples covered texels.
    auto atlas = font->atlas();
    for (size_t q = 0; q < 4; ++q) {
        // Corners run lower left, upper left, upper right. Atlas rows count downwards while
        // positions count upwards, so the top row comes from v[1] and the bottom row from v[0].
        const UIVertex* v = &plain.vertices[q * 4];
        EXPECT_GE(v[0].position.x, -300);
        EXPECT_LE(v[2].position.x, 300);
        EXPECT_GE(v[0].position.y, -50);
        EXPECT_LE(v[2].position.y, 50);
        const int x0 = static_cast<int>(v[1].uv.x * atlas->width),
                  x1 = static_cast<int>(v[2].uv.x * atlas->width);
        const int y0 = static_cast<int>(v[1].uv.y * atlas->height),
                  y1 = static_cast<int>(v[0].uv.y * atlas->height);
        float alpha = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) alpha = std::max(alpha, atlas->GetPixel(x, y).a);
        // One well-covered texel is enough to show that the quad points at a drawn glyph and not
        // at an empty part of the atlas.
        EXPECT_GT(alpha, 0.5f) << "glyph " << q;
    }
    t->outlineWidth = 4;
    t->shadowOffset = {3, -3};
    t->color = {1, 1, 1, 0.5f};
    UIMesh fx;
    t->PopulateMesh(fx, {});
    // Layers are stored back to front, 16 vertices apiece: shadow from 0, outline from 16, fill
    // from 32. The indices below depend on this order.
    ASSERT_EQ(fx.vertices.size(), 4u * 4 * 3) << "shadow, outline and fill";
    EXPECT_FLOAT_EQ(fx.vertices.back().color.a, 0.5f);
    EXPECT_FLOAT_EQ(fx.vertices[16].color.a, t->outlineColor.a * 0.5f) << "outline fades with the text";
    // The outline quad of a glyph is larger than its fill quad by about the outline width.
    float fillW = fx.vertices[32 + 2].position.x - fx.vertices[32].position.x;
    float outW = fx.vertices[16 + 2].position.x - fx.vertices[16].position.x;
    // An outline of 4 grows the quad on both sides, hence 8; the tolerance absorbs pixel rounding.
    EXPECT_NEAR(outW - fillW, 8, 1.5f);
    // The shadow is the outline shape moved by the offset.
    EXPECT_NEAR(fx.vertices[0].position.x - fx.vertices[16].position.x, 3, 1e-3f);
    EXPECT_NEAR(fx.vertices[0].position.y - fx.vertices[16].position.y, -3, 1e-3f);
}

TEST_F(TextLayoutTest, AFontFileThatIsNotAFontFailsCleanly) {
    std::string error;
    std::vector<uint8_t> junk(64, 0x5A);
    // Bad bytes still give an object, one that is not valid and measures zero, whereas a file that
    // can't be opened gives null and an error naming the path.
    auto f = Font::FromMemory(junk, 0, "junk.ttf");
    EXPECT_FALSE(f->valid());
    EXPECT_FLOAT_EQ(f->Advance(U'a', 20), 0);
    EXPECT_EQ(f->GetGlyph(U'a', 20).w, 0);
    EXPECT_FALSE(Font::FromFile("/nonexistent/font.ttf", 0, error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // A text with such a font draws nothing and does not crash.
    Canvas* canvas = MakeCanvas("Canvas");
    auto* t = MakeRect("Label", canvas, {}, {100, 100})->gameObject()->AddComponent<Text>();
    t->font = f;
    t->text = "abc";
    UIMesh mesh;
    t->PopulateMesh(mesh, {});
    EXPECT_TRUE(mesh.empty());
}

}  // namespace
}  // namespace uitest
