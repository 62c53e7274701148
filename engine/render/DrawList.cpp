/*
 * Gathers triangles into draw commands and asks the registered providers for a frame's lists.
 * Append copies geometry into shared vertex and index arrays and extends the last command where it
 * can. Collect runs the main provider, then the overlay one, so overlay lists come last in the
 * output.
 */
#include "engine/render/DrawList.h"

#include "engine/RuntimeLocal.h"

namespace engine {

void DrawList::Append(const std::vector<UIVertex>& verts, const std::vector<uint32_t>& tris,
                      const std::shared_ptr<Texture>& texture, bool clip, ClipRect clipRect) {
    if (tris.empty()) return;
    uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    uint32_t start = static_cast<uint32_t>(indices.size());
    // Callers number vertices from 0 in each call; with 4 vertices already stored, 0 1 2 becomes 4
    // 5 6.
    for (uint32_t i : tris) indices.push_back(base + i);
    uint32_t count = static_cast<uint32_t>(tris.size());
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        // Only the last command may grow, which preserves the drawing order. Clip rectangles are
        // compared only when clipping is on.
        if (last.texture == texture && last.clip == clip && (!clip || last.clipRect == clipRect) &&
            last.indexStart + last.indexCount == start) {
            last.indexCount += count;
            return;
        }
    }
    DrawCommand c;
    c.texture = texture;
    c.indexStart = start;
    c.indexCount = count;
    c.clip = clip;
    c.clipRect = clipRect;
    commands.push_back(std::move(c));
}

namespace {
// Per runtime: a provider points into what its runtime made (canvases, textures).
struct Providers {
    DrawLists::Provider main;
    DrawLists::Provider overlay;
};
RuntimeLocal<Providers> g_providers;
}  // namespace

void DrawLists::SetProvider(Provider provider) {
    g_providers.Get().main = std::move(provider);
}
void DrawLists::SetOverlayProvider(Provider provider) {
    g_providers.Get().overlay = std::move(provider);
}

void DrawLists::Collect(std::vector<const DrawList*>& out) {
    out.clear();
    const Providers* p = g_providers.Find();
    // With no providers stored for this runtime, the output stays empty.
    if (!p) return;
    if (p->main) p->main(out);
    if (p->overlay) p->overlay(out);
}

}  // namespace engine
