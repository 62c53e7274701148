/*
 * Drives the platform banner from the component's life cycle. Enabling sets a deadline in
 * refreshtimer, Update loads the banner once that has passed, and disabling hides it if NeedClose
 * is set. Enabling another instance while LastClose is false schedules no load.
 */
#include "platform/Oppo_Banner.h"

#include <limits>

#include "engine/Screen.h"
#include "engine/Time.h"
#include "platform/OppoSDK.h"

namespace {
constexpr int kBannerHeight = 60;
}

Oppo_Banner::Pos Oppo_Banner::GetPos(PosType type) {
    switch (type) {
        case PosType::Top:
            return {0, 0, engine::Screen::width(), kBannerHeight};
        case PosType::Bottom:
            return {engine::Screen::height() - kBannerHeight, 0, engine::Screen::width(), kBannerHeight};
    }
    return {};
}

void Oppo_Banner::OnEnable() {
    Ins = engine::Ref<Oppo_Banner>(this);
    refreshtimer = 0;
    // 0.8 of the largest float: the timed refresh never comes.
    RereshCD = 2.7222588e38f;
    float now = static_cast<float>(engine::Time::time);
    if (LastClose) {
        // Early in the run the load waits: at time 2 the deadline becomes 7. From 5 on it stays 0,
        // so the next Update loads.
        if (now < 5) refreshtimer = now + 5;
    } else {
        refreshtimer = std::numeric_limits<float>::max();
    }
}

void Oppo_Banner::Update() {
    if (RereshCD > 0 && static_cast<float>(engine::Time::time) > refreshtimer) {
        LoadAD();
        // Puts the deadline out of reach, so a banner closed by the platform is not reloaded by
        // Update until the next enable.
        refreshtimer += RereshCD;
    }
}

void Oppo_Banner::OnDisable() {
    if (NeedClose) DoClose();
}

void Oppo_Banner::LoadAD() {
    Pos p = GetPos(postype);
    OppoSDK::Ins()->LoadBanner(ID, p.top, p.left, p.width, p.height, [] { LastClose = true; });
    LastClose = false;
}

void Oppo_Banner::DoClose() {
    if (LastClose) return;
    // With the bridge gone (the process shutting down) its banner went with it.
    if (OppoSDK* sdk = OppoSDK::Existing()) sdk->HideBanner(ID);
    LastClose = true;
}
