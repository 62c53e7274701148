/*
 * Runs one current block at a time and keeps updating a block that was left while its cache is
 * still clearing. Goto records the outgoing block in lastClose if it has cached data, then
 * switches the machine. OnEnd starts the clear and raises clearing, which the manager's OnUpdate
 * checks before it lets the block go.
 */
#include "core/LogicBlock.h"

#include "engine/Runtime.h"

namespace KwBasic::Common {

void LogicBlockBase::OnUpdate() {
    StateBase<std::string>::OnUpdate();
    if (cc) cc->OnUpdate();
}

void LogicBlockBase::OnEnd() {
    StateBase<std::string>::OnEnd();
    if (!cc) return;
    // Raised before Clear, because a callback that ran at once would otherwise be overwritten and
    // leave the flag stuck.
    clearing = true;
    cc->Clear([this] { clearing = false; });
}

struct LogicBlockMgr::Shared {
    StateMachine<std::string> _stateMachine;
    std::any _parameter;
    std::shared_ptr<LogicBlockBase> lastClose;
    uint64_t runtime = 0;
};

// One machine per engine runtime: a new run starts with no blocks.
LogicBlockMgr::Shared& LogicBlockMgr::Get() {
    static std::unique_ptr<Shared> shared;
    uint64_t now = engine::Runtime::Current().id();
    if (!shared || shared->runtime != now) {
        shared = std::make_unique<Shared>();
        shared->runtime = now;
    }
    return *shared;
}

void LogicBlockMgr::AddState(std::shared_ptr<LogicBlockBase> block) {
    Get()._stateMachine.AddState(std::move(block));
}

LogicBlockBase* LogicBlockMgr::Goto(const std::string& name) {
    Shared& s = Get();
    auto cur = std::static_pointer_cast<LogicBlockBase>(s._stateMachine.CurState());
    // This early return leaves the parameter and lastClose untouched.
    if (cur && cur->Id == name) return cur.get();
    if (cur && cur->HaveCache() && s._stateMachine.HasState(name)) s.lastClose = cur;
    s._stateMachine.GoState(name);
    // Reset after GoState, so code run by the switch can still read it.
    s._parameter.reset();
    return CurBlock();
}

void LogicBlockMgr::OnUpdate() {
    Shared& s = Get();
    s._stateMachine.OnUpdate();
    // The local copy keeps the block alive during its update even if lastClose is replaced.
    if (auto last = s.lastClose) {
        if (last->clearing)
            last->OnUpdate();
        else
            s.lastClose.reset();
    }
}

LogicBlockBase* LogicBlockMgr::CurBlock() {
    return static_cast<LogicBlockBase*>(Get()._stateMachine.CurState().get());
}

LogicBlockBase* LogicBlockMgr::LastCloseBlock() {
    return Get().lastClose.get();
}

std::any& LogicBlockMgr::Parameter() {
    return Get()._parameter;
}

void LogicBlockMgr::Clear() {
    Shared& s = Get();
    s._stateMachine.Clear();
    s._parameter.reset();
    s.lastClose.reset();
}

}  // namespace KwBasic::Common
