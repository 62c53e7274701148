// The game's one list of component types against its assets: every type a
// prefab names (as a component or as its transform) is known once the list has
// run, so no prefab fails to load for want of a registration somewhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/StartScene.h"
#include "engine/Files.h"
#include "engine/Reflection.h"

namespace fs = std::filesystem;

namespace {

// Type name -> the prefabs that name it.
using Uses = std::map<std::string, std::set<std::string>>;

void CollectTypes(const engine::Json& object, const std::string& file, Uses& uses) {
    if (!object.is_object()) return;
    if (auto t = object.find("transform"); t != object.end() && t->is_object())
        if (auto type = t->find("type"); type != t->end() && type->is_string())
            uses[type->get<std::string>()].insert(file);
    if (auto list = object.find("components"); list != object.end() && list->is_array())
        for (const engine::Json& c : *list)
            if (auto type = c.find("type"); c.is_object() && type != c.end() && type->is_string())
                uses[type->get<std::string>()].insert(file);
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (const engine::Json& child : *children) CollectTypes(child, file, uses);
}

TEST(RegisteredTypes, EveryTypeAPrefabNamesIsRegistered) {
    Uses uses;
    size_t prefabs = 0;
    for (const auto& e : fs::recursive_directory_iterator(STACKGAME_ASSET_DIR)) {
        if (!e.is_regular_file() || e.path().extension() != ".prefab") continue;
        const std::string file = fs::relative(e.path(), STACKGAME_ASSET_DIR).string();
        std::string error;
        std::optional<std::string> text = engine::files::ReadAll(e.path().string(), error);
        ASSERT_TRUE(text) << file << ": " << error;
        engine::Json doc;
        ASSERT_TRUE(engine::ParseJson(*text, doc, error)) << file << ": " << error;
        CollectTypes(doc, file, uses);
        ++prefabs;
    }
    ASSERT_GT(prefabs, 0u) << "no prefabs under " << STACKGAME_ASSET_DIR;
    ASSERT_FALSE(uses.empty());

    RegisterGameComponents();
    for (const auto& [type, files] : uses)
        EXPECT_NE(engine::TypeRegistry::Find(type), nullptr)
            << "'" << type << "' is not registered; named in " << *files.begin() << " and "
            << files.size() - 1 << " more";
}

}  // namespace
