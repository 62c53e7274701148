#pragma once
// Named layers 0..31, and masks over them.
#include <string>

namespace engine {

struct LayerMask {
    unsigned value = 0;
    static int NameToLayer(const std::string& name);  // -1 when unnamed
    static std::string LayerToName(int layer);
    static void SetLayerName(int layer, const std::string& name);
    static unsigned GetMask(std::initializer_list<const char*> names);
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1u << layer)); }
};

}  // namespace engine
