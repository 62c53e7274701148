/*
 * Draws frame rate, memory, draw calls and a version label over the game with a built-in bitmap
 * font. Enable stores the label and registers Build as the overlay provider, which
 * DrawLists::Collect calls after the main one. Build bakes the font atlas the first time it runs,
 * updates the timing, then refills a single DrawList and hands out a pointer to it. The state sits
 * in the one Overlay object behind O(). Boxes and glyphs sample the same texture, so
 * DrawList::Append can fold them into one command.
 */
#include "engine/render/DebugOverlay.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/Screen.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// 5 x 7 glyphs, one string per row, '#' lit.
struct Glyph {
    char c;
    // Each row needs at least five characters, since BuildAtlas reads columns 0 to 4 unchecked.
    const char* rows[7];
};
// A glyph's position here picks its atlas cell, in BuildAtlas and Text alike: 'A' is entry 10, so
// column 10 of row 0, and 'G' is entry 16, so column 0 of row 1.
const Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'%', {"##   ", "##  #", "   # ", "  #  ", " #   ", "#  ##", "   ##"}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
};
// A cell is one pixel wider and taller than a glyph; Text advances by kCellW, so the spare column
// is the gap between letters.
constexpr int kCellW = 6, kCellH = 8, kCols = 16;

struct Overlay {
    bool on = false;
    std::string label;
    std::shared_ptr<Texture> atlas;
    DrawList list;
    std::chrono::steady_clock::time_point last{}, windowStart{};
    int framesInWindow = 0;
    bool measured = false;
    double frameMs = 0, fps = 0;
    size_t memory = 0;
    std::string figures;  // the two lines of figures as last built
};

// Created on first use and kept until the program exits, so the list pointer that Build hands out
// stays valid between frames.
Overlay& O() {
    static Overlay o;
    return o;
}

// Lower case folds to upper case, as the table has capitals only. A character without a glyph, the
// space included, gives -1.
int GlyphIndex(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (size_t i = 0; i < sizeof kGlyphs / sizeof kGlyphs[0]; ++i)
        if (kGlyphs[i].c == c) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<Texture> BuildAtlas() {
    int n = static_cast<int>(sizeof kGlyphs / sizeof kGlyphs[0]);
    // Rounds up: 44 glyphs at 16 per row need (44 + 15) / 16 = 3 rows, and with the white row the
    // atlas is 96 x 32 pixels.
    int rows = (n + kCols - 1) / kCols;
    // One extra cell of solid white for backgrounds.
    auto t = std::make_shared<Texture>(kCols * kCellW, (rows + 1) * kCellH);
    t->linear = false;
    for (int i = 0; i < n; ++i) {
        int cx = (i % kCols) * kCellW, cy = (i / kCols) * kCellH;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (kGlyphs[i].rows[y][x] == '#') t->SetPixel(cx + x, cy + y, Color::white());
    }
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) t->SetPixel(x, rows * kCellH + y, Color::white());
    t->SetName("DebugFont");
    return t;
}

// uv0 belongs to the top-left corner and uv1 to the bottom-right one. Screen y falls by h while v
// runs from uv0.y to uv1.y, so a glyph's first row lands on the top edge.
void Rect(DrawList& l, float x, float y, float w, float h, Vector2 uv0, Vector2 uv1, Color c,
          const std::shared_ptr<Texture>& tex) {
    // (x, y) is the top-left corner in bottom-left-origin pixels.
    std::vector<UIVertex> v = {{{x, y, 0}, {uv0.x, uv0.y}, c},
                               {{x + w, y, 0}, {uv1.x, uv0.y}, c},
                               {{x + w, y - h, 0}, {uv1.x, uv1.y}, c},
                               {{x, y - h, 0}, {uv0.x, uv1.y}, c}};
    l.Append(v, {0, 1, 2, 0, 2, 3}, tex);
}

// Text with a one-pixel shadow; returns the width drawn.
float Text(DrawList& l, const std::string& s, float x, float y, float scale, Color c) {
    auto& o = O();
    float aw = static_cast<float>(o.atlas->width), ah = static_cast<float>(o.atlas->height);
    float pen = x;
    // The shadow pass goes first so that the coloured pass covers it. It shifts right and down by
    // one font pixel, which is `scale` target pixels; down is minus y here.
    for (int pass = 0; pass < 2; ++pass) {
        pen = x;
        float off = pass == 0 ? scale : 0;
        Color col = pass == 0 ? Color(0, 0, 0, 0.6f) : c;
        for (char ch : s) {
            int g = GlyphIndex(ch);
            if (g >= 0) {
                float u0 = (g % kCols) * kCellW / aw, v0 = (g / kCols) * kCellH / ah;
                float u1 = u0 + 5 / aw, v1 = v0 + 7 / ah;
                Rect(l, pen + off, y - off, 5 * scale, 7 * scale, {u0, v0}, {u1, v1}, col, o.atlas);
            }
            // Advances for characters without a glyph too, which is how spaces become gaps.
            pen += kCellW * scale;
        }
    }
    return pen - x;
}

void Build(std::vector<const DrawList*>& out) {
    auto& o = O();
    if (!o.on) return;
    if (!o.atlas) o.atlas = BuildAtlas();
    auto now = std::chrono::steady_clock::now();
    if (o.windowStart.time_since_epoch().count() == 0) o.windowStart = now;
    ++o.framesInWindow;
    double span = std::chrono::duration<double>(now - o.windowStart).count();
    // The first frame opens the window at its own timestamp, so n frames span n - 1 intervals, and
    // a figure needs at least two frames.
    if (!o.measured && o.framesInWindow > 1 && span > 0) {
        // Until the first half second is over, show what there is so far.
        o.fps = (o.framesInWindow - 1) / span;
        o.frameMs = span * 1000.0 / (o.framesInWindow - 1);
    }
    // A later window starts on a frame it does not count, so frames equal intervals: 30 frames in
    // 0.5 s give 60 FPS and 16.7 ms. Memory is refreshed here and not per frame because reading it
    // opens a file.
    if (span >= 0.5) {
        o.measured = true;
        o.fps = o.framesInWindow / span;
        o.frameMs = span * 1000.0 / o.framesInWindow;
        o.framesInWindow = 0;
        o.windowStart = now;
        o.memory = DebugOverlay::ResidentBytes();
    }
    int W = RenderSystem::targetWidth(), H = RenderSystem::targetHeight();
    // A whole-number scale keeps all font pixels the same size: a target 960 high gives 2, and
    // anything under 720 stays at 1.
    float scale = std::max(1.0f, std::round(H / 480.0f));
    DrawList& l = o.list;
    l.Clear();
    // Recovers the index of the white row from the atlas height, 32 / 8 - 1 = 3. The corners below
    // lie one pixel inside that cell, so boxes do not pick up neighbouring glyphs.
    float rows = static_cast<float>(o.atlas->height / kCellH - 1);
    Vector2 solid0{1.0f / o.atlas->width, (rows * kCellH + 1.0f) / o.atlas->height};
    Vector2 solid1{(kCellW - 1.0f) / o.atlas->width, (rows * kCellH + kCellH - 1.0f) / o.atlas->height};

    char line1[64], line2[64];
    std::snprintf(line1, sizeof line1, "%.0f FPS  %.1f MS", o.fps, o.frameMs);
    // The frame being drawn has counted nothing yet when the overlay is built:
    // the figure is the last whole frame's (its overlay's own draws included).
    std::snprintf(line2, sizeof line2, "MEM %.1f MB  %d DRAWS", o.memory / (1024.0 * 1024.0),
                  RenderSystem::lastFrameStats().drawCalls);
    o.figures = std::string(line1) + "\n" + line2;
    float pad = 4 * scale, lineH = 10 * scale;
    // The longer line sets the width: 15 characters at scale 2 take 15 * 6 * 2 + 16 = 196 pixels.
    float boxW = std::max(std::string(line1).size(), std::string(line2).size()) * kCellW * scale + 2 * pad;
    // Inside the game's column, off the bars beside it.
    float left = static_cast<float>(Screen::columnX()) + 6 * scale;
    float top = H - 6 * scale;
    // The line height includes 3 font pixels of gap, which the last line does not need, hence the
    // subtraction. The box must be appended before its text to end up behind it.
    Rect(l, left, top, boxW, 2 * lineH + 2 * pad - 3 * scale, solid0, solid1, Color(0, 0, 0, 0.45f), o.atlas);
    Text(l, line1, left + pad, top - pad, scale, Color(0.72f, 1.0f, 0.72f, 1));
    Text(l, line2, left + pad, top - pad - lineH, scale, Color(1, 1, 1, 1));

    float labelW = o.label.size() * kCellW * scale;
    // Top edge of the label box: the glyphs stand 6 font pixels above the target's bottom and are
    // 7 high, with the padding above them.
    float by = 6 * scale + 7 * scale + pad;
    Rect(l, left, by, labelW + 2 * pad, 7 * scale + 2 * pad, solid0, solid1, Color(0, 0, 0, 0.35f), o.atlas);
    Text(l, o.label, left + pad, by - pad, scale, Color(1, 1, 1, 0.9f));
    (void)W;
    // Passes a pointer, not a copy; the content holds until the next Build clears and refills the
    // list.
    out.push_back(&l);
}

}  // namespace

void DebugOverlay::Enable(const std::string& versionLabel) {
    auto& o = O();
    o.on = true;
    o.label = versionLabel;
    // Gives the memory figure a value for the first half second, before Build refreshes it.
    o.memory = ResidentBytes();
    DrawLists::SetOverlayProvider(Build);
}

// The atlas and the last figures stay, so figures() still returns text afterwards and a later
// Enable reuses the atlas.
void DebugOverlay::Disable() {
    O().on = false;
    DrawLists::SetOverlayProvider(nullptr);
}

bool DebugOverlay::enabled() {
    return O().on;
}

std::string DebugOverlay::figures() {
    return O().figures;
}

// "1.2" becomes "V1.2_K19_P1".
std::string DebugOverlay::VersionLabel(const std::string& appVersion) {
    return "V" + appVersion + "_K" + std::to_string(19) + "_P" + std::to_string(1);
}

// The second field of statm is the resident set in pages: 20480 pages of 4096 bytes are 80 MB.
// Returns 0 when the file cannot be opened or parsed.
size_t DebugOverlay::ResidentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    int got = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (got != 2) return 0;
    long page = sysconf(_SC_PAGESIZE);
    return static_cast<size_t>(resident) * static_cast<size_t>(page > 0 ? page : 4096);
}

}  // namespace engine
