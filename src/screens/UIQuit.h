#pragma once
// The question the back key asks in the hall: "退出游戏?" — "确定" leaves the
// game, "取消" (or the close cross) stays.
#include <string>

#include "screens/SmallWindow.h"

class UIQuit : public SmallWindow {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIQuit.prefab";

    static UIQuit* Open();

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WarningUI; }
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        SmallWindow::Reflect(f);
    }
};
