#pragma once
// Coins that pop up, drift, fly to the gold counter and bump it: the hall's
// reward for a finished match. The coin template is the image on the first
// child of this component's object; the coins rise to this object's height.
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"

class MoveGold : public engine::Component {
  public:
    static constexpr float kLaunchGap = 0.08f;
    static constexpr float kRiseSeconds = 0.7f;
    static constexpr float kFlySeconds = 1.0f;
    static constexpr float kBumpSeconds = 0.05f;
    static constexpr float kBumpScale = 1.3f;

    engine::AnimationCurve curve;  // ease of the rise
    engine::Ref<engine::Image> item;
    engine::Vector3 oldPos;
    engine::Vector3 moveTarget;
    engine::Ref<engine::Transform> gold;
    std::vector<engine::Ref<engine::Image>> images;

    void Awake() override;
    bool WantsUpdates() const override { return false; }

    // Launches num coins at target, kLaunchGap apart; 0 launches nothing.
    void Init(int num, engine::Transform* target);

    template <class F>
    static void Reflect(F& f) {
        f.Field("curve", &MoveGold::curve);
    }

  private:
    engine::Routine Launch(std::vector<engine::Ref<engine::Image>> coins);
    void Fly(engine::Image* coin);
};
