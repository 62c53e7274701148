#pragma once
// A cross-promotion icon: a button that asks the platform to open another
// quick game by its package name. Where the platform cannot jump (no SDK
// behind it) or the icon names no game, a tap shows a tip instead.
#include <string>

#include "engine/Component.h"

class GameJumpIcon : public engine::Component {
  public:
    std::string pkgname;  // package name of the target game
    static constexpr const char* kNoPromotionTip = "敬请期待";
    static constexpr float kTipSeconds = 2;

    // Adds the click handler to the button on the same object.
    void Awake() override;
    bool WantsUpdates() const override { return false; }
    void OnClick();

    template <class F>
    static void Reflect(F& f) {
        f.Field("pkgname", &GameJumpIcon::pkgname);
    }
};
