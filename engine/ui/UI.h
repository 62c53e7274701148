#pragma once
// The UI toolkit in one include, and its registration.
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UIShapes.h"

namespace engine {

// Registers the UI component types by name (RectTransform, Canvas,
// CanvasScaler, CanvasGroup, GraphicRaycaster, Image, RawImage, Text, Button, Toggle,
// ToggleGroup, Slider, ScrollRect, RectMask2D, Mask), the font loader for
// .ttf/.otf/.ttc files, and the event system's frame hook. Safe to call again.
void RegisterUIComponents();

// A Unity-style mask: clips to its rectangle (the graphic's shape is not used).
class Mask : public RectMask2D {
  public:
    bool showMaskGraphic = true;
    std::string TypeName() const override { return "Mask"; }
    template <class F>
    static void Reflect(F& f) {
        f.Field("showMaskGraphic", &Mask::showMaskGraphic);
    }
};

}  // namespace engine
