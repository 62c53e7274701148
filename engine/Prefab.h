#pragma once
// Prefab files: a template tree of objects in JSON.
//
//   {
//     "name": "Player",                 // default: the file's name
//     "active": true,                   // default true
//     "layer": "3DRay",                 // a layer name or a number 0..31; default 0
//     "tag": "Player",                  // optional
//     "transform": {                    // optional; any registered field of the transform
//       "localPosition": [0, 1, 0],
//       "localRotation": [0, 270, 0],   // Euler degrees, or [x, y, z, w]
//       "localScale": [1, 1, 1]
//     },
//     "components": [
//       {"type": "KovPlayer",           // a name registered with TypeRegistry
//        "enabled": true,               // default true
//        "fields": {"speed": 2.5,
//                   "point": "Rope (1)/Point",    // reference: path below the prefab root
//                   "clip": "Game/Sound/crash"}}  // asset field: a resource path
//     ],
//     "children": [ { ...the same shape... } ]
//   }
//
// A rect transform or other transform subclass is chosen by type:
//   "transform": {"type": "RectTransform", "sizeDelta": [100, 40]}
//
// Loading is strict: an unknown key, component type or field, a value of the
// wrong shape or a reference to an object that is not there fails the whole
// prefab with one message that names the file, the object path and the field:
//   Game/Player.prefab: object 'Player/Rope (1)': component 'KovPlayer': field 'speed': expected a number
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

// Put on the root of every loaded prefab. The template only points at its
// asset; each copy made from it holds the asset, so the prefab stays loaded
// while any of its instances exists.
class PrefabLink : public Component {
  public:
    struct Handle {
        std::shared_ptr<Asset> held;
        std::weak_ptr<Asset> source;
    };
    Handle link;

    bool WantsUpdates() const override { return false; }

    template <class F>
    static void Reflect(F& f) {
        f.Field("link", &PrefabLink::link);
    }
};

template <>
struct FieldCodec<PrefabLink::Handle> {
    static void Read(const Json&, PrefabLink::Handle&, LoadContext&) {
        throw LoadError("is set by the loader, not in a file");
    }
    static void Copy(const PrefabLink::Handle& s, PrefabLink::Handle& d, CloneContext&) {
        d.held = s.held ? s.held : s.source.lock();
        d.source = s.source;
    }
    static Json Write(const PrefabLink::Handle& v) {
        auto a = v.held ? v.held : v.source.lock();
        return a ? Json(a->path) : Json();
    }
};

// The most levels a prefab tree may have, root included (real ones have about ten).
inline constexpr int kMaxPrefabDepth = 100;

namespace detail {
// Builds the template tree of a prefab from its parsed file. `name` is used when
// the root names none. Throws LoadError with the object path and field; the
// caller adds the file.
std::shared_ptr<PrefabAsset> BuildPrefab(const Json& doc, const std::string& file, const std::string& name);
}  // namespace detail

}  // namespace engine
