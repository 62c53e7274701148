#pragma once
// Named application phases on one shared keyed state machine. Each phase may
// own a cache center: it is loaded while the phase runs and cleared when the
// phase ends, the manager looking after a phase it left until its clear is over.
#include <any>
#include <memory>
#include <string>

#include "core/CacheCenter.h"
#include "core/StateMachine.h"

namespace KwBasic::Common {

class LogicBlockBase : public StateBase<std::string> {
  public:
    explicit LogicBlockBase(std::string name) { Id = std::move(name); }

    std::shared_ptr<CacheCenter> cc;  // may be absent
    bool clearing = false;

    bool HaveCache() const { return cc && cc->HaveData(); }

    void OnUpdate() override;
    void OnEnd() override;

    // The block's finished record under `key`, as T; none without a cache or such a record.
    template <class T>
    T* GetRes(const std::string& key) const {
        return cc ? cc->Get<T>(key) : nullptr;
    }
};

class LogicBlockMgr {
  public:
    static void AddState(std::shared_ptr<LogicBlockBase> block);
    // Goes to the named block (nothing when it is current) and returns the current block.
    static LogicBlockBase* Goto(const std::string& name);
    static void OnUpdate();
    static LogicBlockBase* CurBlock();
    static LogicBlockBase* LastCloseBlock();
    // A free value for the next block to read; reset by every Goto.
    static std::any& Parameter();
    // Forgets every block (a new run).
    static void Clear();

  private:
    struct Shared;
    static Shared& Get();
};

}  // namespace KwBasic::Common
