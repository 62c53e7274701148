/*
 * Builds, plays and kills the tween held in anim, with SetTweener as the single path for building.
 * It asks the subclass's InitTweener for the tween, adds the configured settings, then raises
 * onStart, which also carries the start placement. Enabling builds and Play reuses or rebuilds,
 * while Stop, disabling or a handled completion empties anim so that the next Play builds afresh.
 */
#include "core/GameTweenBase.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/TweenShortcuts.h"

using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

// ---- GameTweenBase ------------------------------------------------------------

void GameTweenBase::OnEnable() {
    SetTweener();
    // Building has already raised onStart, so a tween paused here has its object at the start
    // placement; a later Play raises onStart a second time.
    if (anim && !playOnAwake) anim.Pause();
}

void GameTweenBase::OnDisable() {
    if (anim) anim.Kill(false);
    anim = {};
}

void GameTweenBase::Play() {
    if (anim)
        onStart.Invoke();
    else
        SetTweener();
    if (anim) anim.Play();
}

void GameTweenBase::Stop() {
    // A paused tween is kept, so Play can still resume it.
    if (anim && anim.IsPlaying()) {
        anim.Kill(false);
        anim = {};
    }
}

void GameTweenBase::SetTweener() {
    InitTweener();
    if (!anim) return;
    if (delay != 0) anim.SetDelay(delay);
    switch (curveType) {
        case CurveType::TweenCurve:
            anim.SetEase(tweenCurve);
            break;
        case CurveType::AnimationCurve:
            anim.SetEase(animCurve);
            break;
        case CurveType::None:
            break;
    }
    if (loop) {
        // The field itself is overwritten, so later builds also see -1.
        if (loopCount == 0) loopCount = -1;
        anim.SetLoops(loopCount, loopType);
    }
    onStart.Invoke();
    // The tween dies with this component (OnDisable kills it), so the handlers
    // reach a live component; the Ref is belt and braces.
    Ref<GameTweenBase> self(this);
    // Events are hooked only if they have listeners at build time; a first listener added later is
    // not heard until the next build.
    if (!onUpdate.empty())
        anim.OnUpdate([self] {
            if (GameTweenBase* c = self.get()) c->onUpdate.Invoke();
        });
    if (!onComplete.empty())
        anim.OnComplete([self] {
            if (GameTweenBase* c = self.get()) {
                c->onComplete.Invoke();
                c->anim = {};
            }
        });
}

engine::RectTransform* GameTweenBase::Rect() const {
    return TweenTargets::FindRect(transform());
}

void GameTweenBase::SetStartPlacement(void (*place)(Transform*, Vector3)) {
    // Removing first keeps rebuilds from stacking placements. startValue is copied below, so
    // changing it takes effect at the next build.
    onStart.Remove(&placementToken_);
    if (itsLocation) return;
    Ref<Transform> t(transform());
    Vector3 at = startValue;
    onStart.Add(&placementToken_, [t, at, place] {
        if (Transform* tr = t.get()) place(tr, at);
    });
}

// ---- the three components ---------------------------------------------------------

void DoMove::InitTweener() {
    if (!Rect() || (space != Space::World && space != Space::Local)) return;
    // startValue is an anchored position, while endValue is a world or local one, so equal numbers
    // can mean different places.
    SetStartPlacement([](Transform* t, Vector3 at) {
        if (engine::RectTransform* r = TweenTargets::FindRect(t)) r->set_anchoredPosition3D(at);
    });
    anim = space == Space::World ? engine::DOMove(transform(), endValue, time, false)
                                 : engine::DOLocalMove(transform(), endValue, time, false);
}

// With the object at z = 30 and endValue z = 90, World ends at 90 and Local at 120.
void DoRotation::InitTweener() {
    if (!Rect() || (space != Space::World && space != Space::Local)) return;
    SetStartPlacement([](Transform* t, Vector3 at) { t->set_rotation(Quaternion::Euler(at)); });
    anim =
        engine::DORotate(transform(), endValue, time,
                         space == Space::World ? engine::RotateMode::Fast : engine::RotateMode::LocalAxisAdd);
}

void DoScale::InitTweener() {
    if (!Rect()) return;
    SetStartPlacement([](Transform* t, Vector3 at) { t->set_localScale(at); });
    anim = engine::DOScale(transform(), endValue, time);
}

// ---- TweenExtensions ---------------------------------------------------------------

GameTweenBase* TweenExtensions::GetTween(Transform* transform) {
    return transform && transform->gameObject() ? transform->gameObject()->GetComponent<GameTweenBase>()
                                                : nullptr;
}

std::vector<GameTweenBase*> TweenExtensions::GetTweens(Transform* transform) {
    if (!transform || !transform->gameObject()) return {};
    return transform->gameObject()->GetComponents<GameTweenBase>();
}
