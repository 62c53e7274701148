#pragma once
// UI TOOLKIT: this is the hand-over between engine/ui and the renderer.
// Each canvas fills one DrawList per frame (or keeps the last one while
// nothing changed; graphics that do not overlap may be grouped by texture
// out of hierarchy order, see BuildUIDrawLists) and the toolkit installs one provider with
// DrawLists::SetProvider that returns the lists to draw, back to front
// (canvas sorting order). The renderer draws them after the 3D passes, in
// order, batching consecutive commands that share a texture and clip rect.
//
// The vertex is the toolkit's own engine::UIVertex (engine/ui/UIMesh.h):
// position, uv with (0, 0) at the top-left texel, straight-alpha colour that
// multiplies the texture. A null texture draws plain colour.
//
// Screen-space lists: positions are render-target pixels with the origin at
// the BOTTOM-LEFT, y up (a root screen-space canvas's world space); z is
// ignored. World-space lists (a canvas placed in the scene): positions are in
// the canvas's local units, mapped by `localToWorld` and drawn through
// `camera` (the main camera when null), depth-tested against the scene but not
// written, after the 3D passes. Clip rects are in the list's own position
// space (for world-space lists the renderer clips to the rect's screen bounds).
//
// Particle systems below a canvas are not drawn by the 3D pass; the canvas can
// draw them with ParticleSystem::AppendToDrawList.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/ui/UIMesh.h"

namespace engine {

class Camera;

struct ClipRect {
    float x = 0, y = 0, w = 0, h = 0;  // min corner and size
    bool operator==(const ClipRect&) const = default;
};

struct DrawCommand {
    std::shared_ptr<Texture> texture;  // nullptr: plain colour
    uint32_t indexStart = 0;           // into DrawList::indices
    uint32_t indexCount = 0;
    bool clip = false;  // clip to clipRect (scroll views, masks)
    ClipRect clipRect;
};

struct DrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, either winding; indices into vertices
    std::vector<DrawCommand> commands;
    bool worldSpace = false;
    Matrix4x4 localToWorld = Matrix4x4::identity();
    Camera* camera = nullptr;  // world-space lists only
    int sortingOrder = 0;      // informational; the provider's order is what counts

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Appends triangles (indices relative to `verts`) and extends the last
    // command when texture and clip match.
    void Append(const std::vector<UIVertex>& verts, const std::vector<uint32_t>& tris,
                const std::shared_ptr<Texture>& texture, bool clip = false, ClipRect clipRect = {});
    void Append(const UIMesh& mesh, bool clip = false, ClipRect clipRect = {}) {
        Append(mesh.vertices, mesh.indices, mesh.texture, clip, clipRect);
    }
};

class DrawLists {
  public:
    using Provider = std::function<void(std::vector<const DrawList*>& out)>;
    // One provider (the UI toolkit); an empty function removes it.
    static void SetProvider(Provider provider);
    // Extra lists drawn after the provider's (the frame-rate overlay).
    static void SetOverlayProvider(Provider provider);
    // What the renderer draws this frame, in order.
    static void Collect(std::vector<const DrawList*>& out);
};

}  // namespace engine
