/*
 * Fills the level window and keeps its lock states current. Start clones the cell template, gives
 * the grid a render callback, copies the shape config into levelDatas and sorts it, then calls
 * updateData, which sets the statuses and refreshes the grid. The grid answers through
 * OnItemRender, where one index picks the cell and the other the shape. GetBoxEvent runs
 * updateData again until OnDestroy.
 */
#include "screens/UILevel.h"

#include <algorithm>

#include "data/UserData.h"
#include "engine/render/WorldCover.h"
#include "engine/ui/RectTransform.h"
#include "game/GameMain.h"

void UILevel::Start() {
    // The window covers the hall: its 3D scene is drawn once, not every frame.
    gameObject()->AddComponent<engine::WorldCover>();
    LevelItem::GetBoxEvent.Add(this, &UILevel::updateData);
    listening_ = true;
    if (gold) gold->text = std::to_string(UserData::Instance().Get(GameInfo::Gold));
    KwBasic::UI::CircularList* list = m_List.get();
    engine::GameObject* tpl = uI_aLevel.get();
    if (tpl) tpl->SetActive(false);
    if (list && tpl) {
        engine::Transform* content = list->_container ? list->_container.get() : list->transform();
        for (int i = 0; i < kColumns * kRows; ++i) {
            engine::GameObject* cell = engine::Instantiate(tpl, content);
            cell->SetName("Cell" + std::to_string(i));
            cell->transform()->set_localScale({1, 1, 1});
            cell->SetActive(true);
            // The position in levelList is the cellIndex OnItemRender looks up, so an entry is
            // added even when the component is missing.
            levelList.emplace_back(cell->GetComponent<LevelItem>());
        }
        list->InitData(kColumns, kRows,
                       [this](int cell, int data, engine::Vector3 pos) { OnItemRender(cell, data, pos); });
    }
    levelDatas.clear();
    if (GameMain* gm = GameMain::Ins; gm && gm->polyPathCfg)
        for (const PolyStruct& p : gm->polyPathCfg->polyStructs)
            levelDatas.push_back({p.key, p.iconPoly, p.unLockLevel, p.isNeedGet, showStatues::unLock});
    // The order decides more than the display: updateData offers the first locked shape it meets.
    // Equal unlock levels keep their config order.
    std::stable_sort(levelDatas.begin(), levelDatas.end(),
                     [](const LevelData& a, const LevelData& b) { return a.unLockLevel < b.unLockLevel; });
    updateData(0);
}

void UILevel::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    LevelItem::GetBoxEvent.Remove(this, &UILevel::updateData);
}

void UILevel::updateData(int) {
    HasShown = false;
    const auto& owned = UserData::Instance().ownBox;
    for (LevelData& d : levelDatas) {
        auto it = owned.find(d.key);
        const bool have = it != owned.end() && it->second;
        if (d.isNeedGet && !have) {
            // If the second and fourth shapes are both locked, the second gets lockShow and the
            // fourth lockUnShow. Once the second is owned, the next run offers the fourth.
            d.GetStatues = HasShown ? showStatues::lockUnShow : showStatues::lockShow;
            HasShown = true;
        } else {
            d.GetStatues = showStatues::unLock;
        }
    }
    const int count = static_cast<int>(levelDatas.size());
    // Rounds up to whole rows: 13 shapes give (13 + 2) / 3 = 5 rows, and OnItemRender hides the
    // two slots left over.
    if (KwBasic::UI::CircularList* list = m_List.get())
        list->RefreshData(kColumns, (count + kColumns - 1) / kColumns);
}

void UILevel::OnItemRender(int cellIndex, int dataIndex, engine::Vector3 position) {
    if (cellIndex < 0 || cellIndex >= static_cast<int>(levelList.size())) return;
    LevelItem* item = levelList[static_cast<size_t>(cellIndex)].get();
    if (!item) return;
    if (dataIndex < 0 || dataIndex >= static_cast<int>(levelDatas.size())) {
        item->gameObject()->SetActive(false);
        return;
    }
    item->gameObject()->SetActive(true);
    if (auto* r = dynamic_cast<engine::RectTransform*>(item->transform()))
        r->set_anchoredPosition({position.x, position.y});
    item->Render(levelDatas[static_cast<size_t>(dataIndex)]);
}
