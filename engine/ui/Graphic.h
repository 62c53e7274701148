#pragma once
// Graphics: UI components that draw something inside their rect transform and
// can be hit by the pointer.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMesh.h"

namespace engine {

class Canvas;

// What a graphic needs to know while it builds its geometry.
struct UIBuildContext {
    float pixelScale = 1;  // screen pixels per local unit (the canvas scale factor)
};

class Graphic : public Component {
  public:
    Color color = Color::white();
    // Whether the pointer can hit it (an invisible graphic still catches touches).
    bool raycastTarget = true;

    bool WantsUpdates() const override { return false; }
    void Awake() override;

    RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }
    // The canvas it draws on (nearest enabled canvas above), or nullptr.
    Canvas* canvas() const;

    // Fills `mesh` (cleared by the caller) in local space. The base draws nothing.
    virtual void PopulateMesh(UIMesh& mesh, const UIBuildContext& ctx);
    // Whether a local point inside the rect counts as a hit.
    virtual bool IsRaycastLocationValid(Vector2 localPoint) const;
    // Sizes the rect to the content's own size, where it has one.
    virtual void SetNativeSize() {}

    template <class F>
    static void Reflect(F& f) {
        f.Field("color", &Graphic::color);
        f.Field("raycastTarget", &Graphic::raycastTarget);
    }
};

// Clips the graphics below it to its rectangle (drawing and hit tests).
class RectMask2D : public Component {
  public:
    std::string TypeName() const override { return "RectMask2D"; }
    bool WantsUpdates() const override { return false; }
    void Awake() override { RectTransform::Ensure(gameObject()); }
    template <class F>
    static void Reflect(F&) {}
};

}  // namespace engine
