// UI sprites: panels, buttons, coin, prop icons, badge, joystick, tip bubble,
// medals, light rays, confetti, the glow ring, the video mark and the stage. Sprites meant to be
// nine-sliced have their borders listed in Textures/UI/slices.json
// (left, bottom, right, top in pixels, the order of engine::Sprite::border),
// with the inset where the visible shape starts inside the shadow margin.
#include <sstream>

#include "Gen.h"

namespace gen {

namespace {

const RGBA kOrangeTop = Hex("#FF8A3D"), kOrangeBottom = Hex("#FF6A2B");
const RGBA kShadow{0.18f, 0.12f, 0.3f, 1};
const RGBA kGold = Hex("#FFD23F"), kGoldRim = Hex("#E89B00");
const RGBA kRed = Hex("#FF3B4E");
const RGBA kText = Hex("#4A3B6B");

// SlicesJson writes these fields by name, but the table is filled by position, as in {"panel", b,
// b, b, b, pad}. Reordering the four borders would compile without complaint and swap the values
// in the JSON.
struct Slice {
    std::string name;
    int left, bottom, right, top;  // nine-slice border
    int inset;                     // shadow margin around the visible shape
};

// A vertical gradient between two colours over [y0, y1].
std::function<RGBA(Vec2)> Gradient(RGBA top, RGBA bottom, float y0, float y1) {
    // Everything is captured by value, so the returned function stays valid after the call. Above
    // y0 the clamp holds the pure top colour and below y1 the pure bottom one; y0 and y1 must
    // differ. With 14 and 146, a pixel at y = 80 gets 66 / 132, an even mix.
    return [=](Vec2 p) { return Mix(top, bottom, Clamp01((p.y - y0) / (y1 - y0))); };
}

// The visible square is inset by pad on all sides to leave room for the shadow. At size 128, pad
// 18 and radius 36 the corners end 54 px from each side, so 20 px of straight edge remain for
// stretching.
Image Panel(int size, int pad, float radius) {
    Image img(size, size);
    const float h = size * 0.5f;
    auto sd = [=](Vec2 p) { return SdBox(p, {h, h}, {h - pad, h - pad}, radius); };
    DropShadow(img, sd, 12, {0, 5}, WithAlpha(kShadow, 0.25f));
    // White face, a 6-px darker rim inside the edge.
    const RGBA rim = Hex("#E2DCF0");
    // d is the signed distance to the edge, negative inside. At -6.5 and deeper the face is white,
    // at -5.5 and nearer the edge it is all rim, and the one pixel between blends the two.
    img.Paint(sd, [&](Vec2, float d) { return Mix(kWhite, rim, Clamp01(d + 6.5f)); });
    return img;
}

// A pill button: a darker lip below a face in `top` -> `bottom`, a white gloss on top.
Image Pill(int w, int h, int pad, RGBA top, RGBA bottom, RGBA lip, float glossAlpha, RGBA rim) {
    Image img(w, h);
    const float lipH = 8;
    // The face is shorter than the whole shape by the lip. For a 256 x 168 button with pad 14,
    // faceH is 168 - 28 - 8 = 132, while the whole pill is 140 px high with r = 70.
    const float cx = w * 0.5f, faceH = h - 2.0f * pad - lipH;
    const float r = (h - 2.0f * pad) * 0.5f;
    const float y0 = static_cast<float>(pad);
    // The corner radius equals the half height, which turns both ends into half circles.
    auto whole = [=](Vec2 p) { return SdBox(p, {cx, h * 0.5f}, {w * 0.5f - pad, r}, r); };
    // The face shares the top edge and the width of the whole shape but stops lipH higher. Since
    // it is painted later, the lip colour stays visible below it.
    auto face = [=](Vec2 p) {
        return SdBox(p, {cx, y0 + faceH * 0.5f}, {w * 0.5f - pad, faceH * 0.5f}, faceH * 0.5f);
    };
    DropShadow(img, whole, 10, {0, 5}, WithAlpha(kShadow, 0.25f));
    img.Fill(whole, lip);
    Candy look;
    look.fill = Gradient(top, bottom, y0, y0 + faceH);
    look.bevel = 10;
    // The alpha of rim is a switch: {0, 0, 0, 0} gives neither the shaded rim here nor the stroke
    // drawn after PaintCandy.
    look.rimWidth = rim.a > 0 ? 3 : 0;
    look.rimShade = 0.92f;
    look.ambient = 0.9f;
    look.diffuse = 0.14f;
    look.specular = 0.12f;
    look.topLight = 0.0f;
    PaintCandy(img, face, look, y0, y0 + faceH);
    // Taking the absolute value around -1.5 turns the filled face into a band from -3 to 0, a 3-px
    // stroke lying wholly inside the edge.
    if (rim.a > 0) img.Fill([&](Vec2 p) { return std::fabs(face(p) + 1.5f) - 1.5f; }, rim);
    // The gloss: a soft white band across the upper half.
    const float gh = faceH * 0.3f;
    img.Paint(
        [=](Vec2 p) {
            // The band starts 8 px below the top of the face and keeps 0.28 of the face height
            // away from each end, clear of the round caps. With faceH = 132 it is 39.6 px high and
            // 37 px in from each side.
            return SdBox(p, {cx, y0 + 8 + gh * 0.5f}, {w * 0.5f - pad - faceH * 0.28f, gh * 0.5f}, gh * 0.5f);
        },
        [=](Vec2 p, float) {
            // Opacity falls to 30% of glossAlpha by the bottom of the band: 0.42 ends at about
            // 0.13. The white buttons pass 0, which makes the band fully transparent.
            return WithAlpha(kWhite, glossAlpha * (1 - Clamp01((p.y - y0 - 8) / gh) * 0.7f));
        },
        2);
    return img;
}

// This is the round counterpart of Pill, with the same order of shadow, lip, face, rim and gloss.
// Each layer covers part of the one before, so the order has to stay.
Image RoundButton(int size, RGBA top, RGBA bottom, RGBA lip, float glossAlpha, RGBA rim) {
    Image img(size, size);
    const float pad = 12, lipH = 8;
    const float R = size * 0.5f - pad;
    // The centre is raised by half the lip so that face and lip together stay centred in the
    // image. At size 176, R is 76 and both circles have radius 72: the face starts at y = 84 - 72
    // = 12 and the lip ends at 92 + 72 = 164, leaving 12 px on both sides.
    const Vec2 c{size * 0.5f, size * 0.5f - lipH * 0.5f};
    auto whole = [=](Vec2 p) {
        return std::min(SdCircle(p, c, R - lipH * 0.5f), SdCircle(p, c + Vec2{0, lipH}, R - lipH * 0.5f));
    };
    auto face = [=](Vec2 p) { return SdCircle(p, c, R - lipH * 0.5f); };
    DropShadow(img, whole, 10, {0, 5}, WithAlpha(kShadow, 0.25f));
    img.Fill(whole, lip);
    Candy look;
    const float fr = R - lipH * 0.5f;
    look.fill = Gradient(top, bottom, c.y - fr, c.y + fr);
    look.bevel = 12;
    look.ambient = 0.9f;
    look.diffuse = 0.14f;
    look.specular = 0.12f;
    look.topLight = 0;
    PaintCandy(img, face, look, c.y - fr, c.y + fr);
    if (rim.a > 0) img.Fill([&](Vec2 p) { return std::fabs(face(p) + 1.5f) - 1.5f; }, rim);
    img.Paint(
        [=](Vec2 p) {
            // Dividing x by 1.3 stretches the circle into an ellipse wider than it is high. It
            // lies in the upper half of the face: with fr = 72 it reaches from 59 px to 16 px
            // above the centre.
            return (Length(Vec2{(p.x - c.x) / 1.3f, p.y - (c.y - fr * 0.52f)}) - fr * 0.3f);
        },
        [=](Vec2 p, float) {
            // The fade starts just above the ellipse, at 0.85 fr, and runs over 0.7 fr, so the
            // gloss is strongest at its top and has lost most of its strength at its lower edge.
            return WithAlpha(kWhite,
                             glossAlpha * (1 - Clamp01((p.y - (c.y - fr * 0.85f)) / (fr * 0.7f)) * 0.7f));
        },
        3);
    return img;
}

// The coin is built from the back to the front: shadow, rim disc, smaller face disc, engraved
// ring, star, sparkle. All radii derive from R, while the margins, the rim bevel and the shadow
// are fixed in pixels.
Image Coin(int size) {
    Image img(size, size);
    // The centre sits 2 px high to leave more room below, where the shadow is shifted. At size 128
    // the disc runs from y = 6 to y = 118.
    const Vec2 c{size * 0.5f, size * 0.5f - 2};
    const float R = size * 0.5f - 8;
    DropShadow(
        img, [=](Vec2 p) { return SdCircle(p, c, R); }, 5, {0, 3}, WithAlpha(kShadow, 0.25f));
    // The rim, then the face a step inside it.
    Candy rim;
    rim.base = kGoldRim;
    rim.bevel = 6;
    rim.specular = 0.3f;
    PaintCandy(
        img, [=](Vec2 p) { return SdCircle(p, c, R); }, rim, c.y - R, c.y + R);
    Candy face;
    face.base = kGold;
    face.bevel = R * 0.25f;
    face.specular = 0.5f;
    face.ambient = 0.8f;
    face.diffuse = 0.3f;
    PaintCandy(
        img, [=](Vec2 p) { return SdCircle(p, c, R * 0.84f); }, face, c.y - R, c.y + R);
    // The absolute value makes a ring centred on 0.7 R. With R = 56 it is 2.8 px wide, and its low
    // alpha lets the face shading show through.
    img.Fill([=](Vec2 p) { return std::fabs(SdCircle(p, c, R * 0.7f)) - R * 0.025f; },
             WithAlpha(kGoldRim, 0.45f));
    // The star, raised.
    std::vector<Vec2> star = StarPoints(c, R * 0.5f, R * 0.22f, 5, -kPi / 2);
    // Subtracting from the distance grows the star by 0.03 R and rounds its tips.
    auto sdStar = [&](Vec2 p) { return SdPolygon(p, star) - R * 0.03f; };
    // Sampling at p - {0, 1.5} moves the shape 1.5 px down. This darker copy has to come before
    // the star, which then covers all but its lower edge.
    img.Fill([&](Vec2 p) { return sdStar(p - Vec2{0, 1.5f}); }, WithAlpha(kGoldRim, 0.8f));
    Candy st;
    st.base = Hex("#FFE680");
    st.bevel = R * 0.12f;
    st.specular = 0.5f;
    PaintCandy(img, sdStar, st, c.y - R * 0.5f, c.y + R * 0.5f);
    // A sparkle of light on the upper left.
    img.Paint(
        [=](Vec2 p) {
            return SdCircle(p, c + Vec2{-R * 0.45f, -R * 0.48f}, R * 0.09f);
        },
        [](Vec2, float) { return WithAlpha(kWhite, 0.85f); }, 1.5f);
    return img;
}

// A little candy brick used by the prop icons.
void Brick(Image& img, Vec2 c, Vec2 half, RGBA colour, float rotation = 0) {
    auto sd = [=](Vec2 p) {
        // The box itself stays upright; the sample point is turned by the opposite angle about c,
        // which shows the box turned by rotation. The corner radius follows the shorter side, so
        // small bricks keep the same look.
        return SdBox(c + Rotate(p - c, -rotation), c, half, std::min(half.x, half.y) * 0.32f);
    };
    DropShadow(img, sd, 6, {0, 4}, WithAlpha(kShadow, 0.25f));
    Candy look;
    look.base = colour;
    look.bevel = std::min(half.x, half.y) * 0.45f;
    look.rimWidth = 4;
    look.rimShade = 0.82f;
    // The vertical range is that of the unturned brick. The callers' tilts are small, at most 0.12
    // radians, so it stays close to the real outline.
    PaintCandy(img, sd, look, c.y - half.y, c.y + half.y);
}

// A white-outlined mark over an icon: the outline first, then the mark.
template <class SD>
void Mark(Image& img, SD&& sd, RGBA colour, float outline) {
    // Subtracting outline widens the mark by that many pixels all round, and the shadow is cast by
    // this wider shape. sd is evaluated in three passes, so it is used as an ordinary named
    // function and must not be moved from.
    DropShadow(
        img, [&](Vec2 p) { return sd(p) - outline; }, 4, {0, 2}, WithAlpha(kShadow, 0.3f));
    img.Fill([&](Vec2 p) { return sd(p) - outline; }, kWhite);
    Candy look;
    look.base = colour;
    look.bevel = 5;
    look.ambient = 0.85f;
    look.diffuse = 0.2f;
    look.specular = 0.25f;
    // The helper does not know how high the mark is, so it passes the full image height as the
    // vertical range.
    PaintCandy(img, sd, look, 0, static_cast<float>(img.height()));
}

// The brick is drawn first and off centre towards the upper left, so that the cross, painted over
// it at the lower right, covers only a part of it.
Image PropDelete() {
    Image img(128, 128);
    Brick(img, {58, 56}, {38, 30}, Hex("#3FA9F5"), -0.08f);
    const Vec2 c{86, 86};
    const float a = 17;
    auto cross = [=](Vec2 p) {
        return std::min(SdSegment(p, c + Vec2{-a, -a}, c + Vec2{a, a}, 7),
                        SdSegment(p, c + Vec2{-a, a}, c + Vec2{a, -a}, 7));
    };
    Mark(img, cross, kRed, 5);
    return img;
}

Image PropChange() {
    Image img(128, 128);
    Brick(img, {60, 58}, {38, 30}, Hex("#4CC36A"), 0.06f);
    const Vec2 c{84, 84};
    const float r = 20;
    // A circular arrow: most of a ring, and a head at its end pointing along it.
    const float a0 = -kPi * 0.35f, a1 = kPi * 1.25f;
    Vec2 end = c + Vec2{r * std::cos(a1), r * std::sin(a1)};
    // This is the derivative of the circle point with respect to its angle, so it points the way
    // the arc is travelling at a1. The head's tip lies 14 px ahead of the arc's end and its base 3
    // px behind it, which hides the joint.
    Vec2 along{-std::sin(a1), std::cos(a1)};
    Vec2 out{std::cos(a1), std::sin(a1)};
    std::vector<Vec2> head = {end + along * 14.0f, end + out * 11.0f - along * 3.0f,
                              end - out * 11.0f - along * 3.0f};
    auto arrow = [=](Vec2 p) { return std::min(SdArc(p, c, r, a0, a1, 4.5f), SdPolygon(p, head) - 1.5f); };
    Mark(img, arrow, Hex("#FF8A3D"), 5);
    return img;
}

Image PropChoose() {
    Image img(128, 128);
    Brick(img, {34, 74}, {20, 20}, Hex("#FF6B5A"), -0.12f);
    Brick(img, {94, 74}, {20, 20}, Hex("#FFC531"), 0.12f);
    // The upper brick comes last because it overlaps the inner corners of the two lower ones.
    Brick(img, {64, 46}, {22, 22}, Hex("#3FA9F5"));
    return img;
}

// The red disc is 4 px smaller than the white one beneath it, which leaves a white ring. The 4-px
// margin is also the inset listed for this sprite in MakeUISprites; change both together.
Image Badge(int size) {
    Image img(size, size);
    const Vec2 c{size * 0.5f, size * 0.5f};
    const float R = size * 0.5f - 4;
    DropShadow(
        img, [=](Vec2 p) { return SdCircle(p, c, R); }, 3, {0, 2}, WithAlpha(kShadow, 0.3f));
    img.Fill([=](Vec2 p) { return SdCircle(p, c, R); }, kWhite);
    Candy look;
    look.base = kRed;
    look.bevel = 6;
    look.ambient = 0.88f;
    look.diffuse = 0.18f;
    look.specular = 0.2f;
    PaintCandy(
        img, [=](Vec2 p) { return SdCircle(p, c, R - 4); }, look, c.y - R, c.y + R);
    return img;
}

Image JoystickBase(int size) {
    Image img(size, size);
    const Vec2 c{size * 0.5f, size * 0.5f};
    const float R = size * 0.5f - 8;
    img.Paint([=](Vec2 p) { return SdCircle(p, c, R); },
              [=](Vec2 p, float) {
                  float r = Length(p - c) / R;
                  // The disc is more see-through in the middle: alpha rises with the square of the
                  // radius from 0.18 at the centre to 0.32 at the edge.
                  return WithAlpha(kWhite, 0.18f + 0.14f * r * r);
              });
    // The ring is centred 3 px inside R and reaches 3 px either way, so its outer edge falls
    // exactly on the edge of the disc.
    img.Fill([=](Vec2 p) { return std::fabs(SdCircle(p, c, R - 3)) - 3; }, WithAlpha(kWhite, 0.75f));
    img.Fill([=](Vec2 p) { return std::fabs(SdCircle(p, c, R * 0.42f)) - 1.5f; }, WithAlpha(kWhite, 0.35f));
    // Four chevrons pointing out.
    for (int i = 0; i < 4; ++i) {
        float a = kPi * 0.5f * i;
        Vec2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
        // Both strokes start at the tip, farther out at 0.82 R, and run back to 0.68 R and 12 px
        // to either side, so each chevron points away from the centre. The four angles are
        // multiples of 90 degrees.
        Vec2 tip = c + dir * (R * 0.82f), back = c + dir * (R * 0.68f);
        img.Fill(
            [=](Vec2 p) {
                return std::min(SdSegment(p, tip, back + side * 12.0f, 4),
                                SdSegment(p, tip, back - side * 12.0f, 4));
            },
            WithAlpha(kWhite, 0.8f));
    }
    return img;
}

Image JoystickKnob(int size) {
    Image img(size, size);
    // As with the coin, the centre is raised to make room for the shadow. At size 128 there are 7
    // px above the knob and 13 px below.
    const Vec2 c{size * 0.5f, size * 0.5f - 3};
    const float R = size * 0.5f - 10;
    DropShadow(
        img, [=](Vec2 p) { return SdCircle(p, c, R); }, 8, {0, 5}, WithAlpha(kShadow, 0.3f));
    Candy look;
    look.base = kWhite;
    look.bevel = R * 0.5f;
    look.rimWidth = 4;
    look.rimShade = 0.88f;
    look.ambient = 0.86f;
    look.diffuse = 0.2f;
    look.specular = 0.3f;
    PaintCandy(
        img, [=](Vec2 p) { return SdCircle(p, c, R); }, look, c.y - R, c.y + R);
    img.Fill([=](Vec2 p) { return std::fabs(SdCircle(p, c, R * 0.55f)) - 4; }, kOrangeTop);
    return img;
}

Image TipBubble(int size, float radius) {
    Image img(size, size);
    const float h = size * 0.5f;
    // The box fills the image to its edges and casts no shadow, hence the inset of 0 in the slice
    // table.
    img.Fill([=](Vec2 p) { return SdBox(p, {h, h}, {h, h}, radius); }, RGBA{0, 0, 0, 0.7f});
    return img;
}

// The strokes of the digits 1 to 4 in a box about 44 x 64, centred at c.
float SdDigit(Vec2 p, int n, Vec2 c, float w) {
    // Stroke ends are given relative to the digit's centre, so moving c moves the whole digit.
    // Each digit is the union, by minimum distance, of its strokes.
    auto seg = [&](Vec2 a, Vec2 b) { return SdSegment(p, c + a, c + b, w); };
    switch (n) {
        case 1:
            return std::min(seg({2, -30}, {2, 30}), seg({-12, -18}, {2, -30}));
        case 2:
            // The arc goes clockwise from the left over the top to 396 degrees, that is 36 degrees
            // past the right. The diagonal begins at its 30-degree point, (15 cos 30, -13 + 15 sin
            // 30) = (13, -5.5), so the two overlap and leave no gap.
            return std::min({SdArc(p, c + Vec2{0, -13}, 15, kPi * 0.95f, kPi * 2.2f, w),
                             seg({12.9f, -5.5f}, {-15, 30}), seg({-15, 30}, {16, 30})});
        case 3:
            // The upper arc ends at its lowest point, (0, -1), and the lower one starts at its
            // highest, (0, -2), so the bows run into each other at the waist.
            return std::min(SdArc(p, c + Vec2{0, -15}, 14, kPi * 1.05f, kPi * 2.5f, w),
                            SdArc(p, c + Vec2{0, 14}, 16, kPi * 1.5f, kPi * 2.95f, w));
        default:
            // Any number other than 1, 2 or 3 is drawn as a 4.
            return std::min({seg({7, 30}, {7, -30}), seg({7, -30}, {-17, 12}), seg({-17, 12}, {17, 12})});
    }
}

Image Medal(int place) {
    struct Metal {
        RGBA face, rim, ribbon;
    };
    const Metal metals[] = {
        {Hex("#FFD23F"), Hex("#E89B00"), Hex("#FF6B5A")},
        {Hex("#E6EBF2"), Hex("#9AA7BA"), Hex("#3FA9F5")},
        {Hex("#F3A56E"), Hex("#B8622E"), Hex("#4CC36A")},
        {Hex("#CFE3F5"), Hex("#7A97BD"), Hex("#A77BF3")},
    };
    // place counts from 1 and must lie in 1 to 4, because it indexes the table directly.
    const Metal& m = metals[place - 1];
    Image img(160, 200);
    const Vec2 c{80, 124};
    const float R = 58;
    // Two ribbon tails behind the disc.
    for (float side : {-1.0f, 1.0f}) {
        // The same four corners serve both tails, mirrored about x = 80 by side. The lower
        // corners, at y = 96 and 110, lie within the disc painted afterwards, so the cut ends stay
        // hidden.
        std::vector<Vec2> tail = {
            {80 + side * 8, 110}, {80 + side * 44, 14}, {80 + side * 16, 6}, {80 - side * 14, 96}};
        DropShadow(
            img, [&](Vec2 p) { return SdPolygon(p, tail); }, 5, {0, 3}, WithAlpha(kShadow, 0.2f));
        Candy look;
        // The right tail is drawn second and slightly darker, so that it stands out from the left
        // one where they cross.
        look.base = side < 0 ? m.ribbon : Scale(m.ribbon, 0.88f);
        look.bevel = 5;
        look.rimWidth = 3;
        look.rimShade = 0.85f;
        PaintCandy(
            img, [&](Vec2 p) { return SdPolygon(p, tail) - 1; }, look, 6, 110);
    }
    DropShadow(
        img, [=](Vec2 p) { return SdCircle(p, c, R); }, 8, {0, 5}, WithAlpha(kShadow, 0.28f));
    Candy rim;
    rim.base = m.rim;
    rim.bevel = 8;
    PaintCandy(
        img, [=](Vec2 p) { return SdCircle(p, c, R); }, rim, c.y - R, c.y + R);
    Candy face;
    face.base = m.face;
    face.bevel = R * 0.3f;
    face.specular = 0.55f;
    face.ambient = 0.8f;
    face.diffuse = 0.3f;
    PaintCandy(
        img, [=](Vec2 p) { return SdCircle(p, c, R * 0.83f); }, face, c.y - R, c.y + R);
    // The place, pressed into the face: a light edge below, the digit in the rim colour.
    img.Fill([&](Vec2 p) { return SdDigit(p - Vec2{0, 2}, place, c, 6.5f); }, WithAlpha(kWhite, 0.7f));
    // The white copy, set 2 px lower, must already be there: the digit covers it except for the
    // thin lower edge that makes it look engraved.
    img.Fill([&](Vec2 p) { return SdDigit(p, place, c, 6.5f); }, Scale(m.rim, 0.85f));
    return img;
}

Image LightRays(int size) {
    Image img(size, size);
    const Vec2 c{size * 0.5f, size * 0.5f};
    const float R = size * 0.5f;
    const int rays = 12;
    // A constant distance of -1 counts every pixel as inside, so the colour function alone shapes
    // the picture.
    img.Paint([](Vec2) { return -1.0f; },
              [=](Vec2 p, float) {
                  Vec2 q = p - c;
                  float r = Length(q) / R;
                  // The angle is measured in rays: a full turn spans 12 units, and the fraction of
                  // a tells where in its ray a pixel lies.
                  float a = std::atan2(q.y, q.x) / (2 * kPi) * rays;
                  // The distance from the ray's middle runs from 0 to 0.5. The edges are passed
                  // high to low, so the step is 1 up to 0.22 and falls to 0 at 0.36. The factor of
                  // 0.9 at the centre makes the rays slightly wider there.
                  float ray = SmoothStep(0.36f, 0.22f, std::fabs(Fract(a) - 0.5f) * (0.9f + 0.1f * r));
                  // In the corners r exceeds 1, up to about 1.41. Without the clamp, pow would get
                  // a negative base with a fractional exponent and return NaN.
                  float fade = std::pow(Clamp01(1 - r), 1.4f);
                  float core = std::exp(-r * r * 30);
                  // At the centre the two parts can add up to 0.85 + 0.6 = 1.45, hence the clamp.
                  return WithAlpha(kWhite, Clamp01(ray * fade * 0.85f + core * 0.6f));
              });
    return img;
}

Image Confetti(int kind) {
    const int size = 48;
    Image img(size, size);
    const Vec2 c{24, 24};
    Candy look;
    look.base = kWhite;
    look.bevel = 4;
    look.ambient = 0.8f;
    look.diffuse = 0.3f;
    look.specular = 0.2f;
    switch (kind) {
        case 0:
            PaintCandy(
                img,
                [=](Vec2 p) {
                    // As in Brick, the point is turned rather than the box.
                    return SdBox(c + Rotate(p - c, -0.4f), c, {9, 16}, 2);
                },
                look, 6, 42);
            break;
        case 1:
            PaintCandy(
                img, [=](Vec2 p) { return SdCircle(p, c, 13); }, look, 11, 37);
            break;
        case 2: {
            std::vector<Vec2> tri = {{24, 7}, {41, 38}, {7, 38}};
            PaintCandy(
                img, [&](Vec2 p) { return SdPolygon(p, tri) - 1.5f; }, look, 7, 38);
            break;
        }
        case 3:
            // A curled streamer.
            PaintCandy(
                img,
                [=](Vec2 p) {
                    // The curve has no simple distance formula, so it is sampled as 16 straight
                    // pieces and the nearest one wins. prev starts at the curve's own point for t
                    // = 0, so the first piece joins on; the sine makes 1.2 waves over 36 px.
                    float best = 1e9f;
                    Vec2 prev{6, 24};
                    for (int i = 1; i <= 16; ++i) {
                        float t = i / 16.0f;
                        Vec2 q{6 + 36 * t, 24 + 10 * std::sin(t * 2 * kPi * 1.2f)};
                        best = std::min(best, SdSegment(p, prev, q, 4));
                        prev = q;
                    }
                    return best;
                },
                look, 10, 38);
            break;
        // Kind 4 arrives here, as would any other number not listed above.
        default: {
            std::vector<Vec2> star = StarPoints(c, 18, 8, 5, -kPi / 2);
            PaintCandy(
                img, [&](Vec2 p) { return SdPolygon(p, star) - 1; }, look, 6, 42);
            break;
        }
    }
    return img;
}

Image GlowRing(int size) {
    Image img(size, size);
    const Vec2 c{size * 0.5f, size * 0.5f};
    // At size 256 the ring lies at radius 92 with a falloff width of 15 px, leaving about 36 px
    // outside it for the halo.
    const float R = size * 0.36f, w = size * 0.06f;
    img.Paint([](Vec2) { return -1.0f; },
              [=](Vec2 p, float) {
                  float r = Length(p - c);
                  float x = (r - R) / w;
                  // A bell curve across the ring: 1 on the radius R, about 0.37 at one w to either
                  // side.
                  float ring = std::exp(-x * x);
                  // A faint fill inside the ring only, rising from nothing at the centre to 0.18
                  // at the ring.
                  float inner = r < R ? 0.18f * SmoothStep(0, R, r) : 0;
                  float halo = 0.25f * std::exp(-std::pow((r - R) / (w * 2.6f), 2));
                  // At the middle of each image side the halo alone would still have an alpha of
                  // about 0.11 and be cut off in a straight line. The last factor takes everything
                  // to 0 between 0.46 and 0.5 of the size.
                  return WithAlpha(
                      kWhite, Clamp01(ring * 0.9f + inner + halo) * SmoothStep(size * 0.5f, size * 0.46f, r));
              });
    return img;
}

// The lucky dial's icon: six coloured sectors in a gold rim, a hub and a pointer.
Image DialIcon() {
    Image img(128, 128);
    const Vec2 c{64, 68};
    const float R = 50;
    const RGBA sectors[6] = {Hex("#FF6B5A"), Hex("#FFC531"), Hex("#3FA9F5"),
                             Hex("#4CC36A"), Hex("#FF8A3D"), Hex("#9B7FE6")};
    DropShadow(
        img, [=](Vec2 p) { return SdCircle(p, c, R + 6); }, 5, {0, 3}, WithAlpha(kShadow, 0.3f));
    img.Fill([=](Vec2 p) { return SdCircle(p, c, R + 6); }, kGoldRim);
    img.Paint([=](Vec2 p) { return SdCircle(p, c, R); },
              [=](Vec2 p, float) {
                  // Adding 0.5 moves the range from -0.5..0.5 to 0..1. Sector 0 therefore starts
                  // at the left and the sectors follow clockwise, over the top.
                  float a = std::atan2(p.y - c.y, p.x - c.x) / (2 * kPi) + 0.5f;
                  // atan2 can return exactly pi, which makes a equal to 1 and the index 6; the
                  // remainder brings it back to 0 and inside the array.
                  int k = static_cast<int>(a * 6) % 6;
                  return sectors[k];
              });
    img.Fill([=](Vec2 p) { return SdCircle(p, c, 12); }, kWhite);
    img.Fill([=](Vec2 p) { return SdPolygon(p, {{64, 4}, {52, 24}, {76, 24}}) - 2; }, kRed);
    return img;
}

// The lucky dial's face: six candy sectors, sector k centred k x 60 degrees
// clockwise from the top, so that turning the face by k x 60 degrees
// (counter-clockwise on screen) brings it under the pointer. A gold rim with
// bulbs, white spokes between the sectors.
Image DialFace(int size) {
    Image img(size, size);
    const Vec2 c{size * 0.5f, size * 0.5f};
    const float R = size * 0.5f - 6;
    const float rim = size * 0.055f;
    const RGBA sectors[6] = {Hex("#FF8A7A"), Hex("#FFD86B"), Hex("#7FC8FA"),
                             Hex("#FFB36B"), Hex("#7FDA98"), Hex("#B59BF2")};
    // This layout has to agree with the angles of the spokes and bulbs below, which also count
    // clockwise from the top.
    auto sectorAt = [=](Vec2 p, float& within) {
        Vec2 q = p - c;
        // Clockwise from up, in pixel space (y down).
        float deg = std::atan2(q.x, -q.y) * 180 / kPi;
        if (deg < 0) deg += 360;
        // The added 30 degrees puts sector 0 astride the top, from 330 to 30. At 350 degrees, 380
        // / 60 floors to 6, which the remainder below turns into 0; at 45 degrees, 75 / 60 gives
        // sector 1.
        float k = std::floor((deg + 30) / 60);
        within = deg + 30 - k * 60;  // 0..60 inside the sector
        return static_cast<int>(k) % 6;
    };
    DropShadow(
        img, [=](Vec2 p) { return SdCircle(p, c, R - 2); }, 6, {0, 4}, WithAlpha(kShadow, 0.35f));
    img.Fill([=](Vec2 p) { return SdCircle(p, c, R); }, kGoldRim);
    img.Fill([=](Vec2 p) { return SdCircle(p, c, R - 4); }, kGold);
    img.Paint([=](Vec2 p) { return SdCircle(p, c, R - rim); },
              [=](Vec2 p, float) {
                  float within = 0;
                  RGBA col = sectors[sectorAt(p, within)];
                  // A soft light towards the centre, darker towards the rim.
                  float r = Length(p - c) / (R - rim);
                  return Mix(Lighter(col, 0.35f), col, SmoothStep(0.1f, 0.9f, r));
              });
    // Spokes on the sector borders.
    for (int k = 0; k < 6; ++k) {
        // Borders lie halfway between the sector centres, at 30, 90, 150 degrees and so on. The
        // sine and negative cosine turn an angle clockwise from the top into a direction in the
        // image.
        float a = (k * 60 + 30) * kPi / 180;
        Vec2 dir{std::sin(a), -std::cos(a)};
        Vec2 b = c + dir * (R - rim);
        img.Fill([=](Vec2 p) { return SdSegment(p, c, b, 3.0f); }, WithAlpha(kWhite, 0.95f));
    }
    // Bulbs on the rim, two per sector.
    for (int k = 0; k < 12; ++k) {
        // One bulb every 30 degrees: even ones fall on the sector centres, odd ones on the
        // borders. They sit midway across the rim band.
        float a = k * 30 * kPi / 180;
        Vec2 at = c + Vec2{std::sin(a), -std::cos(a)} * (R - rim * 0.5f);
        img.Fill([=](Vec2 p) { return SdCircle(p, at, rim * 0.26f); }, k % 2 ? kWhite : Hex("#FFF6C8"));
    }
    return img;
}

// The dial's pointer: a red drop pointing down with a gold cap, for the top of the face.
Image DialPointer() {
    Image img(128, 160);
    auto drop = [](Vec2 p) {
        // The upper corners of the triangle, (26, 76) and (102, 76), are about 43 px from the
        // circle's centre, just within its radius of 44, so the point grows out of the round part
        // without a step.
        return std::min(SdCircle(p, {64, 56}, 44), SdPolygon(p, {{26, 76}, {102, 76}, {64, 150}}) - 2);
    };
    DropShadow(img, drop, 5, {0, 4}, WithAlpha(kShadow, 0.35f));
    img.Fill(drop, Hex("#C81E33"));
    // Adding to the distance shrinks the shape, which leaves a darker edge 6 px wide from the fill
    // before.
    img.Fill([=](Vec2 p) { return drop(p) + 6; }, kRed);
    img.Fill([](Vec2 p) { return SdCircle(p, {64, 56}, 20); }, kGoldRim);
    img.Fill([](Vec2 p) { return SdCircle(p, {64, 56}, 15); }, kGold);
    return img;
}

// A cell of the level screen: a rounded card with a soft shadow. Owned: white
// with a mint floor; locked: lavender grey with a padlock in the top corner.
Image LevelCard(int w, int h, bool locked) {
    Image img(w, h);
    const float pad = 10, radius = 30;
    auto sd = [=](Vec2 p) {
        return SdBox(p, {w * 0.5f, h * 0.5f}, {w * 0.5f - pad, h * 0.5f - pad}, radius);
    };
    DropShadow(img, sd, 8, {0, 4}, WithAlpha(kShadow, 0.25f));
    const RGBA top = locked ? Hex("#E9E4F2") : kWhite;
    const RGBA floor = locked ? Hex("#D5CDE6") : Hex("#DFF8E8");
    const RGBA rim = locked ? Hex("#B9AED0") : Hex("#9FE3C0");
    img.Paint(sd, [=](Vec2 p, float d) {
        // The upper part keeps one flat colour and the floor colour comes in between 45% and 80%
        // of the height, for a 330-px card from y = 148.5 to 264.
        RGBA face = Mix(top, floor, SmoothStep(h * 0.45f, h * 0.8f, p.y));
        return Mix(face, rim, Clamp01(d + 6.5f));
    });
    if (!locked) {
        // Owned: a green tick in the top corner, where the locked card has its padlock.
        const Vec2 c{w - pad - 40.0f, pad + 40.0f};
        img.Fill([=](Vec2 p) { return SdCircle(p, c, 22); }, Hex("#4CC36A"));
        img.Fill(
            [=](Vec2 p) {
                // The two strokes share the point at (-3, 8) from the centre, which forms the
                // corner of the tick.
                return std::min(SdSegment(p, {c.x - 10, c.y + 1}, {c.x - 3, c.y + 8}, 3.5f),
                                SdSegment(p, {c.x - 3, c.y + 8}, {c.x + 11, c.y - 8}, 3.5f));
            },
            kWhite);
    }
    if (locked) {
        const Vec2 c{w - pad - 40.0f, pad + 42.0f};
        auto body = [=](Vec2 p) { return SdBox(p, {c.x, c.y + 8}, {20, 15}, 5); };
        // From pi to 2 pi is the upper half of the circle, as y points down. Its ends lie at c.y -
        // 6, one pixel below the top of the body, and the body is filled afterwards to cover them.
        auto shackle = [=](Vec2 p) { return SdArc(p, {c.x, c.y - 6}, 12, kPi, 2 * kPi, 4.5f); };
        img.Fill(shackle, Hex("#8E82AA"));
        img.Fill(body, Hex("#8E82AA"));
        // The keyhole uses the same colour as the upper part of the locked card, so it reads as an
        // opening through the padlock.
        img.Fill([=](Vec2 p) { return SdCircle(p, {c.x, c.y + 6}, 4); }, Hex("#E9E4F2"));
    }
    return img;
}

// The "watch a video" mark: a white camera with an orange play triangle, to sit
// on coloured buttons.
Image VideoIcon() {
    Image img(96, 96);
    auto body = [](Vec2 p) { return SdBox(p, {40, 48}, {28, 21}, 8); };
    auto lens = [](Vec2 p) { return SdPolygon(p, {{64, 48}, {88, 30}, {88, 66}}) - 3; };
    // The lens's point at x = 64 lies inside the body, which ends at x = 68. Merging them first
    // gives one outline, so neither part casts a shadow on the other.
    auto sd = [=](Vec2 p) { return std::min(body(p), lens(p)); };
    DropShadow(img, sd, 4, {0, 2}, WithAlpha(kShadow, 0.3f));
    img.Fill(sd, kWhite);
    img.Fill([](Vec2 p) { return SdPolygon(p, {{31, 35}, {31, 61}, {53, 48}}) - 1.5f; }, kOrangeBottom);
    return img;
}

// A round stage seen from above: a pale top and a darker candy side, for the
// player's figure and the award pedestal.
Image Stage(int w, int h) {
    Image img(w, h);
    const float rx = w * 0.5f - 8, ry = h * 0.28f;
    // Both ellipses have the same size, one above the other. At 512 x 200, ry is 56 and the
    // centres are at y = 62 and 134, so the side is 72 px high.
    const Vec2 top{w * 0.5f, ry + 6}, bottom{w * 0.5f, h - ry - 10};
    auto ellipse = [=](Vec2 p, Vec2 c) {
        Vec2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
        // This is a true pixel distance only straight up and down. Sideways the value grows more
        // slowly by ry / rx, so a stroke of fixed distance comes out wider at the left and right
        // ends.
        return (Length(q) - 1) * ry;
    };
    auto side = [=](Vec2 p) {
        // The band is the rectangle between the two centre lines. Joined with both ellipses it
        // gives the outline of a short cylinder, and the pale top is then painted over its upper
        // end.
        float band = std::max(std::fabs(p.x - top.x) - rx, std::max(top.y - p.y, p.y - bottom.y));
        return std::min(std::min(band, ellipse(p, bottom)), ellipse(p, top));
    };
    DropShadow(img, side, 8, {0, 6}, WithAlpha(kShadow, 0.25f));
    img.Fill(side, Hex("#9B7FE6"));
    img.Fill([=](Vec2 p) { return ellipse(p, top); }, Hex("#F3EDFF"));
    img.Fill([=](Vec2 p) { return std::fabs(ellipse(p, top)) - 2; }, Hex("#C9B8F5"));
    return img;
}

std::string SlicesJson(const std::vector<Slice>& slices) {
    std::ostringstream s;
    // "about" is a plain string beside the sprite objects, so code that walks through all keys has
    // to expect it.
    s << "{\n  \"about\": \"nine-slice borders of the UI sprites: left, bottom, right, top in pixels "
         "(engine::Sprite::border); inset = the shadow margin around the visible shape\",\n";
    for (size_t i = 0; i < slices.size(); ++i) {
        const Slice& e = slices[i];
        // JSON allows no comma after the last entry, hence the test on i. Names are written
        // without escaping and must hold no quotes or backslashes.
        s << "  \"" << e.name << "\": {\"border\": [" << e.left << ", " << e.bottom << ", " << e.right << ", "
          << e.top << "], \"inset\": " << e.inset << "}" << (i + 1 < slices.size() ? "," : "") << "\n";
    }
    s << "}\n";
    return s.str();
}

}  // namespace

void MakeUISprites(Output& out) {
    std::vector<Slice> slices;
    {
        const int size = 128, pad = 18;
        const float radius = 36;
        out.Png("Textures/UI/panel.png", Panel(size, pad, radius));
        // The border must cover the shadow margin and the whole corner, 18 + 36 = 54, or
        // stretching would distort the rounding.
        int b = pad + static_cast<int>(radius);
        slices.push_back({"panel", b, b, b, b, pad});
    }
    {
        const int w = 256, h = 168, pad = 14;
        out.Png("Textures/UI/button_primary.png",
                Pill(w, h, pad, kOrangeTop, kOrangeBottom, Hex("#E2531C"), 0.42f, {0, 0, 0, 0}));
        out.Png("Textures/UI/button_secondary.png",
                Pill(w, h, pad, kWhite, Hex("#F4F1FA"), Hex("#D6CFE8"), 0.0f, WithAlpha(Hex("#E4DEF2"), 1)));
        // The side border takes in the full half circle: 14 + 140 / 2 = 84. The vertical one, 168
        // / 2 - 1 = 83, leaves just two rows in the middle to stretch.
        int side = pad + (h - 2 * pad) / 2, vert = h / 2 - 1;
        slices.push_back({"button_primary", side, vert, side, vert, pad});
        slices.push_back({"button_secondary", side, vert, side, vert, pad});
    }
    out.Png("Textures/UI/button_round.png",
            RoundButton(176, kOrangeTop, kOrangeBottom, Hex("#E2531C"), 0.42f, {0, 0, 0, 0}));
    out.Png("Textures/UI/button_round_white.png",
            RoundButton(176, kWhite, Hex("#F4F1FA"), Hex("#D6CFE8"), 0.0f, WithAlpha(Hex("#E4DEF2"), 1)));
    out.Png("Textures/UI/coin.png", Coin(128));
    out.Png("Textures/UI/prop_delete.png", PropDelete());
    out.Png("Textures/UI/prop_change.png", PropChange());
    out.Png("Textures/UI/prop_choose.png", PropChoose());
    out.Png("Textures/UI/badge.png", Badge(64));
    // Worked out by hand for Badge(64): 31 on each side leaves a 2-px centre. A new size needs new
    // numbers here.
    slices.push_back({"badge", 31, 31, 31, 31, 4});
    out.Png("Textures/UI/joystick_base.png", JoystickBase(256));
    out.Png("Textures/UI/joystick_knob.png", JoystickKnob(128));
    out.Png("Textures/UI/tip_bubble.png", TipBubble(100, 36));
    // The border of 40 takes in the corner radius of 36 with 4 px to spare and leaves 20 px to
    // stretch.
    slices.push_back({"tip_bubble", 40, 40, 40, 40, 0});
    for (int place = 1; place <= 4; ++place)
        out.Png("Textures/UI/medal_" + std::to_string(place) + ".png", Medal(place));
    out.Png("Textures/UI/light_ray.png", LightRays(512));
    for (int k = 0; k < 5; ++k) out.Png("Textures/UI/confetti_" + std::to_string(k) + ".png", Confetti(k));
    out.Png("Textures/UI/glow_ring.png", GlowRing(256));
    out.Png("Textures/UI/video.png", VideoIcon());
    out.Png("Textures/UI/dial.png", DialIcon());
    out.Png("Textures/UI/dial_face.png", DialFace(860));
    out.Png("Textures/UI/dial_pointer.png", DialPointer());
    out.Png("Textures/UI/level_cell.png", LevelCard(300, 330, false));
    out.Png("Textures/UI/level_cell_locked.png", LevelCard(300, 330, true));
    out.Png("Textures/UI/stage.png", Stage(512, 200));
    // Written last, because the blocks above add their entries to slices as they draw.
    out.Text("Textures/UI/slices.json", SlicesJson(slices));
}

}  // namespace gen
