// Player skin pictures: a round, friendly face in the skin's colour wearing
// the skin's piece on top (a leaf and stem, a star, a moon, a rainbow...).
// Colours come from the skin's materials and the piece from the names of the
// parts in the skin's prefab, so the picture matches what the game shows.
#include <set>

#include "Gen.h"

namespace gen {

namespace {

const RGBA kInk = Hex("#2B2340");
const RGBA kStem = Hex("#7A5C45");

// The "color" of a material file, or `fallback` when there is none.
RGBA MaterialColour(const Output& out, const std::string& rel, RGBA fallback) {
    // A missing file, a missing or non-string colour, or text without '#' and six more characters
    // all end in the fallback.
    if (!out.AssetExists(rel)) return fallback;
    Json m = out.ReadAssetJson(rel);
    auto it = m.find("color");
    if (it == m.end() || !it->is_string()) return fallback;
    std::string hex = it->get<std::string>();
    if (hex.size() < 7 || hex[0] != '#') return fallback;
    // Hex keeps the last six digits, so a trailing alpha pair has to be cut off or the channels
    // would shift.
    return Hex(hex.substr(0, 7).c_str());
}

// Walks the whole tree below node, depth first. The set drops repeated names, since only presence
// matters.
void PartNames(const Json& node, std::set<std::string>& names) {
    if (auto n = node.find("name"); n != node.end() && n->is_string()) names.insert(n->get<std::string>());
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (auto& child : *c) PartNames(child, names);
}

bool HasPart(const std::set<std::string>& names, const std::string& prefix) {
    for (auto& n : names)
        if (n.rfind(prefix, 0) == 0) return true;
    return false;
}

struct Skin {
    RGBA body, accent;
    // Ordered from the outermost arc inwards.
    std::vector<RGBA> bands;
    std::set<std::string> parts;
};

// A soft candy blob: a bevelled shape with a thin rim.
template <class SD>
void Blob(Image& img, SD&& sd, RGBA c, float bevel, float top, float bottom, float rim = 3) {
    // fill stays unset, so PaintCandy takes the plain base colour.
    Candy look;
    look.base = c;
    look.bevel = bevel;
    look.rimWidth = rim;
    look.rimShade = 0.8f;
    look.specular = 0.35f;
    look.shininess = 28;
    PaintCandy(img, sd, look, top, bottom);
}

void Leaf(Image& img, Vec2 at, float angle, float len, RGBA c) {
    // A leaf: the overlap of two discs, turned.
    auto sd = [=](Vec2 p) {
        // Turning the point by -angle turns the leaf by +angle. As y runs down, a negative angle
        // lifts the tip.
        Vec2 q = Rotate(p - at, -angle);
        float w = len * 0.62f;
        // The larger distance keeps only what both discs share. For len 40 the discs have radius
        // 24.8, and the overlap runs from about -0.7 to 40.7 along the leaf and 11 pixels to each
        // side, so it starts at `at`.
        return std::max(SdCircle(q, {len * 0.5f, w * 0.55f}, w), SdCircle(q, {len * 0.5f, -w * 0.55f}, w));
    };
    Blob(img, sd, c, 8, at.y - len, at.y + len * 0.4f, 2);
    // The middle vein.
    Vec2 tip = at + Rotate({len * 0.85f, 0}, angle);
    img.Fill(
        [=](Vec2 p) {
            return SdSegment(p, at + Rotate({len * 0.12f, 0}, angle), tip, 1.4f);
        },
        WithAlpha(Scale(c, 0.75f), 0.8f));
}

// The end `to` must be the upper one, because its y becomes the top of the light gradient.
void Stem(Image& img, Vec2 from, Vec2 to, RGBA c) {
    Blob(
        img, [=](Vec2 p) { return SdSegment(p, from, to, 6); }, c, 4, to.y, from.y, 1.5f);
}

// The first match wins, so a skin with both cherry and stem parts gets the cherry piece. With no
// match the head stays bare.
void Piece(Image& img, const Skin& s, Vec2 head, float R) {
    const float topY = head.y - R;
    if (HasPart(s.parts, "Band")) {
        // A rainbow over the head.
        const float r0 = R * 0.62f, w = 7;
        for (size_t i = 0; i < s.bands.size(); ++i) {
            // Each arc is 14 pixels wide but steps in by 13, so neighbours overlap by one pixel
            // and no gap shows. For R = 88 the radii are 54.6, 41.6, 28.6 and 15.6.
            float r = r0 - i * (2 * w - 1);
            Vec2 c{head.x, topY + R * 0.25f};
            Blob(
                img, [=](Vec2 p) { return SdArc(p, c, r, kPi * 1.08f, kPi * 1.92f, w); }, s.bands[i], 5,
                c.y - r - w, c.y, 1);
        }
    } else if (HasPart(s.parts, "Ray")) {
        std::vector<Vec2> star = StarPoints({head.x + 4, topY + 4}, 40, 19, 5, -kPi / 2 + 0.12f);
        Blob(
            img, [&](Vec2 p) { return SdPolygon(p, star) - 3; }, s.accent, 10, topY - 40, topY + 30);
    } else if (HasPart(s.parts, "Moon")) {
        Vec2 c{head.x + 6, topY - 2};
        // The negated distance cuts the second disc out of the first. Its centre lies 17 pixels up
        // and right, so the cut breaks through the edge and leaves a crescent rather than a ring.
        auto sd = [=](Vec2 p) { return std::max(SdCircle(p, c, 30), -SdCircle(p, c + Vec2{14, -10}, 25)); };
        Blob(img, sd, s.accent, 9, topY - 32, topY + 28);
    } else if (HasPart(s.parts, "Puff")) {
        auto sd = [=](Vec2 p) {
            float d = SdCircle(p, {head.x - 26, topY + 6}, 20);
            // Taking the smallest distance merges the discs before shading, so the bevel follows
            // the joint outline.
            d = std::min(d, SdCircle(p, {head.x + 2, topY - 8}, 26));
            d = std::min(d, SdCircle(p, {head.x + 30, topY + 6}, 19));
            return d;
        };
        Blob(img, sd, s.accent, 12, topY - 34, topY + 26);
    } else if (HasPart(s.parts, "Grape")) {
        Stem(img, {head.x, topY + 8}, {head.x + 4, topY - 22}, kStem);
        Leaf(img, {head.x + 4, topY - 16}, -0.5f, 40, s.accent);
        for (Vec2 g : {Vec2{-22, -6}, Vec2{-40, 6}, Vec2{-20, 14}})
            Blob(
                img,
                [=](Vec2 p) {
                    // The head's own y cancels out, which places each disc at topY + g.y.
                    return SdCircle(p, head + Vec2{g.x, topY - head.y + g.y}, 13);
                },
                Lighter(s.body, 0.12f), 7, topY - 20, topY + 28, 2);
    } else if (HasPart(s.parts, "Cherry")) {
        Vec2 fork{head.x + 8, topY - 30};
        Stem(img, {head.x - 6, topY + 8}, fork, s.accent);
        Stem(img, {head.x + 22, topY + 2}, fork, s.accent);
        Leaf(img, fork, -0.3f, 38, s.accent);
    } else if (HasPart(s.parts, "Leaf") || HasPart(s.parts, "Stem")) {
        Stem(img, {head.x, topY + 8}, {head.x + 3, topY - 20}, kStem);
        Leaf(img, {head.x + 4, topY - 14}, -0.45f, 44, s.accent);
    }
}

// Layers are painted back to front, so the order of the calls decides what covers what.
Image Face(const Skin& s) {
    const int size = 256;
    Image img(size, size);
    // The head spans y 58 to 234, leaving room above for the piece and below for the shadow.
    const Vec2 head{128, 146};
    const float R = 88;
    // Shadow on the ground, then the head.
    img.Paint(
        [&](Vec2 p) {
            // Stretching y by 3.2 flattens a disc of radius 70 to about 22 pixels high each way,
            // centred near the chin; the division by 2.2 softens its edge further.
            return (Length(Vec2{(p.x - head.x) / 1.0f, (p.y - head.y - R + 6) * 3.2f}) - 70) / 2.2f;
        },
        [](Vec2, float) {
            return RGBA{0.2f, 0.14f, 0.32f, 0.22f};
        },
        8);
    Candy look;
    look.base = s.body;
    // About 62 of the 88 pixels curve away, which makes the disc look like a ball.
    look.bevel = R * 0.7f;
    look.rimWidth = 6;
    look.rimShade = 0.78f;
    look.ambient = 0.74f;
    look.diffuse = 0.36f;
    look.specular = 0.4f;
    look.shininess = 24;
    PaintCandy(
        img, [&](Vec2 p) { return SdCircle(p, head, R); }, look, head.y - R, head.y + R);
    // A dark outline keeps pale faces readable on white panels.
    img.Fill([&](Vec2 p) { return std::fabs(SdCircle(p, head, R - 1.2f)) - 1.4f; },
             WithAlpha(Hex("#4A3B6B"), 0.35f));

    // Comes after the outline, which it may cover, and before the eyes, which stay on top.
    Piece(img, s, head, R);

    // Eyes with a shine, rosy cheeks, a smile.
    for (float side : {-1.0f, 1.0f}) {
        Vec2 eye{head.x + side * 31, head.y - 6};
        img.Fill(
            [&](Vec2 p) {
                // Dividing x by 0.72 narrows the eye to about 11.5 by 16 pixels in half size; the
                // factor 0.8 partly makes up for the steeper distance.
                return (Length(Vec2{(p.x - eye.x) / 0.72f, p.y - eye.y}) - 16) * 0.8f;
            },
            kInk);
        img.Fill([&](Vec2 p) { return SdCircle(p, eye + Vec2{-4, -6}, 4.6f); }, kWhite);
        img.Fill([&](Vec2 p) { return SdCircle(p, eye + Vec2{4, 5}, 2.0f); }, WithAlpha(kWhite, 0.7f));
        Vec2 cheek{head.x + side * 56, head.y + 22};
        img.Paint(
            [&](Vec2 p) {
                return (Length(Vec2{p.x - cheek.x, (p.y - cheek.y) / 0.62f}) - 13) * 0.7f;
            },
            [](Vec2, float) { return Hex("#FF7F95", 0.55f); }, 5);
    }
    img.Fill(
        [&](Vec2 p) {
            // With y running down these angles lie below the centre, so the arc curves as a smile.
            return SdArc(p, {head.x, head.y + 12}, 17, kPi * 0.18f, kPi * 0.82f, 3.6f);
        },
        kInk);
    return img;
}

}  // namespace

void MakePlayerSkins(Output& out) {
    Json cfg = out.ReadAssetJson("Cfg/PlayerSkinCfg.asset");
    int index = 0;
    // Required fields use at(), which throws when one is absent and ends the run through the
    // skins; the optional path uses find().
    for (const auto& e : cfg.at("data").at("playerSkin")) {
        const std::string key = std::to_string(e.at("key").get<int>());
        Skin s;
        const std::string mat = "Materials/Skin/Skin" + key;
        s.body = MaterialColour(out, mat + ".mat", CandyColour(index));
        s.accent = MaterialColour(out, mat + "Accent.mat", Hex("#4CC36A"));
        // Band files count up from 0 and the first gap ends the list. For key 3 the first is
        // "Materials/Skin/Skin3Band0.mat".
        for (int b = 0; out.AssetExists(mat + "Band" + std::to_string(b) + ".mat"); ++b)
            s.bands.push_back(MaterialColour(out, mat + "Band" + std::to_string(b) + ".mat", kWhite));
        if (s.bands.empty()) s.bands = {Hex("#FF6B5A"), Hex("#FFC531"), Hex("#4CC36A"), Hex("#3FA9F5")};
        if (auto p = e.find("path"); p != e.end() && p->is_string()) {
            std::string prefab = BelowGame(p->get<std::string>());
            // Without a prefab the parts stay empty and the face gets no piece.
            if (out.AssetExists(prefab)) PartNames(out.ReadAssetJson(prefab), s.parts);
        }
        Image big = Face(s);
        out.Png(BelowGame(e.at("showSkinIcon").get<std::string>()), big);
        // The small icon is the same picture averaged down from 256 to 128 pixels.
        out.Png(BelowGame(e.at("skinIcon").get<std::string>()), big.Half());
        ++index;
    }
}

}  // namespace gen
