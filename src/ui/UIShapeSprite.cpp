/*
 * Draws an image's sprite from shape parameters when its component awakes. Awake asks
 * SharedSprite, which looks the parameters up in one map shared by all components and draws the
 * sprite only when the map has none.
 */
#include "ui/UIShapeSprite.h"

#include <fmt/format.h>

#include <map>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIShapes.h"

namespace {
std::shared_ptr<engine::Sprite> Make(const UIShapeSprite& s) {
    if (s.shape == "rounded") return engine::UIShapes::RoundedRect(s.radius, s.rimWidth, s.rimShade);
    if (s.shape == "disc") return engine::UIShapes::Disc(2 * s.radius, s.rimWidth, s.rimShade);
    if (s.shape == "shadow") return engine::UIShapes::SoftShadow(s.radius, s.blur, s.alpha);
    return nullptr;
}
}  // namespace

std::shared_ptr<engine::Sprite> UIShapeSprite::SharedSprite() const {
    // Kept for the whole run: the windows of every match use the same few
    // shapes, and a sprite made again would be drawn and uploaded again.
    static std::map<std::string, std::shared_ptr<engine::Sprite>> made;
    // All six fields are in the key, even those the shape ignores, so two discs that differ only
    // in blur get separate sprites. A field that affects drawing has to be part of this key.
    std::string key = fmt::format("{}/{}/{}/{}/{}/{}", shape, radius, rimWidth, rimShade, blur, alpha);
    std::shared_ptr<engine::Sprite>& sprite = made[key];
    // An unknown shape leaves a null entry, so it is tried again on the next call and still
    // answers none.
    if (!sprite) sprite = Make(*this);
    return sprite;
}

void UIShapeSprite::Awake() {
    auto* image = GetComponent<engine::Image>();
    if (!image) return;
    std::shared_ptr<engine::Sprite> sprite = SharedSprite();
    if (!sprite) {
        engine::Debug::LogError("UIShapeSprite on " + gameObject()->name() + ": unknown shape '" + shape +
                                "'");
        return;
    }
    image->sprite = sprite;
    // Slicing keeps the corners or soft edge unstretched when the image is resized; a disc has no
    // straight middle to stretch and keeps the image's own type.
    if (shape != "disc") image->type = engine::Image::Type::Sliced;
}
