#pragma once
// The HUD of a running match: forwards the joystick to the event dispatcher
// while it has control, offers the three props with the player's counts and
// answers every refused request with a tip, shows the turn label and the
// first-games hints, and rotates a cross-promotion icon.
#include <array>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "screens/CrossPromotionIcon.h"
#include "ui/KovUIBase.h"

class JoysticksPanel;
class GameJumpIcon;
class KovPlayer;
class GameLogic;

class UIPlay : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIPlay.prefab";
    static constexpr const char* ChooseBoxPath = "Assets/Resources/Game/UI/UIChooseBox.prefab";
    static constexpr float kTipSeconds = 2;
    static constexpr float kIconSeconds = CrossPromotionIcon::kIconSeconds;

    engine::Ref<JoysticksPanel> joysticksPanel;
    // Remaining delete, change and choose props, in that order.
    std::array<engine::Ref<engine::Text>, 3> propsNum;
    engine::Ref<engine::GameObject> tip;  // the hand hint over the joystick
    engine::Ref<engine::GameObject> moregame;
    engine::Ref<engine::GameObject> showOtherGame;
    engine::Ref<engine::Text> textTips;  // its parent is the hint panel
    engine::Ref<engine::Text> lunLiu;
    std::vector<engine::Ref<GameJumpIcon>> games;
    bool isControl = false;
    float iconTimer = 0;

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WindowUI; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnClose() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    void Refresh();
    void regain() { isControl = true; }
    void OnContralerHandShow(bool isShow, bool isMove);
    void OnShowTips(bool isShow);
    void OnShowLunLiu(bool isMe);

    // The prop requests behind the three buttons.
    void DeleteBoxRequest();
    void ChooseBoxRequest();
    void ChangeBoxRequest();

    // Joystick slots.
    void OnJoystickHorizontal(float value);
    void OnJoystickBegin(bool pressed);

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("joysticksPanel", &UIPlay::joysticksPanel);
        f.Field("propsNum", &UIPlay::propsNum);
        f.Field("tip", &UIPlay::tip);
        f.Field("moregame", &UIPlay::moregame);
        f.Field("showOtherGame", &UIPlay::showOtherGame);
        f.Field("textTips", &UIPlay::textTips);
        f.Field("lunLiu", &UIPlay::lunLiu);
    }

  private:
    static GameLogic* Match();
    // The human player while it is in the match, or nullptr.
    static KovPlayer* Player();
    engine::GameObject* HintPanel() const;
    void Tip(const char* text);
};
