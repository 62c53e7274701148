/*
 * Draws anti-aliased shapes pixel by pixel into textures and wraps them as sprites. Rounded
 * rectangles, shadows and discs build a key from their parameters and ask one shared memo for the
 * pixels, which runs the drawing lambda only on a miss; the gradient bypasses the memo and is
 * drawn on each call. Edges, rims and shadow fades come from a signed distance in pixels, negative
 * inside the shape. Sizes are clamped before anything is allocated, so zero or negative input
 * still gives a small valid texture.
 */
#include "engine/ui/UIShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>

namespace engine::UIShapes {

namespace {
// Signed distance from p to a rounded box of half size `half` and radius r centred at 0.
float RoundedBoxDistance(float px, float py, float hx, float hy, float r) {
    // q measures from the inner box whose corners are the centres of the corner arcs. With half
    // size 38 and radius 36, the middle of the shape gives q = -2 on both axes and a result of -2
    // - 36 = -38, the distance to the nearest side.
    float qx = std::fabs(px) - (hx - r), qy = std::fabs(py) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Needs a < b, because b - a is the divisor.
float SmoothStep(float a, float b, float x) {
    float t = Mathf::Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Shapes are drawn again for every window that opens, often with the same
// parameters: the pixels of recent ones are kept and copied into new
// textures, so every call still returns objects of its own.
class PixelMemo {
  public:
    using Key = std::array<uint32_t, 12>;
    static constexpr size_t kMaxBytes = 8u << 20;

    template <class Draw>
    std::shared_ptr<Texture> Get(const Key& key, int w, int h, Draw&& draw) {
        {
            // The lock covers the lookup but not the drawing, so a slow shape does not hold up
            // other threads. Two threads that miss on the same key each draw it and each store an
            // entry.
            std::lock_guard lock(m_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->key == key && it->w == w && it->h == h) {
                    entries_.splice(entries_.begin(), entries_, it);  // most recent first
                    auto t = std::make_shared<Texture>();
                    t->width = w;
                    t->height = h;
                    t->pixels = it->pixels;
                    return t;
                }
        }
        auto t = std::make_shared<Texture>(w, h);
        draw(*t);
        std::lock_guard lock(m_);
        // Stored anyway, a texture above the limit would make the loop below evict every entry,
        // itself included.
        if (t->pixels.size() > kMaxBytes) return t;
        entries_.push_front({key, w, h, t->pixels});
        bytes_ += t->pixels.size();
        // The new entry is at the front and fits the limit alone, so eviction from the back stops
        // before reaching it.
        while (bytes_ > kMaxBytes) {
            bytes_ -= entries_.back().pixels.size();
            entries_.pop_back();
        }
        return t;
    }
    size_t bytes() {
        std::lock_guard lock(m_);
        return bytes_;
    }
    void Clear() {
        std::lock_guard lock(m_);
        entries_.clear();
        bytes_ = 0;
    }

  private:
    struct Entry {
        Key key;
        int w, h;
        std::vector<uint8_t> pixels;
    };
    std::mutex m_;
    std::list<Entry> entries_;
    size_t bytes_ = 0;
};

PixelMemo& Memo() {
    static PixelMemo* memo = new PixelMemo();  // outlives every scene
    return *memo;
}

// A memo key: the shape's kind, then its parameters bit for bit.
struct KeyBuilder {
    // Unused slots stay 0, and at() throws once the key is full. RoundedRect uses all twelve:
    // kind, radius, eight colour channels, rim width and rim shade. One more parameter there needs
    // a longer Key.
    PixelMemo::Key key{};
    size_t n = 0;
    explicit KeyBuilder(uint32_t kind) { key.at(n++) = kind; }
    KeyBuilder& operator<<(int v) {
        key.at(n++) = static_cast<uint32_t>(v);
        return *this;
    }
    KeyBuilder& operator<<(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        key.at(n++) = bits;
        return *this;
    }
    KeyBuilder& operator<<(Color c) { return *this << c.r << c.g << c.b << c.a; }
};

std::shared_ptr<Sprite> Wrap(std::shared_ptr<Texture> t, float border, const char* name) {
    t->SetName(name);
    auto s = Sprite::Whole(t);
    s->border = {border, border, border, border};
    s->SetName(name);
    return s;
}
}  // namespace

std::shared_ptr<Sprite> RoundedRect(const RoundedRectStyle& st) {
    const int r = std::clamp(st.radius, 1, 512);
    const int size = 2 * r + 4;  // two pixels of stretchable middle
    KeyBuilder key(1);
    key << r << st.top << st.bottom << st.rimWidth << st.rimShade;
    auto t = Memo().Get(key.key, size, size, [&](Texture& tex) {
        const float h = size * 0.5f;
        for (int y = 0; y < size; ++y) {
            const float fy = (y + 0.5f) / size;
            const Color fill = Color::Lerp(st.top, st.bottom, fy);
            Color rim{fill.r * st.rimShade, fill.g * st.rimShade, fill.b * st.rimShade, fill.a};
            for (int x = 0; x < size; ++x) {
                const float d = RoundedBoxDistance(x + 0.5f - h, y + 0.5f - h, h, h, static_cast<float>(r));
                // A pixel centre on the edge (d = 0) is half covered, one half a pixel inside is
                // opaque and one half a pixel outside is clear.
                const float cover = Mathf::Clamp01(0.5f - d);
                Color c = fill;
                // A rim of 3 starts to blend in at d = -3.5 and has fully replaced the fill from d
                // = -2.5 outwards.
                if (st.rimWidth > 0) c = Color::Lerp(fill, rim, Mathf::Clamp01(d + st.rimWidth + 0.5f));
                c.a *= cover;
                tex.SetPixel(x, y, c);
            }
        }
    });
    // Radius 36 gives a 76 pixel texture with borders of 37, which leaves the 2 stretchable
    // pixels.
    return Wrap(t, static_cast<float>(r + 1), "UI rounded rect");
}

std::shared_ptr<Sprite> RoundedRect(int radius, int rimWidth, float rimShade) {
    RoundedRectStyle s;
    s.radius = radius;
    s.rimWidth = rimWidth;
    s.rimShade = rimShade;
    return RoundedRect(s);
}

std::shared_ptr<Sprite> SoftShadow(int radius, int blur, float alpha) {
    const int r = std::clamp(radius, 1, 512);
    const int b = std::clamp(blur, 1, 256);
    const int size = 2 * (r + b) + 4;
    KeyBuilder key(2);
    key << r << b << alpha;
    auto t = Memo().Get(key.key, size, size, [&](Texture& tex) {
        const float h = size * 0.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The box is inset by the blur so that the fade ends at the texture's edge. Radius
                // 20 and blur 10 give size 64 and a box of half size 22: full alpha up to d = -5,
                // none from d = 10.
                float d = RoundedBoxDistance(x + 0.5f - h, y + 0.5f - h, h - b, h - b, static_cast<float>(r));
                float a = alpha * (1 - SmoothStep(-b * 0.5f, static_cast<float>(b), d));
                tex.SetPixel(x, y, {0, 0, 0, a});
            }
    });
    return Wrap(t, static_cast<float>(r + b + 1), "UI soft shadow");
}

std::shared_ptr<Sprite> Disc(int diameter, int rimWidth, float rimShade) {
    const int n = std::clamp(diameter, 2, 1024);
    // The diameter is left out of the key because Get also compares width and height.
    KeyBuilder key(3);
    key << rimWidth << rimShade;
    auto t = Memo().Get(key.key, n, n, [&](Texture& tex) {
        const float c = n * 0.5f;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = x + 0.5f - c, dy = y + 0.5f - c;
                float d = std::sqrt(dx * dx + dy * dy) - c;
                Color col = Color::white();
                if (rimWidth > 0) {
                    float k = Mathf::Clamp01(d + rimWidth + 0.5f);
                    col = Color::Lerp(col, {rimShade, rimShade, rimShade, 1}, k);
                }
                col.a = Mathf::Clamp01(0.5f - d);
                tex.SetPixel(x, y, col);
            }
    });
    auto s = Wrap(t, 0, "UI disc");
    s->border = {};
    return s;
}

std::shared_ptr<Sprite> VerticalGradient(Color top, Color bottom, int height) {
    const int n = std::clamp(height, 2, 4096);
    auto t = std::make_shared<Texture>(2, n);
    for (int y = 0; y < n; ++y) {
        Color c = Color::Lerp(top, bottom, (y + 0.5f) / n);
        t->SetPixel(0, y, c);
        t->SetPixel(1, y, c);
    }
    auto s = Wrap(t, 0, "UI gradient");
    s->border = {};
    return s;
}

size_t CachedPixelBytes() {
    return Memo().bytes();
}

// Textures already handed out hold their own pixels and are unaffected.
void ClearCache() {
    Memo().Clear();
}

}  // namespace engine::UIShapes
