/*
 * Keeps a light in its object's scene list while it is enabled, so the main light is found by
 * walking the current scene's list.
 */
#include "engine/render/Light.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

// Unlists the light before its memory goes; if it was already disabled, listedIn_ is null and
// nothing happens.
Light::~Light() {
    OnDisable();
}

void Light::OnEnable() {
    if ((listedIn_ = gameObject()->scene())) listedIn_->lights().Add(this);
}

void Light::OnDisable() {
    if (listedIn_) listedIn_->lights().Remove(this);
    listedIn_ = nullptr;
}

Vector3 Light::direction() const {
    return transform() ? transform()->forward() : Vector3{0, 0, 1};
}

Light* Light::Main() {
    for (Light* l : Scene::Current().lights().items())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace engine
