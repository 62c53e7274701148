/*
 * Resolves the design records at run time. The current task is an index held in the preference
 * store and checked against the task list on each read, shapes are found by a linear search, and
 * skin rows are indexed by key on first use. ValidateConfigs cross-checks the records against each
 * other and gathers the problems as text instead of stopping at the first.
 */
#include "data/GameConfigs.h"

#include <fmt/format.h>

#include "engine/Prefs.h"
#include "engine/Random.h"

int TaskCfg::CurrentTaskIndex() const {
    int stored = engine::PlayerPrefs::GetInt(kTaskIndexKey, 0);
    if (stored < 0 || stored >= static_cast<int>(taskStructs.size())) return 0;
    return stored;
}

void TaskCfg::SetCurrentTaskIndex(int value) {
    int count = static_cast<int>(taskStructs.size());
    // With one task or none there is nothing to draw from, so index 0 is stored. With three tasks,
    // a value of 3 becomes Range(0, 2), while 2 is stored as it is. A negative value is stored
    // unchanged and reads back as 0.
    if (value >= count) value = count > 1 ? engine::Random::Range(0, count - 1) : 0;
    engine::PlayerPrefs::SetInt(kTaskIndexKey, value);
}

const TaskCfg::TaskStruct& TaskCfg::GetCurrentTaskCfg() const {
    // With no tasks even index 0 is out of range, so callers get a blank task whose static
    // lifetime keeps the returned reference valid.
    static const TaskStruct empty;
    if (taskStructs.empty()) return empty;
    return taskStructs[static_cast<size_t>(CurrentTaskIndex())];
}

const PolyStruct* PolyPathCfg::getBoxcfg(const std::string& key) const {
    for (auto& p : polyStructs)
        if (p.key == key) return &p;
    return nullptr;
}

std::map<std::string, PlayerSkin>& PlayerSkinCfg::GetSkinInfo() {
    if (!playerSkinInfoBuilt) {
        // Rows changed after this first call do not reach the dictionary. Callers get the cached
        // map itself, so their edits show up in later calls. Keys are text, so iteration puts 10
        // before 2.
        playerSkinInfoBuilt = true;
        for (auto& s : playerSkin) playerSkinInfo[std::to_string(s.key)] = s;
    }
    return playerSkinInfo;
}

std::map<std::string, BirckSkin>& BrickSkinCfg::GetBrickSkinInfo() {
    if (!brickSkinInfoBuilt) {
        brickSkinInfoBuilt = true;
        for (auto& s : brickSkin) brickSkinInfo[std::to_string(s.key)] = s;
    }
    return brickSkinInfo;
}

void RegisterConfigRecords() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Assets::RegisterRecord<PlayerCfg>("PlayerCfg");
    engine::Assets::RegisterRecord<TaskCfg>("TaskCfg");
    engine::Assets::RegisterRecord<PolyPathCfg>("PolyPathCfg");
    engine::Assets::RegisterRecord<PlayerSkinCfg>("PlayerSkinCfg");
    engine::Assets::RegisterRecord<BrickSkinCfg>("BrickSkinCfg");
    engine::Assets::RegisterRecord<oppoADCfg>("oppoADCfg");
}

namespace {
// "Game/Cfg/TaskCfg.asset: record 'TaskCfg': field 'taskStructs': ", as the
// asset loader words its errors (no file for a record built in code).
std::string Where(const engine::Asset& record, const char* type, const std::string& field) {
    return (record.path.empty() ? std::string() : record.path + ".asset: ") + "record '" + type +
           "': field '" + field + "': ";
}
}  // namespace

std::vector<std::string> ValidateConfigs(const TaskCfg& task, const PolyPathCfg& polys,
                                         const PlayerSkinCfg& skins, const BrickSkinCfg& bricks) {
    std::vector<std::string> problems;
    if (task.taskStructs.empty()) problems.push_back(Where(task, "TaskCfg", "taskStructs") + "no tasks");
    if (polys.polyStructs.empty())
        problems.push_back(Where(polys, "PolyPathCfg", "polyStructs") + "no shapes");
    if (skins.playerSkin.empty())
        problems.push_back(Where(skins, "PlayerSkinCfg", "playerSkin") + "no skins");
    if (bricks.brickSkin.empty()) problems.push_back(Where(bricks, "BrickSkinCfg", "brickSkin") + "no skins");
    for (size_t t = 0; t < task.taskStructs.size(); ++t) {
        const std::string field = fmt::format("taskStructs[{}].polyIndexs", t);
        bool drawable = false;
        for (int idx : task.taskStructs[t].polyIndexs) {
            // With two shapes, index 2 is reported and skipped: reading that row would run past
            // the list.
            if (idx < 0 || idx >= static_cast<int>(polys.polyStructs.size())) {
                problems.push_back(Where(task, "TaskCfg", field) +
                                   fmt::format("shape index {} outside the shape list", idx));
                continue;
            }
            const PolyStruct& p = polys.polyStructs[static_cast<size_t>(idx)];
            // With upLevel 1, a shape of unlock level 0 that needs no earning makes the task
            // drawable; level 1 does not.
            if (!p.isNeedGet && p.unLockLevel < task.upLevel) drawable = true;
        }
        if (!drawable)
            problems.push_back(Where(task, "TaskCfg", field) + "no shape owned from the start below upLevel");
    }
    // Every shape is dealt by its prefab; a missing one would deal nothing.
    for (size_t i = 0; i < polys.polyStructs.size(); ++i) {
        const std::string& path = polys.polyStructs[i].path;
        if (!engine::Assets::Exists(path))
            problems.push_back(Where(polys, "PolyPathCfg", fmt::format("polyStructs[{}].path", i)) +
                               fmt::format("no brick prefab '{}'", path));
    }
    return problems;
}
