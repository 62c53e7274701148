#pragma once
// Gives the Image on its object a sprite made from a whole texture file (the
// generated medals, coin, light rays, confetti ...), so window prefabs can
// name a picture by its resource path. A missing file leaves the image as it
// is (its plain colour). Sprites of one file are made once and shared.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Texture.h"

class UISpriteFile : public engine::Component {
  public:
    std::string texture;  // resource path, e.g. "Game/Textures/UI/coin"
    bool nativeSize = false;

    void Awake() override;
    bool WantsUpdates() const override { return false; }

    // The shared sprite of a texture file, or nullptr when there is none.
    static std::shared_ptr<engine::Sprite> Load(const std::string& path);

    template <class F>
    static void Reflect(F& f) {
        f.Field("texture", &UISpriteFile::texture);
        f.Field("nativeSize", &UISpriteFile::nativeSize);
    }
};
