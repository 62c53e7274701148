#pragma once
// A pooled effect that returns itself to its pool two seconds after it was
// switched on.
#include "game/ResMonoBase.h"

class ParsystemRes : public ResMonoBase {
  public:
    static constexpr float kLifeSeconds = 2.0f;

    void OnEnable() override;
    void Des();
};
