/*
 * Keeps one process-wide table of 32 layer names, some of them preset, and turns names into
 * indices and bit masks. Nothing locks the table.
 */
#include "engine/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (n[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return Names()[layer];
}

void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= 32) return;
    Names()[layer] = name;
}

unsigned LayerMask::GetMask(std::initializer_list<const char*> names) {
    unsigned m = 0;
    for (const char* n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit. With the preset names, "Water" and "UI" give 16 + 32 = 48.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

}  // namespace engine
