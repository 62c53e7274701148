#pragma once
// The one-line timed tip every screen answers with ("道具用完了"): its own
// window on the top layer that rises, stays keepTime seconds and closes.
#include <string>

#include "core/GameServices.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "ui/KovUIBase.h"

class UI_Tip : public KovUIBase {
  public:
    static constexpr const char* Path = " Assets/Resources/Game/UI/UI_Tip.prefab";
    static constexpr float kRise = 100;        // canvas units the bubble rises over its lane
    static constexpr float kLaneStep = 20;     // how far the lane moves down to clear what is under it
    static constexpr int kTitleFontSize = 60;  // texts this big are titles

    std::string TipContent;
    float keepTime = 2;
    engine::Ref<engine::RectTransform> moveTarget;

    // Opens the tip (or takes the one already open) through the game root's
    // window manager and gives it the text and keep time. None when there is
    // no game root or the window cannot be opened.
    static UI_Tip* Create(const std::string& str, float time);

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::TopUI; }
    void Start() override;
    // What it must leave in sight moves (the turn passes, the camera draws back): it moves too.
    void LateUpdate() override { ClearBand(); }
    void OnButtonClickCallBack(const std::string&, engine::Button*) override {}
    // Moves the lane, from where it is, down or up the least until the bubble's way up covers
    // no button, title or medal of the windows on screen. Returns the lane's move.
    float ClearBand();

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
