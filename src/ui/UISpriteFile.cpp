#include "ui/UISpriteFile.h"

#include <map>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"

std::shared_ptr<engine::Sprite> UISpriteFile::Load(const std::string& path) {
    // Kept for the whole run, so a window opened again neither decodes nor
    // uploads its pictures again.
    static std::map<std::string, std::shared_ptr<engine::Sprite>> made;
    if (path.empty()) return nullptr;
    if (auto s = made[path]) return s;
    if (!engine::Assets::Exists(path)) return nullptr;
    auto tex = engine::Assets::Load<engine::Texture>(path);
    if (!tex) return nullptr;
    auto s = engine::Sprite::Whole(tex);
    made[path] = s;
    return s;
}

void UISpriteFile::Awake() {
    auto* image = GetComponent<engine::Image>();
    if (!image) return;
    if (auto s = Load(texture)) {
        image->sprite = s;
        if (nativeSize) image->SetNativeSize();
    }
}
