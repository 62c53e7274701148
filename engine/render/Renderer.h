#pragma once
// The base of everything drawn in the 3D passes: mesh renderers, line
// renderers and particle systems. A renderer holds shared materials (assets
// that may be used by many renderers) and, once `material()` is asked for, an
// instance of its own.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
  public:
    bool WantsUpdates() const override { return false; }

    // The first material (nullptr when none). Setting it replaces the first
    // slot (adding one when the list is empty).
    std::shared_ptr<Material> sharedMaterial() const;
    void set_sharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void set_sharedMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }

    // This renderer's own copy of its first material: made on the first call
    // from the shared one, which it then replaces in slot 0 (so
    // sharedMaterial() returns the instance afterwards, as the editor's
    // renderers do). nullptr when there is no material.
    std::shared_ptr<Material> material();
    void set_material(std::shared_ptr<Material> m) { set_sharedMaterial(std::move(m)); }
    // Instances of every slot.
    const std::vector<std::shared_ptr<Material>>& materials();

    // Draw order among transparent renderers of the same queue (higher later).
    int sortingOrder = 0;

    // Enabled, on an active object, with at least one material.
    bool isVisible() const;

    template <class F>
    static void Reflect(F& f) {
        f.Field("materials", &Renderer::materials_);
        f.Field("sortingOrder", &Renderer::sortingOrder);
    }

  protected:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;  // slot i holds this renderer's own instance
};

}  // namespace engine
