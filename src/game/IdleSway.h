#pragma once
// The competitor's idle animation in the hall: its face bobs gently. Play
// switches it off, which puts the face back where it was.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Transform.h"

class IdleSway : public engine::Component {
  public:
    engine::Ref<engine::Transform> target;  // set in the template
    float amplitude = 0.06f;                // world units up and down
    float period = 1.6f;                    // seconds per bob

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("target", &IdleSway::target);
        f.Field("amplitude", &IdleSway::amplitude);
        f.Field("period", &IdleSway::period);
    }

  private:
    engine::Vector3 base_;
    float phase_ = 0;
};
