#pragma once
// The game's base of windows with buttons: every button of M_Buttons reports
// its clicks by its object name to OnButtonClickCallBack, and the optional
// close button closes the window with the click sound.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "ui/UIBase.h"

class KovUIBase : public KwBasic::UI::UIBase {
  public:
    engine::Ref<engine::Button> M_CloseButton;
    // Each button's object name is its command name.
    std::vector<engine::Ref<engine::Button>> M_Buttons;

    // The creation-time hook: wires the buttons. Overrides call the base first.
    void Awake() override;
    // Each window dispatches on the name. No sound is played for it here.
    virtual void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) = 0;

    template <class F>
    static void Reflect(F& f) {
        f.Field("M_CloseButton", &KovUIBase::M_CloseButton);
        f.Field("M_Buttons", &KovUIBase::M_Buttons);
    }

  protected:
    // The effect sound every window plays on its own button clicks.
    static void PlayClick();
};
