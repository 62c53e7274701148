/*
 * Keeps the demos in one map keyed by name, which Add, Find and Names share; the map's key order
 * is what sorts Names.
 */
#include "app/Demos.h"

#include <algorithm>
#include <map>

#include "app/DemoScenes.h"

namespace {

// The list is built on the first call, so Add works even from another file's static initializer.
std::map<std::string, Demo>& List() {
    static std::map<std::string, Demo> list = [] {
        std::map<std::string, Demo> m;
        auto add = [&m](Demo d) { m[d.name] = std::move(d); };
        add({"widgets", "the framework's widgets: digit numbers, a rolling counter, bars, a carousel",
             BuildWidgetsDemo});
        add({"analytics",
             "the statistics events through the analytics manager, with what reached which adapter",
             BuildAnalyticsDemo});
        add({"ads", "the ad center on its rule file: ads, rules, load and play through the play helper",
             BuildAdsDemo});
        add({"statemachine", "a keyed state machine stepping through its states", BuildStateMachineDemo});
        return m;
    }();
    return list;
}

}  // namespace

void Demos::Add(Demo demo) {
    List()[demo.name] = std::move(demo);
}

// The pointer stays valid as other demos are added; adding one under the same name changes the
// demo it points to.
const Demo* Demos::Find(const std::string& name) {
    auto it = List().find(name);
    return it == List().end() ? nullptr : &it->second;
}

std::vector<std::string> Demos::Names() {
    std::vector<std::string> names;
    for (auto& [name, d] : List()) names.push_back(name);
    return names;
}
