#pragma once
// Ad kinds and ad networks of the ad center.
#include <string>

namespace KwBasic::AD {

enum class ADType : int {
    None = 0,
    RewardedVideo = 1,
    InterstitialVideo = 2,
    Interstitial = 3,
    Native = 4,
    Banner = 5
};

enum class ADMgrType : int {
    ADMOB = 0,
    AudienceNetwork = 1,
    Mintegral = 2,
    Union = 3,
    TopOn = 4,
    AD4399 = 5,
    Upltv = 6
};

// The enumeration names ("TopOn"); an unknown number gives "".
std::string ToString(ADMgrType t);
// The kind's unit base class name ("ADRewardedVideo"); None gives "".
std::string BaseClassName(ADType t);

}  // namespace KwBasic::AD
