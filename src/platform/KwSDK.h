#pragma once
// The phone-side utility: device brand and operator. The desktop build has no
// phone behind it, so both answer "pc".
#include <string>

#include "engine/Component.h"

class KwSDK : public engine::Component {
  public:
    // The single utility on the persistent object "KwSDK"; made again if it was destroyed.
    static KwSDK* Ins();

    std::string GetPhoneBrand() const { return "pc"; }
    std::string GetOperators() const { return "pc"; }
    bool WantsUpdates() const override { return false; }
};
