#pragma once
// A bare hall for development until the real hall screen exists: a start
// button, and the Space key does the same, so match after match can be
// played in the window.
#include <string>

#include "ui/KovUIBase.h"

class UIDevHall : public KovUIBase {
  public:
    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::SceneUI; }
    void Update() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
    }

  private:
    void StartPlay();
};
