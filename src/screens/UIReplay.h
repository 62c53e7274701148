#pragma once
// The bar over a match playing again, in place of the HUD: "回放中", "2×"
// (two frames of the match to each shown frame, and back), "退出回放" to the
// hall; "回放结束" once the match has reached its end.
#include <string>

#include "ui/KovUIBase.h"

class UIReplay : public KovUIBase {
  public:
    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WindowUI; }
    void Start() override;
    void Update() override;
    void OnClose() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
    }

  private:
    void ShowSpeed();
};
