#pragma once
// On a window that covers the scene: while it is enabled the world behind it
// is held (RenderSystem::HoldWorld), drawn once and kept, so the frames under
// the window cost what the window costs. Disabling or destroying it lets go.
#include "engine/Component.h"
#include "engine/render/RenderSystem.h"

namespace engine {

class WorldCover final : public Component {
  public:
    std::string TypeName() const override { return "WorldCover"; }
    bool WantsUpdates() const override { return false; }
    void OnEnable() override {
        if (held_) return;
        RenderSystem::HoldWorld();
        held_ = true;
    }
    void OnDisable() override {
        if (!held_) return;
        RenderSystem::ReleaseWorld();
        held_ = false;
    }

  private:
    bool held_ = false;
};

}  // namespace engine
