#pragma once
// Editor-configured tweens on UI elements. DoMove, DoRotation and DoScale build
// their tween when their object is enabled (playing it unless playOnAwake is
// off) and kill it when the object is disabled. They act only on objects with
// a UI rectangle (a RectTransform); elsewhere they build nothing.
#include <functional>
#include <vector>

#include "core/TweenManager.h"
#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Tween.h"
#include "engine/TweenEase.h"

enum class Space { World = 0, Local = 1 };

enum class CurveType {
    None = 0,            // the library's default ease
    TweenCurve = 1,      // the ease in tweenCurve
    AnimationCurve = 2,  // the custom curve in animCurve
};

class GameTweenBase : public engine::Component {
  public:
    float time = 0;   // seconds
    float delay = 0;  // seconds before it starts; 0 for none
    bool playOnAwake = true;
    bool loop = false;
    int loopCount = 1;  // 0 becomes -1 (endless) when looping is applied
    engine::LoopType loopType = engine::LoopType::Restart;
    Space space = Space::Local;
    bool itsLocation = true;  // false: put the object at startValue on every onStart
    engine::Vector3 startValue;
    engine::Vector3 endValue;
    CurveType curveType = CurveType::None;
    engine::Ease tweenCurve = engine::Ease::Unset;
    engine::AnimationCurve animCurve;

    engine::Tween anim;  // the tween this component built and still holds
    engine::Action onStart, onUpdate, onComplete;

    void OnEnable() override;
    void OnDisable() override;

    // Plays the held tween (raising onStart), or builds a new one.
    void Play();
    // Kills the held tween if it is playing, without completing it.
    void Stop();
    // Builds the tween through InitTweener and applies delay, ease, loops and events.
    void SetTweener();
    // Creates the tween and stores it in anim; nothing in the base.
    virtual void InitTweener() {}

    template <class F>
    static void Reflect(F& f) {
        f.Field("time", &GameTweenBase::time);
        f.Field("delay", &GameTweenBase::delay);
        f.Field("playOnAwake", &GameTweenBase::playOnAwake);
        f.Field("loop", &GameTweenBase::loop);
        f.Field("loopCount", &GameTweenBase::loopCount);
        f.Field("loopType", &GameTweenBase::loopType);
        f.Field("space", &GameTweenBase::space);
        f.Field("itsLocation", &GameTweenBase::itsLocation);
        f.Field("startValue", &GameTweenBase::startValue);
        f.Field("endValue", &GameTweenBase::endValue);
        f.Field("curveType", &GameTweenBase::curveType);
        f.Field("tweenCurve", &GameTweenBase::tweenCurve);
        f.Field("animCurve", &GameTweenBase::animCurve);
    }

  protected:
    // The object's UI rectangle, or nullptr.
    engine::RectTransform* Rect() const;
    // Sets the start placement, a listener of onStart that puts the object at
    // startValue with `place`, or removes it when the object starts where it
    // is (itsLocation); there is at most one per component, however often it builds.
    void SetStartPlacement(void (*place)(engine::Transform*, engine::Vector3));

  private:
    char placementToken_ = 0;  // the placement listener's identity in onStart
};

// Moves the object to endValue: the world position (World) or the local one
// (Local). Start placement: anchored position = startValue.
class DoMove : public GameTweenBase {
  public:
    void InitTweener() override;
};

// World: to the Euler angles endValue, the short way round. Local: turns by
// endValue about the object's own axes. Start placement: world rotation =
// Euler(startValue).
class DoRotation : public GameTweenBase {
  public:
    void InitTweener() override;
};

// Scales the object to endValue (space is not used). Start placement: local
// scale = startValue.
class DoScale : public GameTweenBase {
  public:
    void InitTweener() override;
};

struct TweenExtensions {
    // The first tween component on the transform's object, or nullptr.
    static GameTweenBase* GetTween(engine::Transform* transform);
    static std::vector<GameTweenBase*> GetTweens(engine::Transform* transform);
};
