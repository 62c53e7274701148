#pragma once
// Keeps a world-space canvas covering the main camera's view, shifted by a
// fraction of the view size, every frame.
#include "engine/Component.h"

class FullScreenWorldCanvas : public engine::Component {
  public:
    float _offsetXPercent = 0;
    float _offsetYPercent = 0;

    void LateUpdate() override { UpdateFullScreenWorldCanvas(); }
    void UpdateFullScreenWorldCanvas();

    template <class F>
    static void Reflect(F& f) {
        f.Field("_offsetXPercent", &FullScreenWorldCanvas::_offsetXPercent);
        f.Field("_offsetYPercent", &FullScreenWorldCanvas::_offsetYPercent);
    }
};
