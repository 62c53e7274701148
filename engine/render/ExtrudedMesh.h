#pragma once
// A brick's visible body: a bevelled prism extruded from a 2D outline, built
// when the object wakes (and again on Rebuild). The outline comes from
// `points`, or, when that is empty, from the outline finder, which the
// physics layer or the game installs to read the PolygonCollider2D of this
// object or its nearest ancestor (so the body always matches the collider).
// The mesh goes into the MeshFilter on the same object (added if missing).
//
// Prefab fields: {"points": [[x,y], ...], "depth": 1, "bevel": 0.08, "bevelSegments": 2}
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class ExtrudedMesh : public Component {
  public:
    std::string TypeName() const override { return "ExtrudedMesh"; }
    bool WantsUpdates() const override { return false; }
    void Awake() override { Rebuild(); }

    std::vector<Vector2> points;  // outline in local units; empty: ask the finder
    // The most points a file may give; real outlines have a few dozen.
    static constexpr size_t kMaxOutlinePoints = 1024;
    float depth = 1;
    float bevel = 0.08f;
    int bevelSegments = 2;

    // Builds the mesh now; false (logged) when there is no usable outline.
    bool Rebuild();
    std::shared_ptr<Mesh> builtMesh() const { return mesh_; }

    // Finds an outline for an object (in that object's local units); returns
    // false when it has none.
    using OutlineFinder = std::function<bool(GameObject* object, std::vector<Vector2>& outline)>;
    static void SetOutlineFinder(OutlineFinder finder);

    template <class F>
    static void Reflect(F& f) {
        f.Field("points", &ExtrudedMesh::points, MaxPoints{kMaxOutlinePoints});
        f.Field("depth", &ExtrudedMesh::depth);
        f.Field("bevel", &ExtrudedMesh::bevel);
        f.Field("bevelSegments", &ExtrudedMesh::bevelSegments, 0, Mesh::kMaxBevelSegments);
    }

  private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
