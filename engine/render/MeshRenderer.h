#pragma once
// A mesh on a scene object: MeshFilter says which mesh, MeshRenderer draws it
// with one material per sub-mesh (the last material repeats for any further
// sub-meshes).
//
// Prefab fields:
//   "MeshFilter":   {"mesh": "Assets/Resources/Game/Models/Body.mesh"}   a ".mesh" asset, or
//                   {"primitive": "Sphere"}   one of Quad, Cube, Sphere, Cylinder, Capsule
//   "MeshRenderer": {"materials": ["Assets/Resources/Game/Materials/ColorMaterial/Cabines 0.mat"],
//                    "sortingOrder": 0}
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter : public Component {
  public:
    bool WantsUpdates() const override { return false; }
    void Awake() override;

    // The mesh (shared with every filter that uses it).
    std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
    void set_sharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
    std::shared_ptr<Mesh> mesh() const { return mesh_; }
    void set_mesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

    // A built-in shape by name; builds the mesh on Awake when no mesh is set.
    std::string primitive;

    template <class F>
    static void Reflect(F& f) {
        f.Field("mesh", &MeshFilter::mesh_);
        f.Field("primitive", &MeshFilter::primitive);
    }

  private:
    std::shared_ptr<Mesh> mesh_;
};

class MeshRenderer : public Renderer {
  public:
    std::string TypeName() const override { return "MeshRenderer"; }
    // The mesh of the MeshFilter on the same object, or nullptr.
    std::shared_ptr<Mesh> mesh() const;

    template <class F>
    static void Reflect(F& f) {
        Renderer::Reflect(f);
    }
};

}  // namespace engine
