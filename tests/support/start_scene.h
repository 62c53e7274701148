// The game's real start scene, built in the test's runtime (a fresh one:
// see runtime_test.h).
#pragma once

#include "app/StartScene.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "game/GameMain.h"
#include "support/runtime_test.h"

inline GameMain* FreshStartScene() {
    return BuildStartScene();
}
