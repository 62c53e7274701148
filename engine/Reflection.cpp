#include "engine/Reflection.h"

#include <mutex>

#include "engine/GameObject.h"

namespace engine {
namespace {
struct Registry {
    std::unordered_map<std::string, ComponentType> byName;
    std::unordered_map<std::type_index, std::string> byType;
};
Registry& Reg() {
    static Registry r;
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        TypeRegistry::Register<Transform>("Transform");
    }
    return r;
}
}  // namespace

void TypeRegistry::Add(ComponentType t) {
    auto& r = Reg();
    r.byType[t.type] = t.name;
    r.byName[t.name] = std::move(t);
}

const ComponentType* TypeRegistry::Find(const std::string& name) {
    auto& r = Reg();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentType* TypeRegistry::Find(std::type_index type) {
    auto& r = Reg();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : Find(it->second);
}

std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [n, _] : Reg().byName) out.push_back(n);
    return out;
}

void ResolveObjectPath(GameObject* root, const std::string& path, const std::type_info* componentType,
                       const std::function<Object*(GameObject*)>& pick, std::function<void(Object*)> assign) {
    Transform* t = path.empty() || path == "." ? root->transform() : root->transform()->Find(path);
    if (!t) throw LoadError("reference to missing object '" + path + "'");
    Object* o = pick(t->gameObject());
    if (!o) {
        const ComponentType* named = componentType ? TypeRegistry::Find(std::type_index(*componentType)) : nullptr;
        throw LoadError("object '" + path + "' has no component of the referenced type" +
                        (named ? " " + named->name : std::string()));
    }
    assign(o);
}

}  // namespace engine
