/*
 * Draws one shape cell from the data it is given and handles its video button. Rendering keeps a
 * copy of that data, which the click handler later checks before starting a video.
 */
#include "screens/LevelItem.h"

#include "data/UserData.h"
#include "engine/GameObject.h"
#include "game/GameMain.h"
#include "platform/OppoSDK.h"
#include "ui/UITextureSprite.h"

using UILevelTypes::showStatues;

void LevelItem::Start() {
    // The flag keeps a repeated start from adding a second handler, which would run the click
    // twice.
    if (ADGet && !bound_) {
        ADGet->onClick.Add(this, &LevelItem::OnADGet);
        bound_ = true;
    }
}

void LevelItem::Render(const UILevelTypes::LevelData& data) {
    myData = data;
    if (engine::Image* icon = _icon.get()) {
        icon->sprite = UITextureSprite::Load(data.icon);
        // Without a picture the image is switched off.
        icon->set_enabled(static_cast<bool>(icon->sprite));
        if (icon->sprite) icon->SetNativeSize();
    }
    const bool locked = data.GetStatues != showStatues::unLock;
    if (engine::Image* back = bg.get()) back->sprite = UITextureSprite::Of(sprites[locked ? 1 : 0]);
    if (_unLock) _unLock->text = locked ? "LV." + std::to_string(data.unLockLevel) + " 解锁" : "";
    if (ADGet) ADGet->gameObject()->SetActive(data.GetStatues == showStatues::lockShow);
}

void LevelItem::OnADGet() {
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("ClickMusic");
    // Only the shape on offer: a cell re-rendered meanwhile shows another.
    if (myData.GetStatues != showStatues::lockShow || myData.key.empty()) return;
    // Copied out so the callback depends on neither the cell nor its current data.
    const std::string key = myData.key;
    OppoSDK::PlayRewardedVideo([key] {
        // The shape is the player's whether or not the screen is still open.
        UserData::Instance().SeveBox(key);
        // Raised after the save, so listeners that refresh already find the shape owned.
        GetBoxEvent(1);
    });
}
