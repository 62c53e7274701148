#pragma once
// The scene's directional light and the ambient light. The renderer uses the
// first enabled Light on an active object; with none it lights the scene from
// the upper left, in front, as if the sun stood behind the player.
//
// Prefab fields: {"color": "#FFF6E8", "intensity": 1, "ambientSky": "#DDEBFF", "ambientGround": "#B8A8C8"}
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Scene;

class Light : public Component {
  public:
    std::string TypeName() const override { return "Light"; }
    bool WantsUpdates() const override { return false; }
    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

    Color color{1.0f, 0.97f, 0.92f, 1};
    float intensity = 0.75f;
    // Hemisphere ambient: from above and from below.
    Color ambientSky{0.62f, 0.66f, 0.74f, 1};
    Color ambientGround{0.46f, 0.42f, 0.48f, 1};

    // The direction the light travels (its object's forward).
    Vector3 direction() const;

    // The light in use: the first enabled one, or nullptr.
    static Light* Main();

    template <class F>
    static void Reflect(F& f) {
        f.Field("color", &Light::color);
        f.Field("intensity", &Light::intensity);
        f.Field("ambientSky", &Light::ambientSky);
        f.Field("ambientGround", &Light::ambientGround);
    }

  private:
    Scene* listedIn_ = nullptr;  // whose list of enabled lights holds this one
};

}  // namespace engine
