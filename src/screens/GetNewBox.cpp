/*
 * Runs the panel for a brick skin that is being won, driven by two stored values: the key of the
 * skin and the progress towards it. Opening the panel feeds the stored progress into one display
 * step, which also settles the outcome; a watched video enters the same step with the full count.
 * Success and failure both end, after a short delay, in the close step that clears the two values
 * and shrinks the panel away.
 */
#include "screens/GetNewBox.h"

#include <string>

#include "core/MonoBehavierExRoutines.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Prefs.h"
#include "engine/Texture.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "game/GameMain.h"
#include "platform/OppoSDK.h"
#include "screens/UI_Tip.h"
#include "screens/UIgetAward.h"
#include "ui/UITextureSprite.h"

namespace {
// Null when the game root or its skin table is absent or the key is unknown; callers then go
// without a picture.
const BirckSkin* SkinOf(const std::string& key) {
    if (!GameMain::Ins || !GameMain::Ins->brickSkinCfg) return nullptr;
    auto& info = GameMain::Ins->brickSkinCfg->GetBrickSkinInfo();
    auto it = info.find(key);
    return it == info.end() ? nullptr : &it->second;
}

}  // namespace

void GetNewBox::Init() {
    const std::string key = UserData::Instance().GetStr(GameInfoStr::toUnLockBrickSkin);
    // No skin is being won, so leftover progress is reset and an open panel is closed.
    if (key.empty()) return CloseUnLock();
    if (engine::Image* img = info.get()) {
        const BirckSkin* skin = SkinOf(key);
        img->sprite = skin ? UITextureSprite::Load(skin->skinIcon) : nullptr;
        if (img->sprite) img->SetNativeSize();
    }
    if (engine::Button* btn = adBtn.get()) {
        // Init runs at every hall opening; the handler is added once.
        btn->onClick.Remove(this);
        btn->onClick.Add(this, [this] { OnAdClick(); });
    }
    for (auto& mark : jinDu)
        if (mark) mark->SetActive(false);
    SetJindu(UserData::Instance().Get(GameInfo::unlockProgress));
    if (Obj) Obj->SetActive(true);
}

void GetNewBox::OnAdClick() {
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("ClickMusic");
    // The panel can be destroyed while the video plays, so the callback holds a reference that it
    // checks instead of a bare this.
    engine::Ref<GetNewBox> self(this);
    OppoSDK::PlayRewardedVideo([self] {
        if (GetNewBox* box = self.get()) box->SetJindu(kWinsNeeded);
    });
}

void GetNewBox::SetJindu(int jd) {
    // A stored -1 marks a failed attempt: the video offer is withdrawn and the close step later
    // resets the progress to 0.
    if (jd == -1) {
        if (adBtn) adBtn->gameObject()->SetActive(false);
        UI_Tip::Create("皮肤解锁失败！", 2);
        MonoBehavierExRoutines::Wait(this, kCloseDelay, [this] { CloseUnLock(); });
        return;
    }
    if (adBtn) adBtn->gameObject()->SetActive(true);
    if (jinDuText) jinDuText->text = std::to_string(jd) + "/3";
    // With jd = 2, marks 0 and 1 light up and mark 2 stays dark.
    for (size_t i = 0; i < jinDu.size(); ++i)
        if (jinDu[i]) jinDu[i]->SetActive(static_cast<int>(i) < jd);
    if (jd < kWinsNeeded) return;
    // The key is read and the skin saved now, because the delayed close erases the key.
    const std::string key = UserData::Instance().GetStr(GameInfoStr::toUnLockBrickSkin);
    if (!key.empty()) UserData::Instance().SeveBrickSkin(key);
    const BirckSkin* skin = SkinOf(key);
    UIgetAward::ShowNewAward(UIgetAward::awardType::newBrickSkin,
                             skin ? UITextureSprite::Load(skin->showSkinIcon) : nullptr, nullptr);
    UI_Tip::Create("皮肤解锁成功！", 2);
    MonoBehavierExRoutines::Wait(this, kCloseDelay, [this] { CloseUnLock(); });
}

void GetNewBox::CloseUnLock() {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    UserData& ud = UserData::Instance();
    // Only what changes is written: an ordinary hall opening leaves the store alone.
    if (!ud.GetStr(GameInfoStr::toUnLockBrickSkin).empty())
        ud.SeveInfoStr(GameInfoStr::toUnLockBrickSkin, "");
    if (ud.Get(GameInfo::unlockProgress) != 0) ud.SeveInfo(GameInfo::unlockProgress, 0);
    engine::GameObject* panel = Obj.get();
    // The stored values are already cleared by this point, so a hidden panel needs no animation.
    if (!panel || !panel->activeSelf()) return;
    // Shrinks away rather than vanishing.
    engine::Ref<engine::GameObject> ref(panel);
    engine::DOScale(panel->transform(), 0.0f, 0.25f).SetEase(engine::Ease::InBack).OnComplete([ref] {
        if (engine::GameObject* p = ref.get()) {
            p->SetActive(false);
            // Full scale is restored once hidden, otherwise the next opening would show a panel of
            // zero size.
            p->transform()->set_localScale({1, 1, 1});
        }
    });
}
