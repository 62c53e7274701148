// The native-ad record the platform hands to OnNativeLoad after the "_".
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/OppoSDK.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto res = NativeAdRes::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (res)
        for (const NativeAdItem& item : res->adList) (void)item.imgUrlList.size();
    return 0;
}
