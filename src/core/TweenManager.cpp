/*
 * Builds ready-made UI and renderer animations as tween sequences. Each method returns an empty
 * Sequence for a null object; otherwise it appends its steps in playing order and makes the object
 * the sequence's target. The looping ones repeat by starting a fresh sequence from OnComplete, so
 * the returned handle stands for the first cycle only, while later cycles carry the same id and
 * target.
 */
#include "core/TweenManager.h"

#include <memory>
#include <utility>

#include "core/Tracelet.h"
#include "engine/GameObject.h"
#include "engine/TweenShortcuts.h"

using engine::Color;
using engine::Sequence;
using engine::Transform;
using engine::Vector3;

engine::RectTransform* TweenTargets::FindRect(Transform* t) {
    if (!t || !t->IsAlive()) return nullptr;
    // Gives null for a plain Transform, which callers must check.
    return dynamic_cast<engine::RectTransform*>(t);
}

engine::Text* TweenTargets::FindText(Transform* t) {
    if (!t || !t->IsAlive() || !t->gameObject()) return nullptr;
    return t->gameObject()->GetComponent<engine::Text>();
}

namespace {
const std::string kTint = "_TintColor";

// The anchored y of a UI rectangle (the library has no shortcut for it).
engine::Tween AnchorY(engine::RectTransform* rect, float y, float duration) {
    // Both closures hold a Ref, so once the rectangle is destroyed the getter yields 0 and the
    // setter does nothing.
    engine::Ref<engine::RectTransform> r(rect);
    return engine::To([r] { return r ? r->anchoredPosition().y : 0.0f; },
                      [r](float v) {
                          if (engine::RectTransform* rt = r.get()) {
                              Vector3 p = rt->anchoredPosition3D();
                              p.y = v;
                              rt->set_anchoredPosition3D(p);
                          }
                      },
                      y, duration)
        .SetTarget(rect)
        .SetSnapping(false);
}

// The alpha of "_TintColor" on a renderer's material; the renderer is the
// target, so the tween stops with it.
engine::Tween TintAlpha(engine::Renderer* renderer, std::shared_ptr<engine::Material> material, float alpha,
                        float duration) {
    // The closures share ownership of the material, so it stays valid for as long as the tween
    // keeps them.
    return engine::To([material] { return material->GetColor(kTint).a; },
                      [material](float a) {
                          // The colour is read again at each step, so changes made elsewhere to
                          // red, green or blue are kept.
                          Color c = material->GetColor(kTint);
                          c.a = a;
                          material->SetColor(kTint, c);
                      },
                      alpha, duration)
        .SetTarget(renderer);
}
}  // namespace

Sequence TweenManager::PlayKillInfoAnim(Transform* transform, float time, float stayTime) {
    if (!transform) return {};
    // Flattened first, so the opening step has a height of 0 to grow from; x and z are forced to
    // 1.
    transform->set_localScale({1, 0, 1});
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOScaleY(transform, 1, time));
    // The delay is the time spent fully open: with time 0.2 and stayTime 2, it opens by 0.2,
    // starts closing at 2.2 and ends at 2.4.
    s.Append(engine::DOScaleY(transform, 0, time).SetDelay(stayTime));
    s.SetTarget(transform);
    return s;
}

Sequence TweenManager::PlayTipTextAnim(Transform* transform, float time) {
    if (!transform) return {};
    engine::RectTransform* rect = TweenTargets::FindRect(transform);
    if (!rect) {
        Tracelet::LogError("No RectTransform", kLogKey);
        return {};
    }
    // Both targets are fixed here from the starting height: from y 100 the text jumps to 150 with
    // a zero-length step, then rises to 250 over time.
    float raised = rect->anchoredPosition().y + 50;
    Sequence s = engine::Tweens::Sequence();
    s.Append(AnchorY(rect, raised, 0));
    s.Append(AnchorY(rect, raised + 100, time));
    s.SetTarget(transform);
    // The fade is started beside the sequence and not appended, so it runs during the rise; the
    // returned handle covers the movement only.
    if (engine::Text* text = TweenTargets::FindText(transform)) engine::DOFade(text, 0, time);
    return s;
}

Sequence TweenManager::PlayTipTextAnimTwo(Transform* transform, std::function<void()> callback) {
    if (!transform) return {};
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOScale(transform, 1.5f, 0.1f));
    s.Append(engine::DOScale(transform, 0.4f, 0.3f));
    s.Append(engine::DOScale(transform, 1.0f, 0.8f));
    // Runs after the three steps, 0.1 + 0.3 + 0.8 = 1.2 seconds in. An empty function is left out,
    // since calling one throws.
    if (callback) s.AppendCallback(std::move(callback));
    s.SetTarget(transform);
    return s;
}

Sequence TweenManager::PlayBreatheAnim(Transform* transform, float bigFactor, float smallFactor, float time,
                                       bool isLoop) {
    // The order changes here: the longer overload takes each factor followed by its own duration,
    // and both get the same time.
    return PlayBreatheAnim(transform, bigFactor, time, smallFactor, time, isLoop);
}

Sequence TweenManager::PlayBreatheAnim(Transform* transform, float bigFactor, float bTime, float smallFactor,
                                       float sTime, bool isLoop) {
    if (!transform) return {};
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOScale(transform, Vector3::one() * bigFactor, bTime));
    s.Append(engine::DOScale(transform, Vector3::one() * smallFactor, sTime));
    s.SetId(transform->GetInstanceID());
    s.SetTarget(transform);
    if (isLoop) {
        // Held as a Ref because the transform may be gone when the cycle completes; the loop then
        // ends.
        engine::Ref<Transform> ref(transform);
        s.OnComplete([ref, bigFactor, bTime, smallFactor, sTime] {
            if (Transform* t = ref.get()) PlayBreatheAnim(t, bigFactor, bTime, smallFactor, sTime, true);
        });
    }
    return s;
}

// Goes to alphaAim first and then back to alphaOrgin, so the graphic should start at alphaOrgin to
// avoid a jump in the rhythm of the first cycle. It repeats until stopped, and ID is passed on to
// each new cycle.
Sequence TweenManager::PlayBreatheColor(engine::Graphic* spriteRenderer, Color alphaOrgin, Color alphaAim,
                                        float timeAim, float timeOrgin, engine::TweenId ID) {
    if (!spriteRenderer) return {};
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOColor(spriteRenderer, alphaAim, timeAim));
    s.Append(engine::DOColor(spriteRenderer, alphaOrgin, timeOrgin));
    s.SetId(ID);
    s.SetTarget(spriteRenderer);
    // Completion only comes while the graphic is alive: a destroyed one stops the sequence.
    s.OnComplete([spriteRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID] {
        PlayBreatheColor(spriteRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID);
    });
    return s;
}

Sequence TweenManager::PlayBreatheAlpha(engine::Renderer* trailRenderer, float alphaOrgin, float alphaAim,
                                        float timeAim, float timeOrgin, engine::TweenId ID) {
    if (!trailRenderer) return {};
    std::shared_ptr<engine::Material> material = trailRenderer->material();
    // Checked before the tint is read, as the closures and the restore step all rely on the
    // property being there.
    if (!material || !material->HasProperty(kTint)) {
        Tracelet::LogError("No _TintColor", kLogKey);
        return {};
    }
    // Keeps the current red, green and blue but sets alpha to a fixed 0.5, so a stopped animation
    // ends at half alpha whatever it began with.
    Color restore = material->GetColor(kTint);
    restore.a = 0.5f;
    Sequence s = engine::Tweens::Sequence();
    s.Append(TintAlpha(trailRenderer, material, alphaAim, timeAim));
    s.Append(TintAlpha(trailRenderer, material, alphaOrgin, timeOrgin));
    s.SetId(ID);
    s.SetTarget(trailRenderer);
    // A finished cycle hands over to the next one; only a kill before the end
    // (the caller stopping it) puts the tint back.
    auto finished = std::make_shared<bool>(false);
    s.OnComplete([finished, trailRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID] {
        *finished = true;
        PlayBreatheAlpha(trailRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID);
    });
    // Both closures share one heap flag, because they run after this method has returned and each
    // would otherwise hold its own copy.
    s.OnKill([finished, material, restore] {
        if (!*finished) material->SetColor(kTint, restore);
    });
    return s;
}

Sequence TweenManager::PlayScaleBigSmall(Transform* transform, float bigFactor, float smallFactor,
                                         float timeAim, float timeOrgin, engine::TweenId ID) {
    if (!transform) return {};
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOScale(transform, Vector3::one() * bigFactor, timeAim));
    s.Append(engine::DOScale(transform, Vector3::one() * smallFactor, timeOrgin));
    // Moved because this is the last use: the sequence plays once, ends at smallFactor and has no
    // next cycle to pass the id to.
    s.SetId(std::move(ID));
    s.SetTarget(transform);
    return s;
}
