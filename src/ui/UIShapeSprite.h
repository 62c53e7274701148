#pragma once
// Gives the Image on its object a sprite drawn from a shape at run time
// (rounded panel, pill, disc, soft shadow), so window prefabs need no image
// files. Sprites of equal shapes are made once and shared.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Texture.h"

class UIShapeSprite : public engine::Component {
  public:
    // "rounded" (nine-sliced panel or pill), "disc", or "shadow".
    std::string shape = "rounded";
    int radius = 36;   // corner radius; a disc's diameter is 2 × radius
    int rimWidth = 0;  // a darker border this wide
    float rimShade = 0.82f;
    int blur = 12;        // shadow only
    float alpha = 0.25f;  // shadow only

    void Awake() override;
    // The sprite for this component's shape, made on first use and kept for
    // the run (also when warming a window before it opens); none for an
    // unknown shape.
    std::shared_ptr<engine::Sprite> SharedSprite() const;
    bool WantsUpdates() const override { return false; }

    template <class F>
    static void Reflect(F& f) {
        f.Field("shape", &UIShapeSprite::shape);
        f.Field("radius", &UIShapeSprite::radius);
        f.Field("rimWidth", &UIShapeSprite::rimWidth);
        f.Field("rimShade", &UIShapeSprite::rimShade);
        f.Field("blur", &UIShapeSprite::blur);
        f.Field("alpha", &UIShapeSprite::alpha);
    }
};
