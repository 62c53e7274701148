#pragma once
// Registration of the render components and asset kinds. Call once at start-up
// (before loading prefabs that name them); calling again does nothing.
//   components: MeshFilter, MeshRenderer, LineRenderer, ParticleSystem, ExtrudedMesh, Light
//   assets:     .mat (Material), .mesh (Mesh), .png/.jpg (Texture, through SDL2_image)
namespace engine {

void RegisterRenderComponents();

}  // namespace engine
