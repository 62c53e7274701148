#pragma once
// The pause window of a match: game time stands still while it is open.
// "继续" (and its close cross) goes on with the match, "设置" opens the
// settings over it, and "返回大厅" leaves the match as a loss: the player's
// competitor is out, the result screen follows and the win streak ends.
#include <string>

#include "screens/SmallWindow.h"

class UIPause : public SmallWindow {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIPause.prefab";
    // The play HUD's button that opens it.
    static constexpr const char* ButtonPath = "Assets/Resources/Game/UI/PauseButton.prefab";

    // Opens over a match the player is still in; none otherwise.
    static UIPause* Open();

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WarningUI; }
    void OnEnable() override;
    void OnClose() override;
    void OnDestroy() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    // The player gives the match up: the same as its brick falling off.
    void LeaveMatch();

    template <class F>
    static void Reflect(F& f) {
        SmallWindow::Reflect(f);
    }

  private:
    bool holding_ = false;
    float heldScale_ = 1;
    void Hold();
    void Release();
};
