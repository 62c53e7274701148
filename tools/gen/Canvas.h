#pragma once
// A small float raster for the content generator: premultiplied RGBA pixels,
// shapes painted from signed distance functions (pixel units, negative
// inside, one pixel of anti-aliasing), blur for shadows and glows, and a PNG
// writer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gen {

constexpr float kPi = 3.14159265358979f;

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float k) {
    return {a.x * k, a.y * k};
}
inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline Vec2 Rotate(Vec2 p, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

struct Vec3 {
    float x = 0, y = 0, z = 1;
};
inline Vec3 Normalize(Vec3 v) {
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 1e-12f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 0, 1};
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Two tangent-space normals combined so both reliefs show.
inline Vec3 Combine(Vec3 a, Vec3 b) {
    return Normalize({a.x + b.x, a.y + b.y, a.z * b.z});
}

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float SmoothStep(float a, float b, float x) {
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline float Fract(float v) {
    return v - std::floor(v);
}

// A colour with straight alpha, components 0..1.
struct RGBA {
    float r = 0, g = 0, b = 0, a = 1;
};
RGBA Hex(const char* hex, float alpha = 1);  // "#RRGGBB"
inline RGBA Mix(RGBA a, RGBA b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline RGBA Scale(RGBA c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
inline RGBA WithAlpha(RGBA c, float a) {
    return {c.r, c.g, c.b, a};
}
inline RGBA Lighter(RGBA c, float t) {
    return Mix(c, RGBA{1, 1, 1, c.a}, t);
}
inline const RGBA kWhite{1, 1, 1, 1};
inline const RGBA kBlack{0, 0, 0, 1};

// Coverage of a pixel by a shape at signed distance d (pixels); `soft`
// widens the edge for blurry shapes.
inline float Cover(float d, float soft = 1) {
    return Clamp01(0.5f - d / soft);
}

// ---- distance functions (pixels; negative inside) --------------------------

inline float SdCircle(Vec2 p, Vec2 c, float r) {
    return Length(p - c) - r;
}
// A rounded box centred at c with half size h and corner radius r.
float SdBox(Vec2 p, Vec2 c, Vec2 h, float r);
// A capsule: the segment a-b thickened by r.
float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r);
// A closed polygon (any winding, may be concave).
float SdPolygon(Vec2 p, const std::vector<Vec2>& pts);
// A star of n points around c, outer radius R, inner r, first point at angle a.
std::vector<Vec2> StarPoints(Vec2 c, float R, float r, int n, float a);
// An arc of radius r around c between angles a0 and a1 (radians, a0 < a1), thickness w.
float SdArc(Vec2 p, Vec2 c, float r, float a0, float a1, float w);

// ---- the image ---------------------------------------------------------------

class Image {
  public:
    Image() = default;
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Premultiplied pixel access.
    float* At(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    const float* At(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    // Straight colour of a pixel.
    RGBA Get(int x, int y) const;
    void Set(int x, int y, RGBA c);
    // Paints c over the pixel with coverage k.
    void Over(int x, int y, RGBA c, float k) {
        float a = c.a * k;
        if (a <= 0) return;
        float* p = At(x, y);
        float inv = 1 - a;
        p[0] = c.r * a + p[0] * inv;
        p[1] = c.g * a + p[1] * inv;
        p[2] = c.b * a + p[2] * inv;
        p[3] = a + p[3] * inv;
    }
    // Draws another image over this one at (x, y).
    void Draw(const Image& src, int x, int y, float opacity = 1);
    // Multiplies every pixel's alpha (and premultiplied colour).
    void Fade(float k);

    // Paints a shape: sd(Vec2 centre of pixel) -> distance, colour(Vec2, d) -> RGBA,
    // over the pixels of the box [x0, x1) x [y0, y1) (clipped).
    template <class SD, class COL>
    void Paint(SD&& sd, COL&& colour, float soft = 1, int x0 = 0, int y0 = 0, int x1 = 1 << 30,
               int y1 = 1 << 30) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w_), y1 = std::min(y1, h_);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Vec2 p{x + 0.5f, y + 0.5f};
                float d = sd(p);
                float k = Cover(d, soft);
                if (k <= 0) continue;
                Over(x, y, colour(p, d), k);
            }
    }
    template <class SD>
    void Fill(SD&& sd, RGBA c, float soft = 1) {
        Paint(
            sd, [&](Vec2, float) { return c; }, soft);
    }

    // Separable box blur run three times (close to a Gaussian of sigma ~ radius / 1.7).
    void Blur(float radius);
    // Halves the size with a 2 x 2 box filter.
    Image Half() const;

    // 8-bit straight RGBA, rows top to bottom; `dither` adds a little noise
    // against banding in soft gradients.
    std::vector<uint8_t> Bytes(bool dither = false) const;

  private:
    int w_ = 0, h_ = 0;
    std::vector<float> px_;
};

// A drop shadow of the shape sd: its coverage, blurred and offset, in colour c.
template <class SD>
void DropShadow(Image& img, SD&& sd, float blur, Vec2 offset, RGBA c) {
    Image mask(img.width(), img.height());
    mask.Fill([&](Vec2 p) { return sd(p - offset); }, RGBA{c.r, c.g, c.b, 1});
    mask.Blur(blur);
    img.Draw(mask, 0, 0, c.a);
}

// The look of a lit candy surface: the shape's edge rounds off over `bevel`
// pixels, lit from the upper left, with a darker rim band and a gloss.
struct Candy {
    RGBA base;
    std::function<RGBA(Vec2)> fill;  // when set, the colour at a point instead of base
    float bevel = 10;
    float rimWidth = 0;     // a darker band this wide inside the edge
    float rimShade = 0.8f;  // its colour: base times this
    float ambient = 0.72f;
    float diffuse = 0.38f;
    float specular = 0.45f;
    float shininess = 36;
    float topLight = 0.08f;  // lighter towards the top of the shape
};
// The light every generated picture uses (x right, y down, z to the viewer).
Vec3 LightDir();
// Shades a point of a surface with normal n (y down) in colour c.
RGBA Shade(RGBA c, Vec3 n, const Candy& look);
// Paints the shape sd as a candy surface. `normal` (optional) adds a relief:
// The unit direction in which a distance field grows at `p` (outwards), by central differences;
// zero where it is flat.
template <class SD>
Vec2 SdDirection(SD&& sd, Vec2 p) {
    const float e = 0.5f;
    Vec2 g{sd(Vec2{p.x + e, p.y}) - sd(Vec2{p.x - e, p.y}), sd(Vec2{p.x, p.y + e}) - sd(Vec2{p.x, p.y - e})};
    const float gl = Length(g);
    return gl > 1e-6f ? g * (1 / gl) : Vec2{0, 0};
}

// Vec2 -> Vec3 tangent-space normal, y down. `top` and `bottom` give the
// vertical extent for the top light.
template <class SD, class NF>
void PaintCandy(Image& img, SD&& sd, const Candy& look, NF&& normal, float top, float bottom) {
    img.Paint(
        sd,
        [&](Vec2 p, float d) {
            const Vec2 g = SdDirection(sd, p);
            float t = Clamp01(-d / std::max(look.bevel, 1e-3f));  // 0 at the edge, 1 inside the bevel
            float s = 1 - t;
            Vec3 bevel = Normalize({g.x * s, g.y * s, std::sqrt(std::max(0.0f, 1 - s * s)) + 0.15f});
            Vec3 n = Combine(bevel, normal(p));
            RGBA c = look.fill ? look.fill(p) : look.base;
            if (look.rimWidth > 0)
                c = Mix(c, Scale(c, look.rimShade), SmoothStep(look.rimWidth + 1, look.rimWidth - 1, -d));
            float v = bottom > top ? Clamp01((p.y - top) / (bottom - top)) : 0.5f;
            c = Mix(Lighter(c, look.topLight), Scale(c, 1 - look.topLight * 0.5f), v);
            return Shade(c, n, look);
        },
        1);
}
template <class SD>
void PaintCandy(Image& img, SD&& sd, const Candy& look, float top, float bottom) {
    PaintCandy(
        img, sd, look,
        [](Vec2) {
            return Vec3{0, 0, 1};
        },
        top, bottom);
}

// ---- files ---------------------------------------------------------------------

// Writes 8-bit RGBA rows as a PNG (RGB when every pixel is opaque); false (with `error`) on failure.
bool WritePng(const std::string& file, int w, int h, const std::vector<uint8_t>& rgba, std::string& error);
bool WritePng(const std::string& file, const Image& img, std::string& error, bool dither = false);

// Stable pseudo-random numbers from integers, so every run draws the same.
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
inline float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    return (Hash(a, b, c) & 0xFFFFFF) / 16777216.0f;
}

}  // namespace gen
