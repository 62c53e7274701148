// What the benchmarks of the whole game's frames share: the real start scene
// on a scratch store, drawn offscreen at the window's 540 x 960 unless the
// command line says --headless.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/StartScene.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/Render.h"
#include "game/GameMain.h"

namespace benchgame {

// The start scene as the program builds it, on a fixed clock and seed, with
// its store in a fresh folder `store` under the temporary directory.
inline GameMain* StartScene(const char* store) {
    engine::Time::Reset();
    engine::Time::SetRealClock(false);
    engine::Random::InitState(1);
    engine::Assets::SetRoot(STACKGAME_ASSET_DIR);
    if (std::filesystem::is_directory(std::filesystem::path(STACKGAME_GENERATED_DIR) / "Resources"))
        engine::Assets::AddRoot(STACKGAME_GENERATED_DIR);
    auto dir = std::filesystem::temp_directory_path() / store;
    std::filesystem::remove_all(dir);
    engine::PlayerPrefs::Open(dir.string());
    engine::AudioDevice::Init(true);
    return BuildStartScene();
}

// Takes --headless out of the arguments; without it opens the offscreen
// window. Prints which, and returns whether frames are drawn.
inline bool OpenWindowUnlessHeadless(int& argc, char** argv, const char* bench) {
    bool draw = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--headless") {
            draw = false;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    if (draw) {
        engine::RegisterRenderComponents();
        engine::WindowOptions o;
        o.offscreen = true;
        std::string error;
        if (!engine::Window::Open(o, error)) {
            std::fprintf(stderr, "%s: no offscreen renderer (%s); frames are not drawn\n", bench,
                         error.c_str());
            draw = false;
        }
    }
    std::printf("%s: frames %s\n", bench, draw ? "drawn offscreen at 540x960" : "not drawn (headless)");
    return draw;
}

// Ends what StartScene and OpenWindowUnlessHeadless began.
inline void Close(bool drawn) {
    engine::Scene::Current().Clear(true);
    if (drawn) engine::Window::Close();
    engine::AudioDevice::Shutdown();
    engine::PlayerPrefs::Close();
}

}  // namespace benchgame
