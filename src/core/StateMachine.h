#pragma once
// A keyed state machine: states registered under their Id, one current state
// that gets OnEnter / OnUpdate / OnEnd as the machine moves.
//
// States are shared: the machine keeps every added state alive, and a caller
// may keep its own handle. A state that is removed while it runs (from inside
// its own OnEnd or OnUpdate) stays alive until that call returns.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Tracelet.h"

template <class TKey>
class StateMachine;

template <class TKey>
class StateBase {
  public:
    virtual ~StateBase() = default;

    StateMachine<TKey>* Machine = nullptr;  // set by AddState
    TKey Id{};

    virtual void OnEnter() {}
    virtual void OnUpdate() {}
    virtual void OnEnd() {}
};

template <class TKey>
class StateMachine {
  public:
    using State = StateBase<TKey>;
    using StatePtr = std::shared_ptr<State>;

    std::map<TKey, StatePtr> stateDic;
    StatePtr curState;

    StateMachine() = default;
    // States point back at their machine, so it stays where it was made.
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;
    // States that outlive the machine in a caller's hands must not point at it.
    ~StateMachine() {
        for (auto& [id, s] : stateDic)
            if (s->Machine == this) s->Machine = nullptr;
    }

    // The current state's id, or TKey{} when there is none.
    TKey StateId() const { return curState ? curState->Id : TKey{}; }
    const StatePtr& CurState() const { return curState; }

    bool HasState(const TKey& id) const { return stateDic.count(id) != 0; }
    StatePtr GetState(const TKey& id) const {
        auto it = stateDic.find(id);
        return it == stateDic.end() ? nullptr : it->second;
    }

    // Ignores no state; a second state with a taken id is refused.
    void AddState(StatePtr state) {
        if (!state) return;
        if (stateDic.count(state->Id) != 0) {
            if (Tracelet::Active(LogHelper::SYS))
                Tracelet::LogError("StateMachine Contains State:" + IdText(state->Id), LogHelper::SYS);
            return;
        }
        state->Machine = this;
        stateDic.emplace(state->Id, std::move(state));
    }

    // Going to the current id does nothing; an unknown id is logged and ignored.
    void GoState(const TKey& id) {
        auto it = stateDic.find(id);
        if (it == stateDic.end()) {
            if (Tracelet::Active(LogHelper::TMO))
                Tracelet::LogError("StateMachine no state:" + IdText(id), LogHelper::TMO);
            return;
        }
        if (curState && curState->Id == id) return;
        StatePtr next = it->second;
        if (StatePtr old = curState) old->OnEnd();
        curState = next;
        next->OnEnter();
    }

    void OnUpdate() {
        if (StatePtr s = curState) s->OnUpdate();
    }

    // Leaves the machine without a current state if that state goes; no OnEnd.
    void RemoveState(const TKey& id) {
        auto it = stateDic.find(id);
        if (it == stateDic.end()) return;
        StatePtr gone = std::move(it->second);
        stateDic.erase(it);
        if (curState && curState->Id == id) curState.reset();
    }
    void RemoveState(const StatePtr& state) {
        if (state) RemoveState(state->Id);
    }
    void RemoveState(const State* state) {
        if (state) RemoveState(state->Id);
    }

    void Clear() {
        stateDic.clear();
        curState.reset();
    }

    // Forgets the current state without ending it.
    void ResetState() { curState.reset(); }

  private:
    static std::string IdText(const TKey& id) {
        if constexpr (std::is_convertible_v<const TKey&, std::string_view>) {
            return std::string(std::string_view(id));
        } else if constexpr (std::is_enum_v<TKey>) {
            return std::to_string(static_cast<std::underlying_type_t<TKey>>(id));
        } else if constexpr (std::is_arithmetic_v<TKey>) {
            return std::to_string(id);
        } else {
            std::ostringstream os;
            os << id;
            return os.str();
        }
    }
};
