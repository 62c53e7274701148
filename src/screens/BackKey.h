#pragma once
// The back key: Esc on the desktop, the system's back on a phone (SDL's
// AC Back), the browser's back gesture (the page turns it into Esc). It
// closes the topmost window that has a close cross, as the cross would (a
// cross that is off right now, such as the dial's while it turns, leaves the
// key doing nothing); with none, it pauses a match the player is still in and
// asks "退出游戏?" in the hall.
#include "engine/Component.h"

class BackKey : public engine::Component {
  public:
    // A scene object "BackKey" with the handler on it.
    static BackKey* Create();

    // What one press does.
    static void Press();

    void Update() override;
};
