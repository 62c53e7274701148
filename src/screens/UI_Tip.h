#pragma once
// The one-line timed tip every screen answers with ("道具用完了"): its own
// window on the top layer that rises, stays keepTime seconds and closes.
#include <string>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/GameServices.h"
#include "ui/KovUIBase.h"

class UI_Tip : public KovUIBase {
  public:
    static constexpr const char* Path = " Assets/Resources/Game/UI/UI_Tip.prefab";

    std::string TipContent;
    float keepTime = 2;
    engine::Ref<engine::RectTransform> moveTarget;

    // Opens the tip (or takes the one already open) through the game root's
    // window manager and gives it the text and keep time. None when there is
    // no game root or the window cannot be opened.
    static UI_Tip* Create(const std::string& str, float time);

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::TopUI; }
    void Start() override;
    void OnButtonClickCallBack(const std::string&, engine::Button*) override {}

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("TipContent", &UI_Tip::TipContent);
        f.Field("keepTime", &UI_Tip::keepTime);
        f.Field("moveTarget", &UI_Tip::moveTarget);
    }
};

// The game root's tips, shown as UI_Tip windows.
class UITipService : public ITipService {
  public:
    void ShowTip(const std::string& text, float seconds) override { UI_Tip::Create(text, seconds); }
};
