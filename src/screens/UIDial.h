#pragma once
// The lucky dial: three spins a calendar day, the first free and the others
// for a rewarded video. A spin turns the face with a decaying speed, snaps to
// one of six 60-degree sectors, shows the sector's award for 2 s, grants it
// and closes. During the player's first matches a stop inside the rare-skin
// sector is moved to a neighbour.
#include <array>
#include <string>

#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/KovUIBase.h"

class UIDial : public KovUIBase {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/UI/UIDial.prefab";
    static constexpr int kSectors = 6;
    static constexpr float kSnapSeconds = 1;
    static constexpr float kShowSeconds = 2;
    static constexpr float kStopSpeed = 10;

    engine::Ref<engine::Image> pan;  // the face; its z rotation is the dial angle
    std::array<engine::Ref<engine::Image>, kSectors> awardImages;
    std::array<engine::Ref<engine::Text>, kSectors> awardTexts;
    engine::Ref<engine::Transform> showTransform;  // child 0 the picture, child 1 the caption
    engine::Ref<engine::Text> turnNum;
    engine::Ref<engine::GameObject> showAD;
    engine::Ref<engine::GameObject> showFree;
    engine::Ref<engine::GameObject> showSpent;  // today's spins used up
    engine::Ref<engine::GameObject> anniuEffect;
    engine::Ref<engine::GameObject> zhuanPanEffect;  // its first child has the particle system
    // Installed by the hall.
    engine::Delegate<void(int)> startTime;
    engine::Delegate<void(int)> addGold;
    engine::Delegate<void(int, int)> addProp;
    bool isTurn = false;
    float turnSpeed = 0;    // degrees per second
    float changeSpeed = 2;  // speed lost per frame
    float speed = 0;        // the spin's start speed
    // The spinning effect's rotation over lifetime.
    engine::Ref<engine::ParticleSystem> effectSpeed;
    float endValue = 0;

    void Start() override;
    void Update() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    void OnTurn();
    // Starts a spin at `startSpeed` (drawn from 400 to 599 when negative).
    void Spin(int startSpeed = -1);
    // The angle a stop at `angle` snaps to, with `numGames` matches played and
    // `rareNum` of them protected from the rare sector.
    static float SnapAngle(float angle, int numGames, int rareNum);
    static int SectorOf(float snapped);
    // The sector whose award is showing, -1 before the snap ends.
    int shownSector = -1;
    // The face's angle where the spin ended, before the snap.
    float stopAngle = 0;

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("pan", &UIDial::pan);
        f.Field("awardImages", &UIDial::awardImages);
        f.Field("awardTexts", &UIDial::awardTexts);
        f.Field("showTransform", &UIDial::showTransform);
        f.Field("turnNum", &UIDial::turnNum);
        f.Field("showAD", &UIDial::showAD);
        f.Field("showFree", &UIDial::showFree);
        f.Field("showSpent", &UIDial::showSpent);
        f.Field("anniuEffect", &UIDial::anniuEffect);
        f.Field("zhuanPanEffect", &UIDial::zhuanPanEffect);
    }

  private:
    void Stop();
    void ShowAward();
    void Grant();
    void SetButtonsInteractable(bool on);
    void ShowCount();
    engine::Image* TurnButtonImage() const;
    float effectTurn_ = 0;
    engine::Color turnColour_{};
    bool turnColourKept_ = false;  // the visible spin of the effect, driven by its multiplier
};
