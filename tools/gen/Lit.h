#pragma once
// Pictures of what the game draws in 3D: the engine's "Standard" lighting
// (its default directional light, hemisphere ambient, specular, rim) worked
// out on the CPU, and a small ray caster for prefabs built of primitive
// meshes (sphere, cylinder, capsule), so a skin's picture shows the figure
// the player will get, in its real materials and proportions.
//
// Coordinates are the game camera's view: x right, y up, z towards the viewer.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Gen.h"

namespace gen {

struct Vec3f {
    float x = 0, y = 0, z = 0;
};

// A material file as the renderer reads it.
struct LitMaterial {
    std::string shader = "Standard";
    bool transparent = false;
    RGBA color = kWhite;  // "_Color"
    float glossiness = 0.5f;
    float bumpScale = 1;
    RGBA rim{0, 0, 0, 0};
    float rimPower = 3;
    // "_MainTex" as a seat pattern (grey albedo at texture pixel x, y of 256),
    // or empty for white.
    std::function<float(float x, float y)> mainTex;
};
LitMaterial ReadMaterial(const Output& out, const std::string& rel);

// The colour the Standard shader gives `albedo` at unit normal n (view space).
RGBA ShadeStandard(RGBA albedo, Vec3 n, const LitMaterial& m);

// The albedo of a seat pattern (Textures/Seat/<name>.png) at texture pixel
// (x, y) of its 256 x 256 picture; empty when there is no such pattern.
std::function<float(float x, float y)> SeatPattern(const std::string& rel);

// How the game poses a prefab: local rotations it sets by node path
// ("Body/Model"), and prefabs it mounts under a node (a skin on its place).
struct Pose {
    std::map<std::string, Vec3f> euler;  // degrees, replacing the node's own
    std::map<std::string, const Json*> mounts;
};

// A prefab's meshes placed in the world.
class LitScene {
  public:
    struct Part;
    LitScene();
    ~LitScene();
    // Adds the prefab node at `from` ("" the root, "Body" a child by name)
    // with what is below it, its transform taken as the world's.
    void Add(const Output& out, const Json& prefab, const std::string& from, const Pose& pose);
    // The x-y extent of everything added (world units); false when empty.
    bool Bounds(float& x0, float& y0, float& x1, float& y1) const;
    // Draws the scene over img: world point (cx, cy) at the image centre,
    // `scale` pixels a unit, samples x samples rays a pixel.
    void Render(Image& img, float cx, float cy, float scale, int samples = 3) const;

  private:
    std::vector<Part> parts_;
};

}  // namespace gen
