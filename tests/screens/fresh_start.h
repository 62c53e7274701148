// The real start scene on a clean slate: nothing left of an earlier test's
// scene, tweens, clock, input, store or loaded assets.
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

inline GameMain* FreshStartScene() {
    engine::Debug::SetConsoleEnabled(false);
    engine::Scene::Current().Clear(true);
    engine::Tweens::Clear();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::DeleteAll();
    UserData::ResetInstance();
    engine::Assets::ClearCache();
    engine::Assets::SetRoot(STACKGAME_ASSET_DIR);
    // The build's textures too: the seat materials name theirs.
    engine::Assets::AddRoot(STACKGAME_GENERATED_DIR);
    return BuildStartScene();
}
