#pragma once
// Geometry of one UI graphic: coloured, textured triangles. Graphics fill it
// in their rect transform's local space (y up); the canvas turns it into
// draw-list space. Texture coordinates have (0, 0) at the top-left pixel of the
// texture, matching Texture's rows-top-to-bottom pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Texture;

struct UIVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct UIMesh {
    std::shared_ptr<Texture> texture;  // null: untextured (plain colour)
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;  // triangles

    void Clear() {
        texture.reset();
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    // An axis-aligned quad from min to max (local units) with uv from uvTopLeft to uvBottomRight.
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvTopLeft, Vector2 uvBottomRight, Color c) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.push_back({{min.x, min.y, 0}, {uvTopLeft.x, uvBottomRight.y}, c});
        vertices.push_back({{min.x, max.y, 0}, {uvTopLeft.x, uvTopLeft.y}, c});
        vertices.push_back({{max.x, max.y, 0}, {uvBottomRight.x, uvTopLeft.y}, c});
        vertices.push_back({{max.x, min.y, 0}, {uvBottomRight.x, uvBottomRight.y}, c});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // A convex polygon as a fan from its first vertex.
    void AddFan(const std::vector<UIVertex>& poly) {
        if (poly.size() < 3) return;
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), poly.begin(), poly.end());
        for (uint32_t i = 1; i + 1 < poly.size(); ++i)
            indices.insert(indices.end(), {base, base + i, base + i + 1});
    }
};

}  // namespace engine
