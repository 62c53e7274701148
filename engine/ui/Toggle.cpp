/*
 * Keeps each toggle's on state in step with its graphic and with the other toggles of its group. A
 * toggle joins the group's list when enabled and leaves it when disabled, destroyed or moved
 * elsewhere. registeredIn_ mirrors that list, so toggle and group can be destroyed in either
 * order. Clicks go through Set(), which may refuse to switch off and otherwise has the group turn
 * the others off.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {

Toggle::~Toggle() {
    if (registeredIn_) registeredIn_->Unregister(this);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) g->Register(this);
    // A toggle that wakes up on inside a group turns the others off.
    if (isOn_ && group_ && group_->isActiveAndEnabled()) group_->NotifyToggleOn(this, false);
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (registeredIn_) registeredIn_->Unregister(this);
}

void Toggle::OnDestroy() {
    if (registeredIn_) registeredIn_->Unregister(this);
}

void Toggle::set_group(ToggleGroup* g) {
    // Uses registeredIn_ rather than group_, since a disabled toggle can have a group without
    // being in its list.
    if (registeredIn_ && registeredIn_ != g) registeredIn_->Unregister(this);
    group_ = Ref<ToggleGroup>(g);
    if (g && isActiveAndEnabled()) {
        g->Register(this);
        if (isOn_) g->NotifyToggleOn(this, true);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    set_isOn(!isOn_);
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    ToggleGroup* g = group_.get();
    const bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (grouped && !value && !g->allowSwitchOff) {
        // The last one on stays on.
        bool another = false;
        for (Toggle* t : g->toggles_)
            if (t != this && t->isOn_) another = true;
        if (!another) return;
    }
    // The state is stored before anyone is told, so listeners of the toggles being turned off
    // already see this one on. Their callbacks run before this toggle's own.
    isOn_ = value;
    if (grouped && value) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* gr = graphic.get()) gr->set_enabled(isOn_);
}

// ---- ToggleGroup -------------------------------------------------------------------

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->registeredIn_ = nullptr;
}

void ToggleGroup::Register(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
    t->registeredIn_ = this;
}

void ToggleGroup::Unregister(Toggle* t) {
    toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end());
    if (t->registeredIn_ == this) t->registeredIn_ = nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Works on a copy because a listener may enable, disable or regroup toggles and so change
    // toggles_.
    std::vector<Toggle*> others = toggles_;
    for (Toggle* t : others)
        if (t != on && t->isOn_) {
            // Turned off directly: the group rule is already satisfied by `on`.
            t->isOn_ = false;
            t->ShowGraphic();
            if (notify) t->onValueChanged.Invoke(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Lifts the rule for the moment, as Set() would otherwise refuse to switch off the last one.
    allowSwitchOff = true;
    std::vector<Toggle*> list = toggles_;
    for (Toggle* t : list) t->Set(false, notify);
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    // The first in registration order is chosen, which need not be the first in the hierarchy.
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->Set(true, true);
}

}  // namespace engine
