/*
 * Runs a prize wheel from the button press to the granted award. OnTurn refuses, spins at once or
 * spins after a rewarded video; Spin counts the spin and sets isTurn, and Update then turns the
 * face until its speed runs down. Stop snaps the angle to a sector, ShowAward displays that
 * sector's prize, and after a wait Grant applies it and closes the window. endValue carries the
 * result from Stop to ShowAward and shownSector carries it on to Grant, so the steps depend on
 * this order.
 */
#include "screens/UIDial.h"

#include <cmath>

#include "core/MonoBehavierExRoutines.h"
#include "data/UserData.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "engine/render/WorldCover.h"
#include "engine/ui/Selectable.h"
#include "game/GameMain.h"
#include "platform/OppoSDK.h"
#include "screens/Progression.h"
#include "screens/UI_Tip.h"
#include "screens/UIgetAward.h"
#include "ui/UITextureSprite.h"

namespace {
constexpr float kTipSeconds = 2;

int SpinsToday() {
    return UserData::Instance().Get(GameInfo::todayTurnPanNum);
}
}  // namespace

void UIDial::Start() {
    // The window covers the hall: its 3D scene is drawn once, not every frame.
    gameObject()->AddComponent<engine::WorldCover>();
    if (anniuEffect) anniuEffect->SetActive(false);
    if (engine::GameObject* fx = zhuanPanEffect.get()) {
        fx->SetActive(false);
        if (fx->transform()->childCount() > 0)
            effectSpeed = fx->transform()->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>();
    }
    // Comes before ShowCount, which reads the stored count for today.
    Progression::RollDialDay();
    isTurn = false;
    changeSpeed = 2;
    ShowCount();
}

// The button has no field of its own: it is reached as the parent of showFree, and the result is
// null when that is unset or its parent has no Image.
engine::Image* UIDial::TurnButtonImage() const {
    engine::GameObject* free = showFree.get();
    engine::Transform* button = free ? free->transform()->parent() : nullptr;
    return button ? button->gameObject()->GetComponent<engine::Image>() : nullptr;
}

void UIDial::ShowCount() {
    const int used = SpinsToday();
    // A count past the limit (a store edited by hand) is spent as well.
    const bool spent = used >= Progression::kDialSpinsPerDay;
    if (turnNum) turnNum->text = std::to_string(used) + "/3";
    // With 0 used the free mark shows, from 1 up to the limit the video mark, and from the limit
    // on the spent mark, so the three exclude one another.
    if (showFree) showFree->SetActive(used <= 0);
    if (showAD) showAD->SetActive(used > 0 && !spent);
    if (showSpent) showSpent->SetActive(spent);
    if (engine::Image* face = TurnButtonImage()) {
        // ShowCount runs again after a spin is counted, so the authored colour is kept once,
        // before the grey can replace it.
        if (!turnColourKept_) {
            turnColour_ = face->color;
            turnColourKept_ = true;
        }
        // The disabled look: a plain mid grey.
        static const engine::Color kGrey{0.66f, 0.66f, 0.66f, 1};
        face->color = spent ? kGrey : turnColour_;
    }
}

void UIDial::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName == "turn") OnTurn();
}

void UIDial::OnTurn() {
    // isTurn covers the turning itself. It has dropped again by the snap and the award display,
    // when the buttons are still disabled until Grant.
    if (isTurn) return;
    if (engine::GameObject* fx = anniuEffect.get()) {
        fx->SetActive(false);
        fx->SetActive(true);
        // A flash, not a mark left on the button.
        for (engine::Image* img : fx->GetComponentsInChildren<engine::Image>(true)) {
            // A fade left from an earlier press would go on pulling the alpha down while this one
            // waits out its delay.
            engine::Tweens::Kill(img);
            engine::Color c = img->color;
            c.a = 0.8f;
            img->color = c;
            engine::DOFade(img, 0.0f, 0.4f).SetDelay(0.1f).SetEase(engine::Ease::OutQuad);
        }
    }
    const int used = SpinsToday();
    // A count past the limit (a store edited by hand) is refused as well.
    if (used >= Progression::kDialSpinsPerDay) {
        UI_Tip::Create("次数达到上限，明天再来", kTipSeconds);
        return;
    }
    if (used <= 0) {
        Spin();
        return;
    }
    // The window may be gone when the video ends, so the callback goes through a checked
    // reference. The count goes up in Spin, not here, so asking for the video uses up nothing by
    // itself.
    engine::Ref<UIDial> self(this);
    OppoSDK::PlayRewardedVideo([self] {
        if (UIDial* dial = self.get(); dial && !dial->isTurn) dial->Spin();
    });
}

void UIDial::Spin(int startSpeed) {
    UserData& ud = UserData::Instance();
    // The spin counts from its start.
    ud.SeveInfo(GameInfo::todayTurnPanNum, ud.Get(GameInfo::todayTurnPanNum) + 1);
    ShowCount();
    if (showTransform) showTransform->gameObject()->SetActive(false);
    shownSector = -1;
    isTurn = true;
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("TurnDial");
    speed = static_cast<float>(startSpeed >= 0 ? startSpeed : engine::Random::Range(400, 600));
    turnSpeed = speed;
    if (zhuanPanEffect) zhuanPanEffect->SetActive(true);
    SetButtonsInteractable(false);
}

void UIDial::SetButtonsInteractable(bool on) {
    for (auto& b : M_Buttons)
        if (b) b->interactable = on;
    // Closing mid-spin would lose a spin already counted (and maybe watched for).
    if (M_CloseButton) M_CloseButton->interactable = on;
}

void UIDial::Update() {
    if (!isTurn) return;
    const float dt = static_cast<float>(engine::Time::deltaTime);
    if (engine::Image* face = pan.get()) {
        engine::Transform* t = face->transform();
        t->set_localRotation(t->localRotation() * engine::Quaternion::Euler({0, 0, turnSpeed * dt}));
    }
    // Per frame, whatever the frame time: the travel depends on the frame rate.
    turnSpeed -= changeSpeed;
    // At a speed of 400 the multiplier is 40, and the rays turn at 40 * 6 = 240 degrees a second.
    const float multiplier = turnSpeed / 10;
    if (engine::ParticleSystem* ps = effectSpeed.get()) ps->rotationOverLifetime.zMultiplier = multiplier;
    if (zhuanPanEffect && zhuanPanEffect->transform()->childCount() > 0) {
        // The rays turn with the particles' multiplier, so the effect slows with the dial.
        effectTurn_ += multiplier * 6 * dt;
        zhuanPanEffect->transform()->GetChild(0)->set_localRotation(
            engine::Quaternion::Euler({0, 0, -effectTurn_}));
    }
    engine::Debug::Log(std::to_string(turnSpeed / 20) + "速度" + std::to_string(multiplier));
    // At 2 lost per frame a start at 400 takes 195 frames to reach 10. A start at 401 goes from 11
    // to 9 and skips 10, hence the <=.
    if (turnSpeed <= kStopSpeed) {
        // Cleared before Stop, so later frames leave the face to the snap tween and Stop runs once
        // per spin.
        isTurn = false;
        Stop();
    }
}

float UIDial::SnapAngle(float angle, int numGames, int rareNum) {
    // A hair over the truncation: a face turned to exactly 285 may read 284.9999.
    int a = static_cast<int>(std::floor(angle + 1e-3f));
    // The remainder of a negative number is negative in C++: -15 stays -15, and adding 360 before
    // the second remainder gives 345.
    a = ((a % 360) + 360) % 360;
    const bool protectedGame = numGames < rareNum;
    // During the protected matches a stop at 285 goes to 240 and one at 315 goes to 0, the
    // neighbours of the sector at 300.
    if (protectedGame && a >= 271 && a <= 299) return 240;
    if (protectedGame && a >= 301 && a <= 329) return 0;
    // Rounds to the nearest multiple of 60, with halves going up: 285 is 4 sectors and 45 degrees,
    // so 300. 345 gives 360, which SectorOf folds back to sector 0.
    return static_cast<float>(60 * (a / 60 + (a % 60 >= 30 ? 1 : 0)));
}

int UIDial::SectorOf(float snapped) {
    int sector = static_cast<int>(std::lround(snapped / 60));
    return ((sector % kSectors) + kSectors) % kSectors;
}

void UIDial::Stop() {
    if (zhuanPanEffect) zhuanPanEffect->SetActive(false);
    engine::Image* face = pan.get();
    const float angle = face ? face->transform()->localEulerAngles().z : 0;
    stopAngle = angle;
    // Without a player config rareNum is 0, and a match count of 0 or more is not below it, so no
    // stop is moved.
    const int rareNum = GameMain::Ins && GameMain::Ins->playerCfg ? GameMain::Ins->playerCfg->rareNum : 0;
    endValue = SnapAngle(angle, UserData::Instance().Get(GameInfo::NumGames), rareNum);
    // Nothing to rotate, but the spin is already counted, so its award follows at once.
    if (!face) {
        ShowAward();
        return;
    }
    engine::Ref<UIDial> self(this);
    engine::DOLocalRotate(face->transform(), {0, 0, endValue}, kSnapSeconds)
        .SetTarget(face->transform())
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self] {
            if (UIDial* dial = self.get()) dial->ShowAward();
        });
}

void UIDial::ShowAward() {
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("showAward");
    turnSpeed = 0;
    const int sector = SectorOf(endValue);
    shownSector = sector;
    if (engine::Transform* show = showTransform.get()) {
        if (show->childCount() > 0) {
            engine::GameObject* pictureObj = show->GetChild(0)->gameObject();
            engine::Image* source = awardImages[static_cast<size_t>(sector)].get();
            auto* picture = pictureObj->GetComponent<engine::Image>();
            if (source && source->sprite && picture) {
                picture->sprite = source->sprite;
                picture->SetNativeSize();
                pictureObj->SetActive(true);
            } else {
                // Without a source sprite the picture is hidden, or it would show whatever image
                // it held before.
                pictureObj->SetActive(false);
            }
        }
        if (show->childCount() > 1)
            if (auto* caption = show->GetChild(1)->gameObject()->GetComponent<engine::Text>())
                if (engine::Text* source = awardTexts[static_cast<size_t>(sector)].get())
                    caption->text = source->text;
        show->gameObject()->SetActive(true);
    }
    MonoBehavierExRoutines::Wait(this, kShowSeconds, [this] { Grant(); });
}

void UIDial::Grant() {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    SetButtonsInteractable(true);
    const Progression::DialAward award = Progression::ApplyDialAward(shownSector);
    // Gold and double gold are in the record already: the hall only shows them.
    if (award.gold > 0) addGold(award.gold);
    // -1 makes the hall's ChangeDoubleGold recompute the remaining time without adding any.
    if (award.doubleGoldSeconds > 0) startTime(-1);
    if (award.propKind >= 0) {
        // The hall's flight adds the props when it lands; with no hall, at once.
        if (addProp)
            addProp(award.propKind, award.propCount);
        else
            Progression::AddProp(award.propKind, award.propCount);
    }
    if (!award.playerSkin.empty() && GameMain::Ins && GameMain::Ins->playerSkinCfg) {
        auto& skins = GameMain::Ins->playerSkinCfg->GetSkinInfo();
        // A skin missing from the table is still announced, with an empty picture name.
        auto it = skins.find(award.playerSkin);
        std::string picture = it == skins.end() ? "" : it->second.skinIcon;
        UIgetAward::ShowNewAward(UIgetAward::awardType::newPlayerSkin, picture, nullptr);
    }
    Close();
}
