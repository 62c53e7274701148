#pragma once
// Pictures for images: a loaded texture shown whole as a sprite. Prefabs name
// the texture on this component beside the Image; code asks Load for a
// picture by resource path. One sprite is made per texture and shared.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Texture.h"

class UITextureSprite : public engine::Component {
  public:
    std::shared_ptr<engine::Texture> texture;

    void Awake() override;
    bool WantsUpdates() const override { return false; }

    // The whole texture as a sprite; none for none.
    static std::shared_ptr<engine::Sprite> Of(const std::shared_ptr<engine::Texture>& texture);
    // The picture at a resource path, or none (logged) when there is none.
    static std::shared_ptr<engine::Sprite> Load(const std::string& path);

    template <class F>
    static void Reflect(F& f) {
        f.Field("texture", &UITextureSprite::texture);
    }
};
