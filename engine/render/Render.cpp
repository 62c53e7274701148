/*
 * Makes the render components known to the type registry by name and ties asset file extensions to
 * loader functions. Loaders take a path and an error string and return a shared asset, so images,
 * meshes and materials are reached in the same way.
 */
#include "engine/render/Render.h"

#include <sstream>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/Reflection.h"
#include "engine/Texture.h"
#include "engine/render/ExtrudedMesh.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

std::shared_ptr<Asset> LoadImage(const std::string& file, std::string& error) {
    return Texture::LoadFile(file, error);
}

// Reads, parses and builds in turn; the short circuit keeps the parser away from a file that was
// not read. Mesh::FromJson reports bad data by throwing LoadError, which is turned here into the
// error string and a null result. Other exceptions pass through.
std::shared_ptr<Asset> LoadMeshFile(const std::string& file, std::string& error) {
    std::optional<std::string> text = files::ReadAll(file, error);
    Json j;
    if (!text || !ParseJson(*text, j, error)) return nullptr;
    try {
        return Mesh::FromJson(j);
    } catch (const LoadError& e) {
        error = e.what();
    }
    return nullptr;
}

}  // namespace

void RegisterRenderComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::Register<MeshFilter>("MeshFilter");
    TypeRegistry::Register<MeshRenderer>("MeshRenderer");
    TypeRegistry::Register<LineRenderer>("LineRenderer");
    TypeRegistry::Register<ParticleSystem>("ParticleSystem");
    TypeRegistry::Register<ExtrudedMesh>("ExtrudedMesh");
    TypeRegistry::Register<Light>("Light");
    Assets::RegisterLoader(".mat", [](const std::string& file, std::string& error) -> std::shared_ptr<Asset> {
        return Material::LoadFile(file, error);
    });
    Assets::RegisterLoader(".mesh", LoadMeshFile);
    Assets::RegisterLoader(".png", LoadImage);
    Assets::RegisterLoader(".jpg", LoadImage);
    Assets::RegisterLoader(".webp", LoadImage);
}

}  // namespace engine
