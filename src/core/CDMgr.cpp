/*
 * Runs named cooldowns against the real-time clock. The static calls look a key up in the one
 * manager's dictionary, while its per-frame Update checks a snapshot of the entries. An entry that
 * has run out raises its callback, which queues the key and raises the manager's own event. Queued
 * keys are erased only after the pass, so an expired entry can still be found from within that
 * event.
 */
#include "core/CDMgr.h"

#include <utility>
#include <vector>

#include "engine/Reflection.h"
#include "engine/Time.h"

namespace KwBasic::Common {

namespace {
float Now() {
    return engine::Time::realtimeSinceStartup();
}
}  // namespace

// ---- CD ----------------------------------------------------------------------

float CD::LeftTime() const {
    // A length of 4 set at second 10 leaves 3 at second 11 (Percent 0.75) and -1 at second 15.
    return time - (Now() - startTime);
}

float CD::Percent() const {
    return time == 0 ? 0.0f : LeftTime() / time;
}

void CD::SetDate(float newTime, float /*cur*/) {
    time = newTime;
    startTime = Now();
    isOver = false;
}

void CD::Update() {
    if (isOver || time > Now() - startTime) return;
    // Set before the callback: a handler that restarts this cooldown clears the flag in SetDate,
    // and setting it afterwards would end the new run.
    isOver = true;
    OnCDOver();
}

// ---- CDMgr -------------------------------------------------------------------

void CDMgr::SetCD(const std::string& key, float time, float cur) {
    CDMgr* mgr = Instance();
    auto it = mgr->cdDic.find(key);
    if (time == 0) {
        if (it == mgr->cdDic.end()) return;
        // Erased before the event, so handlers already find the key absent and may set it again.
        mgr->cdDic.erase(it);
        mgr->OnCDOver(key);
        return;
    }
    if (it == mgr->cdDic.end()) {
        auto cd = std::make_shared<CD>();
        cd->OnCDOver = engine::Action::Bind(mgr, [mgr, key] { mgr->OnCDOverHandle(key); });
        it = mgr->cdDic.emplace(key, std::move(cd)).first;
    }
    it->second->SetDate(time, cur);
}

bool CDMgr::HaveCD(const std::string& key) {
    CDMgr* mgr = Instance();
    auto it = mgr->cdDic.find(key);
    // An entry that ran out but is not yet removed counts as absent.
    return it != mgr->cdDic.end() && it->second->LeftTime() > 0;
}

float CDMgr::LeftTime(const std::string& key) {
    CDMgr* mgr = Instance();
    auto it = mgr->cdDic.find(key);
    return it == mgr->cdDic.end() ? 0.0f : it->second->LeftTime();
}

float CDMgr::Percent(const std::string& key) {
    CDMgr* mgr = Instance();
    auto it = mgr->cdDic.find(key);
    return it == mgr->cdDic.end() ? 0.0f : it->second->Percent();
}

void CDMgr::OnCDOverHandle(const std::string& key) {
    removeCD.push(key);
    OnCDOver(key);
}

void CDMgr::Update() {
    // Visit a snapshot: expiry callbacks may set or cancel cooldowns.
    std::vector<std::pair<std::string, std::shared_ptr<CD>>> visit(cdDic.begin(), cdDic.end());
    for (auto& [key, cd] : visit) {
        auto it = cdDic.find(key);
        if (it == cdDic.end() || it->second != cd) continue;  // cancelled or replaced meanwhile
        cd->Update();
        if (!IsAlive()) return;  // destroyed from a callback
    }
    while (!removeCD.empty()) {
        std::string key = std::move(removeCD.front());
        removeCD.pop();
        auto it = cdDic.find(key);
        // A cooldown restarted from its own expiry callback stays.
        if (it != cdDic.end() && it->second->isOver) cdDic.erase(it);
    }
}

}  // namespace KwBasic::Common
