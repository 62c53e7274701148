/*
 * Gives UI components their default behaviour: a rect transform on waking, no geometry, and a hit
 * anywhere inside the rect.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Graphic::Awake() {
    RectTransform::Ensure(gameObject());
}

Canvas* Graphic::canvas() const {
    return Canvas::Of(gameObject());
}

void Graphic::PopulateMesh(UIMesh&, const UIBuildContext&) {}

bool Graphic::IsRaycastLocationValid(Vector2) const {
    return true;
}

}  // namespace engine
