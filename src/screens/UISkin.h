#pragma once
// The skin shop: two tabs (player skins, brick skins) over a recycling grid of
// twelve cells, the selection mark, the single buy button that the tapped
// cell sets up (gold, video, or not for sale), and a video for more gold.
#include <array>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "screens/SkinData.h"
#include "screens/SkinItem.h"
#include "ui/CircularList.h"
#include "ui/KovUIBase.h"

class UISkin : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UISkin.prefab";
    static constexpr int kColumns = 3;
    static constexpr int kRows = 4;
    static constexpr int kVideoGold = 400;

    engine::Ref<engine::Text> gold;
    engine::Ref<KwBasic::UI::CircularList> m_List;
    engine::Ref<SkinItem> uI_ASkin;                      // the cell template
    std::array<engine::Ref<engine::Toggle>, 2> toggles;  // 0 player skins, 1 brick skins
    std::array<engine::Ref<engine::GameObject>, 2> toggleText;
    engine::Ref<engine::Button> buyBtn;
    engine::Ref<engine::Text> goldText;
    engine::Ref<engine::Text> otherText;
    std::vector<engine::Ref<SkinItem>> skinList;
    std::vector<SkinData> skinDatas;

    void Start() override;
    void OnDestroy() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    // 1: brick skins, 0: player skins.
    void GetData(int type);
    void OnItemRender(int cellIndex, int dataIndex, engine::Vector3 position);
    void updateData(int key, bool bought);
    void updateGold(int delta);
    void showChooseMoney(bool owned, SBGameStatus::UnlockTheWay way, int price, std::function<void()> action);

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("gold", &UISkin::gold);
        f.Field("m_List", &UISkin::m_List);
        f.Field("uI_ASkin", &UISkin::uI_ASkin);
        f.Field("toggles", &UISkin::toggles);
        f.Field("toggleText", &UISkin::toggleText);
        f.Field("buyBtn", &UISkin::buyBtn);
        f.Field("goldText", &UISkin::goldText);
        f.Field("otherText", &UISkin::otherText);
    }

  private:
    void ResetBuyButton();
    void ShowTab(int index, bool on);
    void FadeInGrid();
};
