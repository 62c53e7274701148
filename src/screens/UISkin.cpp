/*
 * Fills a recycling grid with skins from the current tab's config table, merged with what the
 * player owns and has chosen. GetData rebuilds skinDatas, and the list calls OnItemRender to bind
 * a data index to one of the cells made in Start. SkinItem's shared events lead back here:
 * showChooseMoney sets up the buy button, updateData moves the selection mark and updateGold
 * adjusts the gold shown. Start installs these handlers and OnDestroy must remove them, because
 * the events outlive the window.
 */
#include "screens/UISkin.h"

#include <cstdlib>

#include "data/UserData.h"
#include "engine/Tween.h"
#include "engine/render/WorldCover.h"
#include "engine/ui/Canvas.h"
#include "game/GameMain.h"
#include "platform/OppoSDK.h"
#include "platform/Oppo_Banner.h"
#include "ui/UITextureSprite.h"

using UnlockTheWay = SBGameStatus::UnlockTheWay;

namespace {
// Ownership is keyed by the number written as a string; a key that is absent counts as not owned.
bool Owns(const std::map<std::string, bool>& owned, int key) {
    auto it = owned.find(std::to_string(key));
    return it != owned.end() && it->second;
}

// One cell's record from a skin table's row (player and brick rows share these fields).
template <class Row>
SkinData DataOf(const Row& row, SkinData::DataType type, bool owned, bool chosen) {
    SkinData d;
    d.dataType = type;
    d.key = row.key;
    d.name = row.name;
    d.icon = UITextureSprite::Load(row.skinIcon);
    d.showIcon = UITextureSprite::Load(row.showSkinIcon);
    d.unlockTheWay = row.unlockTheWay;
    d.skinQuality = row.skinQuality;
    d.price = row.price;
    d.isOwn = owned;
    d.isChoose = chosen;
    return d;
}

void PlayClickSound() {
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("ClickMusic");
}
}  // namespace

void UISkin::Start() {
    // The window covers the hall: its 3D scene is drawn once, not every frame.
    gameObject()->AddComponent<engine::WorldCover>();
    if (Oppo_Banner::Ins) Oppo_Banner::Ins->HideBanner();
    SkinItem::chooseSkinEvent.Clear();
    SkinItem::chooseSkinEvent.Add(this, &UISkin::updateData);
    // This event is shared with the hall's gold display, so only the shop's own handler is taken
    // off before it is added; a second copy would count each change twice. The other two events
    // are cleared outright.
    SkinItem::changeGold.Remove(this, &UISkin::updateGold);
    SkinItem::changeGold.Add(this, &UISkin::updateGold);
    SkinItem::buyEvent.Clear();
    SkinItem::buyEvent.Add(this, &UISkin::showChooseMoney);
    if (gold) gold->text = std::to_string(UserData::Instance().Get(GameInfo::Gold));
    for (int i = 0; i < 2; ++i) {
        engine::Toggle* t = toggles[static_cast<size_t>(i)].get();
        if (!t) continue;
        t->onValueChanged.Add(this, [this, i](bool on) {
            // The toggle going off only hides its label; the one going on also loads its tab.
            ShowTab(i, on);
            if (on) GetData(i == 0 ? 0 : 1);
        });
        ShowTab(i, t->isOn());
    }
    KwBasic::UI::CircularList* list = m_List.get();
    SkinItem* templ = uI_ASkin.get();
    if (list && templ) {
        for (int i = 0; i < kColumns * kRows; ++i) {
            engine::GameObject* cell = engine::Instantiate(templ->gameObject(), list->transform());
            cell->SetName("Cell" + std::to_string(i));
            cell->transform()->set_localScale({1, 1, 1});
            cell->SetActive(true);
            skinList.emplace_back(cell->GetComponent<SkinItem>());
        }
        templ->gameObject()->SetActive(false);
        list->InitData(kColumns, kRows,
                       [this](int cell, int data, engine::Vector3 pos) { OnItemRender(cell, data, pos); });
    }
    // Comes after the cells and InitData, since the refresh draws into those cells.
    GetData(1);
}

void UISkin::OnDestroy() {
    // The hall's gold display stays installed; the shop's own handlers go with it.
    SkinItem::changeGold.Remove(this, &UISkin::updateGold);
    SkinItem::chooseSkinEvent.Remove(this, &UISkin::updateData);
    SkinItem::buyEvent.Remove(this, &UISkin::showChooseMoney);
}

void UISkin::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName == "getMoney") {
        // The reward handler captures nothing from the window, so it does not depend on the shop
        // still being open. It stores the new total first, then announces the 400 as a change for
        // the gold displays to add.
        OppoSDK::PlayRewardedVideo([] {
            UserData& ud = UserData::Instance();
            ud.SeveInfo(GameInfo::Gold, ud.Get(GameInfo::Gold) + kVideoGold);
            SkinItem::changeGold(kVideoGold);
        });
    }
}

void UISkin::ShowTab(int index, bool on) {
    if (engine::GameObject* label = toggleText[static_cast<size_t>(index)].get()) label->SetActive(on);
}

void UISkin::GetData(int type) {
    PlayClickSound();
    // Cleared before the tables are checked, so a missing table gives an empty grid rather than
    // the other tab's skins.
    skinDatas.clear();
    GameMain* gm = GameMain::Ins;
    const UserData& ud = UserData::Instance();
    if (type == 1 && gm && gm->brickSkinCfg) {
        const int chosen = ud.Get(GameInfo::chooseBrickSkin);
        for (const BirckSkin& row : gm->brickSkinCfg->brickSkin)
            skinDatas.push_back(DataOf(row, SkinData::DataType::brickSkin, Owns(ud.ownBrickSkin, row.key),
                                       row.key == chosen));
    } else if (type == 0 && gm && gm->playerSkinCfg) {
        const auto& rows = gm->playerSkinCfg->playerSkin;
        int chosen = ud.Get(GameInfo::choosePlayerSkin);
        // With 0 stored as the choice, the first row of the table is marked as chosen.
        if (chosen == 0 && !rows.empty()) chosen = rows.front().key;
        for (const PlayerSkin& row : rows)
            skinDatas.push_back(
                DataOf(row, SkinData::DataType::playerSkin, Owns(ud.MySkin, row.key), row.key == chosen));
    }
    ResetBuyButton();
    if (KwBasic::UI::CircularList* list = m_List.get()) {
        const int count = static_cast<int>(skinDatas.size());
        // Rounds up to whole rows: 7 skins give (7 + 2) / 3 = 3 rows, and OnItemRender hides the
        // two places past the end.
        list->RefreshData(kColumns, (count + kColumns - 1) / kColumns);
        list->GoTo(0, 0);
        FadeInGrid();
    }
}

void UISkin::FadeInGrid() {
    // The new tab's cells fade in rather than popping up.
    engine::Transform* view = m_List ? m_List->transform()->parent() : nullptr;
    auto* group = view ? view->gameObject()->GetComponent<engine::CanvasGroup>() : nullptr;
    if (!group) return;
    // Stops a fade still running from a quick tab change, so that two tweens do not both write the
    // alpha.
    engine::Tweens::Kill(group);
    group->alpha = 0.3f;
    engine::Ref<engine::CanvasGroup> g(group);
    engine::To([g] { return g ? g->alpha : 1.0f; },
               [g](float a) {
                   if (g) g->alpha = a;
               },
               1.0f, 0.25f)
        .SetTarget(group)
        .SetEase(engine::Ease::OutQuad);
}

void UISkin::OnItemRender(int cellIndex, int dataIndex, engine::Vector3 position) {
    if (cellIndex < 0 || cellIndex >= static_cast<int>(skinList.size())) return;
    SkinItem* cell = skinList[static_cast<size_t>(cellIndex)].get();
    if (!cell) return;
    // The last row may be only partly filled; a cell hidden here is switched on again below when
    // it is reused for a valid index.
    if (dataIndex < 0 || dataIndex >= static_cast<int>(skinDatas.size())) {
        cell->gameObject()->SetActive(false);
        return;
    }
    cell->gameObject()->SetActive(true);
    if (auto* rt = engine::RectTransform::Of(cell->gameObject()))
        rt->set_anchoredPosition({position.x, position.y});
    cell->OnRenderer(skinDatas[static_cast<size_t>(dataIndex)]);
}

// The button's state for an owned skin, also used when a tab loads: no price, no click handler,
// not clickable.
void UISkin::ResetBuyButton() {
    if (goldText) goldText->transform()->parent()->gameObject()->SetActive(false);
    if (otherText) otherText->text = "已获得";
    if (buyBtn) {
        buyBtn->onClick.Clear();
        buyBtn->interactable = false;
    }
}

void UISkin::showChooseMoney(bool owned, UnlockTheWay way, int price, std::function<void()> action) {
    engine::Button* b = buyBtn.get();
    if (!b) return;
    // Drops the action of the cell shown before, or one click would run both.
    b->onClick.Clear();
    engine::GameObject* priceShown = goldText ? goldText->transform()->parent()->gameObject() : nullptr;
    auto showPrice = [&](bool shown) {
        if (priceShown) priceShown->SetActive(shown);
    };
    switch (way) {
        case UnlockTheWay::winingUnLock:
            showPrice(false);
            if (otherText) otherText->text = "游戏中获取";
            b->interactable = false;
            break;
        case UnlockTheWay::goldUnLock:
            if (goldText) goldText->text = std::to_string(price);
            showPrice(true);
            if (otherText) otherText->text = "";
            b->interactable = true;
            break;
        case UnlockTheWay::adUnLock:
            showPrice(false);
            if (otherText) otherText->text = "广告获取";
            b->interactable = true;
            break;
    }
    // Ownership overrides whatever the switch has just set, and returning here leaves the button
    // without an action.
    if (owned) {
        ResetBuyButton();
        return;
    }
    b->onClick.Add(this, [action = std::move(action)] {
        PlayClickSound();
        if (action) action();
    });
}

void UISkin::updateData(int key, bool bought) {
    for (SkinData& d : skinDatas) {
        // Recomputed for every record, so the earlier choice loses its mark in the same pass.
        // Ownership is only ever switched on here, in the shop's own records.
        d.isChoose = d.key == key;
        if (bought && d.key == key) d.isOwn = true;
    }
    if (bought) ResetBuyButton();
    // Drawn again where the grid stands: the tapped cell stays in view.
    if (KwBasic::UI::CircularList* list = m_List.get())
        list->RefreshData(list->data_xcount, list->data_ycount);
}

void UISkin::updateGold(int delta) {
    // Works from the number on screen, not from UserData: "1200" with a delta of -300 becomes
    // "900". Whoever raises the event must store the real total itself.
    if (gold) gold->text = std::to_string(std::atoi(gold->text.c_str()) + delta);
}
