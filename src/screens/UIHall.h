#pragma once
// The main menu between matches: grade and experience, gold, prop stocks, the
// next box to unlock, the double-gold countdown and the win-unlock panel. It
// animates what the last match changed (experience fill, grade-up, coins),
// sells props for rewarded videos and opens the shop, the dial and the levels.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "engine/AnimationCurve.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/KovUIBase.h"

class GetNewBox;
class MoveGold;
class GameJumpIcon;

class UIHall : public KovUIBase {
  public:
    static constexpr const char* ReplayButtonPath = "Assets/Resources/Game/UI/ReplayButton.prefab";
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIHall.prefab";
    static constexpr const char* SkinPath = "Assets/Resources/Game/UI/UISkin.prefab";
    static constexpr const char* DialPath = "Assets/Resources/Game/UI/UIDial.prefab";
    static constexpr const char* LevelPath = "Assets/Resources/Game/UI/UILevel.prefab";
    static constexpr int kAnimSteps = 50;
    static constexpr int kVideoProps = 3;
    static constexpr float kCoinDelay = 0.7f;
    static constexpr float kPropFlightSeconds = 1.5f;
    // The grade-up burst and its label: read for a moment, then faded and put away.
    static constexpr float kUpgradeFadeDelay = 0.3f;
    static constexpr float kUpgradeFadeSeconds = 1.2f;
    static constexpr float kUpgradeLabelDelay = 1.0f;
    static constexpr float kUpgradeLabelFadeSeconds = 0.5f;

    engine::Ref<engine::Text> grade;
    engine::Ref<engine::Slider> progress;
    engine::Ref<engine::Text> gold;  // its first child is where coins fly to
    engine::Ref<engine::Image> nextUnLockBrick;
    // Stocks of the delete, change and choose props.
    std::array<engine::Ref<engine::Text>, 3> propsNum;
    engine::Ref<engine::Text> countDownShow;  // its parent is the double-gold badge
    engine::Ref<engine::Image> propImage;
    std::array<std::shared_ptr<engine::Texture>, 3> propIcon;
    std::array<engine::Ref<engine::RectTransform>, 3> moveTarget;
    engine::AnimationCurve moveAnimCurve;
    engine::Ref<GetNewBox> GetBox;
    engine::Ref<engine::GameObject> showUpgrade;
    engine::Ref<MoveGold> moveGold;
    engine::Ref<engine::GameObject> moregame;
    engine::Ref<engine::GameObject> showOtherGame;
    std::vector<engine::Ref<GameJumpIcon>> games;
    float timer = 0;
    float iconTimer = 0;
    int allTime = 0;
    std::vector<PolyStruct> levelDatas;
    // The card around nextUnLockBrick; shown and hidden with it.
    engine::Ref<engine::GameObject> nextBoxPanel;

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::SceneUI; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    // Display only: the record was already changed by the caller.
    void ChangeGold(int gold);
    // Adds seconds of double gold, or with -1 recomputes the period; then shows or hides the badge.
    void ChangeDoubleGold(int time);
    // Flies the prop picture to its stock, then adds num of prop kind Index.
    void getProp(int Index, int num);
    // 0: at once; 1: animated.
    void updateNextBrick(int type);
    void ChangePlayerGradeAndExperience();
    void Refresh();

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("grade", &UIHall::grade);
        f.Field("progress", &UIHall::progress);
        f.Field("gold", &UIHall::gold);
        f.Field("nextUnLockBrick", &UIHall::nextUnLockBrick);
        f.Field("propsNum", &UIHall::propsNum);
        f.Field("countDownShow", &UIHall::countDownShow);
        f.Field("propImage", &UIHall::propImage);
        f.Field("propIcon", &UIHall::propIcon);
        f.Field("moveTarget", &UIHall::moveTarget);
        f.Field("moveAnimCurve", &UIHall::moveAnimCurve);
        f.Field("GetBox", &UIHall::GetBox);
        f.Field("showUpgrade", &UIHall::showUpgrade);
        f.Field("moveGold", &UIHall::moveGold);
        f.Field("moregame", &UIHall::moregame);
        f.Field("showOtherGame", &UIHall::showOtherGame);
        f.Field("nextBoxPanel", &UIHall::nextBoxPanel);
    }

  private:
    std::array<int, 3> pendingProps_{};  // props still in flight, by kind
    engine::Routine FillRoutine(float amount, float finalValue, int steps);
    engine::Routine GradeUpRoutine(float first, float second, int steps);
    void ShowGradeStatic();
    void SetGradeText(int gradeValue);
    void SetNextBoxShown(bool shown);
    void PlayUpgradeEffect();
    void ShowDoubleGoldBadge(bool shown);
    void ShowCountDown();
    void FlyCoins(int count);
    void StartPlay();
    void PropVideo(int kind, const char* log);
    engine::GameObject* OpenWindow(const char* path);
    int upgradeBursts_ = 0;
};
