#pragma once
// A small sequencer of movement phases for one transform: each phase is a
// state of an int-keyed state machine that starts its data on entry and steps
// it every update until the data answers that it is done; then the group goes
// on to the next phase, and after the last one calls OnOver.
#include <memory>

#include "core/StateMachine.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class TransformGroup;

// One phase's movement: set up on entry, stepped each frame.
class TransformData {
  public:
    virtual ~TransformData() = default;
    virtual void Init(engine::Transform* transform) = 0;
    // True while the phase is still running.
    virtual bool Handle(engine::Transform* transform) = 0;
};

class TransformState : public StateBase<int> {
  public:
    TransformGroup* group = nullptr;
    std::shared_ptr<TransformData> data;

    explicit TransformState(std::shared_ptr<TransformData> d = nullptr) : data(std::move(d)) {}
    void OnEnter() override;
    void OnUpdate() override;
};

class TransformGroup {
  public:
    engine::Ref<engine::Transform> m_TF;
    StateMachine<int> m_SM;
    int itemCount = 0;
    int cur = -1;

    explicit TransformGroup(engine::Transform* tf = nullptr) : m_TF(tf) {}
    virtual ~TransformGroup() = default;
    // States point back at the group.
    TransformGroup(const TransformGroup&) = delete;
    TransformGroup& operator=(const TransformGroup&) = delete;

    // The state's id is the number of phases added before it.
    void AddState(std::shared_ptr<TransformState> state);
    void GoNext();
    void OnUpdate() { m_SM.OnUpdate(); }
    virtual void OnOver() {}
};
