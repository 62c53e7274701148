#pragma once
// On/off controls, and groups in which at most one (or exactly one) is on.
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    // Shown while on (switched through its enabled flag).
    Ref<Graphic> graphic;
    Delegate<void(bool)> onValueChanged;

    ~Toggle() override;
    std::string TypeName() const override { return "Toggle"; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& e) override;

    bool isOn() const { return isOn_; }
    void set_isOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return group_.get(); }
    void set_group(ToggleGroup* g);

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
        f.Field("graphic", &Toggle::graphic);
        f.Field("isOn", &Toggle::isOn_);
        f.Field("group", &Toggle::group_);
    }

  private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    ToggleGroup* registeredIn_ = nullptr;
};

class ToggleGroup : public Component {
  public:
    // Whether the last toggle that is on may be switched off.
    bool allowSwitchOff = false;

    ~ToggleGroup() override;
    std::string TypeName() const override { return "ToggleGroup"; }
    void Start() override { EnsureValidState(); }

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    // With switching off not allowed and none on, turns the first on.
    void EnsureValidState();
    const std::vector<Toggle*>& toggles() const { return toggles_; }

    template <class F>
    static void Reflect(F& f) {
        f.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    }

  private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void NotifyToggleOn(Toggle* t, bool notify);
    std::vector<Toggle*> toggles_;
};

}  // namespace engine
