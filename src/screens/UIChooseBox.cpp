#include "screens/UIChooseBox.h"

#include <algorithm>

#include "data/UserData.h"
#include "engine/Random.h"
#include "engine/ui/RectTransform.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "screens/UI_aBox.h"
#include "ui/UITextureSprite.h"

namespace {
const PolyStruct* Row(int index) {
    GameMain* gm = GameMain::Ins;
    if (!gm || !gm->polyPathCfg || index < 0 ||
        index >= static_cast<int>(gm->polyPathCfg->polyStructs.size()))
        return nullptr;
    return &gm->polyPathCfg->polyStructs[static_cast<size_t>(index)];
}

bool OwnedRow(int index) {
    const PolyStruct* row = Row(index);
    if (!row) return false;
    const auto& owned = UserData::Instance().ownBox;
    auto it = owned.find(row->key);
    return it != owned.end() && it->second;
}
}  // namespace

std::vector<int> UIChooseBox::DrawChoices(const std::vector<int>& polyIndexs, int count) {
    // Drawing a position among those still acceptable (owned, not yet chosen)
    // gives the same odds as drawing any position and redrawing on a miss, but
    // it also ends when the arena has fewer owned shapes than asked for.
    std::vector<int> open;
    for (int index : polyIndexs)
        if (OwnedRow(index)) open.push_back(index);
    std::vector<int> chosen;
    while (static_cast<int>(chosen.size()) < count && !open.empty()) {
        int pick = open[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(open.size())))];
        chosen.push_back(pick);
        std::erase(open, pick);
    }
    return chosen;
}

void UIChooseBox::Start() {
    GameMain* gm = GameMain::Ins;
    if (gm && gm->taskCfg && !gm->taskCfg->taskStructs.empty())
        chosen = DrawChoices(gm->taskCfg->GetCurrentTaskCfg().polyIndexs, kChoices);
    if (engine::GameObject* tpl = aBox.get()) {
        tpl->SetActive(false);
        engine::Transform* parent = dataView ? dataView.get() : tpl->transform()->parent();
        // Side by side, centred in the container.
        auto* tplRect = dynamic_cast<engine::RectTransform*>(tpl->transform());
        const float step = tplRect ? tplRect->sizeDelta().x + kGap : 0;
        const float first = -step * static_cast<float>(chosen.size() - 1) / 2;
        for (size_t i = 0; i < chosen.size(); ++i) {
            const int index = chosen[i];
            engine::GameObject* g = engine::Instantiate(tpl, parent);
            g->SetName(tpl->name() + std::to_string(i));
            g->transform()->set_localScale({1, 1, 1});
            if (auto* r = dynamic_cast<engine::RectTransform*>(g->transform()))
                r->set_anchoredPosition({first + step * static_cast<float>(i), r->anchoredPosition().y});
            auto* box = g->GetComponent<UI_aBox>();
            if (box) {
                box->myData = index;
                if (box->boxImage) {
                    box->boxImage->sprite = UITextureSprite::Load(Row(index)->iconPoly);
                    box->boxImage->set_enabled(static_cast<bool>(box->boxImage->sprite));
                }
            }
            g->SetActive(true);
        }
    }
    // Nothing owned to offer: a window with no choice and no way out would
    // only block the match; it goes, and nothing is used.
    if (chosen.empty()) {
        Close();
        return;
    }
    UI_aBox::changeEvent.Add(this, &UIChooseBox::chooseBox);
    if (gm) gm->CloseView.Add(static_cast<KwBasic::UI::UIBase*>(this), &UIBase::Close);
    listening_ = true;
}

void UIChooseBox::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    UI_aBox::changeEvent.Remove(this, &UIChooseBox::chooseBox);
    if (GameMain* gm = GameMain::Ins)
        gm->CloseView.Remove(static_cast<KwBasic::UI::UIBase*>(this), &UIBase::Close);
}

void UIChooseBox::chooseBox(int index) {
    // Only a shape this window offered: the event is shared.
    if (std::find(chosen.begin(), chosen.end(), index) == chosen.end()) return;
    if (GameLogic* match = GameLogic::Current())
        if (KovPlayer* player = match->LivePlayer()) player->ChooseBox(index);
    Close();
}
