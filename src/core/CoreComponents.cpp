/*
 * Registers the core component types with the engine's type registry under fixed string names.
 * Call it before anything looks these components up by name.
 */
#include "core/CoreComponents.h"

#include "core/AudioMgr.h"
#include "core/CDMgr.h"
#include "core/Camera3DBG.h"
#include "core/Event_OnPointerEvent.h"
#include "core/Event_OnTriggerEnter.h"
#include "core/FullScreenWorldCanvas.h"
#include "core/GameBgControl.h"
#include "core/GameTweenBase.h"
#include "core/JoysticksPanel.h"
#include "core/PlayerCamera.h"
#include "core/RotaSelf.h"
#include "core/Rotate.h"
#include "core/Timer.h"
#include "engine/Reflection.h"

void RegisterCoreComponents() {
    // The flag lasts for the whole process and is not reset with a runtime. It is set before the
    // registrations and has no lock around it.
    static bool done = false;
    if (done) return;
    done = true;
    engine::TypeRegistry::Register<DoMove>("DoMove");
    engine::TypeRegistry::Register<DoRotation>("DoRotation");
    engine::TypeRegistry::Register<DoScale>("DoScale");
    engine::TypeRegistry::Register<GameBgControl>("GameBgControl");
    engine::TypeRegistry::Register<PlayerCamera>("PlayerCamera");
    engine::TypeRegistry::Register<Camera3DBG>("Camera3DBG");
    engine::TypeRegistry::Register<FullScreenWorldCanvas>("FullScreenWorldCanvas");
    engine::TypeRegistry::Register<RotaSelf>("RotaSelf");
    engine::TypeRegistry::Register<Rotate>("Rotate");
    engine::TypeRegistry::Register<JoysticksPanel>("JoysticksPanel");
    engine::TypeRegistry::Register<Event_OnPointerEvent>("Event_OnPointerEvent");
    engine::TypeRegistry::Register<Event_OnTriggerEnter>("Event_OnTriggerEnter");
    // Registered without its enclosing scope, as are the namespaced types below. Each string is
    // the lookup key, so renaming a class must leave its string unchanged wherever stored data
    // uses it.
    engine::TypeRegistry::Register<TimerCountDown::TimerManager>("TimerManager");
    engine::TypeRegistry::Register<KwBasic::Common::CDMgr>("CDMgr");
    engine::TypeRegistry::Register<KwBasic::Common::AudioMgr>("AudioMgr");
}
