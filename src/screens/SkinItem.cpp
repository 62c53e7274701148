/*
 * Draws a shop cell from a SkinData and carries its tap through to ownership. A tap hands the
 * shop's buy button a purchase action through buyEvent and moves the selection mark through
 * chooseSkinEvent. That action runs goldBuy or AdBuy, and both end in Grant, which saves and
 * selects the skin and opens the award window. Cells are drawn again with other skins and can
 * vanish with the shop, so work that finishes later holds a copy of the data and a Ref to the cell
 * that it checks first.
 */
#include "screens/SkinItem.h"

#include <string>

#include "data/UserData.h"
#include "engine/Prefs.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "engine/render/RenderSystem.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "platform/OppoSDK.h"
#include "screens/UI_Tip.h"
#include "screens/UIgetAward.h"
#include "ui/UITextureSprite.h"

using UnlockTheWay = SBGameStatus::UnlockTheWay;

namespace {
constexpr float kTipSeconds = 2;

// Null whenever the game root, its logic or the player's transform is absent; callers then work
// with the saved record alone.
KovPlayer* PlayerCompetitor() {
    GameMain* gm = GameMain::Ins;
    engine::Transform* t = gm && gm->GameLogic ? gm->GameLogic->PlayerTransform() : nullptr;
    return t ? t->gameObject()->GetComponent<KovPlayer>() : nullptr;
}

void PlayClick() {
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("ClickMusic");
}

// The player wears this skin from now on (the figure in the hall at once).
void WearPlayerSkin(int key) {
    if (KovPlayer* p = PlayerCompetitor()) {
        p->ChangeSkin(key);                    // saves the choice too
        engine::RenderSystem::RefreshWorld();  // the figure behind the shop shows it
    } else {
        UserData::Instance().SeveInfo(GameInfo::choosePlayerSkin, key);
    }
}

// The player's bricks take this skin from the next brick on.
void UseBrickSkin(int key) {
    // Saved whether or not a player exists, then passed to the live one, which takes the key as
    // text.
    UserData::Instance().SeveInfo(GameInfo::chooseBrickSkin, key);
    if (KovPlayer* p = PlayerCompetitor()) p->set_BrickSkinKey(std::to_string(key));
}

// The result indexes the three-entry texture arrays, so a quality outside 0 to 2 falls back to 0.
size_t Quality(SBGameStatus::SkinQuality q) {
    int i = static_cast<int>(q);
    return static_cast<size_t>(i < 0 || i > 2 ? 0 : i);
}

// An empty reference is skipped, so a cell without one of its parts still draws the rest.
void Show(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (engine::GameObject* o = g.get()) o->SetActive(shown);
}
template <class T>
void Show(const engine::Ref<T>& c, bool shown) {
    if (T* o = c.get()) o->gameObject()->SetActive(shown);
}
}  // namespace

void SkinItem::Awake() {
    if (engine::Button* b = btn.get()) b->onClick.Add(this, [this] { chooseEvent(); });
}

// Turns by a fixed step on each call, not scaled by time, so the speed follows the frame rate. A
// hidden light is left alone.
void SkinItem::Update() {
    if (engine::Image* light = guang.get())
        if (light->gameObject()->activeSelf()) {
            engine::Transform* t = light->transform();
            t->set_localRotation(t->localRotation() * engine::Quaternion::Euler({0, 0, 1}));
        }
}

void SkinItem::OnRenderer(const SkinData& data) {
    // A cell can be drawn again while the unlock effect of its former skin is still active, so the
    // effect is hidden first.
    Show(jieSuoShow, false);
    myData = data;
    Show(choose, data.isChoose);
    const size_t q = Quality(data.skinQuality);
    if (bg) bg->sprite = UITextureSprite::Of(bgs[q]);
    if (guang) guang->sprite = UITextureSprite::Of(showGuang[q]);
    if (!data.isOwn && _icon) _icon->sprite = UITextureSprite::Of(infoNo[q]);
    engine::Transform* plate = _name ? _name->transform()->parent() : nullptr;
    if (data.isOwn) {
        if (plate) plate->gameObject()->SetActive(false);
        Show(guang, true);
        if (_icon) _icon->sprite = data.icon;
        if (_name) _name->text = data.name;
        Show(_name, true);
        Show(unLockShow, false);
    } else {
        if (plate) plate->gameObject()->SetActive(true);
        Show(guang, false);
        Show(unLockShow, true);
        switch (data.unlockTheWay) {
            case UnlockTheWay::winingUnLock:
                if (_name) _name->text = "游戏中解锁";
                Show(_name, true);
                Show(adShow, false);
                // Undoes the Show above the switch: a skin won in play has neither a price nor a
                // video to offer.
                Show(unLockShow, false);
                break;
            case UnlockTheWay::goldUnLock:
                Show(_name, false);
                Show(adShow, false);
                if (gold) gold->text = std::to_string(data.price);
                Show(gold, true);
                break;
            case UnlockTheWay::adUnLock:
                if (_name) _name->text = "广告解锁";
                Show(_name, true);
                Show(adShow, true);
                Show(gold, false);
                break;
        }
    }
    if (engine::Image* i = _icon.get()) {
        // The image is switched off when there is no picture and on again when a later draw brings
        // one. Native size is set again because each skin's picture can have its own dimensions.
        i->set_enabled(static_cast<bool>(i->sprite));
        if (i->sprite) i->SetNativeSize();
    }
    if (engine::Image* g = guang.get())
        if (g->sprite) g->SetNativeSize();
}

void SkinItem::chooseEvent() {
    PlayClick();
    const SkinData& d = myData;
    if (d.isOwn && d.dataType == SkinData::DataType::brickSkin) {
        // An owned skin passes no purchase action, since choosing it costs nothing.
        buyEvent(true, d.unlockTheWay, d.price, nullptr);
        UseBrickSkin(d.key);
    } else if (d.isOwn) {
        buyEvent(true, d.unlockTheWay, d.price, nullptr);
        WearPlayerSkin(d.key);
    } else {
        std::function<void()> action;
        // The button may run the action after the cell is gone, so it holds a Ref and looks the
        // cell up only then. For a skin won in play the action stays empty.
        engine::Ref<SkinItem> self(this);
        if (d.unlockTheWay == UnlockTheWay::goldUnLock) {
            action = [self] {
                if (SkinItem* s = self.get()) s->goldBuy();
            };
        } else if (d.unlockTheWay == UnlockTheWay::adUnLock) {
            action = [self] {
                if (SkinItem* s = self.get()) s->AdBuy();
            };
        }
        buyEvent(false, d.unlockTheWay, d.price, std::move(action));
    }
    // Moves the mark to a locked skin too; the false says that nothing was bought.
    chooseSkinEvent(d.key, false);
}

// Static and given copies, so it also works after the cell is gone. It takes no payment: goldBuy
// charges around it, and AdBuy calls it once the video has been watched.
void SkinItem::Grant(const SkinData& data, engine::Ref<SkinItem> cell) {
    UserData& ud = UserData::Instance();
    const std::string key = std::to_string(data.key);
    const int k = data.key;
    auto unlocked = [cell, k] {
        // The cell may show another skin by now (or be gone with the shop).
        if (SkinItem* c = cell.get())
            if (c->myData.key == k) c->ShowUnlocked();
        if (GameMain::Ins) GameMain::Ins->PlaySoundByName("showSkin");
    };
    if (data.dataType == SkinData::DataType::playerSkin) {
        WearPlayerSkin(data.key);
        ud.SeveSkin(key);
        UIgetAward::ShowNewAward(UIgetAward::awardType::newPlayerSkin, data.showIcon, unlocked);
    } else {
        ud.SeveBrickSkin(key);
        UseBrickSkin(data.key);
        UIgetAward::ShowNewAward(UIgetAward::awardType::newBrickSkin, data.showIcon, unlocked);
    }
}

void SkinItem::goldBuy() {
    UserData& ud = UserData::Instance();
    const SkinData data = myData;  // the handlers below re-render this cell
    if (data.isOwn) return;
    // Having exactly the price is enough. This comes before the transaction, so a refusal writes
    // nothing.
    if (ud.Get(GameInfo::Gold) < data.price) {
        UI_Tip::Create("没钱了", kTipSeconds);
        return;
    }
    // The skin, its selection and the gold land together: a kill never leaves a free skin.
    engine::PlayerPrefs::Transaction purchase;
    Grant(data, engine::Ref<SkinItem>(this));
    // With 300 gold and a price of 200, this stores 100 and then reports -200 to the displays.
    // Saving first means a display that reads the balance finds the new one.
    ud.SeveInfo(GameInfo::Gold, ud.Get(GameInfo::Gold) - data.price);
    changeGold(-data.price);
    chooseSkinEvent(data.key, true);
}

void SkinItem::AdBuy() {
    // Copied because the cell may show another skin by the time the video ends; the player gets
    // the one that was tapped.
    const SkinData data = myData;
    if (data.isOwn) return;
    engine::Ref<SkinItem> self(this);
    OppoSDK::PlayRewardedVideo([data, self] {
        // Watched to the end: the skin is the player's even if the shop closed meanwhile.
        Grant(data, self);
        chooseSkinEvent(data.key, true);
    });
}

void SkinItem::ShowUnlocked() {
    engine::GameObject* fx = jieSuoShow.get();
    if (!fx) return;
    fx->SetActive(true);
    engine::Transform* t = fx->transform();
    // A pop still running from an earlier unlock would fight over the scale, so it is ended before
    // the start size is set.
    engine::Tweens::Kill(t);
    t->set_localScale({0.3f, 0.3f, 1});
    engine::DOScale(t, 1.0f, 0.4f).SetEase(engine::Ease::OutBack);
    for (engine::Image* img : fx->GetComponentsInChildren<engine::Image>(true)) {
        // An earlier run leaves the images at alpha 0, so they are made opaque again. The pop
        // takes 0.4 seconds, the fade waits until 0.6 and lasts 0.8, so the effect is gone after
        // 1.4 seconds.
        engine::Color c = img->color;
        c.a = 1;
        img->color = c;
        engine::DOFade(img, 0.0f, 0.8f).SetDelay(0.6f).SetEase(engine::Ease::InQuad);
    }
}
