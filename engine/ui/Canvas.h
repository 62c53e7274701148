#pragma once
// Canvases: the roots that UI graphics are drawn and hit-tested under.
//
// A root canvas in screen space covers the whole render target: its rect
// transform is sized to the screen divided by the scale factor (set by a
// CanvasScaler beside it) and scaled by that factor, so UI world space is
// render-target pixels with the origin at the bottom-left (y up). A nested
// canvas draws with its parent unless it overrides sorting; canvases draw in
// ascending sorting order, ties in hierarchy order, and the last drawn is the
// first hit.
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Scene;

class RectTransform;

enum class RenderMode {
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,  // laid out like the overlay; drawn over the scene as well
    WorldSpace = 2,         // a rectangle in the scene, seen through a camera
};

// Final, so looking one up on an object is a type check rather than a cast.
class Canvas final : public Component {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // For nested canvases: sort on their own instead of with the parent.
    bool overrideSorting = false;
    // The camera of a world-space canvas (the main camera when empty).
    Ref<Camera> worldCamera;
    float planeDistance = 100;

    ~Canvas() override;
    std::string TypeName() const override { return "Canvas"; }
    bool WantsUpdates() const override { return false; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Screen pixels per canvas unit of a root screen-space canvas (1 unless a scaler sets it).
    float scaleFactor() const;
    void set_scaleFactor(float f);
    // No canvas above it (or it is world space: those keep their own transform).
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Its own sorting order when it sorts alone, else the one it draws with.
    int renderOrder() const;
    // The canvas whose draw list it is part of (itself, or the nearest overriding/root ancestor).
    Canvas* sortingCanvas() const;
    // Sizes a root screen-space canvas to the screen (its scaler, if any, sets
    // the scale first); run before drawing and hit tests.
    void FitToScreen();
    // Every enabled canvas (the event system does it each frame).
    static void FitAll();
    RectTransform* rectTransform() const;

    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();
    // The nearest enabled canvas at or above the object, or nullptr.
    static Canvas* Of(const GameObject* g);

    template <class F>
    static void Reflect(F& f) {
        f.Field("renderMode", &Canvas::renderMode);
        f.Field("sortingOrder", &Canvas::sortingOrder);
        f.Field("overrideSorting", &Canvas::overrideSorting);
        f.Field("worldCamera", &Canvas::worldCamera);
        f.Field("planeDistance", &Canvas::planeDistance);
        f.Field("scaleFactor", &Canvas::scaleFactor_);
    }

  private:
    Scene* listedIn_ = nullptr;  // whose list of enabled canvases holds this one
    float scaleFactor_ = 1;
};

// Every enabled canvas takes hits; windows may still add one of these as
// usual. Switching it off (enabled = false) takes the canvas out of hit tests.
class GraphicRaycaster : public Component {
  public:
    std::string TypeName() const override { return "GraphicRaycaster"; }
    bool WantsUpdates() const override { return false; }
    template <class F>
    static void Reflect(F&) {}
};

// Scales a root canvas with the screen.
class CanvasScaler final : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 follows the width, 1 the height; between them the scale blends in log2 space.
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // ConstantPixelSize
    float referencePixelsPerUnit = 100;
    float physicalDpi = 96;  // ConstantPhysicalSize: canvas units are 1/96 inch

    std::string TypeName() const override { return "CanvasScaler"; }
    bool WantsUpdates() const override { return false; }
    void OnEnable() override { Apply(); }

    // The scale for a screen of this size.
    float ComputeScale(Vector2 screenSize) const;
    // Sets the canvas's scale factor for the current screen.
    void Apply();
    // The rule alone: 2^lerp(log2(screen.x/ref.x), log2(screen.y/ref.y), match).
    static float MatchScale(Vector2 screen, Vector2 reference, float match);

    template <class F>
    static void Reflect(F& f) {
        f.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
        f.Field("referenceResolution", &CanvasScaler::referenceResolution);
        f.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
        f.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
        f.Field("scaleFactor", &CanvasScaler::scaleFactor);
        f.Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
        f.Field("physicalDpi", &CanvasScaler::physicalDpi);
    }
};

// Fades and locks a subtree: alpha multiplies every graphic below it;
// interactable and blocksRaycasts switch off the controls and hit tests below.
class CanvasGroup final : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the walk up: groups above this one no longer apply.
    bool ignoreParentGroups = false;

    std::string TypeName() const override { return "CanvasGroup"; }
    bool WantsUpdates() const override { return false; }

    // The combined effect of every group at or above the object.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect Of(const GameObject* g);

    template <class F>
    static void Reflect(F& f) {
        f.Field("alpha", &CanvasGroup::alpha);
        f.Field("interactable", &CanvasGroup::interactable);
        f.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
        f.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }
};

}  // namespace engine
