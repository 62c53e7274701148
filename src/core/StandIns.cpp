/*
 * Records window, tip, vibration and analytics requests in plain members, so a run without screens
 * can be inspected afterwards. Only the window part handles scene objects: windows sit under a
 * root named Canvas and are tracked by references that read empty once the object is destroyed.
 * The other services append to a list or bump a counter, then write a log line.
 */
#include "core/StandIns.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"

namespace Debug = engine::Debug;
using engine::GameObject;

namespace {
GameObject* FindOrCreateRoot(const std::string& name) {
    for (GameObject* g : engine::Scene::Current().roots())
        if (g->name() == name && !g->IsDestroyed()) return g;
    return GameObject::Create(name);
}

// Gives the text after the last slash: "UI/Shop" becomes "Shop", and a key without a slash comes
// back whole.
std::string LastSegment(const std::string& key) {
    auto slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}
}  // namespace

// ---- windows -------------------------------------------------------------------

engine::GameObject* StandInWindows::OpenUI(const std::string& path, bool onlyOne) {
    std::string key = engine::Assets::ResourceKey(path);
    // Drops entries whose window was destroyed without CloseUI, so the onlyOne search sees live
    // windows.
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](auto& e) { return !e.second; }), open_.end());
    if (onlyOne)
        for (auto& [k, g] : open_)
            if (k == key) return g.get();
    GameObject* canvas = FindOrCreateRoot("Canvas");
    GameObject* window = nullptr;
    if (engine::Assets::Exists(path)) window = engine::Assets::InstantiatePrefab(path, canvas->transform());
    // Without a usable prefab, an empty object named after the key takes its place and is tracked
    // like any other window.
    if (!window) window = GameObject::Create(LastSegment(key), canvas->transform());
    open_.emplace_back(key, engine::Ref<GameObject>(window));
    openLog.push_back(key);
    return window;
}

// A window missing from the list is still destroyed, and openLog keeps its entry either way.
void StandInWindows::CloseUI(engine::GameObject* window) {
    if (!window) return;
    open_.erase(std::remove_if(open_.begin(), open_.end(), [&](auto& e) { return e.second.get() == window; }),
                open_.end());
    engine::Destroy(window);
}

std::vector<engine::GameObject*> StandInWindows::OpenWindows() const {
    std::vector<engine::GameObject*> windows;
    for (auto& [k, g] : open_)
        if (g) windows.push_back(g.get());
    return windows;
}

std::vector<std::string> StandInWindows::OpenKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, g] : open_)
        if (g) keys.push_back(k);
    return keys;
}

// ---- tips, bridge, analytics ---------------------------------------------------

void StandInTips::ShowTip(const std::string& text, float seconds) {
    shown.emplace_back(text, seconds);
    Debug::Log(fmt::format("tip ({:.1f} s): {}", seconds, text));
}

void StandInBridge::Shake() {
    ++shakes;
    Debug::Log("vibrate", Debug::Detail::Fine);
}

void StandInAnalytics::SendKeyEvent(const std::string& key) {
    events.push_back(key);
    Debug::Log("analytics: " + key);
}
