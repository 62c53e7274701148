#pragma once
// Controls the pointer can press: the shared pressed / disabled looks and the
// button.
//
// Looks (applied to the control and everything below it when drawn; the
// transform itself is not touched, so tweens on it keep working):
//   pressed  - scaled by pressedScale (0.94) about the pivot, colours × pressedDarken;
//   disabled - colours turned grey: their own lightness mixed half and half
//              with mid grey (not interactable, or a canvas group above says so).
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };
    enum class Transition { None = 0, ScaleAndTint = 1 };

    bool interactable = true;
    Transition transition = Transition::ScaleAndTint;
    Ref<Graphic> targetGraphic;
    float pressedScale = 0.94f;
    float pressedDarken = 0.8f;  // colours are multiplied by this while pressed
    float disabledGrey = 0.5f;   // share of mid grey in a disabled colour

    bool WantsUpdates() const override { return false; }
    void Awake() override;
    void OnDisable() override;

    // Interactable, enabled, active, and no canvas group above forbids it.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerDown() const { return pointerDown_; }
    bool isPointerInside() const { return pointerInside_; }

    // The look while drawing: a scale about the pivot and a colour change.
    struct Look {
        float scale = 1;
        float darken = 1;  // rgb multiplier
        bool disabled = false;
        float greyMix = 0;
    };
    Look CurrentLook() const;
    // Applies a look to a colour.
    static Color ApplyLook(Color c, const Look& look);

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("interactable", &Selectable::interactable);
        f.Field("transition", &Selectable::transition);
        f.Field("targetGraphic", &Selectable::targetGraphic);
        f.Field("pressedScale", &Selectable::pressedScale);
        f.Field("pressedDarken", &Selectable::pressedDarken);
        f.Field("disabledGrey", &Selectable::disabledGrey);
    }

  protected:
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Action onClick;

    std::string TypeName() const override { return "Button"; }
    void OnPointerClick(PointerEventData& e) override;
    // As a click would (interactable only).
    void Press();

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
    }
};

}  // namespace engine
