#include "engine/render/Render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/Assets.h"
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

// PNG and JPEG through SDL2_image, converted to RGBA8 rows top to bottom.
std::shared_ptr<Asset> LoadImage(const std::string& file, std::string& error) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        error = std::string("cannot decode the image: ") + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        error = std::string("cannot convert the image: ") + SDL_GetError();
        return nullptr;
    }
    auto t = std::make_shared<Texture>(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&t->pixels[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

std::shared_ptr<Asset> LoadMeshFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        return Mesh::FromJson(Json::parse(ss.str(), nullptr, true, true));
    } catch (const Json::parse_error& e) {
        error = "malformed JSON at byte " + std::to_string(e.byte);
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
}

}  // namespace engine
