/*
 * Builds the scene the game starts in and refuses damaged content. BuildStartScene names the
 * layers and registers records and components first, then creates the canvas, camera and
 * background, loads the configuration records, checks them and the assets they name, and at last
 * wakes the game root with its references filled in. The checks share one list of problem lines:
 * the text before the first ": " tells which file a line is about, and that key serves to drop
 * repeats and to fold the list to one line per file.
 */
#include "app/StartScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/DefaultServices.h"
#include "core/CDMgr.h"
#include "core/Camera3DBG.h"
#include "core/CoreComponents.h"
#include "core/Event_OnPointerEvent.h"
#include "core/Event_OnTriggerEnter.h"
#include "core/FullScreenWorldCanvas.h"
#include "core/GameBgControl.h"
#include "core/GameTweenBase.h"
#include "core/JoysticksPanel.h"
#include "core/PlayerCamera.h"
#include "core/RotaSelf.h"
#include "core/Rotate.h"
#include "core/StandIns.h"
#include "core/Timer.h"
#include "data/GameConfigs.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ExtrudedMesh.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/BackgroundMusic.h"
#include "game/FactoryMgr.h"
#include "game/GameMain.h"
#include "game/HintFollow.h"
#include "game/IdleSway.h"
#include "game/KovBot.h"
#include "game/KovPlayer.h"
#include "game/ParsystemRes.h"
#include "game/PlayerMovingRange.h"
#include "game/PolyObjectRes.h"
#include "platform/GameJumpIcon.h"
#include "platform/KwSDK.h"
#include "platform/MoveMoregame.h"
#include "platform/Native_Banner.h"
#include "platform/OppoSDK.h"
#include "platform/Oppo_Banner.h"
#include "screens/BackKey.h"
#include "screens/FlyGold.h"
#include "screens/GetNewBox.h"
#include "screens/LevelItem.h"
#include "screens/MoveGold.h"
#include "screens/SkinItem.h"
#include "screens/UIChooseBox.h"
#include "screens/UIDial.h"
#include "screens/UIHall.h"
#include "screens/UILevel.h"
#include "screens/UIOver.h"
#include "screens/UIParty.h"
#include "screens/UIPartyOver.h"
#include "screens/UIPause.h"
#include "screens/UIPlay.h"
#include "screens/UIQuit.h"
#include "screens/UIReplay.h"
#include "screens/UISettings.h"
#include "screens/UIShowBox.h"
#include "screens/UISimpleMsg.h"
#include "screens/UISkin.h"
#include "screens/UI_Tip.h"
#include "screens/UI_aBox.h"
#include "screens/UIgetAward.h"
#include "ui/CircularList.h"
#include "ui/UIBase.h"
#include "ui/UIShapeSprite.h"
#include "ui/UITextureSprite.h"

using engine::GameObject;

// BuildStartScene runs this before it loads any asset, so the names are in place when prefabs are
// read. The UI objects built below set layer 5 by number and do not depend on these names.
void DefineGameLayers() {
    engine::LayerMask::SetLayerName(8, "3DRay");
    engine::LayerMask::SetLayerName(9, "kuai");
    engine::LayerMask::SetLayerName(10, "movingRang");
}

// Registers each type under a string, and that string is the key: it need not match the C++ name
// in full (KwBasic::UI::UIBase goes in as plain "UIBase"). Renaming a class must therefore leave
// its string alone, or prefabs that use it no longer find the type. A new component that prefabs
// name needs a line here.
void RegisterGameComponents() {
    // Makes repeated calls harmless, for example when the start scene is built twice in one
    // process. The flag is a plain bool without a lock, so calls belong on one thread.
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterRenderComponents();
    engine::RegisterUIComponents();
    RegisterCoreComponents();
    engine::TypeRegistry::Register<GameMain>("GameMain");
    engine::TypeRegistry::Register<SceneReflection>("SceneReflection");
    engine::RegisterPhysicsComponents();
    engine::TypeRegistry::Register<KovPlayer>("KovPlayer");
    engine::TypeRegistry::Register<KovBot>("KovBot");
    engine::TypeRegistry::Register<HintFollow>("HintFollow");
    engine::TypeRegistry::Register<PlayerMovingRange>("PlayerMovingRange");
    engine::TypeRegistry::Register<IdleSway>("IdleSway");
    engine::TypeRegistry::Register<PolyObjectRes>("PolyObjectRes");
    engine::TypeRegistry::Register<ParsystemRes>("ParsystemRes");
    engine::TypeRegistry::Register<KwBasic::UI::UIBase>("UIBase");
    engine::TypeRegistry::Register<UI_Tip>("UI_Tip");
    engine::TypeRegistry::Register<UISimpleMsg>("UISimpleMsg");
    engine::TypeRegistry::Register<UIHall>("UIHall");
    engine::TypeRegistry::Register<GetNewBox>("GetNewBox");
    engine::TypeRegistry::Register<MoveGold>("MoveGold");
    engine::TypeRegistry::Register<UIgetAward>("UIgetAward");
    engine::TypeRegistry::Register<UIPlay>("UIPlay");
    engine::TypeRegistry::Register<GameJumpIcon>("GameJumpIcon");
    engine::TypeRegistry::Register<OppoSDK>("OppoSDK");
    engine::TypeRegistry::Register<KwSDK>("KwSDK");
    engine::TypeRegistry::Register<MoveMoregame>("MoveMoregame");
    engine::TypeRegistry::Register<Native_Banner>("Native_Banner");
    engine::TypeRegistry::Register<Oppo_Banner>("Oppo_Banner");
    engine::TypeRegistry::Register<UIShapeSprite>("UIShapeSprite");
    engine::TypeRegistry::Register<UIOver>("UIOver");
    engine::TypeRegistry::Register<UIConfetti>("UIConfetti");
    engine::TypeRegistry::Register<FlyGold>("FlyGold");
    engine::TypeRegistry::Register<UITextureSprite>("UITextureSprite");
    engine::TypeRegistry::Register<UIChooseBox>("UIChooseBox");
    engine::TypeRegistry::Register<UI_aBox>("UI_aBox");
    engine::TypeRegistry::Register<UIShowBox>("UIShowBox");
    engine::TypeRegistry::Register<UIDial>("UIDial");
    engine::TypeRegistry::Register<KwBasic::UI::CircularList>("CircularList");
    engine::TypeRegistry::Register<UILevel>("UILevel");
    engine::TypeRegistry::Register<LevelItem>("LevelItem");
    engine::TypeRegistry::Register<SkinItem>("SkinItem");
    engine::TypeRegistry::Register<UISkin>("UISkin");
    engine::TypeRegistry::Register<UIPause>("UIPause");
    engine::TypeRegistry::Register<UISettings>("UISettings");
    engine::TypeRegistry::Register<UIQuit>("UIQuit");
    engine::TypeRegistry::Register<BackKey>("BackKey");
    engine::TypeRegistry::Register<BackgroundMusic>("BackgroundMusic");
    engine::TypeRegistry::Register<UIParty>("UIParty");
    engine::TypeRegistry::Register<UIPartyOver>("UIPartyOver");
    engine::TypeRegistry::Register<UIReplay>("UIReplay");
}

namespace {
// Remembers the first error logged while it lives: the loader's own message
// for a damaged record (file and field), for the one line the program ends with.
class FirstError {
  public:
    // The handler captures this, so the object must stay where it is until the destructor takes
    // the handler out again. That is also why copying is deleted: a copy would carry the same
    // token and remove the handler of the original.
    FirstError() {
        token_ = engine::Debug::AddLogHandler(
            [this](const std::string& msg, const std::string&, engine::LogType t) {
                std::lock_guard lock(m_);  // handlers may be called from any thread
                // Later errors are often consequences of the first, so only the first is kept.
                // Warnings and plain messages pass by.
                if (t == engine::LogType::Error && first_.empty()) first_ = msg;
            });
    }
    ~FirstError() { engine::Debug::RemoveLogHandler(token_); }
    FirstError(const FirstError&) = delete;
    FirstError& operator=(const FirstError&) = delete;
    // Returns a copy made under the lock, since another thread may be writing first_ at that
    // moment.
    std::string first() {
        std::lock_guard lock(m_);
        return first_;
    }

  private:
    std::mutex m_;
    std::string first_;
    // What AddLogHandler returned; the destructor needs it to remove this handler and no other.
    int token_ = 0;
};

}  // namespace

namespace {
// What a message is about: the text before its first ": " (a file, or a constant such as
// "FactoryMgr.BotPath").
std::string Subject(const std::string& message) {
    // Looks for a colon with a space, so a colon inside a path does not cut it.
    // "FactoryMgr.BotPath: no prefab 'x'" gives "FactoryMgr.BotPath"; a line without ": ", such as
    // "missing configuration ...", is its own subject as a whole.
    size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(0, colon);
}

// Loads what the game cannot play without, so damage shows at the start as the
// loader's own message (file, object, field) instead of in the first match.
// A missing file keeps its own message. A file that fails because a file it names is
// damaged reports that file's message, so a material used by every brick is one problem.
template <class T>
std::shared_ptr<T> CheckLoads(const std::string& path, std::vector<std::string>& problems) {
    // A null result from here on means that `problems` names the cause, either in a line added now
    // or in one that an earlier load left for the same file.
    std::string error;
    std::shared_ptr<engine::Asset> a = engine::detail::LoadAsset(path, engine::detail::WantOf<T>(), error);
    if (!a) {
        // Fetched directly after the failed load, before this code loads anything else, because it
        // describes the latest fault.
        engine::detail::LoadFault fault = engine::detail::LastLoadFault();
        const std::string top = Subject(error);
        // No separate culprit, or the culprit is the asked-for file itself: the loader's message
        // already says it all.
        if (fault.file.empty() || fault.file == top) {
            problems.push_back(error);
        } else {
            // The suffix is built first so that its length can be taken off the line limit: the
            // fault's text is shortened to what remains and the name of the using file stays
            // whole.
            const std::string used = " (used by " + top + ")";
            // If brick A and brick B both use a damaged material, A's load adds the material's
            // line and B's finds that subject in the list and adds nothing. B still returns null.
            if (std::none_of(problems.begin(), problems.end(),
                             [&](const std::string& p) { return Subject(p) == fault.file; }))
                problems.push_back(
                    engine::Debug::ShortLine(fault.error, engine::Debug::kLineLimit - used.size()) + used);
        }
        return nullptr;
    }
    // The file loaded but may hold another asset type than T. The cast then gives null, and the
    // mismatch is reported like any other damage.
    auto t = std::dynamic_pointer_cast<T>(a);
    if (!t) problems.push_back(engine::detail::MismatchMessage(*a, typeid(T)));
    return t;
}

// Tells a missing file from a damaged one, which CheckLoads alone would report in the loader's
// words. The "missing" line contains no ": ", so OneLinePerFile keeps each missing file as a line
// of its own.
template <class T>
std::shared_ptr<T> LoadSceneConfig(const char* path, std::vector<std::string>& problems) {
    if (!engine::Assets::Exists(path)) {
        problems.push_back(std::string("missing configuration ") + path);
        return nullptr;
    }
    return CheckLoads<T>(path, problems);
}

// One line per damaged file: its first problem, and how many more it has.
std::vector<std::string> OneLinePerFile(const std::vector<std::string>& problems) {
    // A vector searched in order, not a map, so the files keep the order in which their first
    // problems were found. The caller shows the first line to the user, so this order decides
    // which file that is.
    std::vector<std::pair<std::string, std::vector<std::string>>> byFile;
    for (const std::string& p : problems) {
        const std::string subject = Subject(p);
        auto it =
            std::find_if(byFile.begin(), byFile.end(), [&](const auto& f) { return f.first == subject; });
        if (it == byFile.end())
            byFile.push_back({subject, {p}});
        else
            it->second.push_back(p);
    }
    std::vector<std::string> lines;
    // Three problems in one file become the first message followed by " (and 2 more)"; a single
    // problem is passed on unchanged.
    for (const auto& [subject, list] : byFile)
        lines.push_back(list.size() == 1 ? list[0]
                                         : fmt::format("{} (and {} more)", list[0], list.size() - 1));
    return lines;
}

// True for an empty outline as well, so callers check the number of points themselves. One NaN or
// infinite coordinate is enough to fail.
bool Finite(const std::vector<engine::Vector2>& outline) {
    for (const engine::Vector2& p : outline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// A brick needs a collider outline of three or more points and a body the
// extrusion can build (the one it builds when the brick wakes): without them
// the brick falls through the pile or is not drawn.
void CheckBrickOutlines(const std::string& path, const engine::PrefabAsset& prefab,
                        std::vector<std::string>& problems) {
    // Every fault below starts with this name and ": ", which makes it the subject that
    // OneLinePerFile groups by, however many objects in the prefab are at fault.
    const std::string file = engine::Assets::ResourceKey(path) + ".prefab";
    auto fault = [&](engine::GameObject* go, const char* component, const char* what) {
        problems.push_back(fmt::format("{}: object '{}': component '{}': field 'points': {}", file,
                                       go->name(), component, what));
    };
    // Holds the first sound collider outline. Colliders that fail the check are reported and not
    // remembered, so a body that borrows its outline is tested against a good one.
    std::vector<engine::Vector2> colliderOutline;
    for (auto* c : prefab.root->GetComponentsInChildren<engine::PolygonCollider2D>(true)) {
        if (c->points().size() < 3 || !Finite(c->points()))
            fault(c->gameObject(), "PolygonCollider2D",
                  "fewer than three points, or one that is not a number");
        else if (colliderOutline.empty())
            colliderOutline = c->points();
    }
    // A body without points of its own takes the collider's outline.
    for (auto* m : prefab.root->GetComponentsInChildren<engine::ExtrudedMesh>(true)) {
        const std::vector<engine::Vector2>& outline = m->points.empty() ? colliderOutline : m->points;
        if (outline.empty() && m->points.empty()) continue;  // the collider's fault, reported above
        // Builds the mesh with the body's own depth and bevel purely as a test and drops the
        // result. Finite comes first so that NaN coordinates are rejected before they reach the
        // mesh builder.
        if (!Finite(outline) || !engine::Mesh::ExtrudedPolygon(outline, m->depth, m->bevel, m->bevelSegments))
            fault(m->gameObject(), "ExtrudedMesh", "the outline is not a simple polygon");
    }
}
}  // namespace

// Collects every problem instead of stopping at the first, so one start shows all the damage; an
// empty result means the checks passed. Layers, records and component types have to be registered
// beforehand, because the prefabs are really loaded here.
std::vector<std::string> ValidateGameAssets(const PolyPathCfg& polys) {
    std::vector<std::string> problems;
    for (auto [path, what] : {std::pair{FactoryMgr::PlayerPath, "FactoryMgr.PlayerPath"},
                              std::pair{FactoryMgr::BotPath, "FactoryMgr.BotPath"}}) {
        if (!engine::Assets::Exists(path))
            problems.push_back(fmt::format("{}: no prefab '{}'", what, path));
        else
            CheckLoads<engine::PrefabAsset>(path, problems);
    }
    // Seats 0 to 3, and -1 for the brick being chosen.
    for (int seat = -1; seat <= 3; ++seat) {
        // The path pattern is a constant of GameMain, and fmt::runtime moves its check from
        // compile time to this call. A pattern that does not fit the two arguments (a name and a
        // seat number) throws here instead of failing the build.
        std::string path = fmt::format(fmt::runtime(GameMain::ColorMaterialPath), "ColorMaterial", seat);
        if (!engine::Assets::Exists(path))
            problems.push_back(fmt::format("GameMain.ColorMaterialPath: no colour material '{}'", path));
        else
            CheckLoads<engine::Material>(path, problems);
    }
    // Missing brick prefabs are the configuration's fault, reported with it.
    for (const PolyStruct& shape : polys.polyStructs)
        if (engine::Assets::Exists(shape.path))
            if (auto prefab = CheckLoads<engine::PrefabAsset>(shape.path, problems); prefab && prefab->root)
                CheckBrickOutlines(shape.path, *prefab, problems);
    // The windows every match opens (GameMain keeps them loaded).
    for (const char* path :
         {"Assets/Resources/Game/UI/UIHall.prefab", "Assets/Resources/Game/UI/UIPlay.prefab",
          "Assets/Resources/Game/UI/UIOver.prefab"})
        if (engine::Assets::Exists(path)) CheckLoads<engine::PrefabAsset>(path, problems);
    return problems;
}

// BuildStartScene hands the returned "Canvas" object to the scene reflection under that name.
// "Main" is found through its parent, so both names matter to code that looks them up.
GameObject* BuildUIRoot() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->set_layer(5);
    engine::RectTransform::Ensure(canvas);
    canvas->AddComponent<engine::Canvas>();
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    // 0 means that width alone sets the scale: a screen 1440 wide is scaled by 1440 / 1080 = 1.33,
    // whatever its height. Taller screens gain room instead of larger windows.
    scaler->matchWidthOrHeight = 0;
    GameObject* main = GameObject::Create("Main", canvas->transform());
    main->set_layer(5);
    auto* r = engine::RectTransform::Ensure(main);
    // Anchors on opposite corners with a size delta of zero make the rect equal to its parent at
    // any size.
    r->set_anchorMin({0, 0});
    r->set_anchorMax({1, 1});
    r->set_sizeDelta({0, 0});
    return canvas;
}

GameMain* BuildStartScene(const StartSceneOptions& options, std::string* problem) {
    // These three come before everything else: the objects created below and the assets loaded
    // later rely on the layer names, record types and component types they set up.
    DefineGameLayers();
    RegisterConfigRecords();
    RegisterGameComponents();

    GameObject* gameScene = GameObject::Create("GameScene");
    GameObject* canvas = BuildUIRoot();
    // The coin flights draw over every window layer.
    GameObject* fly = GameObject::Create("FlyGold", canvas->transform());
    fly->set_layer(5);
    auto* flyRect = engine::RectTransform::Ensure(fly);
    flyRect->set_anchorMin({0, 0});
    flyRect->set_anchorMax({1, 1});
    flyRect->set_sizeDelta({0, 0});
    auto* flyCanvas = fly->AddComponent<engine::Canvas>();
    // A nested canvas follows its parent's order unless it overrides it, so without this flag the
    // 700 below would have no effect.
    flyCanvas->overrideSorting = true;
    flyCanvas->sortingOrder = 700;
    fly->AddComponent<FlyGold>();
    GameObject* cameraRoot = GameObject::Create("CameraRoot");
    GameObject* camera = GameObject::Create("Main Camera", cameraRoot->transform());
    camera->tag = "MainCamera";
    camera->transform()->set_localPosition(
        {0, 2.5f, -20});  // seats in the top third, the pile above the thumb
    camera->AddComponent<engine::Camera>();
    // The background control fits its quad when it wakes, so the quad comes first.
    GameObject* bg = GameObject::Create("GameBg", gameScene->transform());
    // Kept off while it is put together: adding GameBgControl to an active object would wake it
    // before its bg reference is set.
    bg->SetActive(false);
    GameObject* bgQuad = GameObject::Create("Bg", bg->transform());
    bgQuad->AddComponent<engine::MeshFilter>()->set_sharedMesh(engine::Mesh::Quad());
    bgQuad->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(
        std::make_shared<engine::Material>("Unlit"));
    auto* gbc = bg->AddComponent<GameBgControl>();
    // Has to be set before the switch-on below, which is when the control reads it.
    gbc->bg = engine::Ref<engine::Transform>(bgQuad->transform());
    bg->SetActive(true);

    // Listens from here until the function returns, so it covers the loads, the checks and the
    // waking of the game root. Errors logged while the objects above were built are not in it.
    FirstError firstError;
    // Prefers the first logged error to the fallback text, as the error names the actual cause. It
    // returns a null GameMain* so that callers can write `return fail(...)`.
    auto fail = [&](const std::string& fallback) -> GameMain* {
        std::string first = firstError.first();
        if (problem) *problem = first.empty() ? fallback : first;
        return nullptr;
    };
    // The caller reports the first damaged file (with `problem`); the others are logged.
    auto damaged = [&](const std::vector<std::string>& problems) -> GameMain* {
        std::vector<std::string> lines = OneLinePerFile(problems);
        for (size_t i = problem ? 1 : 0; i < lines.size(); ++i) engine::Debug::LogError(lines[i]);
        // One damaged file gives its line alone, two give "(and 1 other damaged file)" and three
        // "(and 2 other damaged files)": the plural s is left out only when a single other file
        // remains.
        if (problem)
            *problem = lines.size() == 1 ? lines[0]
                                         : fmt::format("{} (and {} other damaged file{})", lines[0],
                                                       lines.size() - 1, lines.size() == 2 ? "" : "s");
        return nullptr;
    };
    std::vector<std::string> problems;
    // All six records are loaded before any result is looked at, so several damaged files are
    // reported in one go.
    auto task = LoadSceneConfig<TaskCfg>("Assets/Resources/Game/Cfg/TaskCfg.asset", problems);
    auto polys = LoadSceneConfig<PolyPathCfg>("Assets/Resources/Game/Cfg/PolyPathCfg.asset", problems);
    auto bricks = LoadSceneConfig<BrickSkinCfg>("Assets/Resources/Game/Cfg/BrickSkinCfg.asset", problems);
    auto ads = LoadSceneConfig<oppoADCfg>("Assets/Resources/Game/Cfg/oppoADCfg.asset", problems);
    // The game root loads these two itself; loaded here first so a damaged
    // one stops the start before anything wakes.
    auto player = LoadSceneConfig<PlayerCfg>("Assets/Resources/Game/Cfg/PlayerCfg.asset", problems);
    auto skins = LoadSceneConfig<PlayerSkinCfg>("Assets/Resources/Game/Cfg/PlayerSkinCfg.asset", problems);
    // A null record normally comes with a line in `problems`. The test for an empty list keeps
    // `damaged` from being called with nothing to show.
    if (!task || !polys || !bricks || !ads || !player || !skins)
        return problems.empty() ? fail("a configuration record is missing") : damaged(problems);
    // A configuration that loads but does not hold together would start a
    // game whose every match is a draw with nothing dealt.
    problems = ValidateConfigs(*task, *polys, *skins, *bricks);
    for (auto& p : ValidateGameAssets(*polys)) problems.push_back(std::move(p));
    if (!problems.empty()) return damaged(problems);

    // The root wakes when it is switched on, after its scene references are set.
    GameObject* root = GameObject::Create("GameMain");
    root->SetActive(false);
    engine::DontDestroyOnLoad(root);
    auto* reflection = root->AddComponent<SceneReflection>();
    // The three scene objects go to the game root under fixed names, so a change to one of these
    // strings must be made wherever it is looked up too.
    reflection->reflectObject.push_back({"Canvas", engine::Ref<GameObject>(canvas)});
    reflection->reflectObject.push_back({"GameScene", engine::Ref<GameObject>(gameScene)});
    reflection->reflectObject.push_back({"MainCamera", engine::Ref<GameObject>(camera)});
    auto* main = root->AddComponent<GameMain>();
    main->sceneReflection = engine::Ref<SceneReflection>(reflection);
    main->gbc = engine::Ref<GameBgControl>(gbc);
    // The very records that passed the checks are handed over, so the game plays with what was
    // validated.
    main->taskCfg = task;
    main->polyPathCfg = polys;
    main->brickSkinCfg = bricks;
    main->ADCfg = ads;
    // Runs before InstallDefaultServices on purpose: services set by the caller are already there
    // when the defaults fill the gaps.
    if (options.configure) options.configure(*main);
    InstallDefaultServices(*main);
    // Wakes GameMain within this call. Anything it needs while waking must be set above this line;
    // a reference assigned below would come too late.
    root->SetActive(true);
    // Can only be tested now, since these two are filled by the game root while it wakes and not
    // by this function.
    if (!main->playerCfg || !main->playerSkinCfg) {
        // This error also reaches firstError. If the waking root logged one before it, `fail`
        // reports that earlier one as the likelier cause.
        engine::Debug::LogError("missing PlayerCfg or PlayerSkinCfg");
        return fail("missing PlayerCfg or PlayerSkinCfg");
    }
    return main;
}
