/*
 * Keeps a list of enabled lights in the order they were enabled, without duplicates. Lights leave
 * it when disabled and again on destruction, so no dangling pointer remains. Main returns the
 * first that is also active, or null.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

namespace {
std::vector<Light*>& Enabled() {
    static std::vector<Light*> lights;
    return lights;
}
void Forget(Light* l) {
    auto& all = Enabled();
    all.erase(std::remove(all.begin(), all.end(), l), all.end());
}
}  // namespace

Light::~Light() {
    Forget(this);
}

void Light::OnEnable() {
    auto& all = Enabled();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Light::OnDisable() {
    Forget(this);
}

Vector3 Light::direction() const {
    return transform() ? transform()->forward() : Vector3{0, 0, 1};
}

Light* Light::Main() {
    for (Light* l : Enabled())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace engine
