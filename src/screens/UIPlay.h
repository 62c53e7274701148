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
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/CrossPromotionIcon.h"
#include "ui/KovUIBase.h"

class JoysticksPanel;
class GameJumpIcon;
class KovPlayer;
class KovPlayBase;
class GameLogic;

class UIPlay : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIPlay.prefab";
    static constexpr const char* ChooseBoxPath = "Assets/Resources/Game/UI/UIChooseBox.prefab";
    static constexpr float kTipSeconds = 2;
    static constexpr float kIconSeconds = CrossPromotionIcon::kIconSeconds;
    static constexpr float kOutSeconds = 1.5f;  // "出局" stays over the seat, then fades
    static constexpr float kLockedJoystickAlpha = 0.35f;
    static constexpr float kMarkerRise = 0.9f;  // world units over a competitor's body
    static constexpr float kNameRise = 1.5f;    // a person's name over the seat
    static constexpr const char* TurnBannerPath = "Assets/Resources/Game/UI/TurnBanner.prefab";
    static constexpr const char* SeatNamePath = "Assets/Resources/Game/UI/SeatName.prefab";

    engine::Ref<JoysticksPanel> joysticksPanel;
    // Remaining delete, change and choose props, in that order.
    std::array<engine::Ref<engine::Text>, 3> propsNum;
    engine::Ref<engine::GameObject> tip;  // the hand hint over the joystick
    engine::Ref<engine::GameObject> moregame;
    engine::Ref<engine::GameObject> showOtherGame;
    engine::Ref<engine::Text> textTips;  // its parent is the hint panel
    engine::Ref<engine::Text> lunLiu;
    // Delete mode: the banner that stays while it lasts, its way out and the marks on the bricks.
    engine::Ref<engine::GameObject> deleteBanner;
    engine::Ref<engine::Button> cancelDeleteBtn;
    engine::Ref<engine::RectTransform> deleteMarks;  // child 0 the mark copied per brick
    // The first match's lock: 3-2-1 over the arena.
    engine::Ref<engine::Text> countdown;
    // Over the competitor with the turn.
    engine::Ref<engine::RectTransform> turnMarker;
    // "出局" over a competitor's seat (child 0 the label copied per knock-out) and the player's own.
    engine::Ref<engine::RectTransform> outMarks;
    engine::Ref<engine::GameObject> playerOutBanner;
    std::vector<engine::Ref<GameJumpIcon>> games;
    bool isControl = false;
    float iconTimer = 0;

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WindowUI; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnClose() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;
    // The competitor with the turn, its rope and the brick it holds.
    void KeepInSight(std::vector<engine::Rect>& out) const override;

    void Refresh();
    void regain() { isControl = true; }
    void OnContralerHandShow(bool isShow, bool isMove);
    void OnShowTips(bool isShow);
    void OnShowLunLiu(bool isMe);
    void OnCompetitorOut(KovPlayBase* competitor);
    // Leaves delete mode with the prop unused.
    void CancelDelete();
    // Whether the HUD takes input: not once the match is decided.
    bool TakesInput() const;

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
        f.Field("deleteBanner", &UIPlay::deleteBanner);
        f.Field("cancelDeleteBtn", &UIPlay::cancelDeleteBtn);
        f.Field("deleteMarks", &UIPlay::deleteMarks);
        f.Field("countdown", &UIPlay::countdown);
        f.Field("turnMarker", &UIPlay::turnMarker);
        f.Field("outMarks", &UIPlay::outMarks);
        f.Field("playerOutBanner", &UIPlay::playerOutBanner);
    }

  private:
    static GameLogic* Match();
    // The human player while it is in the match, or nullptr.
    static KovPlayer* Player();
    engine::GameObject* HintPanel() const;
    void Tip(const char* text);
    // A world point as a point of this window's rectangle; false when behind the camera.
    bool ToLocal(engine::Vector3 world, engine::Vector2& local) const;
    void ShowDeleteMode(KovPlayer* player);
    void ShowControlLock(KovPlayer* player);
    void ShowTurnMarker();
    void LockWhenDecided();
    // A party: no props, the turn label and the names in the seats' colours, and the banner a
    // person's turn waits behind until "准备好了".
    void SetUpParty();
    void ShowParty();
    engine::Ref<engine::GameObject> turnBanner_;
    std::vector<std::pair<engine::Ref<KovPlayBase>, engine::Ref<engine::RectTransform>>> seatNames_;
    engine::Ref<engine::CanvasGroup> joystickGroup_;
    engine::Ref<engine::CanvasGroup> hudGroup_;
    std::vector<engine::Ref<engine::RectTransform>> marks_;
    bool decided_ = false;
};
