// The skin pictures (shop cells, award window, win-unlock panel) against what
// the match and the hall really draw, read from the live objects of the start
// scene: a brick skin's picture is the skin's own relief under the player's
// seat colour and pattern (a brick skin only changes the normal map), and a
// player skin's picture is the player's figure in its seat colour wearing the
// skin's parts in their colours.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameLogic.h"
#include "game/KovPlayer.h"
#include "hall_fixture.h"

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Hue in degrees, and saturation, of a colour.
float Hue(Rgb c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    if (d < 1e-6f) return 0;
    float h = mx == c.r   ? std::fmod((c.g - c.b) / d, 6.0f)
              : mx == c.g ? (c.b - c.r) / d + 2
                          : (c.r - c.g) / d + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}
float Saturation(Rgb c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    return mx > 1e-6f ? (mx - mn) / mx : 0;
}
float HueGap(float a, float b) {
    float d = std::fabs(a - b);
    return std::min(d, 360 - d);
}
Rgb Of(const engine::Color& c) {
    return {c.r, c.g, c.b};
}
Rgb PixelOf(const engine::Texture& t, int x, int y) {
    const uint8_t* p = &t.pixels[(static_cast<size_t>(y) * t.width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}
int AlphaOf(const engine::Texture& t, int x, int y) {
    return t.pixels[(static_cast<size_t>(y) * t.width + x) * 4 + 3];
}
// The texel under picture coordinates (u, v), rows down, wrapping.
Rgb Sample(const engine::Texture& t, float u, float v) {
    int x = static_cast<int>(std::floor(u * t.width)) % t.width,
        y = static_cast<int>(std::floor(v * t.height)) % t.height;
    return PixelOf(t, (x + t.width) % t.width, (y + t.height) % t.height);
}

// The box of a picture's opaque pixels (its shadow is see-through).
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
};
Box OpaqueBox(const engine::Texture& t) {
    Box b;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (AlphaOf(t, x, y) > 240) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

float Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= a.size(), mb /= b.size();
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0 && sbb > 0 ? static_cast<float>(sab / std::sqrt(saa * sbb)) : 0.0f;
}

class SkinPicturesTest : public HallFixture {
  protected:
    KovPlayer* Player() const {
        GameLogic* logic = gm->GameLogic.get();
        return logic ? logic->Player.get() : nullptr;
    }
    static std::shared_ptr<engine::Texture> Picture(const std::string& path) {
        if (!engine::Assets::Exists(path)) return nullptr;
        return engine::Assets::Load<engine::Texture>(path);
    }
};

// The brick face in a picture, and what lighting its relief alone would give:
// the face's brightness over the seat pattern, against n . L of a normal map.
struct Face {
    std::vector<float> shading;  // the picture's brightness divided by the pattern's albedo
    std::vector<float> u, v;
    Rgb mean;
};
Face ReadFace(const engine::Texture& picture, const engine::Texture* pattern) {
    Face f;
    Box b = OpaqueBox(picture);
    if (b.empty()) return f;
    // Inside the bevel, where only the face's own relief turns the normal.
    const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
    int n = 0;
    for (int y = b.y0 + h / 8; y <= b.y1 - h / 8; ++y)
        for (int x = b.x0 + w / 8; x <= b.x1 - w / 8; ++x) {
            Rgb c = PixelOf(picture, x, y);
            float u = (x + 0.5f - b.x0) / w, v = (y + 0.5f - b.y0) / h;
            float k = pattern ? Sample(*pattern, u, v).r : 1.0f;
            f.shading.push_back((0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / std::max(k, 0.05f));
            f.u.push_back(u);
            f.v.push_back(v);
            f.mean.r += c.r, f.mean.g += c.g, f.mean.b += c.b;
            ++n;
        }
    if (n) f.mean = {f.mean.r / n, f.mean.g / n, f.mean.b / n};
    return f;
}
// n . L of the map at the face's points, for the renderer's default light
// (from the upper left, in front: the game's scenes set no light of their own).
std::vector<float> ReliefLight(const Face& f, const engine::Texture& normalMap) {
    const float lx = -0.35f, ly = 0.62f, lz = 0.7f, ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    std::vector<float> out;
    for (size_t i = 0; i < f.u.size(); ++i) {
        Rgb n = Sample(normalMap, f.u[i], f.v[i]);  // x right, y up, z out
        float nx = n.r * 2 - 1, ny = n.g * 2 - 1, nz = n.b * 2 - 1;
        float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        out.push_back(std::max(0.0f, (nx * lx + ny * ly + nz * lz) / (ll * std::max(nl, 1e-6f))));
    }
    return out;
}

TEST_F(SkinPicturesTest, BrickSkinPicturesShowTheirReliefInThePlayersSeatColour) {
    ASSERT_TRUE(Player());
    // The material the player's bricks really wear, and its pattern.
    auto seat = gm->LoadMaterialByNumber("ColorMaterial", Player()->MaterialIndex());
    ASSERT_TRUE(seat);
    std::shared_ptr<engine::Texture> pattern = seat->mainTexture();
    const float seatHue = Hue(Of(seat->color()));
    const auto& rows = gm->brickSkinCfg->brickSkin;
    ASSERT_GE(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        auto normalMap = Picture(row.skin);
        ASSERT_TRUE(normalMap) << row.skin;
        // Another skin's relief: the picture must follow its own, not any.
        auto otherMap = Picture(rows[(i + 1) % rows.size()].skin);
        ASSERT_TRUE(otherMap);
        for (const std::string& path : {row.showSkinIcon, row.skinIcon}) {
            SCOPED_TRACE(path);
            auto picture = Picture(path);
            ASSERT_TRUE(picture);
            Face face = ReadFace(*picture, pattern.get());
            ASSERT_GT(face.shading.size(), 1000u) << "a brick face fills the picture";
            EXPECT_LT(HueGap(Hue(face.mean), seatHue), 10.0f)
                << "the brick is in the player's seat colour, hue " << Hue(face.mean) << " against "
                << seatHue;
            float own = Correlation(face.shading, ReliefLight(face, *normalMap));
            float other = Correlation(face.shading, ReliefLight(face, *otherMap));
            EXPECT_GT(own, 0.6f) << "lit through the skin's own normal map";
            EXPECT_GT(own, other + 0.2f) << "its own relief, not another's (" << other << ")";
        }
    }
}

TEST_F(SkinPicturesTest, PlayerSkinPicturesShowTheFigureInItsSeatColourWearingTheSkin) {
    KovPlayer* player = Player();
    ASSERT_TRUE(player);
    ASSERT_GE(player->meshRenderers.size(), 2u);
    // The figure's body keeps its seat material whatever the skin.
    auto body = player->meshRenderers[1]->sharedMaterial();
    ASSERT_TRUE(body);
    const float bodyHue = Hue(Of(body->color()));
    for (const auto& row : gm->playerSkinCfg->playerSkin) {
        // The skin as the hall mounts it on the figure, and the colours of its parts.
        player->ChangeSkin(row.key);
        ASSERT_TRUE(player->playerSkin) << row.key;
        std::vector<Rgb> parts;
        for (auto* r : player->playerSkin->GetComponentsInChildren<engine::MeshRenderer>(true))
            if (auto m = r->sharedMaterial()) parts.push_back(Of(m->color()));
        ASSERT_FALSE(parts.empty()) << row.key;
        // A pixel of a part: a coloured part by its hue (and not the body's),
        // a white or grey one by being pale and as bright.
        auto ofAPart = [&](Rgb c) {
            for (Rgb p : parts) {
                if (Saturation(p) >= 0.3f) {
                    if (Saturation(c) >= 0.3f && HueGap(Hue(c), Hue(p)) < 12 && HueGap(Hue(c), bodyHue) >= 12)
                        return true;
                } else if (Saturation(c) < 0.2f &&
                           std::fabs(std::max({c.r, c.g, c.b}) - std::max({p.r, p.g, p.b})) < 0.3f) {
                    return true;
                }
            }
            return false;
        };
        for (const std::string& path : {row.showSkinIcon, row.skinIcon}) {
            SCOPED_TRACE(path);
            auto picture = Picture(path);
            ASSERT_TRUE(picture);
            Box b = OpaqueBox(*picture);
            ASSERT_FALSE(b.empty());
            const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
            // The body: the middle of the figure, below its head piece.
            Rgb mean;
            int n = 0;
            for (int y = b.y0 + h * 45 / 100; y < b.y0 + h * 70 / 100; ++y)
                for (int x = b.x0 + w * 35 / 100; x < b.x0 + w * 65 / 100; ++x) {
                    Rgb c = PixelOf(*picture, x, y);
                    mean.r += c.r, mean.g += c.g, mean.b += c.b;
                    ++n;
                }
            ASSERT_GT(n, 0);
            mean = {mean.r / n, mean.g / n, mean.b / n};
            EXPECT_LT(HueGap(Hue(mean), bodyHue), 12.0f)
                << "the body in the seat colour, hue " << Hue(mean) << " against " << bodyHue;
            // The skin's parts on top, in their own colours.
            int worn = 0;
            for (int y = b.y0; y < b.y0 + h * 30 / 100; ++y)
                for (int x = b.x0; x <= b.x1; ++x) {
                    if (AlphaOf(*picture, x, y) > 200 && ofAPart(PixelOf(*picture, x, y))) ++worn;
                }
            EXPECT_GE(worn, picture->width * picture->height / 2000)
                << "the skin's parts show above the figure";
        }
    }
}

}  // namespace
