/*
 * Keeps root canvases fitted to the screen and finds the canvas or canvas groups that govern an
 * object. An enabled canvas joins its scene's list, and FitAll walks that list. Each fit first
 * asks an enabled scaler on the same object for the scale, then writes the canvas's rect transform
 * from screen size and scale. The lookups walk the parent chain afresh on each call, so
 * reparenting or switching a canvas off shows in the next answer.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"

namespace engine {

namespace {
// The limit is on the squared distance, so points less than 0.0001 apart count as equal.
bool Near(Vector3 a, Vector3 b) {
    return (a - b).sqrMagnitude() < 1e-8f;
}
bool Near2(Vector2 a, Vector2 b) {
    return (a - b).sqrMagnitude() < 1e-8f;
}
}  // namespace

// ---- Canvas ----------------------------------------------------------------------

Canvas::~Canvas() {
    // Takes the canvas off the scene's list, which holds raw pointers. If it was already disabled,
    // listedIn_ is null and this does nothing.
    OnDisable();
}

void Canvas::Awake() {
    RectTransform::Ensure(gameObject());
}

void Canvas::OnEnable() {
    // Input and drawing start with the first canvas, whoever registered the types.
    EventSystem::Install();
    InstallUIDrawListProvider();
    // The scene is remembered so that OnDisable removes the canvas from the same list it was added
    // to.
    if ((listedIn_ = gameObject()->scene())) listedIn_->canvases().Add(this);
    if (auto* s = GetComponent<CanvasScaler>(); s && s->isActiveAndEnabled()) s->Apply();
    FitToScreen();
}

void Canvas::OnDisable() {
    if (listedIn_) listedIn_->canvases().Remove(this);
    listedIn_ = nullptr;
}

const std::vector<Canvas*>& Canvas::allCanvases() {
    return Scene::Current().canvases().items();
}

// Disabled canvases are passed over, so an object under one belongs to the next enabled canvas
// further up. A null object gives nullptr.
Canvas* Canvas::Of(const GameObject* g) {
    // Runs for every canvas every frame: no lists built on the way up.
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
        if (Canvas* c = t->gameObject()->FindComponent<Canvas>([](Canvas* c) { return c->enabled(); }))
            return c;
    return nullptr;
}

float Canvas::scaleFactor() const {
    return scaleFactor_;
}

void Canvas::set_scaleFactor(float f) {
    // Written as !(f > 0) so that NaN is refused along with zero and negatives; FitToScreen
    // divides by this value.
    if (!(f > 0) || !std::isfinite(f)) return;
    if (f == scaleFactor_) return;
    scaleFactor_ = f;
    // On a root screen-space canvas with an enabled scaler, this fit puts the scaler's own value
    // back over f.
    FitToScreen();
}

// Only enabled canvases above count, so a nested canvas becomes a root while its ancestors'
// canvases are off. The render mode plays no part.
bool Canvas::isRootCanvas() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return !p || !Of(p->gameObject());
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    for (;;) {
        Transform* p = c->transform() ? c->transform()->parent() : nullptr;
        Canvas* up = p ? Of(p->gameObject()) : nullptr;
        if (!up) return const_cast<Canvas*>(c);
        c = up;
    }
}

Canvas* Canvas::sortingCanvas() const {
    // A canvas that is not a root has a parent with an enabled canvas at or above it, so neither
    // pointer in the step up is null.
    const Canvas* c = this;
    while (!c->isRootCanvas() && !c->overrideSorting) c = Of(c->transform()->parent()->gameObject());
    return const_cast<Canvas*>(c);
}

int Canvas::renderOrder() const {
    return sortingCanvas()->sortingOrder;
}

RectTransform* Canvas::rectTransform() const {
    return RectTransform::Of(gameObject());
}

void Canvas::FitAll() {
    // Walks a copy, so a canvas joining or leaving the list during a fit does not upset the loop.
    for (Canvas* c : std::vector<Canvas*>(allCanvases()))
        if (c->isActiveAndEnabled()) c->FitToScreen();
}

void Canvas::FitToScreen() {
    // Nested and world-space canvases keep the transform they were given.
    if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // The canvas fills the screen's column (the whole screen unless it is narrowed).
    const float w = static_cast<float>(Screen::columnWidth()), h = static_cast<float>(Screen::height());
    const float x = static_cast<float>(Screen::columnX());
    // The scaler follows the screen as it is now.
    if (CanvasScaler* sc =
            gameObject()->FindComponent<CanvasScaler>([](CanvasScaler* sc) { return sc->enabled(); })) {
        float f = sc->ComputeScale({w, h});
        // An unusable result leaves the previous scale in place.
        if (f > 0 && std::isfinite(f)) scaleFactor_ = f;
    }
    const float s = scaleFactor_;
    // Only what differs is written, so an unchanged screen leaves versions alone.
    if (!Near2(rt->anchorMin(), Vector2::zero())) rt->set_anchorMin(Vector2::zero());
    if (!Near2(rt->anchorMax(), Vector2::zero())) rt->set_anchorMax(Vector2::zero());
    if (!Near2(rt->pivot(), {0.5f, 0.5f})) rt->set_pivot({0.5f, 0.5f});
    // With both anchors on one point the size delta is the size itself. A 540 x 960 column at
    // scale 0.5 gives a canvas of 1080 x 1920 units, which the local scale below brings back to
    // 540 x 960 pixels.
    if (!Near2(rt->sizeDelta(), {w / s, h / s})) rt->set_sizeDelta({w / s, h / s});
    if (!(rt->localRotation() == Quaternion::identity())) rt->set_localRotation(Quaternion::identity());
    if (!Near(rt->localScale(), {s, s, s})) rt->set_localScale({s, s, s});
    // The pivot is the middle, so the position is the column's centre: (270, 480) for a 540 x 960
    // column starting at x 0.
    if (!Near(rt->position(), {x + w * 0.5f, h * 0.5f, 0})) rt->set_position({x + w * 0.5f, h * 0.5f, 0});
}

// ---- CanvasScaler -----------------------------------------------------------------

float CanvasScaler::MatchScale(Vector2 screen, Vector2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    // Blending logarithms treats halving and doubling alike. For a 540 x 1920 screen, a 1080 x
    // 1920 reference and match 0.5, lw is -1 and lh is 0, so the scale is 2^-0.5, about 0.71.
    float lw = std::log2(screen.x / reference.x);
    float lh = std::log2(screen.y / reference.y);
    return std::exp2(Mathf::Lerp(lw, lh, match));
}

float CanvasScaler::ComputeScale(Vector2 screen) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor > 0 ? scaleFactor : 1;
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = Screen::dpi();
            // A 192 dpi screen with physicalDpi 96 gives scale 2; an unknown dpi of zero or less
            // gives 1.
            return physicalDpi > 0 && dpi > 0 ? dpi / physicalDpi : 1;
        }
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // The smaller ratio leaves the canvas at least as large as the reference both ways. A
            // 1080 x 1080 screen against 1080 x 1920 gives 0.5625, a canvas of 1920 x 1920 units.
            return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
        case ScreenMatchMode::Shrink:
            // The larger ratio keeps the canvas within the reference both ways: the same screen
            // gives 1, a canvas of 1080 x 1080 units.
            return std::max(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    return MatchScale(screen, referenceResolution, matchWidthOrHeight);
}

void CanvasScaler::Apply() {
    Canvas* c = GetComponent<Canvas>();
    if (!c || !c->isRootCanvas() || c->renderMode == RenderMode::WorldSpace) return;
    c->set_scaleFactor(
        ComputeScale({static_cast<float>(Screen::columnWidth()), static_cast<float>(Screen::height())}));
}

// ---- CanvasGroup ------------------------------------------------------------------

CanvasGroup::Effect CanvasGroup::Of(const GameObject* g) {
    Effect e;
    // Alphas multiply and the switches are ANDed, so two nested groups at 0.5 give 0.25, and one
    // locked group locks everything below it.
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* cg : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            e.alpha *= Mathf::Clamp01(cg->alpha);
            e.interactable = e.interactable && cg->interactable;
            e.blocksRaycasts = e.blocksRaycasts && cg->blocksRaycasts;
            if (cg->ignoreParentGroups) stop = true;
        }
        // Checked after the inner loop, so every enabled group on the stopping object still
        // counts, whatever their order.
        if (stop) break;
    }
    return e;
}

}  // namespace engine
