/*
 * Drives the phases through GoNext: cur starts at -1, so the first call enters phase 0, and each
 * Handle that returns false calls it again until cur reaches itemCount and OnOver runs.
 */
#include "screens/TransformGroup.h"

void TransformState::OnEnter() {
    if (data && group) data->Init(group->m_TF.get());
}

void TransformState::OnUpdate() {
    if (!data || !group) return;
    if (!data->Handle(group->m_TF.get())) group->GoNext();
}

void TransformGroup::AddState(std::shared_ptr<TransformState> state) {
    if (!state) return;
    state->group = this;
    state->Id = itemCount;
    m_SM.AddState(std::move(state));
    ++itemCount;
}

void TransformGroup::GoNext() {
    ++cur;
    if (cur < itemCount) {
        m_SM.GoState(cur);
    } else {
        // Done: later updates step nothing and OnOver comes once.
        m_SM.ResetState();
        OnOver();
    }
}
