#pragma once
// A computer-controlled competitor: once over the arena it slides sideways by
// a random amount whose range shrinks as the pile grows, hangs still for a
// second and releases.
#include "game/KovPlayBase.h"

class KovBot : public KovPlayBase {
  public:
    static constexpr float kHangSeconds = 1.0f;

    float offect = 2;

    void OnTurnOnCompelet() override;
    void OnBeDestory() override;
    void moveTarget();

    // The aim half-width for a number of active bricks (bricks in hand included).
    static float OffectFor(int activeBricks);

    template <class F>
    static void Reflect(F& f) {
        KovPlayBase::Reflect(f);
    }
};
