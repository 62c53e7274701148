#pragma once
// The human player's competitor: the joystick aims and releases, a tap in
// delete mode removes a brick, and the change and choose props replace the
// brick in hand. Also carries the skin model, the first-match cues and the aim
// hint.
#include <string>

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "game/HintFollow.h"
#include "game/KovPlayBase.h"

class KovPlayer : public KovPlayBase {
  public:
    static constexpr float kAimScale = 0.5f;  // world units per joystick radius
    static constexpr float kControlLockSeconds = 3.0f;
    static constexpr float kDeleteEndSeconds = 0.5f;
    static constexpr float kRayLength = 100.0f;

    engine::Ref<HintFollow> hint;
    engine::Action deleBoxEndEvent;
    engine::Action userPropEvent;
    bool isDes = false;
    engine::Ref<engine::Transform> playerPos;  // set in the template
    engine::Ref<engine::GameObject> playerSkin;
    engine::Delegate<void(bool, bool)> ShowTipEvent;
    float timer = 0;
    bool isContral = true;
    engine::Ref<engine::GameObject> oldObj;
    int oldMateriaNum = 0;
    int randomIndex = -1;
    int aaa = 0;
    // Game time at which the first match's control lock ends (0: no lock ran).
    double controlUnlockAt = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTurnOnCompelet() override;

    // Leaves delete mode without deleting: the prop is not used and the
    // highlighted brick gets its colour back.
    void CancelDelete();
    // A brick a tap in delete mode may remove: dropped, still in the arena.
    static bool Deletable(const PolyObjectRes* brick);
    void ChangeSkin(int index);
    void ChooseBox(int index);
    void ChangeBox();
    engine::Routine enumerator();

    // "准备好了": the person holding the phone takes the turn.
    void Ready();
    // Removes a dropped brick (delete mode's tap, or its replay).
    void DeleteBrick(engine::GameObject* brick);

    void OnUpdateJoySticksBegin(bool obj);
    void OnUpdateJoySticksHorizontal(float obj);

    // The hint width for a brick's name; false when no prefix matches.
    static bool HintWidthFor(const std::string& name, float& width);
    // The brick under a screen point (render-target pixels, top-left origin), or
    // nullptr.
    static engine::GameObject* BrickUnderScreenPoint(engine::Vector2 screen);

    template <class F>
    static void Reflect(F& f) {
        KovPlayBase::Reflect(f);
        f.Field("playerPos", &KovPlayer::playerPos);
    }

  private:
    bool TakesJoystick() const;
    // Highlights the brick under the first touch; returns it (or nullptr).
    engine::GameObject* PickBrick();
    void SwapBrickInHand(int row, bool markDead);
};
