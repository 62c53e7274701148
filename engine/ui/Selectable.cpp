/*
 * Tracks whether the pointer is down and inside, and derives the control's state from those two
 * flags each time it is asked. CurrentLook turns that state into a scale and colour change, which
 * ApplyLook applies to a single colour. Button adds a click action behind the same interactability
 * check.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Selectable::Awake() {
    RectTransform::Ensure(gameObject());
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
}

// Otherwise a control disabled mid-press could come back looking pressed.
void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Of(gameObject()).interactable;
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // Disabled outranks the pointer flags. Pressed needs both flags, so sliding off a held control
    // releases its look and sliding back restores it.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Selectable::Look Selectable::CurrentLook() const {
    Look l;
    if (transition == Transition::None) return l;
    switch (currentSelectionState()) {
        case SelectionState::Pressed:
            l.scale = pressedScale;
            l.darken = pressedDarken;
            break;
        case SelectionState::Disabled:
            l.disabled = true;
            l.greyMix = Mathf::Clamp01(disabledGrey);
            break;
        // Highlighted is drawn like Normal.
        default:
            break;
    }
    return l;
}

Color Selectable::ApplyLook(Color c, const Look& look) {
    c.r *= look.darken;
    c.g *= look.darken;
    c.b *= look.darken;
    // Pure red at greyMix 0.5 has lightness 0.299 and becomes a grey of about 0.4; alpha is kept.
    if (look.disabled) {
        // The colour's own lightness, mixed with mid grey.
        float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
        c.r = c.g = c.b = Mathf::Lerp(y, 0.5f, look.greyMix);
    }
    return c;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
}

// Not gated by IsInteractable, so a control disabled while held still lets go.
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
