#include "ui/UITextureSprite.h"

#include <map>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"

std::shared_ptr<engine::Sprite> UITextureSprite::Of(const std::shared_ptr<engine::Texture>& texture) {
    if (!texture) return nullptr;
    // Kept for the whole run (the sprite holds its texture), so a window opened
    // again neither decodes nor uploads its pictures again.
    static std::map<const engine::Texture*, std::shared_ptr<engine::Sprite>> made;
    std::shared_ptr<engine::Sprite>& sprite = made[texture.get()];
    if (!sprite) sprite = engine::Sprite::Whole(texture);
    return sprite;
}

std::shared_ptr<engine::Sprite> UITextureSprite::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    if (!engine::Assets::Exists(path)) {
        engine::Debug::LogWarning("no picture " + path);
        return nullptr;
    }
    return Of(engine::Assets::Load<engine::Texture>(path));
}

void UITextureSprite::Awake() {
    if (auto* image = GetComponent<engine::Image>()) image->sprite = Of(texture);
}
