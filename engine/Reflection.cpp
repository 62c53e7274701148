#include "engine/Reflection.h"

#include <algorithm>
#include <mutex>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"

namespace engine {
namespace {
struct Registry {
    std::unordered_map<std::string, ComponentType> byName;
    std::unordered_map<std::type_index, std::string> byType;
};
// The core's own types, which any scene or prefab may hold, are known from the first use;
// the parts' and the game's types come from their lists (RegisterRenderComponents and the
// like). The first use may be a load on the worker, so the seeding is once for all threads.
void RegisterBuiltInComponents() {
    TypeRegistry::Register<Transform>("Transform");
    TypeRegistry::Register<PrefabLink>("PrefabLink");
    TypeRegistry::Register<Camera>("Camera");
    TypeRegistry::Register<AudioSource>("AudioSource");
}

Registry& Reg() {
    static Registry r;
    static std::once_flag seeded;
    static thread_local bool seeding = false;
    if (!seeding)
        std::call_once(seeded, [] {
            seeding = true;
            RegisterBuiltInComponents();
            seeding = false;
        });
    return r;
}

// Where in the document the parser was when it gave up: "data.rigMass",
// "children[2].components[0].fields.count". Only run after a failure, so
// good files are parsed once and without a callback.
std::string FaultPath(const std::string& text) {
    struct Level {
        bool array;
        std::string key;
        size_t index;
    };
    std::vector<Level> levels;
    auto track = [&levels](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                levels.push_back({false, "", 0});
                break;
            case Json::parse_event_t::array_start:
                levels.push_back({true, "", 0});
                break;
            case Json::parse_event_t::key:
                if (!levels.empty() && parsed.is_string()) levels.back().key = parsed.get<std::string>();
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                // A finished container also counts as one element of the array around it, hence
                // the fall-through: in [[1], 5, 1e999] two elements finish before the bad number,
                // so the path is [2].
                if (!levels.empty()) levels.pop_back();
                [[fallthrough]];
            case Json::parse_event_t::value:
                if (!levels.empty() && levels.back().array) ++levels.back().index;
                break;
        }
        return true;
    };
    try {
        // Uses the same flags as ParseJson, so it stops at the same value; levels outlives the
        // throw and still holds the containers open at that point.
        Json partial = Json::parse(text, track, true, true);
    } catch (const Json::exception&) {
    }
    std::string path;
    for (auto& l : levels) {
        if (l.array)
            path += "[" + std::to_string(l.index) + "]";
        else
            path += (path.empty() ? "" : ".") + l.key;
    }
    return path;
}
}  // namespace

bool ParseJson(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text, nullptr, true, true);
        return true;
    } catch (const Json::parse_error& e) {
        error = "malformed JSON at byte " + std::to_string(e.byte) + ": " + detail::JsonMessage(e);
    } catch (const Json::exception& e) {
        // Not a syntax error: a value the reader cannot hold (a number beyond
        // the range of a double).
        std::string path = FaultPath(text);
        error = (path.empty() ? std::string() : "field '" + path + "': ") + detail::JsonMessage(e);
    }
    out = Json();
    return false;
}

int NestingDepth(const Json& j, int limit) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> stack{{&j, 1}};
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, depth);
        if (deepest > limit) break;
        for (const Json& child : *v) stack.emplace_back(&child, depth + 1);
    }
    return deepest;
}

// Adding a name again replaces its entry. The name goes into byType first, because the move may
// leave t.name empty.
void TypeRegistry::Add(ComponentType t) {
    auto& r = Reg();
    r.byType[t.type] = t.name;
    r.byName[t.name] = std::move(t);
}

// The pointer stays valid as more types are added, since unordered_map does not move its elements
// when it grows.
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

// An empty path or "." means root itself; other paths are searched from its transform. If the
// object is missing or pick returns null, this throws LoadError and assign is not called.
void ResolveObjectPath(GameObject* root, const std::string& path, const std::type_info* componentType,
                       const std::function<Object*(GameObject*)>& pick, std::function<void(Object*)> assign) {
    Transform* t = path.empty() || path == "." ? root->transform() : root->transform()->Find(path);
    if (!t) throw LoadError("reference to missing object '" + path + "'");
    Object* o = pick(t->gameObject());
    if (!o) {
        const ComponentType* named =
            componentType ? TypeRegistry::Find(std::type_index(*componentType)) : nullptr;
        throw LoadError("object '" + path + "' has no component of the referenced type" +
                        (named ? " " + named->name : std::string()));
    }
    assign(o);
}

}  // namespace engine
