// Arena backgrounds: a soft vertical gradient per arena with a few soft shapes
// (a glow, clouds, rolling hills) so the sky never looks empty. Portrait,
// stretched over the camera's view.
#include <set>

#include "Gen.h"

namespace gen {

namespace {

constexpr int kW = 540, kH = 960;

struct Cloud {
    float x, y, size, alpha;
};

struct Look {
    const char* name;
    RGBA top, bottom;
    RGBA glow;         // a large soft light
    Vec2 glowAt;       // where, in pixels
    float glowRadius;  // its size
    bool moon;         // a pale disc at the glow's centre
    bool stars;        // small sparkles in the upper part
    RGBA hillBack, hillFront;
    std::vector<Cloud> clouds;
    bool bushes;  // round bushes on the front hills
};

std::vector<Look> Looks() {
    return {
        {"dawn",
         Hex("#FFE3C4"),
         Hex("#FFB8A8"),
         Hex("#FFF6D8"),
         {410, 190},
         210,
         false,
         false,
         Hex("#FFA494"),
         Hex("#FF9485"),
         {{130, 300, 1.0f, 0.8f}, {430, 470, 0.75f, 0.7f}, {210, 620, 0.6f, 0.55f}},
         false},
        {"sky",
         Hex("#CFEFFF"),
         Hex("#8FD3FF"),
         Hex("#FFFFFF"),
         {110, 150},
         190,
         false,
         false,
         Hex("#86CDEB"),
         Hex("#7CC7A9"),
         {{380, 230, 1.05f, 0.92f}, {120, 420, 0.85f, 0.85f}, {420, 610, 0.7f, 0.75f}},
         false},
        {"mint",
         Hex("#DFF8E8"),
         Hex("#9FE3C0"),
         Hex("#FFFBE0"),
         {420, 140},
         180,
         false,
         false,
         Hex("#8FDBB4"),
         Hex("#6FCF9B"),
         {{150, 260, 0.9f, 0.85f}, {400, 480, 0.7f, 0.7f}},
         true},
        {"dusk",
         Hex("#E6DAFF"),
         Hex("#B7A3F5"),
         Hex("#FFF4E6"),
         {400, 170},
         150,
         true,
         true,
         Hex("#A58FEA"),
         Hex("#937CE0"),
         {{140, 360, 0.85f, 0.6f}, {420, 560, 0.65f, 0.5f}},
         false},
    };
}

// A cloud: a flat-bottomed heap of circles, `size` 1 is about 200 px wide.
float SdCloud(Vec2 p, const Cloud& c) {
    const float s = c.size;
    Vec2 o{c.x, c.y};
    float d = SdBox(p, o + Vec2{0, 18 * s}, Vec2{96 * s, 22 * s}, 22 * s);
    d = std::min(d, SdCircle(p, o + Vec2{-52 * s, 8 * s}, 34 * s));
    d = std::min(d, SdCircle(p, o + Vec2{-8 * s, -14 * s}, 48 * s));
    d = std::min(d, SdCircle(p, o + Vec2{44 * s, 2 * s}, 38 * s));
    d = std::min(d, SdCircle(p, o + Vec2{78 * s, 20 * s}, 22 * s));
    return d;
}

// The top of a row of hills at x: a sum of slow waves.
float HillTop(float x, float base, float phase, float amp) {
    return base - amp * (0.55f * std::sin(x / 540.0f * 2 * kPi * 1.1f + phase) +
                         0.3f * std::sin(x / 540.0f * 2 * kPi * 2.3f + phase * 1.7f + 1.3f) +
                         0.15f * std::sin(x / 540.0f * 2 * kPi * 4.1f + phase * 0.6f));
}

void PaintHills(Image& img, RGBA c, float base, float phase, float amp) {
    // The top and its slope per column (pixel centres), and the rows they reach.
    std::vector<float> top(kW), slope(kW);
    float highest = static_cast<float>(kH);
    for (int x = 0; x < kW; ++x) {
        float px = x + 0.5f;
        top[x] = HillTop(px, base, phase, amp);
        slope[x] = (HillTop(px + 1, base, phase, amp) - HillTop(px - 1, base, phase, amp)) * 0.5f;
        highest = std::min(highest, top[x]);
    }
    auto sd = [&](Vec2 p) {
        int x = std::clamp(static_cast<int>(p.x), 0, kW - 1);
        return (top[x] - p.y) / std::sqrt(1 + slope[x] * slope[x]);
    };
    // A lighter lip along the top edge, then the body fading a little downwards.
    img.Paint(
        sd,
        [&](Vec2 p, float d) {
            float lip = SmoothStep(-10, -1, d);
            float down = Clamp01((p.y - base) / 260.0f);
            return Mix(Mix(c, Scale(c, 0.93f), down), Lighter(c, 0.35f), lip * 0.6f);
        },
        1, 0, static_cast<int>(highest) - 2);
}

Image Draw(const Look& L) {
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y) {
        float t = (y + 0.5f) / kH;
        t = t * t * (3 - 2 * t) * 0.35f + t * 0.65f;  // a little flatter at both ends
        RGBA c = Mix(L.top, L.bottom, t);
        for (int x = 0; x < kW; ++x) img.Set(x, y, c);
    }
    // The glow: wide and faint, then a brighter core.
    img.Paint([](Vec2) { return -1.0f; },
              [&](Vec2 p, float) {
                  float r = Length(p - L.glowAt) / L.glowRadius;
                  return WithAlpha(L.glow, 0.55f * std::exp(-r * r * 1.6f) + 0.25f * std::exp(-r * r * 6));
              });
    if (L.moon) {
        RGBA pale = Hex("#FFF8EC");
        img.Paint([&](Vec2 p) { return SdCircle(p, L.glowAt, 46); },
                  [&](Vec2 p, float) {
                      // Faint craters, soft at the edge.
                      float k = 1.0f;
                      k -= 0.035f * SmoothStep(13, 9, Length(p - (L.glowAt + Vec2{-12, 8})));
                      k -= 0.03f * SmoothStep(7, 4, Length(p - (L.glowAt + Vec2{15, -14})));
                      k -= 0.025f * SmoothStep(5, 2, Length(p - (L.glowAt + Vec2{20, 16})));
                      return WithAlpha(Scale(pale, k), 0.95f);
                  },
                  1.5f);
    }
    if (L.stars) {
        for (int i = 0; i < 26; ++i) {
            Vec2 c{20 + Hash01(i, 1) * (kW - 40), 20 + Hash01(i, 2) * 520};
            if (Length(c - L.glowAt) < 110) continue;
            float r = 1.5f + Hash01(i, 3) * 2.5f, a = 0.45f + Hash01(i, 4) * 0.45f;
            // A four-point sparkle: two thin diamonds and a dot.
            std::vector<Vec2> sparkle = StarPoints(c, r * 2.8f, r * 0.55f, 4, -kPi / 2);
            img.Paint([&](Vec2 p) { return std::min(SdPolygon(p, sparkle), SdCircle(p, c, r * 0.8f)); },
                      [&](Vec2, float) { return WithAlpha(kWhite, a); }, 1.2f, int(c.x - 12), int(c.y - 12),
                      int(c.x + 13), int(c.y + 13));
        }
    }
    // Clouds with a faint shade below them.
    for (const Cloud& c : L.clouds) {
        // Blurred on a patch around the cloud only.
        const int ox = static_cast<int>(c.x - 140 * c.size) - 30,
                  oy = static_cast<int>(c.y - 70 * c.size) - 30;
        Image shade(static_cast<int>(280 * c.size) + 60, static_cast<int>(140 * c.size) + 70);
        const Vec2 o{static_cast<float>(ox), static_cast<float>(oy) - 10 * c.size};
        shade.Fill([&](Vec2 p) { return SdCloud(p + o, c); }, Scale(L.bottom, 0.8f));
        shade.Blur(10);
        img.Draw(shade, ox, oy, 0.18f * c.alpha);
        float top = c.y - 62 * c.size, bottom = c.y + 40 * c.size;
        img.Paint([&](Vec2 p) { return SdCloud(p, c); },
                  [&](Vec2 p, float d) {
                      float v = Clamp01((p.y - top) / (bottom - top));
                      RGBA col = Mix(kWhite, Mix(kWhite, L.bottom, 0.35f), v * v);
                      col = Lighter(col, SmoothStep(-6, 0, d) * 0.4f * (1 - v));  // a bright top edge
                      return WithAlpha(col, c.alpha);
                  },
                  1.6f);
    }
    // Two rows of hills.
    PaintHills(img, WithAlpha(L.hillBack, 0.75f), 800, 0.7f, 34);
    if (L.bushes) {
        for (int i = 0; i < 7; ++i) {
            float x = 30 + i * 80 + Hash01(i, 9) * 30;
            float y = HillTop(x, 868, 2.4f, 26) + 8;
            float r = 24 + Hash01(i, 10) * 16;
            RGBA g = Hex("#5CC48C");
            img.Paint(
                [&](Vec2 p) {
                    float d = SdCircle(p, {x, y - r * 0.55f}, r);
                    d = std::min(d, SdCircle(p, {x - r * 0.8f, y - r * 0.15f}, r * 0.62f));
                    return std::min(d, SdCircle(p, {x + r * 0.85f, y - r * 0.1f}, r * 0.56f));
                },
                [&](Vec2 p, float) {
                    return Mix(Lighter(g, 0.25f), g, Clamp01((p.y - (y - r * 1.6f)) / (r * 1.8f)));
                },
                1.2f);
        }
    }
    PaintHills(img, L.hillFront, 868, 2.4f, 26);
    return img;
}

}  // namespace

void MakeBackgrounds(Output& out) {
    const std::vector<Look> looks = Looks();
    // Every arena the task record names must have a look here.
    Json task = out.ReadAssetJson("Cfg/TaskCfg.asset");
    std::set<std::string> wanted;
    for (auto& t : task.at("data").at("taskStructs"))
        wanted.insert(BelowGame(t.at("bgTexture").get<std::string>()));
    for (auto& L : looks) {
        std::string rel = std::string("Textures/Bg/") + L.name + ".png";
        out.Png(rel, Draw(L), true);
        wanted.erase(rel);
    }
    if (!wanted.empty()) throw GenError("TaskCfg names a background with no look: " + *wanted.begin());
}

}  // namespace gen
