/*
 * Gives renderers their own copies of shared materials on demand, keeps the points of line
 * renderers, and fills mesh filters from a primitive name or an extruded outline. A material slot
 * stays shared until a caller asks for it through the instancing accessors, which swap in a copy
 * and mark the slot. Extruded bodies go through a file-wide cache keyed by outline and bevel
 * settings, so equal shapes end up with one mesh. Both that cache and the outline finder are
 * static state used by every ExtrudedMesh.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <map>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/ExtrudedMesh.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// ---- Renderer ------------------------------------------------------------------

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::set_sharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_.front() = std::move(m);
    // The slot now holds a caller's material, so the mark is cleared and the next material() call
    // copies it instead of handing out the shared one.
    if (!instanced_.empty()) instanced_.front() = false;
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty() || !materials_.front()) return nullptr;
    // The list can be filled without touching the marks, so they are brought to the same length
    // before front() is read; added slots count as shared.
    instanced_.resize(materials_.size(), false);
    if (!instanced_.front()) {
        materials_.front() = Material::Instantiate(*materials_.front());
        instanced_.front() = true;
    }
    return materials_.front();
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    instanced_.resize(materials_.size(), false);
    for (size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i] && !instanced_[i]) {
            materials_[i] = Material::Instantiate(*materials_[i]);
            instanced_[i] = true;
        }
    return materials_;
}

bool Renderer::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    for (auto& m : materials_)
        if (m) return true;
    return false;
}

// ---- MeshFilter / MeshRenderer -------------------------------------------------------

void MeshFilter::Awake() {
    // A mesh assigned before Awake wins over the primitive name, and an empty name leaves the
    // filter without a mesh and without a warning.
    if (mesh_ || primitive.empty()) return;
    mesh_ = Mesh::Primitive(primitive);
    if (!mesh_)
        Debug::LogWarning("MeshFilter on '" + gameObject()->name() + "': unknown primitive '" + primitive +
                          "'");
}

std::shared_ptr<Mesh> MeshRenderer::mesh() const {
    auto* f = GetComponent<MeshFilter>();
    return f ? f->sharedMesh() : nullptr;
}

// ---- LineRenderer -----------------------------------------------------------------

void LineRenderer::set_positionCount(int n) {
    if (n < 0) n = 0;
    // Growing repeats the last point, so new segments have no length until they are set: going
    // from 2 points to 4 puts points 2 and 3 on point 1. An empty line grows with default vectors.
    Vector3 fill = positions_.empty() ? Vector3{} : positions_.back();
    positions_.resize(static_cast<size_t>(n), fill);
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<size_t>(index)] = p;
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace || !transform()) return positions_;
    Matrix4x4 m = transform()->localToWorldMatrix();
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (auto& p : positions_) out.push_back(m.MultiplyPoint(p));
    return out;
}

// ---- ExtrudedMesh -------------------------------------------------------------------

namespace {
ExtrudedMesh::OutlineFinder& Finder() {
    static ExtrudedMesh::OutlineFinder f;
    return f;
}
}  // namespace

void ExtrudedMesh::SetOutlineFinder(OutlineFinder finder) {
    Finder() = std::move(finder);
}

namespace {
// Bricks of one shape share one body: pooled and cloned bricks rebuild often.
struct ExtrusionKey {
    std::vector<Vector2> points;
    float depth, bevel;
    int segments;
    // Floats are compared exactly, so outlines that differ by a rounding error, or that start at
    // another corner, are separate entries.
    bool operator<(const ExtrusionKey& o) const {
        if (depth != o.depth) return depth < o.depth;
        if (bevel != o.bevel) return bevel < o.bevel;
        if (segments != o.segments) return segments < o.segments;
        return std::lexicographical_compare(
            points.begin(), points.end(), o.points.begin(), o.points.end(),
            [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    }
};
// The weak pointers keep no mesh alive: an entry expires once the last user of its mesh lets go,
// but stays in the map until it is overwritten or swept.
std::map<ExtrusionKey, std::weak_ptr<Mesh>>& Extrusions() {
    static std::map<ExtrusionKey, std::weak_ptr<Mesh>> cache;
    return cache;
}
}  // namespace

// Each failure returns before mesh_ and the filter are touched, so a failed rebuild leaves the
// previous body in place.
bool ExtrudedMesh::Rebuild() {
    std::vector<Vector2> outline = points;
    // The finder fills a local copy. Since points stays empty, the next Rebuild asks again and
    // picks up a changed collider.
    if (outline.empty() && Finder() && gameObject()) Finder()(gameObject(), outline);
    std::string who = gameObject() ? gameObject()->name() : std::string("?");
    if (outline.empty()) {
        Debug::LogWarning("ExtrudedMesh on '" + who + "': no outline (set points or a polygon collider)");
        return false;
    }
    ExtrusionKey key{outline, depth, bevel, bevelSegments};
    auto& cache = Extrusions();
    std::shared_ptr<Mesh> m;
    // lock() gives null for an expired entry; the mesh is then built anew and stored over the old
    // entry below.
    if (auto it = cache.find(key); it != cache.end()) m = it->second.lock();
    if (!m) {
        m = Mesh::ExtrudedPolygon(outline, depth, bevel, bevelSegments);
        if (m) {
            // The sweep runs only when a new mesh is added to a map already holding more than 256
            // entries, which spares ordinary inserts a full scan. Live entries are kept, so the
            // map can grow past that size.
            if (cache.size() > 256)  // drop entries whose meshes are gone
                for (auto it = cache.begin(); it != cache.end();)
                    it = it->second.expired() ? cache.erase(it) : ++it;
            cache[key] = m;
        }
    }
    if (!m) {
        Debug::LogWarning("ExtrudedMesh on '" + who + "': the outline is not a simple polygon");
        return false;
    }
    mesh_ = m;
    // Other objects may hold this same mesh, so changing its vertices in place would reshape them
    // too.
    if (gameObject()) {
        auto* f = GetComponent<MeshFilter>();
        if (!f) f = gameObject()->AddComponent<MeshFilter>();
        f->set_sharedMesh(m);
    }
    return true;
}

}  // namespace engine
