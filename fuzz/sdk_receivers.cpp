// The strings the platform hands to the bridge's receivers. The first byte
// picks the receiver, the rest is its argument; a callback waits under the
// whole argument and under its part before the first "_", so every split
// reaches a delivery.
#include <string>

#include "engine/Messages.h"
#include "platform/OppoSDK.h"
#include "support.h"

namespace {
const char* const kReceivers[] = {"OnLoginFail",       "OnBannerClose",      "OnVideoLoad",
                                  "OnVideoErro",       "OnVideoClose",       "OnInterstitiaLoad",
                                  "OnInterstitiaErro", "OnInterstitiaClose", "OnNativeLoad",
                                  "OnNativeError",     "OnJumpGameResulte"};
constexpr size_t kCount = sizeof(kReceivers) / sizeof(kReceivers[0]);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::EnsureRuntime();
    const std::string method = kReceivers[data[0] % kCount];
    const std::string arg(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool errorReceiver = method.find("Erro") != std::string::npos;

    OppoSDK* sdk = OppoSDK::Ins();
    auto result = [&](const std::string& error) {
        if (errorReceiver && error.empty()) fuzz::Fail(method + " delivered success");
    };
    auto native = [&](const std::string& error, std::shared_ptr<NativeAdRes>) { result(error); };
    for (const std::string& key : {arg, arg.substr(0, arg.find('_'))}) {
        sdk->_bannerCallDic[key] = [] {};
        sdk->_videoCallDic[key] = result;
        sdk->_InterstitialCallDic[key] = result;
        sdk->_nativeCallDic[key] = native;
        sdk->_jumpgameCallDic[key] = result;
    }
    if (!engine::PlatformMessages::Send("OppoSDK", method, arg)) fuzz::Fail("no receiver " + method);
    sdk->_bannerCallDic.clear();
    sdk->_videoCallDic.clear();
    sdk->_InterstitialCallDic.clear();
    sdk->_nativeCallDic.clear();
    sdk->_jumpgameCallDic.clear();
    return 0;
}
