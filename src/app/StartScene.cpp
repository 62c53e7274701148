#include "app/StartScene.h"

#include "core/CDMgr.h"
#include "core/GameBgControl.h"
#include "core/Timer.h"
#include "data/GameConfigs.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "game/GameMain.h"
#include "game/StandIns.h"

using engine::GameObject;

void DefineGameLayers() {
    engine::LayerMask::SetLayerName(8, "3DRay");
    engine::LayerMask::SetLayerName(9, "kuai");
    engine::LayerMask::SetLayerName(10, "movingRang");
}

void RegisterGameComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::TypeRegistry::Register<GameMain>("GameMain");
    engine::TypeRegistry::Register<SceneReflection>("SceneReflection");
    engine::TypeRegistry::Register<GameBgControl>("GameBgControl");
    engine::TypeRegistry::Register<StandInMatch>("StandInMatch");
    engine::TypeRegistry::Register<TimerCountDown::TimerManager>("TimerManager");
    engine::TypeRegistry::Register<KwBasic::Common::CDMgr>("CDMgr");
}

namespace {
template <class T>
std::shared_ptr<T> LoadSceneConfig(const char* path) {
    auto cfg = engine::Assets::Load<T>(path);
    if (!cfg) engine::Debug::LogError(std::string("missing configuration ") + path);
    return cfg;
}
}  // namespace

GameMain* BuildStartScene(const StartSceneOptions& options) {
    DefineGameLayers();
    RegisterConfigRecords();
    RegisterGameComponents();

    GameObject* gameScene = GameObject::Create("GameScene");
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* cameraRoot = GameObject::Create("CameraRoot");
    GameObject* camera = GameObject::Create("Main Camera", cameraRoot->transform());
    camera->tag = "MainCamera";
    camera->transform()->set_localPosition({0, 4, -20});
    GameObject* bg = GameObject::Create("GameBg", gameScene->transform());
    auto* gbc = bg->AddComponent<GameBgControl>();

    auto task = LoadSceneConfig<TaskCfg>("Assets/Resources/Game/Cfg/TaskCfg.asset");
    auto polys = LoadSceneConfig<PolyPathCfg>("Assets/Resources/Game/Cfg/PolyPathCfg.asset");
    auto bricks = LoadSceneConfig<BrickSkinCfg>("Assets/Resources/Game/Cfg/BrickSkinCfg.asset");
    auto ads = LoadSceneConfig<oppoADCfg>("Assets/Resources/Game/Cfg/oppoADCfg.asset");
    if (!task || !polys || !bricks || !ads) return nullptr;

    // The root wakes when it is switched on, after its scene references are set.
    GameObject* root = GameObject::Create("GameMain");
    root->SetActive(false);
    engine::DontDestroyOnLoad(root);
    auto* reflection = root->AddComponent<SceneReflection>();
    reflection->reflectObject.push_back({"Canvas", engine::Ref<GameObject>(canvas)});
    reflection->reflectObject.push_back({"GameScene", engine::Ref<GameObject>(gameScene)});
    reflection->reflectObject.push_back({"MainCamera", engine::Ref<GameObject>(camera)});
    auto* main = root->AddComponent<GameMain>();
    main->sceneReflection = engine::Ref<SceneReflection>(reflection);
    main->gbc = engine::Ref<GameBgControl>(gbc);
    main->taskCfg = task;
    main->polyPathCfg = polys;
    main->brickSkinCfg = bricks;
    main->ADCfg = ads;
    if (options.configure) options.configure(*main);
    root->SetActive(true);
    if (!main->playerCfg || !main->playerSkinCfg) {
        engine::Debug::LogError("missing PlayerCfg or PlayerSkinCfg");
        return nullptr;
    }
    return main;
}
