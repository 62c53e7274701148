#pragma once
// Preset tween sequences for UI bits and effects: a pop-in/pop-out bar, a
// rising fading tip text, the message bounce and endless breathing loops.
// Each preset returns the sequence it built, which plays at once.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// What the presets and the tween components act on besides the transform.
struct TweenTargets {
    // The object's UI rectangle: its transform when that is a RectTransform.
    static engine::RectTransform* FindRect(engine::Transform* t);
    // The object's text, or nullptr.
    static engine::Text* FindText(engine::Transform* t);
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
    static engine::Sequence PlayBreatheColor(engine::Graphic* spriteRenderer, engine::Color alphaOrgin,
                                             engine::Color alphaAim, float timeAim, float timeOrgin,
                                             engine::TweenId ID);
    // The alpha of "_TintColor" on the renderer's own material (its instance,
    // so a shared material is left alone) to alphaAim, then to alphaOrgin; id
    // ID; endless. Killing it puts the tint back to its colour with alpha 0.5.
    // No sequence (and a log line) when the material has no "_TintColor".
    static engine::Sequence PlayBreatheAlpha(engine::Renderer* trailRenderer, float alphaOrgin,
                                             float alphaAim, float timeAim, float timeOrgin,
                                             engine::TweenId ID);
    // Scale to bigFactor over timeAim, then to smallFactor over timeOrgin; id ID.
    static engine::Sequence PlayScaleBigSmall(engine::Transform* transform, float bigFactor,
                                              float smallFactor, float timeAim, float timeOrgin,
                                              engine::TweenId ID);
};
