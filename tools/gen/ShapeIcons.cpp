// Shape icons: each brick's outline, filled in a candy colour with a soft rim
// and a bevel, on a transparent square. The outline is read from the brick's
// prefab (its PolygonCollider2D "points" or "paths", else the ExtrudedMesh
// "points" of its shape), so icons follow the bricks the game drops.
#include "Gen.h"

namespace gen {

namespace {

using Outline = std::vector<std::vector<Vec2>>;  // one or more closed paths, y up

std::vector<Vec2> ReadPoints(const Json& pts) {
    std::vector<Vec2> v;
    for (auto& p : pts) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
            throw GenError("a point is not [x, y]");
        v.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    return v;
}

// The first outline found in the tree: the collider's, then the mesh's.
bool FindOutline(const Json& node, const char* component, Outline& out) {
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
        for (auto& c : *comps) {
            if (c.value("type", "") != component) continue;
            auto f = c.find("fields");
            if (f == c.end() || !f->is_object()) continue;
            if (auto p = f->find("paths"); p != f->end() && p->is_array()) {
                for (auto& path : *p) out.push_back(ReadPoints(path));
                return !out.empty();
            }
            if (auto p = f->find("points"); p != f->end() && p->is_array()) {
                out.push_back(ReadPoints(*p));
                return true;
            }
        }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (auto& k : *kids)
            if (FindOutline(k, component, out)) return true;
    return false;
}

Outline ReadOutline(const Output& out, const std::string& prefab) {
    if (!out.AssetExists(prefab))
        throw GenError("no brick prefab " + prefab + " to take the shape's outline from");
    Json doc = out.ReadAssetJson(prefab);
    Outline o;
    if (!FindOutline(doc, "PolygonCollider2D", o) && !FindOutline(doc, "ExtrudedMesh", o))
        throw GenError(prefab + ": no PolygonCollider2D or ExtrudedMesh outline");
    for (auto& path : o)
        if (path.size() < 3) throw GenError(prefab + ": an outline has fewer than three points");
    return o;
}

Image Icon(const Outline& shape, RGBA colour) {
    const int size = 256;  // drawn at twice the size, then halved
    const float pad = 30;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& path : shape)
        for (Vec2 p : path)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    float k = (size - 2 * pad) / std::max({x1 - x0, y1 - y0, 1e-4f});
    // Into pixels: centred, y down.
    Outline px;
    for (auto& path : shape) {
        std::vector<Vec2> q;
        for (Vec2 p : path)
            q.push_back(
                {size * 0.5f + (p.x - (x0 + x1) * 0.5f) * k, size * 0.5f - 4 - (p.y - (y0 + y1) * 0.5f) * k});
        px.push_back(std::move(q));
    }
    auto sd = [&](Vec2 p) {
        // Paths are separate parts: inside any of them is inside.
        float d = 1e9f;
        for (auto& path : px) d = std::min(d, SdPolygon(p, path));
        return d;
    };
    Image img(size, size);
    DropShadow(img, sd, 12, {0, 9}, RGBA{0.18f, 0.12f, 0.3f, 0.28f});
    Candy look;
    look.base = colour;
    look.bevel = 22;
    look.rimWidth = 9;
    look.rimShade = 0.82f;
    look.specular = 0.42f;
    float top = size * 0.5f - (y1 - y0) * 0.5f * k, bottom = size * 0.5f + (y1 - y0) * 0.5f * k;
    PaintCandy(img, sd, look, top, bottom);
    return img.Half();
}

}  // namespace

void MakeShapeIcons(Output& out) {
    Json cfg = out.ReadAssetJson("Cfg/PolyPathCfg.asset");
    int index = 0;
    for (const auto& e : cfg.at("data").at("polyStructs")) {
        std::string prefab = BelowGame(e.at("path").get<std::string>());
        Outline shape;
        try {
            shape = ReadOutline(out, prefab);
        } catch (const Json::exception& ex) {
            throw GenError(prefab + ": " + ex.what());
        }
        out.Png(BelowGame(e.at("iconPoly").get<std::string>()), Icon(shape, CandyColour(index)));
        ++index;
    }
}

}  // namespace gen
