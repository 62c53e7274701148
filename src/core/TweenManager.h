#pragma once
// Preset tween sequences for UI bits and effects: a pop-in/pop-out bar, a
// rising fading tip text, the message bounce and endless breathing loops.
// Each preset returns the sequence it built, which plays at once.
//
// The presets and the tween components reach UI rectangles, graphics and
// materials through the small interfaces below, so the UI toolkit and the
// renderers plug in by implementing them (or by installing finders).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/Tween.h"

// A UI rectangle: its position relative to its anchors.
class ITweenRect {
  public:
    virtual ~ITweenRect() = default;
    virtual engine::Vector3 anchoredPosition3D() const = 0;
    virtual void set_anchoredPosition3D(engine::Vector3 p) = 0;
};

// The colour of a graphic: an image, a text, a sprite renderer.
class ITweenColor {
  public:
    virtual ~ITweenColor() = default;
    virtual engine::Color color() const = 0;
    virtual void set_color(engine::Color c) = 0;
};

// A renderer's own material, with named colour properties ("_TintColor").
class ITweenMaterial {
  public:
    virtual ~ITweenMaterial() = default;
    virtual bool HasProperty(const std::string& name) const = 0;
    virtual engine::Color GetColor(const std::string& name) const = 0;
    virtual void SetColor(const std::string& name, engine::Color c) = 0;
};

// Where an object's rectangle and graphic are found. By default: the first
// component of the object (its transform included) that implements the
// interface. The UI toolkit may install finders for its own types. Tweens
// look the rectangle or graphic up again on every access and never keep the
// pointer, so a finder may return a view that stays valid only until its
// next call.
struct TweenTargets {
    using RectFinder = std::function<ITweenRect*(engine::Transform*)>;
    using GraphicFinder = std::function<ITweenColor*(engine::Transform*)>;
    static RectFinder rectFinder;        // empty: the default search
    static GraphicFinder graphicFinder;  // empty: the default search

    static ITweenRect* FindRect(engine::Transform* t);
    static ITweenColor* FindGraphic(engine::Transform* t);
};

class TweenManager {
  public:
    TweenManager() = delete;

    // The log channel of the presets' complaints.
    static constexpr uint32_t kLogKey = 2147483648u;

    // Local scale (1, 0, 1) at once; y-scale to 1 over `time`; after `stayTime`,
    // y-scale to 0 over `time`.
    static engine::Sequence PlayKillInfoAnim(engine::Transform* transform, float time, float stayTime);
    // Anchored y up 50 at once, then up 100 more over `time`; alongside it (not
    // in the sequence) the element's text fades to alpha 0 over `time`.
    static engine::Sequence PlayTipTextAnim(engine::Transform* transform, float time);
    // Uniform scale 1.5 (0.1 s), 0.4 (0.3 s), 1 (0.8 s), then the callback.
    static engine::Sequence PlayTipTextAnimTwo(engine::Transform* transform, std::function<void()> callback);
    // Scale to bigFactor, then to smallFactor, `time` each. Id: the transform's
    // instance id. With isLoop it starts again each time it completes, until
    // the tweens of that id are killed.
    static engine::Sequence PlayBreatheAnim(engine::Transform* transform, float bigFactor, float smallFactor,
                                            float time, bool isLoop);
    static engine::Sequence PlayBreatheAnim(engine::Transform* transform, float bigFactor, float bTime,
                                            float smallFactor, float sTime, bool isLoop);
    // Colour to alphaAim, then back to alphaOrgin; id ID; endless.
    static engine::Sequence PlayBreatheColor(ITweenColor* spriteRenderer, engine::Color alphaOrgin,
                                             engine::Color alphaAim, float timeAim, float timeOrgin,
                                             engine::TweenId ID);
    // The alpha of the material's "_TintColor" to alphaAim, then to alphaOrgin;
    // id ID; endless. Killing it puts the tint back to its colour with alpha
    // 0.5. No sequence (and a log line) when the material has no "_TintColor".
    static engine::Sequence PlayBreatheAlpha(ITweenMaterial* trailRenderer, float alphaOrgin, float alphaAim,
                                             float timeAim, float timeOrgin, engine::TweenId ID);
    // Scale to bigFactor over timeAim, then to smallFactor over timeOrgin; id ID.
    static engine::Sequence PlayScaleBigSmall(engine::Transform* transform, float bigFactor,
                                              float smallFactor, float timeAim, float timeOrgin,
                                              engine::TweenId ID);
};
