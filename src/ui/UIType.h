#pragma once
// Window layers. The number is also the layer's drawing order: a higher layer
// draws over a lower one.
#include <array>
#include <cstdint>

namespace KwBasic::UI {

enum class UIType : int32_t {
    HUDUI = 0,
    SceneBack = 1,
    SceneUI = 2,
    WindowUI = 100,
    WarningUI = 200,
    BannerUI = 300,
    LoadingUI = 400,
    DisplayUI = 500,
    TopUI = 600,
};

// Every layer in ascending order: the order the layer containers are built in.
inline constexpr std::array<UIType, 9> kAllUITypes = {
    UIType::HUDUI,    UIType::SceneBack, UIType::SceneUI,   UIType::WindowUI, UIType::WarningUI,
    UIType::BannerUI, UIType::LoadingUI, UIType::DisplayUI, UIType::TopUI,
};

// The enumeration name ("HUDUI", "TopUI", ...); the layer container's object name.
const char* UITypeName(UIType type);

}  // namespace KwBasic::UI
