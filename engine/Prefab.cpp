/*
 * Turns a parsed JSON document into a tree of template objects owned by a PrefabAsset. BuildPrefab
 * starts a PrefabBuilder, whose BuildObject handles one object and calls itself for the children,
 * reading the transform, then the components, then the child objects. Field values go through the
 * type registry's descriptors, which may queue fixups in the shared LoadContext; these run after
 * the last object is built. Any error is thrown as a LoadError that gains its object path and
 * field on the way, and ends the load.
 */
#include "engine/Prefab.h"

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Transform.h"

namespace engine {
namespace {

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// Meant for one document: ctx_ collects fixups across the whole tree and is never emptied, so a
// second Build would run the first one's again.
class PrefabBuilder {
  public:
    PrefabBuilder(PrefabAsset& asset, const std::string& file) : asset_(asset) { ctx_.file = file; }

    // The root counts as depth 1. Fixups must not queue further fixups, since the loop is walking
    // that same list.
    void Build(const Json& doc, const std::string& name) {
        GameObject* root = BuildObject(doc, nullptr, "", name, name, 1);
        // References resolve once the whole tree exists.
        for (auto& fix : ctx_.fixups) fix(root);
    }

  private:
    // `slot` names the object in errors until its own name is known, such as "Player/children[0]";
    // after that the path is used, such as "Player/Rope (1)". With the root at depth 1, level 100
    // is accepted and level 101 throws.
    GameObject* BuildObject(const Json& j, Transform* parent, const std::string& parentPath,
                            const std::string& defaultName, const std::string& slot, int depth) {
        if (!j.is_object()) throw LoadError("object '" + slot + "': expected an object");
        // Building recurses per level; a damaged file must not run the stack out.
        if (depth > kMaxPrefabDepth)
            throw LoadError("object '" + slot + "': children nested more than " +
                            std::to_string(kMaxPrefabDepth) + " levels deep");
        std::string name = defaultName;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) throw LoadError("object '" + slot + "': field 'name': expected a string");
            name = it->get<std::string>();
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        const std::string where = "object '" + path + "': ";
        // Checked before the object is created, so a misspelt key is reported rather than silently
        // ignored.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!IsOneOf(it.key(), {"name", "active", "layer", "tag", "transform", "components", "children"}))
                throw LoadError(where + "unknown key '" + it.key() + "'");

        // The asset takes ownership at once, so a throw further down leaves nothing for this
        // function to free; `g` is only a borrowed pointer from here on.
        auto owned = GameObject::CreateTemplate(name);
        GameObject* g = owned.get();
        if (parent)
            asset_.Own(std::move(owned));
        else
            asset_.root = std::move(owned);

        // Must come before parenting and before the children: a "type" here can replace the
        // object's transform, and the children are attached to whatever g->transform() returns
        // then.
        if (auto it = j.find("transform"); it != j.end()) ReadTransform(g, *it, where);
        if (parent) g->transform()->SetParent(parent, false);

        if (auto it = j.find("active"); it != j.end()) {
            bool active = true;
            try {
                FieldCodec<bool>::Read(*it, active, ctx_);
            } catch (const LoadError& e) {
                throw LoadError(where + "field 'active': " + e.what());
            }
            g->SetActive(active);
        }
        if (auto it = j.find("layer"); it != j.end()) g->set_layer(ReadLayer(*it, where));
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) throw LoadError(where + "field 'tag': expected a string");
            g->tag = it->get<std::string>();
        }
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) throw LoadError(where + "field 'components': expected an array");
            for (size_t i = 0; i < it->size(); ++i) ReadComponent(g, (*it)[i], where, i);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) throw LoadError(where + "field 'children': expected an array");
            for (size_t i = 0; i < it->size(); ++i)
                BuildObject((*it)[i], g->transform(), path, "GameObject",
                            path + "/children[" + std::to_string(i) + "]", depth + 1);
        }
        return g;
    }

    // The range is checked while the number is still a long long; narrowed first, 4294967296 could
    // pass for layer 0. A number written as 3.0 isn't an integer to the JSON library and is
    // refused.
    static int ReadLayer(const Json& j, const std::string& where) {
        if (j.is_string()) {
            int layer = LayerMask::NameToLayer(j.get<std::string>());
            if (layer < 0)
                throw LoadError(where + "field 'layer': unknown layer '" + j.get<std::string>() + "'");
            return layer;
        }
        if (j.is_number_integer()) {
            long long layer = j.get<long long>();
            if (layer < 0 || layer > 31)
                throw LoadError(where + "field 'layer': expected a layer from 0 to 31");
            return static_cast<int>(layer);
        }
        throw LoadError(where + "field 'layer': expected a layer name or number");
    }

    // Without a "type" the object keeps the plain Transform it already has, and only its fields
    // are set. Another type is created through the registry and swapped in before the fields are
    // read, so they land on the new transform.
    void ReadTransform(GameObject* g, const Json& j, const std::string& where) {
        const std::string w = where + "transform: ";
        if (!j.is_object()) throw LoadError(w + "expected an object");
        std::string typeName = "Transform";
        if (auto it = j.find("type"); it != j.end()) {
            if (!it->is_string()) throw LoadError(w + "field 'type': expected a string");
            typeName = it->get<std::string>();
        }
        const ComponentType* type = TypeRegistry::Find(typeName);
        if (!type) throw LoadError(w + "unknown transform type '" + typeName + "'");
        if (type->type != std::type_index(typeid(Transform))) {
            std::unique_ptr<Component> made = type->create();
            auto* asTransform = dynamic_cast<Transform*>(made.get());
            if (!asTransform) throw LoadError(w + "'" + typeName + "' is not a transform type");
            // Released only once the cast has succeeded; on the error path above, `made` still
            // owns the component and frees it.
            made.release();
            g->ReplaceTransform(std::unique_ptr<Transform>(asTransform));
        }
        // A transform's "type" sits among its fields, so it has to be skipped there; a component
        // keeps its fields in an object of their own.
        ReadFields(*g->transform(), *type, j, w, true);
    }

    // Errors give the index, as in "components[2]", until the type name is read, and from then on
    // mostly the type name.
    void ReadComponent(GameObject* g, const Json& j, const std::string& where, size_t index) {
        const std::string slot = where + "components[" + std::to_string(index) + "]: ";
        if (!j.is_object()) throw LoadError(slot + "expected an object with a \"type\"");
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string())
            throw LoadError(slot + "field 'type': expected a component type name");
        const std::string typeName = typeIt->get<std::string>();
        const std::string w = where + "component '" + typeName + "': ";
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!IsOneOf(it.key(), {"type", "enabled", "fields"}))
                throw LoadError(w + "unknown key '" + it.key() + "'");

        const ComponentType* type = TypeRegistry::Find(typeName);
        if (!type) throw LoadError(slot + "unknown component type '" + typeName + "'");
        std::unique_ptr<Component> c = type->create();
        // Caught before attaching, so an object can't receive a second transform through its
        // component list.
        if (dynamic_cast<Transform*>(c.get()))
            throw LoadError(w + "a transform type belongs in \"transform\"");
        if (auto it = j.find("enabled"); it != j.end()) {
            bool enabled = true;
            try {
                FieldCodec<bool>::Read(*it, enabled, ctx_);
            } catch (const LoadError& e) {
                throw LoadError(w + "field 'enabled': " + e.what());
            }
            c->set_enabled(enabled);
        }
        // The object owns the component from here; `raw` is kept only to fill in its fields.
        Component* raw = g->AttachComponent(std::move(c));
        if (auto it = j.find("fields"); it != j.end()) {
            if (!it->is_object()) throw LoadError(w + "field 'fields': expected an object");
            ReadFields(*raw, *type, *it, w, false);
        }
    }

    // Fields are applied in the order the JSON object iterates them, and an unknown name stops the
    // load. Those left out of the file keep the values the component was created with.
    void ReadFields(Component& c, const ComponentType& type, const Json& fields, const std::string& w,
                    bool skipType) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (skipType && it.key() == "type") continue;
            const FieldDesc<Component>* d = type.fields.Find(it.key());
            if (!d) throw LoadError(w + "unknown field '" + it.key() + "'");
            const std::string fw = w + "field '" + it.key() + "': ";
            // Marks where this field's fixups begin. If 3 are queued and the read adds one, only
            // index 3 is wrapped below, so each fixup gets its own field's prefix and gets it
            // once.
            size_t before = ctx_.fixups.size();
            try {
                d->read(c, it.value(), ctx_);
            } catch (const LoadError& e) {
                throw LoadError(fw + e.what());
            } catch (const std::exception& e) {
                // Other exceptions, such as a type error from the JSON library, become a LoadError
                // here, so they carry the field too.
                throw LoadError(fw + e.what());
            }
            // A reference that fails later must still say where it was written.
            for (size_t i = before; i < ctx_.fixups.size(); ++i) {
                auto inner = std::move(ctx_.fixups[i]);
                // Captures by value because the wrapper runs from Build, long after `inner` and
                // `fw` here are gone.
                ctx_.fixups[i] = [inner = std::move(inner), fw](GameObject* root) {
                    try {
                        inner(root);
                    } catch (const LoadError& e) {
                        throw LoadError(fw + e.what());
                    }
                };
            }
        }
    }

    PrefabAsset& asset_;
    LoadContext ctx_;
};

}  // namespace

namespace detail {
// If Build throws, the local pointer is the asset's only owner, so the partial tree goes with it.
std::shared_ptr<PrefabAsset> BuildPrefab(const Json& doc, const std::string& file, const std::string& name) {
    auto asset = std::make_shared<PrefabAsset>();
    PrefabBuilder builder(*asset, file);
    builder.Build(doc, name);
    // Stored in the weak `source`, not in `held`: the asset owns the root, so a strong pointer
    // back from it would form a cycle and the asset would never be freed.
    asset->root->AddComponent<PrefabLink>()->link.source = asset;
    return asset;
}
}  // namespace detail

}  // namespace engine
