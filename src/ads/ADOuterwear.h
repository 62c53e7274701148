/*
 * Passes requests on to a shared ad unit, which Init hands over; the inline methods do nothing, or
 * answer false or an empty id, while there is none. The kinds differ in how they close: banner and
 * native end the showing through the unit, the others inherit an empty Close. Native also has its
 * own Play.
 */
#pragma once
// Ties one configured ad (an entry of the rule configuration) to its unit.
#include <memory>
#include <string>

#include "ads/ADBase.h"

namespace KwBasic::AD {

class ADCenter;
class ADMgr;

class ADOuterwear {
  public:
    virtual ~ADOuterwear() = default;
    int Id = -1;  // the configuration entry number; -1 while a reload decides its fate
    ADCenter* adcenter = nullptr;
    ADMgr* admgr = nullptr;
    std::shared_ptr<ADBase> ADPlayer;

    std::string ADId() const { return ADPlayer ? ADPlayer->Id() : std::string(); }
    KwBasic::AD::ADType ADType() const;
    bool IsPlaying() const { return ADPlayer && ADPlayer->IsPlaying(); }
    bool CanPlay() const { return ADPlayer && ADPlayer->CanPlay(); }

    virtual void Init(std::shared_ptr<ADBase> ad) { ADPlayer = std::move(ad); }
    virtual void Play() {
        if (ADPlayer) ADPlayer->Play();
    }
    virtual void Close() {}
    virtual void OnUnload() {
        if (ADPlayer) ADPlayer->Unload();
    }
};

class ADOuterwear_RewardedVideo : public ADOuterwear {};
class ADOuterwear_InterstitialVideo : public ADOuterwear {};
class ADOuterwear_Interstitial : public ADOuterwear {};

class ADOuterwear_Banner : public ADOuterwear {
  public:
    // Calls the unit's own OnClose, whose base version ends the playing state and schedules the
    // next load.
    void Close() override {
        if (ADPlayer) ADPlayer->OnClose();
    }
};

class ADOuterwear_Native : public ADOuterwear {
  public:
    void Play() override;
    void Close() override {
        if (ADPlayer) ADPlayer->OnClose();
    }
};

}  // namespace KwBasic::AD
