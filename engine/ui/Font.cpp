/*
 * Turns font bytes kept in memory into glyph rectangles on one growing texture. Face opens an
 * SDL_ttf face for a pixel size on first use; GetGlyph renders through it, crops the result to its
 * inked pixels, asks Place for a free spot and, when there is none, has Grow enlarge or clear the
 * atlas. Glyphs are cached by character, size and outline, and their rectangles hold until a clear
 * raises generation_. Default tries a list of candidate fonts and keeps the first one that opens
 * in a slot belonging to the runtime.
 */
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/RuntimeLocal.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
constexpr int kPad = 2;  // empty pixels around each glyph, so bilinear sampling stays inside
constexpr int kFirstAtlas = 1024;
// Grow doubles both sides, 1024 to 2048 to 4096, and clears the atlas instead once the width is
// here.
constexpr int kLargestAtlas = 4096;

// A failed start is not remembered: the next call tries again, and Face does not mark its font
// broken for it.
bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Debug::LogError(std::string("Font: SDL_ttf does not start: ") + TTF_GetError());
        return false;
    }
    return true;
}

// Packs the character into bits 0 to 23, the size from bit 24 and the outline from bit 40. 'A'
// (65) at 32 px with outline 2 gives 0x20020000041. Callers clamp size and outline first, which
// keeps the fields from overlapping.
uint64_t GlyphKey(char32_t c, int px, int outline) {
    return static_cast<uint64_t>(c) | (static_cast<uint64_t>(px) << 24) |
           (static_cast<uint64_t>(outline) << 40);
}

// The default font holds glyph textures of its runtime's renderer: it ends with that runtime.
struct DefaultFont {
    std::shared_ptr<Font> font;
    bool gaveUp = false;  // looked everywhere already
};
RuntimeLocal<DefaultFont> g_default;

bool& GaveUp() {
    return g_default.Get().gaveUp;
}

std::shared_ptr<Font>& DefaultSlot() {
    return g_default.Get().font;
}

// One counter for every font in the process, unlike the default font's slot, which is per runtime.
unsigned g_atlasClears = 0;

// Clear texels are white, so filtering at glyph edges does not pull in black.
void ClearTexels(std::vector<uint8_t>& px) {
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = 0;
    }
}

bool IsFile(const std::string& p) {
    // With an error code the check answers false for an unreadable path instead of throwing.
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}
}  // namespace

// Faces must not be closed once SDL_ttf has shut down, hence the test. They read from bytes_,
// which is still alive here because members are destroyed after this body.
Font::~Font() {
    if (TTF_WasInit())
        for (auto& [px, face] : faces_) TTF_CloseFont(face);
}

// Does not look at the bytes: bad data shows only when Face first tries to open them.
std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> bytes, int faceIndex, const std::string& name) {
    std::shared_ptr<Font> f(new Font);
    f->bytes_ = std::move(bytes);
    f->faceIndex_ = faceIndex;
    f->file_ = name;
    f->SetName(fs::path(name).stem().string());
    f->atlas_ = std::make_shared<Texture>(kFirstAtlas, kFirstAtlas);
    ClearTexels(f->atlas_->pixels);
    f->atlas_->SetName(f->name() + " glyphs");
    return f;
}

std::shared_ptr<Font> Font::FromFile(const std::string& file, int faceIndex, std::string& error) {
    std::optional<std::string> read = files::ReadAll(file, error, "Font: cannot read " + file + ": ");
    if (!read) return nullptr;
    std::vector<uint8_t> bytes(read->begin(), read->end());
    // Only the length is checked here; other damage is found by valid(), which is why Default asks
    // it of each candidate.
    if (bytes.size() < 12) {
        error = "Font: " + file + " is not a font file";
        return nullptr;
    }
    return FromMemory(std::move(bytes), faceIndex, file);
}

// The first installed file wins. faceIndex is left as it was when none is found.
std::string Font::SystemCjkPath(int& faceIndex) {
    // Face 2 of the collection is the Simplified Chinese one.
    for (const char* p : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                          "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
                          "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf"}) {
        if (IsFile(p)) {
            faceIndex = std::string(p).ends_with(".ttc") ? 2 : 0;
            return p;
        }
    }
    return "";
}

// Looks beside the executable itself, so the working directory does not matter, and then in the
// build's own directory if one was compiled in.
std::string Font::GeneratedSubsetPath() {
    const std::string rel = "generated/Resources/Game/Font/NotoSansSC-Subset.ttf";
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::string beside = (exe.parent_path() / rel).string();
        if (IsFile(beside)) return beside;
    }
#ifdef STACKGAME_GENERATED_DIR
    std::string built = std::string(STACKGAME_GENERATED_DIR) + "/Resources/Game/Font/NotoSansSC-Subset.ttf";
    if (IsFile(built)) return built;
#endif
    return "";
}

unsigned Font::atlasClears() {
    return g_atlasClears;
}

// A null font empties the slot, so the next Default() searches again.
void Font::SetDefault(std::shared_ptr<Font> font) {
    DefaultSlot() = std::move(font);
    GaveUp() = false;
}

// A candidate that loads but does not open falls through to the next one. The warned flag is
// shared by the whole process, so the messages appear once even when several runtimes search.
std::shared_ptr<Font> Font::Default() {
    auto& slot = DefaultSlot();
    if (slot) return slot;
    static bool warned = false;
    if (GaveUp()) return nullptr;  // looked everywhere already; SetDefault starts over
    std::string error;
    if (Assets::Exists("Game/Font/NotoSansSC-Subset")) {
        if (auto f = Assets::Load<Font>("Game/Font/NotoSansSC-Subset"); f && f->valid()) return slot = f;
    }
    if (std::string p = GeneratedSubsetPath(); !p.empty()) {
        if (auto f = FromFile(p, 0, error); f && f->valid()) return slot = f;
    }
    int face = 0;
    if (std::string p = SystemCjkPath(face); !p.empty()) {
        if (auto f = FromFile(p, face, error); f && f->valid()) return slot = f;
    }
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        if (!IsFile(p)) continue;
        if (auto f = FromFile(p, 0, error); f && f->valid()) {
            if (!warned) Debug::LogWarning(std::string("Font: no CJK font found; texts use ") + p);
            warned = true;
            return slot = f;
        }
    }
    if (!warned) Debug::LogError("Font: no font found; texts are not drawn");
    warned = true;
    // Spares every later text the same round of file lookups.
    GaveUp() = true;
    return nullptr;
}

TTF_Font* Font::Face(int px) {
    if (broken_ || !EnsureTtf()) return nullptr;
    px = std::clamp(px, 1, kMaxPixelSize);
    if (auto it = faces_.find(px); it != faces_.end()) return it->second;
    // SDL reads this memory in place without copying it, so bytes_ must not change or go away
    // while a face is open. An empty buffer yields null and ends in the failure branch below.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, px, faceIndex_) : nullptr;
    if (!f) {
        Debug::LogError("Font: cannot open " + file_ + ": " + TTF_GetError());
        // One failure at any size stops the whole font, so the error is logged once and not for
        // each glyph.
        broken_ = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(f, 1);
    faces_[px] = f;
    return f;
}

bool Font::valid() {
    return Face(32) != nullptr;
}

// SDL_ttf reports the descent as a negative number, so it is negated. Without a face all values
// stay 0.
Font::Metrics Font::GetMetrics(int px) {
    Metrics m;
    TTF_Font* f = Face(px);
    if (!f) return m;
    m.ascent = static_cast<float>(TTF_FontAscent(f));
    m.descent = static_cast<float>(-TTF_FontDescent(f));
    m.lineHeight = static_cast<float>(TTF_FontLineSkip(f));
    return m;
}

// Kept apart from glyphs_ because an advance does not depend on the atlas and survives a clear. A
// character without metrics is remembered with 0.
float Font::Advance(char32_t c, int px) {
    px = std::clamp(px, 1, kMaxPixelSize);
    uint64_t key = GlyphKey(c, px, 0);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    float adv = 0;
    if (TTF_Font* f = Face(px)) {
        int minx, maxx, miny, maxy, a;
        if (TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &a) == 0) adv = static_cast<float>(a);
    }
    advances_[key] = adv;
    return adv;
}

float Font::Kerning(char32_t a, char32_t b, int px) {
    TTF_Font* f = Face(px);
    return f ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, a, b)) : 0.0f;
}

bool Font::HasGlyph(char32_t c) {
    TTF_Font* f = Face(32);
    return f && TTF_GlyphIsProvided32(f, c) != 0;
}

// Packs glyphs left to right on shelves as high as their tallest glyph, with the padding on the
// left and top. In an empty atlas a 20x30 glyph lands at (2, 2) and leaves shelfX_ 22 and shelfH_
// 32; a 10x12 one then lands at (24, 2), and the next shelf starts at y 32.
bool Font::Place(int w, int h, int& x, int& y) {
    const int W = atlas_->width, H = atlas_->height;
    if (w + kPad > W || h + kPad > H) return false;
    if (shelfX_ + w + kPad > W) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    // The cursor may already have moved to a new, empty shelf; a retry after Grow carries on from
    // there.
    if (shelfY_ + h + kPad > H) return false;
    x = shelfX_ + kPad;
    y = shelfY_ + kPad;
    shelfX_ += w + kPad;
    shelfH_ = std::max(shelfH_, h + kPad);
    return true;
}

void Font::Grow() {
    const int W = atlas_->width, H = atlas_->height;
    if (W >= kLargestAtlas) {
        // Full at the largest size: start again; texts lay themselves out anew.
        ClearTexels(atlas_->pixels);
        glyphs_.clear();
        shelfX_ = shelfY_ = shelfH_ = 0;
        // Tells holders of earlier glyphs that their rectangles are stale. The enlarging branch
        // leaves it alone, since pixel positions hold there; coordinates divided by the atlas size
        // do change, x = 512 going from 0.5 to 0.25.
        ++generation_;
        ++g_atlasClears;
    } else {
        // Twice the height keeps every glyph where it is (in pixels).
        std::vector<uint8_t> grown(static_cast<size_t>(W) * 2 * H * 2 * 4, 0);
        ClearTexels(grown);
        // Copied row by row because the stride doubles: in a 1024 atlas row 1 moves from byte 4096
        // to byte 8192.
        for (int row = 0; row < H; ++row)
            std::copy_n(&atlas_->pixels[static_cast<size_t>(row) * W * 4], static_cast<size_t>(W) * 4,
                        &grown[static_cast<size_t>(row) * W * 2 * 4]);
        atlas_->pixels.swap(grown);
        atlas_->width = W * 2;
        atlas_->height = H * 2;
    }
    atlas_->Touch();
}

Font::Glyph Font::GetGlyph(char32_t c, int px, int outlinePx) {
    px = std::clamp(px, 1, kMaxPixelSize);
    outlinePx = std::clamp(outlinePx, 0, 64);
    uint64_t key = GlyphKey(c, px, outlinePx);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    // The outline does not widen the advance, so outlined and plain text line up.
    g.advance = Advance(c, px);
    TTF_Font* f = Face(px);
    SDL_Surface* s = nullptr;
    int minx = 0, maxx, miny, maxy, adv;
    if (f && TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &adv) == 0)
        s = TTF_RenderGlyph32_Blended(f, c, SDL_Color{255, 255, 255, 255});
    if (s) {
        SDL_Surface* conv = s;
        // In this format alpha is the top byte of each pixel, which alphaAt relies on.
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888)
            conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (conv && SDL_LockSurface(conv) == 0) {
            auto alphaAt = [&](int x, int y) -> uint8_t {
                const auto* row = static_cast<const uint32_t*>(
                    static_cast<const void*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch));
                return static_cast<uint8_t>(row[x] >> 24);
            };
            // The bounds start inside out, so a glyph without ink, such as a space, fails the test
            // below and keeps w and h at 0.
            int x0 = conv->w, x1 = -1, y0 = conv->h, y1 = -1;
            for (int y = 0; y < conv->h; ++y)
                for (int x = 0; x < conv->w; ++x)
                    if (alphaAt(x, y)) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y);
                    }
            if (x1 >= x0 && y1 >= y0) {
                const int bw = x1 - x0 + 1, bh = y1 - y0 + 1, r = outlinePx;
                const int w = bw + 2 * r, h = bh + 2 * r;
                std::vector<uint8_t> cov(static_cast<size_t>(w) * h, 0);
                for (int y = 0; y < bh; ++y)
                    for (int x = 0; x < bw; ++x)
                        cov[static_cast<size_t>(y + r) * w + x + r] = alphaAt(x0 + x, y0 + y);
                if (r > 0) {
                    // Grow the shape by r pixels: the largest coverage within a disc.
                    std::vector<uint8_t> grown(cov.size(), 0);
                    // The half pixel rounds the disc: for r = 1 the limit is 2.25, so diagonal
                    // neighbours (distance squared 2) count; for r = 2 it is 6.25, which takes (2,
                    // 1) but not (2, 2).
                    const float rr = (r + 0.5f) * (r + 0.5f);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            uint8_t best = 0;
                            for (int dy = -r; dy <= r && best < 255; ++dy) {
                                int yy = y + dy;
                                if (yy < 0 || yy >= h) continue;
                                for (int dx = -r; dx <= r; ++dx) {
                                    int xx = x + dx;
                                    if (xx < 0 || xx >= w || dx * dx + dy * dy > rr) continue;
                                    best = std::max(best, cov[static_cast<size_t>(yy) * w + xx]);
                                }
                            }
                            // Goes to a second buffer, as a grown pixel put back into cov would
                            // feed its neighbours and spread the shape too far.
                            grown[static_cast<size_t>(y) * w + x] = best;
                        }
                    cov.swap(grown);
                }
                int ax = 0, ay = 0;
                bool placed = Place(w, h, ax, ay);
                // From the first size, two rounds enlarge the atlas and a third clears it. If
                // nothing fits even then, the glyph stays empty.
                for (int tries = 0; !placed && tries < 4; ++tries) {
                    Grow();
                    placed = Place(w, h, ax, ay);
                }
                if (placed) {
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            // The width is read after placing, because Grow may have changed it.
                            uint8_t* p =
                                &atlas_->pixels[(static_cast<size_t>(ay + y) * atlas_->width + ax + x) * 4];
                            p[0] = p[1] = p[2] = 255;
                            p[3] = cov[static_cast<size_t>(y) * w + x];
                        }
                    atlas_->Touch();
                    g.x = ax;
                    g.y = ay;
                    g.w = w;
                    g.h = h;
                    // With a negative left bearing the surface starts left of the pen: for minx =
                    // -3 the pen is at column 3, so ink in column 0 gets offset -3. Vertically,
                    // ink from row 8 under an ascent of 30 gets -22, and an outline of 2 makes
                    // that -24.
                    const int originX = std::max(0, -minx);
                    g.offsetX = x0 - originX - r;
                    g.offsetY = y0 - TTF_FontAscent(f) - r;
                }
            }
            SDL_UnlockSurface(conv);
        }
        // Without a conversion conv is s itself and must be freed only once.
        if (conv && conv != s) SDL_FreeSurface(conv);
        SDL_FreeSurface(s);
    }
    // Stored last, since Grow may have emptied glyphs_ on the way. Empty results are stored too,
    // so they are not rendered again on each request.
    return glyphs_[key] = g;
}

}  // namespace engine
