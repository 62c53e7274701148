// The app's icons for the page's web app manifest (a phone's home screen): a
// leaning stack of three candy bricks on a sky square. Opaque and with the
// bricks inside the middle 80%, so a launcher may cut any mask out of it.
#include "Gen.h"

namespace gen {

namespace {

Image AppIcon(int finalSize) {
    const int size = finalSize * 2;  // drawn at twice the size, then halved
    const float s = size / 512.0f;   // the layout is in units of a 512 square
    Image img(size, size);
    const RGBA top = Hex("#7BD3F7"), bottom = Hex("#3F7FD9");
    for (int y = 0; y < size; ++y) {
        RGBA c = Mix(top, bottom, static_cast<float>(y) / (size - 1));
        for (int x = 0; x < size; ++x) img.Set(x, y, c);
    }
    // A soft sun glow behind the stack.
    Image glow(size, size);
    glow.Fill([&](Vec2 p) { return SdCircle(p, Vec2{256 * s, 220 * s}, 150 * s); }, RGBA{1, 0.97f, 0.85f, 1});
    glow.Blur(60 * s);
    img.Draw(glow, 0, 0, 0.45f);

    // Bottom to top: wide, middle, small, each leaning a little the other way.
    struct Brick {
        Vec2 centre, half;
        float lean;
        const char* colour;
    };
    const Brick bricks[] = {
        {{256, 362}, {150, 38}, -0.03f, "#FF6B5A"},
        {{244, 278}, {112, 38}, 0.06f, "#FFC531"},
        {{268, 196}, {78, 38}, -0.08f, "#4CC36A"},
    };
    // The ground the stack stands on.
    img.Fill(
        [&](Vec2 p) {
            return SdBox(p, Vec2{256 * s, 420 * s}, Vec2{190 * s, 10 * s}, 10 * s);
        },
        Hex("#2B5DA8", 0.55f));
    for (const Brick& b : bricks) {
        const Vec2 c = b.centre * s, h = b.half * s;
        auto sd = [&](Vec2 p) { return SdBox(Rotate(p - c, -b.lean) + c, c, h, 18 * s); };
        DropShadow(img, sd, 10 * s, Vec2{0, 8 * s}, RGBA{0.1f, 0.15f, 0.35f, 0.35f});
        Candy look;
        look.base = Hex(b.colour);
        look.bevel = 16 * s;
        look.rimWidth = 6 * s;
        look.rimShade = 0.82f;
        PaintCandy(img, sd, look, c.y - h.y, c.y + h.y);
    }
    return img.Half();
}

}  // namespace

void MakeAppIcons(Output& out) {
    for (int size : {192, 512})
        out.Png("Textures/AppIcon/icon-" + std::to_string(size) + ".png", AppIcon(size));
}

}  // namespace gen
