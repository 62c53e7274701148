#pragma once
// The level screen: every shape in the order of the grade that unlocks it,
// the owned ones on their own background, and the first locked one offered
// for one rewarded video. A recycling grid of 3 x 4 cells shows the list.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "screens/LevelItem.h"
#include "ui/CircularList.h"
#include "ui/KovUIBase.h"

class UILevel : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UILevel.prefab";
    static constexpr int kColumns = 3;
    static constexpr int kRows = 4;
    using showStatues = UILevelTypes::showStatues;
    using LevelData = UILevelTypes::LevelData;

    engine::Ref<engine::Text> gold;
    engine::Ref<KwBasic::UI::CircularList> m_List;
    engine::Ref<engine::GameObject> uI_aLevel;  // cell template
    bool HasShown = false;
    std::vector<engine::Ref<LevelItem>> levelList;
    std::vector<LevelData> levelDatas;

    void Start() override;
    void OnDestroy() override;
    void OnButtonClickCallBack(const std::string&, engine::Button*) override {}

    // Recomputes the statuses and refreshes the grid (it stays where it is scrolled).
    void updateData(int type);
    void OnItemRender(int cellIndex, int dataIndex, engine::Vector3 position);

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("gold", &UILevel::gold);
        f.Field("m_List", &UILevel::m_List);
        f.Field("uI_aLevel", &UILevel::uI_aLevel);
    }

  private:
    bool listening_ = false;
};
