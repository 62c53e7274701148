#pragma once
// The game root's platform bridge: start-up and vibration go to OppoSDK.
#include "core/GameServices.h"

class OppoPlatformBridge : public IPlatformBridge {
  public:
    void Init() override;
    // Every haptic strength ends in the platform's one short vibration.
    void Shake() override;
};
