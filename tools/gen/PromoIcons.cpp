// The "more games" icons: one app icon per promoted game, a rounded candy
// square with a picture of what the game is about (stacked blocks, a rolling
// ball, a hopping blob). 128 px, drawn at twice the size and halved.
#include "Gen.h"

namespace gen {

namespace {

constexpr int kSize = 256;  // drawn here, written at half
const RGBA kShadow{0.18f, 0.12f, 0.3f, 1};

// The icon's ground: a rounded square in a top-to-bottom gradient, a soft
// gloss over its upper half.
template <class Art>
Image Icon(RGBA top, RGBA bottom, Art&& art) {
    Image img(kSize, kSize);
    const Vec2 c{kSize * 0.5f, kSize * 0.5f - 3};
    const Vec2 half{kSize * 0.5f - 14, kSize * 0.5f - 14};
    auto sd = [=](Vec2 p) { return SdBox(p, c, half, 58); };
    DropShadow(img, sd, 7, {0, 5}, WithAlpha(kShadow, 0.3f));
    Candy look;
    look.fill = [=](Vec2 p) { return Mix(top, bottom, Clamp01((p.y - 14) / (kSize - 28.0f))); };
    look.bevel = 20;
    look.rimWidth = 6;
    look.rimShade = 0.85f;
    look.ambient = 0.86f;
    look.diffuse = 0.2f;
    look.specular = 0.18f;
    look.topLight = 0;
    PaintCandy(img, sd, look, c.y - half.y, c.y + half.y);
    art(img);
    img.Paint(
        [=](Vec2 p) {
            return SdBox(p, {c.x, c.y - half.y * 0.55f}, {half.x - 30, half.y * 0.3f}, 40);
        },
        [=](Vec2 p, float) { return WithAlpha(kWhite, 0.16f * (1 - Clamp01((p.y - 20) / (half.y * 0.7f)))); },
        6);
    return img;
}

template <class SD>
void Blob(Image& img, SD&& sd, RGBA colour, float bevel, float top, float bottom) {
    Candy look;
    look.base = colour;
    look.bevel = bevel;
    look.rimWidth = 3;
    look.rimShade = 0.8f;
    look.specular = 0.4f;
    DropShadow(img, sd, 5, {0, 5}, WithAlpha(kShadow, 0.3f));
    PaintCandy(img, sd, look, top, bottom);
}

void Block(Image& img, Vec2 c, Vec2 half, float angle, RGBA colour) {
    auto sd = [=](Vec2 p) { return SdBox(c + Rotate(p - c, -angle), c, half, 12); };
    Blob(img, sd, colour, 12, c.y - half.y, c.y + half.y);
}

// Three blocks stacked a little askew.
Image Blocks() {
    return Icon(Hex("#A592FF"), Hex("#7A63E6"), [](Image& img) {
        Block(img, {128, 184}, {62, 26}, 0.0f, Hex("#FF6B5A"));
        Block(img, {118, 132}, {44, 26}, -0.08f, Hex("#FFC531"));
        Block(img, {136, 82}, {30, 26}, 0.12f, Hex("#4CC36A"));
    });
}

// A ball rushing right, speed lines behind it.
Image Ball() {
    return Icon(Hex("#62BFFF"), Hex("#2B8FE0"), [](Image& img) {
        for (int i = 0; i < 3; ++i) {
            float y = 104 + 28.0f * i, len = 54 - 12.0f * std::abs(i - 1);
            img.Fill(
                [=](Vec2 p) {
                    return SdSegment(p, {52, y}, {52 + len, y}, 7);
                },
                WithAlpha(kWhite, 0.85f));
        }
        const Vec2 c{160, 132};
        const float R = 52;
        Blob(
            img, [=](Vec2 p) { return SdCircle(p, c, R); }, Hex("#FF8A3D"), 30, c.y - R, c.y + R);
        // The ball's seams, so it reads as rolling.
        for (float side : {-1.0f, 1.0f})
            img.Fill(
                [=](Vec2 p) {
                    return std::max(std::fabs(SdCircle(p, c + Vec2{side * 58, side * 8}, 62)) - 3,
                                    SdCircle(p, c, R - 2));
                },
                WithAlpha(Hex("#B4410E"), 0.55f), 1);
    });
}

// A blob hopping along an arc of dots from one ledge to the next.
Image Hopper() {
    return Icon(Hex("#6FDB8A"), Hex("#35A552"), [](Image& img) {
        Block(img, {64, 200}, {36, 14}, 0, Hex("#FFF3D6"));
        Block(img, {194, 176}, {36, 14}, 0, Hex("#FFF3D6"));
        for (int i = 0; i < 4; ++i) {
            float t = 0.18f + 0.16f * i;
            Vec2 p{Mix(64, 194, t), 170 - 120 * t * (1.4f - t)};
            img.Fill([=](Vec2 q) { return SdCircle(q, p, 6 - i * 0.6f); }, WithAlpha(kWhite, 0.9f));
        }
        const Vec2 c{168, 96};
        auto body = [=](Vec2 p) { return (Length(Vec2{(p.x - c.x) / 1.1f, p.y - c.y}) - 34) * 0.95f; };
        Blob(img, body, Hex("#FFC531"), 20, c.y - 34, c.y + 34);
        for (float side : {-1.0f, 1.0f})
            img.Fill([=](Vec2 p) { return SdCircle(p, c + Vec2{side * 13 + 6, -6}, 6); }, Hex("#2B2340"));
        img.Fill(
            [=](Vec2 p) {
                return SdArc(p, c + Vec2{6, 6}, 10, kPi * 0.2f, kPi * 0.8f, 2.6f);
            },
            Hex("#2B2340"));
    });
}

}  // namespace

void MakePromoIcons(Output& out) {
    out.Png("Textures/UI/game_blocks.png", Blocks().Half());
    out.Png("Textures/UI/game_ball.png", Ball().Half());
    out.Png("Textures/UI/game_hopper.png", Hopper().Half());
}

}  // namespace gen
