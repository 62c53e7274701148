#pragma once
// A two-choice confirmation: "sure" runs the gold choice, "cancle" the video
// choice, and either closes the window.
#include <functional>
#include <string>

#include "ui/KovUIBase.h"

class UIShowBox : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIShowBox.prefab";

    std::function<void()> goldAction;
    std::function<void()> adAction;

    void Init(std::function<void()> gold, std::function<void()> ad);
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
    }
};
