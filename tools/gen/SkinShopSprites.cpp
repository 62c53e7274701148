// The skin shop's cell pictures: a card per skin quality, the locked
// silhouette shown for a skin not yet owned, the turning light behind an owned
// skin, the padlock and the selection frame.
#include <cmath>
#include <string>

#include "Gen.h"

namespace gen {
namespace {

constexpr int kCardW = 280, kCardH = 320;
const RGBA kShadowColour = Hex("#2A1E4A");

struct QualityLook {
    RGBA top, bottom, rim, glow, dark;
};

// common, unCommon, epic: lavender, sky, violet with a gold rim.
QualityLook Look(int q) {
    switch (q) {
        case 1:
            return {Hex("#E4F6FF"), Hex("#8FD3FF"), Hex("#4FA6E0"), Hex("#CFEFFF"), Hex("#2F6F9E")};
        case 2:
            return {Hex("#F3EAFF"), Hex("#B39AF2"), Hex("#E89B00"), Hex("#FFE27A"), Hex("#5B3F9E")};
        default:
            return {Hex("#FFFFFF"), Hex("#DED7EE"), Hex("#BFB3DC"), Hex("#FFFFFF"), Hex("#6E6290")};
    }
}

Image Card(int q) {
    const QualityLook look = Look(q);
    Image img(kCardW, kCardH);
    const float pad = 10, radius = 36;
    const Vec2 c{kCardW * 0.5f, kCardH * 0.5f - 3};
    const Vec2 half{kCardW * 0.5f - pad, kCardH * 0.5f - pad};
    auto sd = [=](Vec2 p) { return SdBox(p, c, half, radius); };
    DropShadow(img, sd, 8, {0, 4}, WithAlpha(kShadowColour, 0.25f));
    const float y0 = c.y - half.y, y1 = c.y + half.y;
    // Face: a vertical gradient, a 6-px darker rim inside the edge.
    img.Paint(sd, [&](Vec2 p, float d) {
        RGBA face = Mix(look.top, look.bottom, Clamp01((p.y - y0) / (y1 - y0)));
        return Mix(face, look.rim, Clamp01(d + 6.5f));
    });
    // A soft spotlight behind where the skin stands.
    img.Paint(
        [=](Vec2 p) {
            return std::min(sd(p) + 8, Length(Vec2{(p.x - c.x) / 1.15f, p.y - (c.y - 20)}) - 100);
        },
        [=](Vec2 p, float) {
            float r = Length(Vec2{(p.x - c.x) / 1.15f, p.y - (c.y - 20)}) / 100;
            return WithAlpha(look.glow, 0.55f * Clamp01(1 - r * r));
        },
        6);
    // The quality's stars along the top edge: one, two or three.
    for (int i = 0; i <= q; ++i) {
        const float x = c.x + (static_cast<float>(i) - q * 0.5f) * 30;
        std::vector<Vec2> star = StarPoints({x, y0 + 26}, 12, 5.5f, 5, -kPi / 2);
        img.Fill([&](Vec2 p) { return SdPolygon(p, star) - 1; }, WithAlpha(look.rim, 0.95f));
    }
    return img;
}

// A shadowed tile with a question mark: something to win, not yet seen.
// As large as the skins' own icons, so both sit alike in the cell.
Image Locked(int q) {
    const QualityLook look = Look(q);
    const int size = 128;
    const float k = size / 180.0f;  // drawn on a 180-px grid
    Image img(size, size);
    const RGBA body = WithAlpha(look.dark, 0.55f);
    auto at = [k](float x, float y) { return Vec2{x * k, y * k}; };
    img.Fill([=](Vec2 p) { return SdBox(p, at(90, 94), at(66, 66), 30 * k); }, body);
    img.Fill([=](Vec2 p) { return std::fabs(SdBox(p, at(90, 94), at(66, 66), 30 * k) + 9 * k) - 3 * k; },
             WithAlpha(kWhite, 0.25f));
    // The question mark, white.
    const Vec2 qc = at(90, 78);
    auto mark = [=](Vec2 p) {
        float hook = SdArc(p, qc, 20 * k, -kPi, kPi * 0.45f, 7 * k);
        float stem = SdSegment(p, qc + at(7, 19), qc + at(0, 32), 7 * k);
        float dot = SdCircle(p, qc + at(0, 52), 8 * k);
        return std::min(std::min(hook, stem), dot);
    };
    img.Fill(mark, WithAlpha(kWhite, 0.9f));
    return img;
}

// 220 px: turned by 45 degrees it still stays off the neighbouring cards, so
// the grid's pictures keep sharing draw commands.
Image Light(int q) {
    const int size = 220;
    // Warm for common skins, sky for uncommon, gold for epic: it must read on the pale cards.
    const RGBA ray = q == 1 ? Hex("#5DB8F5") : q == 2 ? Hex("#FFB800") : Hex("#FFCB6B");
    Image img(size, size);
    const Vec2 c{size * 0.5f, size * 0.5f};
    const float R = size * 0.5f;
    const int rays = 10;
    img.Paint([](Vec2) { return -1.0f; },
              [=](Vec2 p, float) {
                  Vec2 d = p - c;
                  float r = Length(d) / R;
                  float a = std::atan2(d.y, d.x) / (2 * kPi) * rays;
                  float beam = SmoothStep(0.34f, 0.2f, std::fabs(Fract(a) - 0.5f));
                  float fade = std::pow(Clamp01(1 - r), 1.3f);
                  float core = std::exp(-r * r * 12);
                  return WithAlpha(ray, Clamp01(beam * fade * 0.85f + core * 0.45f));
              });
    return img;
}

Image Padlock() {
    const int size = 72;
    Image img(size, size);
    const RGBA dark = Hex("#4A3B6B");
    auto shackle = [=](Vec2 p) { return SdArc(p, {36, 30}, 14, -kPi, 0, 4); };
    auto legs = [=](Vec2 p) {
        return std::min(SdSegment(p, {22, 30}, {22, 38}, 4), SdSegment(p, {50, 30}, {50, 38}, 4));
    };
    auto body = [=](Vec2 p) { return SdBox(p, {36, 48}, {22, 17}, 6); };
    DropShadow(
        img, [&](Vec2 p) { return std::min(body(p), std::min(shackle(p), legs(p))); }, 3, {0, 2},
        WithAlpha(kShadowColour, 0.3f));
    img.Fill(shackle, Hex("#9AA7BA"));
    img.Fill(legs, Hex("#9AA7BA"));
    Candy look;
    look.base = Hex("#FFD23F");
    look.bevel = 5;
    look.rimWidth = 2;
    look.rimShade = 0.75f;
    PaintCandy(img, body, look, 31, 65);
    img.Fill(
        [](Vec2 p) {
            return std::min(SdCircle(p, {36, 45}, 4.5f), SdSegment(p, {36, 45}, {36, 55}, 2.2f));
        },
        dark);
    return img;
}

// The selection: an orange frame round the card and a tick in its top-left
// corner (the stars take the middle, the lock the right).
Image ChooseFrame() {
    Image img(kCardW, kCardH);
    const Vec2 c{kCardW * 0.5f, kCardH * 0.5f - 3};
    const Vec2 half{kCardW * 0.5f - 6, kCardH * 0.5f - 6};
    const RGBA orange = Hex("#FF7A33");
    img.Fill([=](Vec2 p) { return std::fabs(SdBox(p, c, half, 40) + 4) - 4; }, orange);
    const Vec2 b{36.0f, 36.0f};
    DropShadow(
        img, [=](Vec2 p) { return SdCircle(p, b, 26); }, 4, {0, 2}, WithAlpha(kShadowColour, 0.3f));
    img.Fill([=](Vec2 p) { return SdCircle(p, b, 26); }, orange);
    img.Fill([=](Vec2 p) { return std::fabs(SdCircle(p, b, 26) + 2) - 2; }, Hex("#FFFFFF"));
    img.Fill(
        [=](Vec2 p) {
            return std::min(SdSegment(p, b + Vec2{-12, 1}, b + Vec2{-3, 10}, 3.5f),
                            SdSegment(p, b + Vec2{-3, 10}, b + Vec2{13, -9}, 3.5f));
        },
        kWhite);
    return img;
}

}  // namespace

void MakeSkinShopSprites(Output& out) {
    for (int q = 0; q < 3; ++q) {
        const std::string n = std::to_string(q);
        out.Png("Textures/UI/skin_bg_" + n + ".png", Card(q), true);
        out.Png("Textures/UI/skin_locked_" + n + ".png", Locked(q));
        out.Png("Textures/UI/skin_light_" + n + ".png", Light(q), true);
    }
    out.Png("Textures/UI/skin_lock.png", Padlock());
    out.Png("Textures/UI/skin_choose.png", ChooseFrame());
}

}  // namespace gen
