// Brick skins: a tileable relief per skin, written as a tangent-space normal
// map (flat = (128, 128, 255); green is +v, up the image), plus the skin's
// icon and big picture: a brick of the player's seat wearing that relief.
//
// Reliefs are height fields h(u, v) on the unit square, periodic in both
// directions, so the maps tile without seams.
#include <functional>
#include <map>

#include "Gen.h"
#include "Lit.h"

namespace gen {

namespace {

constexpr int kMap = 256;  // normal map size
const char* const kPlayerSeat = "Materials/ColorMaterial/ColorMaterial 0.mat";
constexpr float kSqrt3 = 1.7320508f;

float Tri(float x) {
    return 1 - std::fabs(2 * Fract(x) - 1);
}  // 0 at whole numbers, 1 half way
float Ridge(float x, float flat) {
    return SmoothStep(0.0f, 1 - flat, Tri(x));
}
int Wrap(int i, int n) {
    return ((i % n) + n) % n;
}

// Value noise with a lattice of `px` x `py` cells that wraps at the unit square.
float Noise(float u, float v, int px, int py, uint32_t seed) {
    float x = u * px, y = v * py;
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    auto at = [&](int i, int j) { return Hash01(Wrap(i, px), Wrap(j, py), seed); };
    auto q = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    float sx = q(fx), sy = q(fy);
    return Mix(Mix(at(ix, iy), at(ix + 1, iy), sx), Mix(at(ix, iy + 1), at(ix + 1, iy + 1), sx), sy);
}
float Fbm(float u, float v, int px, int py, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(u, v, px << o, py << o, seed + o);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Distance to the nearest and second nearest of jittered points, one per cell
// of an n x n grid that wraps.
void Worley(float u, float v, int n, uint32_t seed, float& f1, float& f2) {
    f1 = f2 = 1e9f;
    int cx = static_cast<int>(std::floor(u * n)), cy = static_cast<int>(std::floor(v * n));
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int gx = cx + i, gy = cy + j;
            float px = (gx + 0.15f + 0.7f * Hash01(Wrap(gx, n), Wrap(gy, n), seed)) / n;
            float py = (gy + 0.15f + 0.7f * Hash01(Wrap(gx, n), Wrap(gy, n), seed + 1)) / n;
            float d = std::hypot(u - px, v - py);
            if (d < f1) {
                f2 = f1;
                f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
}

// Offset from (u, v) to a point (cx, cy), each component wrapped into [-0.5, 0.5).
Vec2 WrapDelta(float u, float v, float cx, float cy) {
    float dx = u - cx, dy = v - cy;
    dx -= std::round(dx);
    dy -= std::round(dy);
    return {dx, dy};
}

struct Relief {
    const char* what;
    float depth;  // height of the relief in tile widths
    std::function<float(float u, float v)> h;
};

// ---- the reliefs ---------------------------------------------------------------

float Classic(float u, float v) {
    // Soft hammered dimples over a gentle roll.
    float f1, f2;
    Worley(u, v, 8, 13, f1, f2);
    float dimple = SmoothStep(0.0f, 0.09f, f1);
    return 0.65f * dimple + 0.35f * Fbm(u, v, 4, 4, 11, 3);
}

float Stripes(float u, float v) {
    return Ridge((u + v) * 5, 0.35f);
}

float Dots(float u, float v) {
    const int cols = 5, rows = 6;
    float best = 1e9f;
    int j0 = static_cast<int>(std::floor(v * rows));
    for (int j = j0 - 1; j <= j0 + 1; ++j) {
        float off = Wrap(j, 2) ? 0.5f : 0.0f;
        float cy = (j + 0.5f) / rows;
        int i0 = static_cast<int>(std::floor(u * cols - off));
        for (int i = i0 - 1; i <= i0 + 1; ++i) {
            Vec2 d = WrapDelta(u, v, (i + 0.5f + off) / cols, cy);
            best = std::min(best, Length(d));
        }
    }
    float r = best / 0.068f;
    return r < 1 ? std::sqrt(1 - r * r) : 0;
}

float Chevrons(float u, float v) {
    return Ridge(5 * v + 2 * std::fabs(Fract(3 * u) - 0.5f), 0.3f);
}

float Rings(float u, float v) {
    const int n = 3;
    Vec2 d = WrapDelta(u, v, (std::floor(u * n) + 0.5f) / n, (std::floor(v * n) + 0.5f) / n);
    float r = Length(d) * n;  // 0 at the centre, 0.5 at the cell's side
    auto ring = [](float r, float at, float w) {
        float x = (r - at) / w;
        return std::exp(-x * x);
    };
    return std::max({ring(r, 0.36f, 0.05f), ring(r, 0.2f, 0.045f), ring(r, 0.0f, 0.06f)});
}

float Checks(float u, float v) {
    float s = std::sin(2 * kPi * 2 * u) * std::sin(2 * kPi * 2 * v);
    return SmoothStep(-0.35f, 0.35f, s);
}

float Waves(float u, float v) {
    return 0.5f + 0.5f * std::sin(2 * kPi * (5 * v + 0.3f * std::sin(2 * kPi * 2 * u)));
}

float Bricks(float u, float v) {
    const int rows = 4, per = 2;
    float y = v * rows;
    int row = static_cast<int>(std::floor(y));
    float x = u * per + (Wrap(row, 2) ? 0.5f : 0.0f);
    float fx = Fract(x), fy = y - row;
    // Distance to the mortar, in tile widths (bricks are twice as wide as tall).
    float dx = std::min(fx, 1 - fx) / per, dy = std::min(fy, 1 - fy) / rows;
    float d = std::min(dx, dy);
    float face = SmoothStep(0.008f, 0.03f, d);
    int bx = static_cast<int>(std::floor(x));
    return face * (0.85f + 0.15f * Noise(u, v, 16, 16, 31 + Wrap(bx, per) + 2 * Wrap(row, rows)));
}

float Stars(float u, float v) {
    auto star = [](Vec2 p, float R) {
        static const std::vector<Vec2> unit = StarPoints({0, 0}, 1, 0.45f, 5, -kPi / 2);
        std::vector<Vec2> pts(unit.size());
        for (size_t i = 0; i < unit.size(); ++i) pts[i] = unit[i] * R;
        float d = SdPolygon(p, pts);
        return SmoothStep(0.0f, R * 0.35f, -d);
    };
    float big = star(WrapDelta(u, v, (std::floor(u * 2) + 0.5f) / 2, (std::floor(v * 2) + 0.5f) / 2), 0.17f);
    float small = star(WrapDelta(u, v, std::round(u * 2) / 2, std::round(v * 2) / 2), 0.08f);
    return std::max(big, small);
}

float Wood(float u, float v) {
    float g = 6 * v + 0.9f * Fbm(u, v, 3, 2, 41, 3) + 0.25f * std::sin(2 * kPi * u);
    float rings = std::pow(Tri(g), 1.6f);
    float fibre = Noise(u, v, 8, 64, 43);  // fine lines along the grain
    return 0.82f * rings + 0.18f * fibre;
}

float Crystal(float u, float v) {
    float f1, f2;
    Worley(u, v, 4, 51, f1, f2);
    return std::min(f2 - f1, 0.11f) / 0.11f;
}

float Honeycomb(float u, float v) {
    const int cols = 5, rows = 6;
    const float s = 1.0f / (cols * kSqrt3);  // circumradius in u
    const float squash = (1.5f * s) * rows;  // v rows are a little shorter than a regular hexagon's
    float best = 1e9f;
    Vec2 bestD;
    int j0 = static_cast<int>(std::floor(v * rows));
    for (int j = j0 - 1; j <= j0 + 1; ++j) {
        float off = Wrap(j, 2) ? 0.5f : 0.0f;
        int i0 = static_cast<int>(std::floor(u * cols - off));
        for (int i = i0 - 1; i <= i0 + 1; ++i) {
            Vec2 d = WrapDelta(u, v, (i + 0.5f + off) / cols, (j + 0.5f) / rows);
            d.y *= squash;
            float l = Length(d);
            if (l < best) best = l, bestD = d;
        }
    }
    float ax = std::fabs(bestD.x), ay = std::fabs(bestD.y);
    float norm = std::max(ax, 0.5f * ax + kSqrt3 * 0.5f * ay);
    float border = kSqrt3 * 0.5f * s - norm;  // distance to the cell's edge
    float t = Clamp01(border / (0.45f * s));
    return std::sqrt(1 - (1 - t) * (1 - t)) * SmoothStep(0.02f * s, 0.1f * s, border);
}

float Scales(float u, float v) {
    const int cols = 5, rows = 10;
    const float R = 0.118f;
    // Lower rows lie over the ones above them: try them first.
    int j0 = static_cast<int>(std::floor(v * rows));
    for (int j = j0 + 2; j >= j0 - 2; --j) {
        float off = Wrap(j, 2) ? 0.5f : 0.0f;
        float cy = static_cast<float>(j) / rows;
        int i0 = static_cast<int>(std::floor(u * cols - off));
        float best = 1e9f;
        for (int i = i0 - 1; i <= i0 + 1; ++i)
            best = std::min(best, Length(WrapDelta(u, v, (i + 0.5f + off) / cols, cy)));
        if (best < R) {
            float r = best / R;
            return 0.25f + 0.75f * std::sqrt(1 - r * r) * SmoothStep(1.0f, 0.88f, r);
        }
    }
    return 0;
}

float Petals(float u, float v) {
    const int n = 3;
    Vec2 d = WrapDelta(u, v, (std::floor(u * n) + 0.5f) / n, (std::floor(v * n) + 0.5f) / n);
    d = d * static_cast<float>(n);  // cell units: the side is at 0.5
    float r = Length(d), a = std::atan2(d.y, d.x);
    float edge = 0.42f * (0.35f + 0.65f * std::pow(std::fabs(std::cos(3 * a)), 0.7f));
    float petal = r < edge ? std::sqrt(1 - (r / edge) * (r / edge)) : 0;
    float heart = r < 0.1f ? 0.6f + 0.4f * std::sqrt(1 - (r / 0.1f) * (r / 0.1f)) : 0;
    return std::max(petal * SmoothStep(0.05f, 0.14f, r), heart);
}

const std::map<int, Relief>& Reliefs() {
    static const std::map<int, Relief> r = {
        {2001, {"hammered dimples", 0.018f, Classic}},
        {2002, {"diagonal stripes", 0.035f, Stripes}},
        {2003, {"dots", 0.03f, Dots}},
        {2004, {"chevrons", 0.03f, Chevrons}},
        {2005, {"rings", 0.025f, Rings}},
        {2006, {"checks", 0.03f, Checks}},
        {2007, {"waves", 0.03f, Waves}},
        {2008, {"bricks", 0.03f, Bricks}},
        {2009, {"stars", 0.03f, Stars}},
        {2010, {"wood grain", 0.02f, Wood}},
        {2011, {"crystal facets", 0.05f, Crystal}},
        {2012, {"honeycomb", 0.028f, Honeycomb}},
        {2013, {"scales", 0.03f, Scales}},
        {2014, {"petals", 0.03f, Petals}},
    };
    return r;
}

// ---- maps and pictures ---------------------------------------------------------

struct NormalMap {
    std::vector<Vec3> n;  // unit normals, rows top to bottom, y = up the image
    Vec3 At(int x, int y) const { return n[static_cast<size_t>(Wrap(y, kMap)) * kMap + Wrap(x, kMap)]; }
    // Bilinear, wrapping.
    Vec3 Sample(float u, float v) const {
        float x = u * kMap - 0.5f, y = v * kMap - 0.5f;
        int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        float fx = x - ix, fy = y - iy;
        Vec3 a = At(ix, iy), b = At(ix + 1, iy), c = At(ix, iy + 1), d = At(ix + 1, iy + 1);
        auto lerp = [](Vec3 p, Vec3 q, float t) {
            return Vec3{Mix(p.x, q.x, t), Mix(p.y, q.y, t), Mix(p.z, q.z, t)};
        };
        return Normalize(lerp(lerp(a, b, fx), lerp(c, d, fx), fy));
    }
};

NormalMap MakeMap(const Relief& r) {
    std::vector<float> h(static_cast<size_t>(kMap) * kMap);
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x)
            h[static_cast<size_t>(y) * kMap + x] = r.h((x + 0.5f) / kMap, (y + 0.5f) / kMap);
    auto H = [&](int x, int y) { return h[static_cast<size_t>(Wrap(y, kMap)) * kMap + Wrap(x, kMap)]; };
    NormalMap m;
    m.n.resize(h.size());
    const float k = r.depth * kMap * 0.5f;  // central differences over two pixels, in tile widths
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x) {
            float dx = (H(x + 1, y) - H(x - 1, y)) * k;
            float dy = (H(x, y + 1) - H(x, y - 1)) * k;  // down the image
            m.n[static_cast<size_t>(y) * kMap + x] = Normalize({-dx, dy, 1});
        }
    return m;
}

Image Encode(const NormalMap& m) {
    Image img(kMap, kMap);
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x) {
            Vec3 n = m.At(x, y);
            img.Set(x, y, {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1});
        }
    return img;
}

// The skin as a brick of the player's shows it: a square brick face seen
// head-on, the seat's colour and pattern as albedo, the skin's relief as its
// normal map (mapped once across the face, as a brick's face maps it) at the
// material's bump scale, and the edge bevel, lit as the renderer lights it.
Image Picture(const NormalMap& m, const LitMaterial& seat) {
    const int size = 256;
    Image img(size, size);
    const Vec2 c{128, 124};
    const Vec2 half{100, 100};
    const float bevel = 0.06f * 2 * half.x;  // the square brick's bevel, 0.06 of its side
    auto sd = [&](Vec2 p) { return SdBox(p, c, half, 4); };
    DropShadow(img, sd, 10, {0, 7}, RGBA{0.18f, 0.12f, 0.3f, 0.3f});
    const float x0 = c.x - half.x, y0 = c.y - half.y, span = 2 * half.x;
    img.Paint(
        sd,
        [&](Vec2 p, float d) {
            const Vec2 g = SdDirection(sd, p);
            // The bevel turns the face's normal out towards the edge (view space: y up).
            float s = 1 - Clamp01(-d / bevel);
            s = std::sin(s * kPi / 2);
            Vec3 edge = Normalize({g.x * s, -g.y * s, std::sqrt(std::max(0.0f, 1 - s * s))});
            float u = (p.x - x0) / span, v = (p.y - y0) / span;  // picture coordinates, rows down
            Vec3 n = m.Sample(u, v);                             // the map's y is up, as the view's
            Vec3 relief = Normalize({n.x * seat.bumpScale, n.y * seat.bumpScale, std::max(n.z, 0.05f)});
            Vec3 lit = Normalize({edge.x + relief.x * edge.z, edge.y + relief.y * edge.z, edge.z * relief.z});
            float k = seat.mainTex ? seat.mainTex(Clamp01(u) * 256, Clamp01(v) * 256) : 1.0f;
            RGBA albedo{seat.color.r * k, seat.color.g * k, seat.color.b * k, 1};
            return ShadeStandard(albedo, lit, seat);
        },
        1);
    return img;
}

}  // namespace

void MakeBrickSkins(Output& out) {
    Json cfg = out.ReadAssetJson("Cfg/BrickSkinCfg.asset");
    // The player sits first, so its bricks wear seat material 0: that colour
    // and pattern under every skin's relief.
    const LitMaterial seat = ReadMaterial(out, kPlayerSeat);
    const auto& skins = cfg.at("data").at("brickSkin");
    for (const auto& s : skins) {
        int key = s.at("key").get<int>();
        auto it = Reliefs().find(key);
        Relief relief;
        if (it != Reliefs().end()) {
            relief = it->second;
        } else {
            // A skin added to the record before it got a pattern of its own:
            // facets of a layout no other key uses.
            uint32_t seed = static_cast<uint32_t>(key);
            int cells = 3 + static_cast<int>(Hash(seed) % 4);
            relief = {"facets", 0.04f, [seed, cells](float u, float v) {
                          float f1, f2;
                          Worley(u, v, cells, seed, f1, f2);
                          return std::min(f2 - f1, 0.5f / cells) * cells * 2;
                      }};
            std::fprintf(stderr,
                         "stackgame_gen: brick skin %d has no pattern of its own; drawing %d-cell facets\n",
                         key, cells);
        }
        NormalMap map = MakeMap(relief);
        out.Png(BelowGame(s.at("skin").get<std::string>()), Encode(map));
        Image big = Picture(map, seat);
        out.Png(BelowGame(s.at("showSkinIcon").get<std::string>()), big);
        out.Png(BelowGame(s.at("skinIcon").get<std::string>()), big.Half());
    }
}

}  // namespace gen
