/*
 * Presents a newly won skin in a window and runs a callback when that window is destroyed.
 * ShowNewAward opens the window, fills it through Show and then stores the callback, which
 * OnDestroy runs.
 */
#include "screens/UIgetAward.h"

#include "engine/GameObject.h"
#include "game/GameMain.h"
#include "ui/UITextureSprite.h"

UIgetAward* UIgetAward::ShowNewAward(awardType type, std::shared_ptr<engine::Sprite> picture,
                                     std::function<void()> callback) {
    if (!GameMain::Ins || !GameMain::Ins->UIMgr) return nullptr;
    engine::GameObject* window = GameMain::Ins->UIMgr->OpenUI(Path, true);
    UIgetAward* award = window ? window->GetComponent<UIgetAward>() : nullptr;
    // On this path the callback is discarded without being called, so callers must handle nullptr
    // themselves.
    if (!award) return nullptr;
    GameMain::Ins->PlaySoundByName("buySkin");
    award->Show(type, std::move(picture));
    // A window already showing takes the newer callback; the older one is dropped.
    award->callBack = std::move(callback);
    return award;
}

UIgetAward* UIgetAward::ShowNewAward(awardType type, const std::string& picturePath,
                                     std::function<void()> callback) {
    return ShowNewAward(type, UITextureSprite::Load(picturePath), std::move(callback));
}

void UIgetAward::Show(awardType type, std::shared_ptr<engine::Sprite> picture) {
    const bool brick = type == awardType::newBrickSkin;
    if (topType) topType->text = brick ? "砖块皮肤" : "新皮肤";
    if (taizi) taizi->set_anchoredPosition(brick ? engine::Vector2{0, -135} : engine::Vector2{0, -332});
    if (engine::Image* info = Info.get()) {
        info->sprite = std::move(picture);
        // Without a picture the image is switched off.
        info->set_enabled(static_cast<bool>(info->sprite));
        // The native size is taken first and the scale enlarges it: a brick picture 100 units wide
        // shows at 130, another skin's at 150.
        if (info->sprite) info->SetNativeSize();
        float s = brick ? 1.3f : 1.5f;
        info->transform()->set_localScale({s, s, 1});
    }
}

void UIgetAward::Start() {}

void UIgetAward::Update() {
    if (engine::Transform* light = guang.get()) {
        // The step is fixed per call and ignores frame time, so the light turns faster at higher
        // frame rates.
        light->set_localRotation(light->localRotation() * engine::Quaternion::Euler({0, 0, 1}));
    }
}

void UIgetAward::OnDestroy() {
    // Taken out first: the callback may open another award window.
    auto cb = std::move(callBack);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    callBack = nullptr;
    if (cb) cb();
}
