#pragma once
// The result of a party: the winner in the title ("玩家N 获胜", or the bot's
// seat), every seat's place under it, and "再来一局" (the same people again),
// "回放" and "返回大厅". Nothing is paid: the party counted itself already.
#include <string>

#include "screens/SmallWindow.h"

class UIPartyOver : public SmallWindow {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIPartyOver.prefab";

    // What a seat is called on the result: the person's name or the bot's seat.
    static std::string SeatName(int seat, bool human);

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WindowUI; }
    void OnEnable() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        SmallWindow::Reflect(f);
    }

  private:
    bool left_ = false;
};
