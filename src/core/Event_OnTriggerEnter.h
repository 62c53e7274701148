#pragma once
// Relays the physics trigger notifications of this object to plain callback
// fields that code can attach at run time: a 2D trigger contact that begins,
// and 3D contacts that begin, last (once per physics step) and end. Unset
// callbacks are skipped; all four are cleared when the component goes.
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"

class Event_OnTriggerEnter : public engine::Component,
                             public engine::ITriggerEnter2D,
                             public engine::ITriggerEnter3D,
                             public engine::ITriggerStay3D,
                             public engine::ITriggerExit3D {
  public:
    engine::Delegate<void(engine::Collider2D*)> OnTriggerEnter2DEvent;
    engine::Delegate<void(engine::Collider*)> OnTriggerEnterEvent;
    engine::Delegate<void(engine::Collider*)> OnTriggerStayEvent;
    engine::Delegate<void(engine::Collider*)> OnTriggerExitEvent;

    // The relay already on the object, or a new one; nullptr for no object.
    static Event_OnTriggerEnter* Add(engine::GameObject* go);

    bool WantsUpdates() const override { return false; }
    void OnDestroy() override;

    void OnTriggerEnter2D(engine::Collider2D* other) override { OnTriggerEnter2DEvent.Invoke(other); }
    void OnTriggerEnter(engine::Collider* other) override { OnTriggerEnterEvent.Invoke(other); }
    void OnTriggerStay(engine::Collider* other) override { OnTriggerStayEvent.Invoke(other); }
    void OnTriggerExit(engine::Collider* other) override { OnTriggerExitEvent.Invoke(other); }
};
