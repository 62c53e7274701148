#pragma once
// The brick choice window of the choose prop: up to three different shapes the
// player owns, drawn from the current arena's shape list (a shape listed more
// often is offered more often). The one tapped replaces the brick in hand.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "ui/KovUIBase.h"

class UIChooseBox : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIChooseBox.prefab";
    static constexpr int kChoices = 3;
    static constexpr float kGap = 40;  // between two choices

    engine::Ref<engine::GameObject> aBox;     // choice template
    engine::Ref<engine::Transform> dataView;  // container of the choices
    // The rows offered, in the order shown.
    std::vector<int> chosen;

    void Start() override;
    void OnDestroy() override;
    void OnButtonClickCallBack(const std::string&, engine::Button*) override {}

    void chooseBox(int index);

    // Up to `count` different rows of the shape table, each owned, drawn by
    // position from `polyIndexs`. Fewer owned shapes than `count`: all of them.
    static std::vector<int> DrawChoices(const std::vector<int>& polyIndexs, int count);

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("aBox", &UIChooseBox::aBox);
        f.Field("dataView", &UIChooseBox::dataView);
    }

  private:
    bool listening_ = false;
};
