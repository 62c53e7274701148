#pragma once
// The more-games list scrolls on its own and turns back at either end.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/ScrollRect.h"

class MoveMoregame : public engine::Component {
  public:
    engine::Ref<engine::ScrollRect> m_scroll;  // found among the children when created
    float movespeed = 60;
    engine::Vector2 _speed{};

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnValueChanged(engine::Vector2 position);

    template <class F>
    static void Reflect(F& f) {
        f.Field("movespeed", &MoveMoregame::movespeed);
    }
};
