/*
 * Builds windows and a simple match out of plain scene objects, and notes tips, vibrations and
 * analytics events in memory and in the log. Windows hang under a shared Canvas root and are
 * tracked by key in open_. For a match, Creat makes the host object and OnEnter stores the task,
 * which CreatTask needs for its scene path. CreatPlayer and CreatBots fill competitors, which the
 * seating and lookup methods walk and OnExit destroys.
 */
#include "game/StandIns.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"

namespace Debug = engine::Debug;
using engine::GameObject;

namespace {
// A root that is destroyed but still listed is passed over, so nothing new is hung under a dying
// object.
GameObject* FindOrCreateRoot(const std::string& name) {
    for (GameObject* g : engine::Scene::Current().roots())
        if (g->name() == name && !g->IsDestroyed()) return g;
    return GameObject::Create(name);
}

// "a/b/Main" gives "Main"; a key without a slash comes back whole.
std::string LastSegment(const std::string& key) {
    auto slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}
}  // namespace

// ---- windows -------------------------------------------------------------------

engine::GameObject* StandInWindows::OpenUI(const std::string& path, bool onlyOne) {
    std::string key = engine::Assets::ResourceKey(path);
    // Windows destroyed without CloseUI leave empty references; sweeping them first keeps the
    // search below from returning null.
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](auto& e) { return !e.second; }), open_.end());
    // Handing back an open window adds nothing to openLog.
    if (onlyOne)
        for (auto& [k, g] : open_)
            if (k == key) return g.get();
    GameObject* canvas = FindOrCreateRoot("Canvas");
    GameObject* window = nullptr;
    if (engine::Assets::Exists(path)) window = engine::Assets::InstantiatePrefab(path, canvas->transform());
    // A missing or failed template still yields a window: an empty object named after the key's
    // last part.
    if (!window) window = GameObject::Create(LastSegment(key), canvas->transform());
    open_.emplace_back(key, engine::Ref<GameObject>(window));
    openLog.push_back(key);
    return window;
}

void StandInWindows::CloseUI(engine::GameObject* window) {
    if (!window) return;
    // Unlisted before it is destroyed, so OpenKeys leaves it out at once. A window that was never
    // listed is destroyed all the same.
    open_.erase(std::remove_if(open_.begin(), open_.end(), [&](auto& e) { return e.second.get() == window; }),
                open_.end());
    engine::Destroy(window);
}

// Keys come in opening order, and one repeats if its window was opened several times without
// onlyOne.
std::vector<std::string> StandInWindows::OpenKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, g] : open_)
        if (g) keys.push_back(k);
    return keys;
}

// ---- match ---------------------------------------------------------------------

StandInMatch* StandInMatch::Creat() {
    GameObject* scene = FindOrCreateRoot("GameScene");
    GameObject* g = GameObject::Create("GameLogic", scene->transform());
    return g->AddComponent<StandInMatch>();
}

void StandInMatch::OnEnter(const TaskStruct& task) { currentTaskCfg = task; }

// Everything goes immediately rather than later, so no old object is left when the next match is
// built. Competitors already destroyed are skipped.
void StandInMatch::OnExit() {
    if (sceneObj) engine::DestroyImmediate(sceneObj.get());
    sceneObj.reset();
    for (auto& c : competitors)
        if (c) engine::DestroyImmediate(c.get());
    competitors.clear();
}

GameObject* StandInMatch::MakeCompetitor(const std::string& name) {
    // Body under child 0, its model as child 1, as the real templates have it.
    GameObject* c = GameObject::Create(name, transform());
    GameObject* body = GameObject::Create("Body", c->transform());
    GameObject::Create("Rope", body->transform());
    GameObject::Create("Model", body->transform());
    competitors.emplace_back(c);
    return c;
}

void StandInMatch::CreatPlayer() {
    GameObject* p = MakeCompetitor("Player");
    // Child 0 is the Body made by MakeCompetitor, so Body has to stay the first child created
    // there.
    p->transform()->GetChild(0)->set_position({0, 2, 0});
}

// An empty or unknown scene path gives a bare "Arena" object.
void StandInMatch::CreatTask() {
    if (!currentTaskCfg.ScenePath.empty() && engine::Assets::Exists(currentTaskCfg.ScenePath))
        sceneObj = engine::Ref<GameObject>(engine::Assets::InstantiatePrefab(currentTaskCfg.ScenePath));
    else
        sceneObj = engine::Ref<GameObject>(GameObject::Create("Arena"));
}

void StandInMatch::CreatBots() {
    for (int i = 1; i <= 3; ++i) MakeCompetitor(fmt::format("Bot{}", i));
}

void StandInMatch::SetAllPlayerSeat() {
    float x = -3;
    for (auto& c : competitors)
        if (c) {
            // x moves on only for living competitors, so a destroyed one leaves no gap: four stand
            // at -3, -1, 1 and 3.
            c->transform()->set_localPosition({x, 6, 0});
            x += 2;
        }
}

std::vector<engine::Transform*> StandInMatch::CompetitorTransforms() {
    std::vector<engine::Transform*> out;
    for (auto& c : competitors)
        if (c) out.push_back(c->transform());
    return out;
}

// Found by the exact name CreatPlayer gives; null before that call and after OnExit.
engine::Transform* StandInMatch::PlayerTransform() {
    for (auto& c : competitors)
        if (c && c->name() == "Player") return c->transform();
    return nullptr;
}

// ---- tips, bridge, analytics ---------------------------------------------------

void StandInTips::ShowTip(const std::string& text, float seconds) {
    // The full value is kept here; only the log line rounds it to one decimal.
    shown.emplace_back(text, seconds);
    Debug::Log(fmt::format("tip ({:.1f} s): {}", seconds, text));
}

void StandInBridge::Shake() {
    ++shakes;
    Debug::Log("vibrate");
}

void StandInAnalytics::SendKeyEvent(const std::string& key) {
    events.push_back(key);
    Debug::Log("analytics: " + key);
}
