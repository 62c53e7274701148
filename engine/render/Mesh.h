#pragma once
// Meshes: vertex streams and triangle lists split into sub-meshes (one per
// material of a renderer). Triangles face the side where cross(b - a, c - a)
// points, which is clockwise seen from the front in this left-handed world
// (x right, y up, z into the screen), as the editor's meshes are.
//
// Built in code (primitives, extruded polygons) or loaded from ".mesh" files:
//   {"vertices": [[x,y,z], ...], "normals": [[x,y,z], ...], "uv": [[u,v], ...],
//    "colors": ["#RRGGBB", ...], "triangles": [0,1,2, ...],
//    "subMeshes": [[firstIndex, indexCount], ...]}
// Only "vertices" and "triangles" are required; missing normals and tangents
// are computed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 size;
    Vector3 min() const { return center - size * 0.5f; }
    Vector3 max() const { return center + size * 0.5f; }
    Vector3 extents() const { return size * 0.5f; }
};

class Mesh : public Asset {
  public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;     // one per vertex, or empty
    std::vector<Vector4> tangents;    // xyz and handedness w (+1/-1), or empty
    std::vector<Vector2> uv;          // one per vertex, or empty
    std::vector<Color> colors;        // one per vertex, or empty (white)
    std::vector<uint32_t> triangles;  // three indices per triangle, all sub-meshes

    struct SubMesh {
        uint32_t start = 0;  // first index into triangles
        uint32_t count = 0;  // number of indices
    };
    // Empty means a single sub-mesh of every triangle.
    std::vector<SubMesh> subMeshes;
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int index) const;

    void Clear();
    // Normals averaged over the faces that share each vertex (area weighted).
    void RecalculateNormals();
    // Tangents from the uv layout; needs uv and normals.
    void RecalculateTangents();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    // Call after changing the vertex streams so the renderer re-uploads.
    void UploadMeshData() { ++version_; }
    unsigned version() const { return version_; }
    // Empty when the streams agree (sizes, index range); otherwise what is wrong.
    std::string Validate() const;

    // ---- built-in shapes (centred on the origin, unit sizes) --------------
    static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);  // faces -z (the camera)
    static std::shared_ptr<Mesh> Cube(Vector3 size = Vector3::one());
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 32, int rings = 16);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 32);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 32);
    // A box with rounded edges and corners.
    static std::shared_ptr<Mesh> RoundedBox(Vector3 size, float radius, int cornerSegments = 4);
    // By name: "Quad", "Cube", "Sphere", "Cylinder", "Capsule"; nullptr otherwise.
    static std::shared_ptr<Mesh> Primitive(const std::string& name);

    // A prism from a 2D outline (either winding; a closed loop without the
    // repeated first point) in the x-y plane, from z = -depth/2 to +depth/2,
    // with its side edges bevelled by `bevel` (0 for sharp edges) in
    // `bevelSegments` steps. Front cap faces -z (the camera), back cap +z.
    // UVs: caps map x,y in outline units; sides run around the perimeter.
    // Concave outlines are triangulated by ear clipping. Returns nullptr for
    // fewer than three distinct points or a self-overlapping outline.
    static constexpr int kMaxBevelSegments = 64;  // more are built as this many
    static std::shared_ptr<Mesh> ExtrudedPolygon(const std::vector<Vector2>& outline, float depth,
                                                 float bevel = 0, int bevelSegments = 2);

    // Reads a ".mesh" document; throws LoadError.
    static std::shared_ptr<Mesh> FromJson(const Json& j);

  private:
    Bounds bounds_;
    unsigned version_ = 1;
};

// Ear-clipping triangulation of a simple polygon; indices into `outline`,
// counter-clockwise in the x-y plane. Empty when it cannot be triangulated.
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vector2>& outline);
// Signed area: positive for counter-clockwise outlines.
float PolygonArea(const std::vector<Vector2>& outline);

}  // namespace engine
