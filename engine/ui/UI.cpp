/*
 * Makes the UI toolkit known to the rest of the engine: component types by name, font loaders by
 * file extension, then the event system and the draw-list provider.
 */
#include "engine/ui/UI.h"

#include "engine/Assets.h"
#include "engine/Reflection.h"

namespace engine {

void RegisterUIComponents() {
    // Set before the work starts, so a repeated call returns at once and nothing is registered
    // twice. The flag has no lock, so the first call should not race with another thread.
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::Register<RectTransform>("RectTransform");
    TypeRegistry::Register<Canvas>("Canvas");
    TypeRegistry::Register<CanvasScaler>("CanvasScaler");
    TypeRegistry::Register<CanvasGroup>("CanvasGroup");
    TypeRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    TypeRegistry::Register<Image>("Image");
    TypeRegistry::Register<RawImage>("RawImage");
    TypeRegistry::Register<Text>("Text");
    TypeRegistry::Register<Button>("Button");
    TypeRegistry::Register<Toggle>("Toggle");
    TypeRegistry::Register<ToggleGroup>("ToggleGroup");
    TypeRegistry::Register<Slider>("Slider");
    TypeRegistry::Register<ScrollRect>("ScrollRect");
    TypeRegistry::Register<RectMask2D>("RectMask2D");
    TypeRegistry::Register<Mask>("Mask");
    // Fonts load as assets; a collection (.ttc) opens its first face.
    auto fontLoader = [](const std::string& file, std::string& error) -> std::shared_ptr<Asset> {
        // Face index 0 is passed for all three extensions.
        return Font::FromFile(file, 0, error);
    };
    Assets::RegisterLoader(".ttf", fontLoader);
    Assets::RegisterLoader(".otf", fontLoader);
    Assets::RegisterLoader(".ttc", fontLoader);
    EventSystem::Install();
    InstallUIDrawListProvider();
}

}  // namespace engine
