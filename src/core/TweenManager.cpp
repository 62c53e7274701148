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

TweenTargets::RectFinder TweenTargets::rectFinder;
TweenTargets::GraphicFinder TweenTargets::graphicFinder;

ITweenRect* TweenTargets::FindRect(Transform* t) {
    if (!t || !t->IsAlive()) return nullptr;
    if (rectFinder) return rectFinder(t);
    return t->gameObject() ? t->gameObject()->GetComponent<ITweenRect>() : nullptr;
}

ITweenColor* TweenTargets::FindGraphic(Transform* t) {
    if (!t || !t->IsAlive()) return nullptr;
    if (graphicFinder) return graphicFinder(t);
    return t->gameObject() ? t->gameObject()->GetComponent<ITweenColor>() : nullptr;
}

namespace {
const std::string kTint = "_TintColor";

// The anchored y of the object's rectangle, found afresh on each access.
engine::Tween AnchorY(Transform* owner, float y, float duration) {
    engine::Ref<Transform> t(owner);
    return engine::To(
               [t] {
                   ITweenRect* r = TweenTargets::FindRect(t.get());
                   return r ? r->anchoredPosition3D().y : 0.0f;
               },
               [t](float v) {
                   if (ITweenRect* r = TweenTargets::FindRect(t.get())) {
                       Vector3 p = r->anchoredPosition3D();
                       p.y = v;
                       r->set_anchoredPosition3D(p);
                   }
               },
               y, duration)
        .SetTarget(owner)
        .SetSnapping(false);
}

// The alpha of the object's graphic, found afresh on each access. Its target is
// the graphic when that is an engine object, so killing by it works.
engine::Tween GraphicAlpha(Transform* owner, ITweenColor* graphic, float alpha, float duration) {
    engine::Ref<Transform> t(owner);
    engine::Tween tw = engine::To(
        [t] {
            ITweenColor* g = TweenTargets::FindGraphic(t.get());
            return g ? g->color().a : 0.0f;
        },
        [t](float a) {
            if (ITweenColor* g = TweenTargets::FindGraphic(t.get())) {
                Color c = g->color();
                c.a = a;
                g->set_color(c);
            }
        },
        alpha, duration);
    if (auto* asObject = dynamic_cast<const engine::Object*>(graphic))
        tw.SetTarget(asObject);
    else
        tw.SetTarget(owner);
    return tw;
}

engine::Tween TintAlpha(ITweenMaterial* material, float alpha, float duration) {
    return engine::To([material] { return material->GetColor(kTint).a; },
                      [material](float a) {
                          Color c = material->GetColor(kTint);
                          c.a = a;
                          material->SetColor(kTint, c);
                      },
                      alpha, duration)
        .SetTarget(material);
}
}  // namespace

Sequence TweenManager::PlayKillInfoAnim(Transform* transform, float time, float stayTime) {
    if (!transform) return {};
    transform->set_localScale({1, 0, 1});
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOScaleY(transform, 1, time));
    s.Append(engine::DOScaleY(transform, 0, time).SetDelay(stayTime));
    s.SetTarget(transform);
    return s;
}

Sequence TweenManager::PlayTipTextAnim(Transform* transform, float time) {
    if (!transform) return {};
    ITweenRect* rect = TweenTargets::FindRect(transform);
    if (!rect) {
        Tracelet::LogError("No RectTransform", kLogKey);
        return {};
    }
    float raised = rect->anchoredPosition3D().y + 50;
    Sequence s = engine::Tweens::Sequence();
    s.Append(AnchorY(transform, raised, 0));
    s.Append(AnchorY(transform, raised + 100, time));
    s.SetTarget(transform);
    if (ITweenColor* text = TweenTargets::FindGraphic(transform)) GraphicAlpha(transform, text, 0, time);
    return s;
}

Sequence TweenManager::PlayTipTextAnimTwo(Transform* transform, std::function<void()> callback) {
    if (!transform) return {};
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOScale(transform, 1.5f, 0.1f));
    s.Append(engine::DOScale(transform, 0.4f, 0.3f));
    s.Append(engine::DOScale(transform, 1.0f, 0.8f));
    if (callback) s.AppendCallback(std::move(callback));
    s.SetTarget(transform);
    return s;
}

Sequence TweenManager::PlayBreatheAnim(Transform* transform, float bigFactor, float smallFactor, float time,
                                       bool isLoop) {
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
        engine::Ref<Transform> ref(transform);
        s.OnComplete([ref, bigFactor, bTime, smallFactor, sTime] {
            if (Transform* t = ref.get()) PlayBreatheAnim(t, bigFactor, bTime, smallFactor, sTime, true);
        });
    }
    return s;
}

Sequence TweenManager::PlayBreatheColor(ITweenColor* spriteRenderer, Color alphaOrgin, Color alphaAim,
                                        float timeAim, float timeOrgin, engine::TweenId ID) {
    if (!spriteRenderer) return {};
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOColor(spriteRenderer, alphaAim, timeAim));
    s.Append(engine::DOColor(spriteRenderer, alphaOrgin, timeOrgin));
    s.SetId(ID);
    s.SetTarget(spriteRenderer);
    // Completion only comes while the renderer is alive: a destroyed one stops the sequence.
    s.OnComplete([spriteRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID] {
        PlayBreatheColor(spriteRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID);
    });
    return s;
}

Sequence TweenManager::PlayBreatheAlpha(ITweenMaterial* trailRenderer, float alphaOrgin, float alphaAim,
                                        float timeAim, float timeOrgin, engine::TweenId ID) {
    if (!trailRenderer) return {};
    if (!trailRenderer->HasProperty(kTint)) {
        Tracelet::LogError("No _TintColor", kLogKey);
        return {};
    }
    Color restore = trailRenderer->GetColor(kTint);
    restore.a = 0.5f;
    Sequence s = engine::Tweens::Sequence();
    s.Append(TintAlpha(trailRenderer, alphaAim, timeAim));
    s.Append(TintAlpha(trailRenderer, alphaOrgin, timeOrgin));
    s.SetId(ID);
    s.SetTarget(trailRenderer);
    // A finished cycle hands over to the next one; only a kill before the end
    // (the caller stopping it) puts the tint back.
    auto finished = std::make_shared<bool>(false);
    s.OnComplete([finished, trailRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID] {
        *finished = true;
        PlayBreatheAlpha(trailRenderer, alphaOrgin, alphaAim, timeAim, timeOrgin, ID);
    });
    s.OnKill([finished, trailRenderer, restore] {
        if (!*finished) trailRenderer->SetColor(kTint, restore);
    });
    return s;
}

Sequence TweenManager::PlayScaleBigSmall(Transform* transform, float bigFactor, float smallFactor,
                                         float timeAim, float timeOrgin, engine::TweenId ID) {
    if (!transform) return {};
    Sequence s = engine::Tweens::Sequence();
    s.Append(engine::DOScale(transform, Vector3::one() * bigFactor, timeAim));
    s.Append(engine::DOScale(transform, Vector3::one() * smallFactor, timeOrgin));
    s.SetId(std::move(ID));
    s.SetTarget(transform);
    return s;
}
