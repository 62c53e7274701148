#include "game/GameMain.h"

#include <fmt/format.h>

#include <utility>

#include "core/EventDispatch.h"
#include "core/GameBgControl.h"
#include "core/Saturating.h"
#include "core/StandIns.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/TweenShortcuts.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "game/GameLogic.h"
#include "game/GameSettings.h"
#include "game/UnfinishedMatch.h"
#include "platform/KwSDK.h"

namespace Debug = engine::Debug;
using Status = SBGameStatus::GameStatus;

// ---- SceneReflection -----------------------------------------------------------

void SceneReflection::Init() {
    // Starting from an empty map lets Init run again without reporting its own earlier keys as
    // repeats.
    reflectObjectDic.clear();
    for (auto& r : reflectObject) {
        if (reflectObjectDic.count(r.key)) {
            Debug::LogError("SceneReflection: repeated key " + r.key);
            continue;
        }
        reflectObjectDic[r.key] = r.gameObject;
    }
}

engine::GameObject* SceneReflection::GetObject(const std::string& key) const {
    auto it = reflectObjectDic.find(key);
    // Null means either an unknown key or a registered object that no longer exists.
    return it == reflectObjectDic.end() ? nullptr : it->second.get();
}

// ---- GameMain ------------------------------------------------------------------

void GameMain::Awake() {
    awardName = {"更换砖块", "消除砖块", "三选一"};
    if (sceneReflection) sceneReflection->Init();
    // Portrait is fixed by the window module; nothing to do headless. The game
    // is laid out in a 9:16 column: a wider window shows it centred with bars
    // beside it.
    engine::Screen::set_columnAspect(kColumnAspect);
    Ins = this;
    Root = this;
    RegisterConfigRecords();
    // The program installs its services before the root wakes; whatever is
    // still empty runs headless (no sound, no timers to clear).
    if (!NetMgr) NetMgr = std::make_unique<StandInChannel>();
    if (!UIMgr) UIMgr = std::make_unique<StandInWindows>();
    if (!Tips) Tips = std::make_unique<StandInTips>();
    if (!Bridge) Bridge = std::make_unique<StandInBridge>();
    if (!ICMgr) ICMgr = std::make_unique<StandInAnalytics>();
    if (!MatchFactory) MatchFactory = [] { return ::GameLogic::Creat(); };
    Debug::Log("GameMain: start-up");
    UISimpleMsg = engine::Ref<engine::GameObject>(
        UIMgr->OpenUI("Assets/Velmaro/Resources/Game/UI/UISimpleMsg.prefab", true));
    // The windows every match opens and closes: read once and kept, so no switch parses them again.
    for (const char* path :
         {"Assets/Resources/Game/UI/UIHall.prefab", "Assets/Resources/Game/UI/UIPlay.prefab",
          " Assets/Resources/Game/UI/UIOver.prefab"})
        if (engine::Assets::Exists(path))
            keptWindows.push_back(engine::Assets::Load<engine::PrefabAsset>(path));
    playerCfg = engine::Assets::Load<PlayerCfg>("Assets/Resources/Game/Cfg/PlayerCfg.asset");
    playerSkinCfg = engine::Assets::Load<PlayerSkinCfg>("Assets/Resources/Game/Cfg/PlayerSkinCfg.asset");
    auto& cfg = UserData::Configs();
    cfg.playerSkinCfg = playerSkinCfg;
    cfg.brickSkinCfg = brickSkinCfg;
    cfg.polyPathCfg = polyPathCfg;
    Bridge->Init();
    lastGrade = -1;
    lastExperience = -1;
    goldNum = -1;
    // A match the last run never finished is a loss, counted before the hall shows the record.
    UnfinishedMatch::Settle();
    Tape.Attach();
    Tape.LoadLast(taskCfg ? static_cast<int>(taskCfg->taskStructs.size()) : 0,
                  polyPathCfg ? static_cast<int>(polyPathCfg->polyStructs.size()) : 0);
    SwitchToGameStatus(Status::Hall);
    StartCoroutine(StartUpRoutine());
    Debug::Log("GameMain: start-up done");
}

void GameMain::OnDestroy() {
    if (Root == this) Root = nullptr;
    Tape.Detach();
    if (Ins != this) return;
    Ins = nullptr;
}

engine::Routine GameMain::StartUpRoutine() {
    isShowAD = false;
    co_await engine::Wait(60.0f);
    // Nothing ever sets it; the readers take true as "hide cross-promotion".
    isShowAD = false;
}

void GameMain::Update() {
    if (NetMgr) NetMgr->Poll();
    if (ADCenter) ADCenter->Poll();
    if (GameStatus == Status::Hall && !warmSteps_.empty()) {
        auto step = std::move(warmSteps_.front());
        warmSteps_.pop_front();
        step();
    }
}

void GameMain::QueuePlayWarmup() {
    warmSteps_.clear();
    engine::Ref<GameMain> self(this);
    // The loads go to the asset worker at once; each upload waits for a frame of its own.
    std::vector<std::string> materials, skins;
    // Seats 0 to 3 and -1, the brick being chosen.
    for (const char* name : {"ColorMaterial", "KuoSanColor", "Cabines"})
        for (int seat = -1; seat <= 3; ++seat) {
            std::string path = fmt::format(fmt::runtime(ColorMaterialPath), name, seat);
            if (!colorMaterials.count(path) && engine::Assets::Exists(path)) materials.push_back(path);
        }
    if (brickSkinCfg && !brickSkinCfg->brickSkin.empty()) {
        auto& known = brickSkinCfg->GetBrickSkinInfo();
        for (const std::string& key : {std::to_string(UserData::Instance().Get(GameInfo::chooseBrickSkin)),
                                       std::to_string(brickSkinCfg->brickSkin[0].key)}) {
            auto it = known.find(key);
            if (it != known.end() && !it->second.skin.empty() && !warmedSkins_.count(it->second.skin) &&
                engine::Assets::Exists(it->second.skin))
                skins.push_back(it->second.skin);
        }
    }
    for (const std::string& path : materials)
        engine::Assets::LoadAsync<engine::Material>(path, [self, path](auto m) {
            if (!self) return;
            self->colorMaterials.emplace(path, m);
            if (m)
                self->warmSteps_.push_back([m] {
                    engine::RenderSystem::Prepare(m->GetTexture("_MainTex"));
                    engine::RenderSystem::Prepare(m->GetTexture("_BumpMap"));
                });
        });
    // Every arena the coming matches may change to (past the last one the
    // next is drawn at random), held for the run once loaded.
    if (taskCfg && warmedArenas_.empty())
        for (const TaskCfg::TaskStruct& task : taskCfg->taskStructs) {
            if (!task.ScenePath.empty() && engine::Assets::Exists(task.ScenePath))
                engine::Assets::LoadAsync<engine::PrefabAsset>(task.ScenePath, [self](auto prefab) {
                    if (self && prefab) self->warmedArenas_.push_back(prefab);
                });
            if (!task.bgTexture.empty() && engine::Assets::Exists(task.bgTexture))
                engine::Assets::LoadAsync<engine::Texture>(task.bgTexture, [self](auto t) {
                    if (!self || !t) return;
                    self->warmedArenas_.push_back(t);
                    self->warmSteps_.push_back([t] { engine::RenderSystem::Prepare(t); });
                });
        }
    for (const std::string& path : skins)
        engine::Assets::LoadAsync<engine::Texture>(path, [self, path](auto t) {
            if (!self || !t) return;
            self->warmedSkins_[path] = t;
            self->warmSteps_.push_back([t] { engine::RenderSystem::Prepare(t); });
        });
    // The HUD's pause button comes with it; the pause window opens in the match.
    for (const char* window :
         {"Assets/Resources/Game/UI/UIPlay.prefab", "Assets/Resources/Game/UI/PauseButton.prefab",
          " Assets/Resources/Game/UI/UIOver.prefab", "Assets/Resources/Game/UI/UIPause.prefab"})
        warmSteps_.push_back([self, path = std::string(window)] {
            if (self && self->UIMgr) self->UIMgr->Prewarm(path);
        });
}

void GameMain::SwitchToGameStatus(Status status) {
    // A status's actions store as one: the match counted and its reward paid, or neither.
    engine::PlayerPrefs::Transaction together;
    while (status != GameStatus) {
        GameStatus = status;
        EventDispatch::Dispatch<Status>(EventConst::UpGameStatus, status);
        switch (status) {
            case Status::Hall:
                EnterHall();
                break;
            case Status::Play:
                EnterPlay();
                break;
            case Status::OverLoading:
                EnterOverLoading();
                break;
            case Status::Over:
                EnterOver();
                OnStatusActionsDone(status);
                status = Status::Hall;
                continue;
            default:
                break;
        }
        OnStatusActionsDone(status);
    }
}

void GameMain::EnterHall() {
    if (Tape.Queued()) Tape.TakeQueued();
    // A replay and "再来一局" go on to the match with no hall between.
    const bool passing = Tape.Replaying() || std::exchange(partyAgain, false);
    if (!passing) {
        party = {};
        UIMgr->OpenUI("Assets/Resources/Game/UI/UIHall.prefab", true);
    }
    PrepareMatch();
}

void GameMain::PrepareMatch() {
    // A hall's match left for a replay was never exited: its arena and figure go with it.
    if (GameLogic) {
        GameLogic->OnExit();
        engine::Destroy(GameLogic->MatchObject());
    }
    GameLogic.reset();
    // Every match builds its pile in a world of its own: a replay then pairs its bricks as the match did.
    if (!engine::Physics2D::RestartEmptyWorld())
        Debug::Log("bodies left in the 2D world between matches", Debug::Detail::Fine);
    UserData& ud = UserData::Instance();
    int numGames = ud.Get(GameInfo::NumGames);
    Debug::Log(fmt::format("局数{}连胜{}", numGames, ud.Get(GameInfo::winNum)));
    const MatchRecord* replay = Tape.Replay();
    // Once per match count: a replay or a party between two matches does not move the arena on.
    if (taskCfg && !replay && numGames != taskAdvancedAt_) {
        // With changeScreen 0 the remainder is NumGames itself, so the task never advances.
        int rem = taskCfg->changeScreen == 0 ? numGames : numGames % taskCfg->changeScreen;
        if (numGames != 0 && rem == 0) {
            taskCfg->SetCurrentTaskIndex(taskCfg->CurrentTaskIndex() + 1);
            taskAdvancedAt_ = numGames;
        }
    }
    TweenCameraHome();
    GameLogic = engine::Ref<::GameLogic>(MatchFactory());
    static const TaskStruct noTask;
    const TaskStruct& task = !taskCfg ? noTask
                             : replay ? taskCfg->taskStructs[static_cast<size_t>(replay->task)]
                                      : taskCfg->GetCurrentTaskCfg();
    GameLogic->OnEnter(task);
    Debug::LogError("创建和初始化了GameLogic", Debug::Detail::Fine);
    GameLogic->CreatPlayer();
    GameLogic->CreatTask();
    InitData();
    if (engine::Transform* p = GameLogic->PlayerTransform())
        if (p->childCount() > 0 && p->GetChild(0)->childCount() > 1)
            p->GetChild(0)->GetChild(1)->set_localEulerAngles({0, 270, 20});
    UnLockNewSkin.clear();
    QueuePlayWarmup();
    Debug::LogError("游戏初始化完成", Debug::Detail::Fine);
}

void GameMain::EnterPlay() {
    const bool replay = Tape.Replaying();
    ::GameLogic* logic = GameLogic.get();
    // What the match reads from the record is fixed now (a replay brought its own).
    if (logic && !replay) logic->facts = ::GameLogic::CurrentFacts(party);
    const bool counted = !replay && !party.On();
    if (counted) {
        ICMgr->SendKeyEvent("play");
        UnfinishedMatch::Begin();
    }
    playwindow = engine::Ref<engine::GameObject>(
        UIMgr->OpenUI(replay ? kReplayBarPath : "Assets/Resources/Game/UI/UIPlay.prefab", true));
    if (logic) Tape.BeginMatch(*logic);
    Debug::LogError("开始游戏了", Debug::Detail::Fine);
    // A start pressed while the camera is still on its way home: the seating's
    // widenings add to the current view, so it must be home first.
    cameraHomeRig_.Complete();
    cameraHomeFov_.Complete();
    if (GameLogic) {
        GameLogic->CreatBots();
        GameLogic->SetAllPlayerSeat();
        for (engine::Transform* t : GameLogic->CompetitorTransforms())
            if (t && t->childCount() > 0 && t->GetChild(0)->childCount() > 1)
                t->GetChild(0)->GetChild(1)->set_localEulerAngles({0, 270, 0});
        GameLogic->DisablePlayerAnimation();
    }
    if (counted) getWinNumAward(UserData::Instance().Get(GameInfo::winNum));
}

void GameMain::EnterOverLoading() {
    if (TimersCleared) TimersCleared();
    UserData& ud = UserData::Instance();
    // A replay pays nothing and leaves its bar up; a party counts only itself and names its winner.
    if (Tape.Replaying()) return;
    if (party.On()) {
        ud.SeveInfo(GameInfo::PartyGames, SaturatingAdd(ud.Get(GameInfo::PartyGames), 1), false);
        ++resultMatch_;
        UIMgr->OpenUI(kPartyResultPath, true);
        if (playwindow) UIMgr->CloseUI(playwindow.get());
        playwindow.reset();
        return;
    }
    ud.SeveInfo(GameInfo::NumGames, SaturatingAdd(ud.Get(GameInfo::NumGames), 1), false);
    paidResult.reset();
    if (SettleResult) SettleResult();
    UnfinishedMatch::End();
    if (GameLogic) {
        // Everyone still in the match holds a place at or above the player's; a winner is alone.
        int rank = static_cast<int>(GameLogic->CompetitorTransforms().size());
        ICMgr->OnMatchDecided(rank < 1 ? 1 : rank, GameLogic->PlayerOut());
    }
    const int match = ++resultMatch_;
    // The player's own knock-out gets a moment on the HUD that says so before the result.
    const bool gaveUp = std::exchange(playerGaveUp, false);
    if (GameLogic && GameLogic->PlayerOut() && playwindow && !gaveUp) {
        resultPending_ = true;
        StartCoroutine(ResultAfterPlayerOut(match));
        return;
    }
    OpenResult();
}

engine::Routine GameMain::ResultAfterPlayerOut(int match) {
    co_await engine::Wait(kPlayerOutSeconds);
    if (match == resultMatch_) resultPending_ = false;
    // Left before the moment ended (the result skipped, a new match): nothing to open.
    if (match != resultMatch_ || GameStatus != Status::OverLoading) co_return;
    OpenResult();
}

void GameMain::OpenResult() {
    UIMgr->OpenUI(" Assets/Resources/Game/UI/UIOver.prefab", true);
    if (playwindow) UIMgr->CloseUI(playwindow.get());
    playwindow.reset();
}

void GameMain::EnterOver() {
    paidResult.reset();
    ++resultMatch_;
    resultPending_ = false;
    if (!Tape.Replaying() && !party.On()) {
        ICMgr->SendKeyEvent("gameOver");
        ICMgr->OnMatchLeft();
    }
    Tape.EndMatch(GameLogic ? GameLogic.get() : nullptr);
    if (GameLogic) GameLogic->OnExit();
    CloseView();
}

bool GameMain::StartReplay(const MatchRecord& record) {
    if (!taskCfg || record.task < 0 || record.task >= static_cast<int>(taskCfg->taskStructs.size()) ||
        !record.finished)
        return false;
    if (GameStatus != Status::Hall && GameStatus != Status::OverLoading) return false;
    Tape.Queue(record);
    if (GameStatus == Status::Hall) {
        Tape.TakeQueued();
        PrepareMatch();
    } else {
        SwitchToGameStatus(Status::Over);  // on to a hall that passes straight to the replay
    }
    SwitchToGameStatus(Status::Play);
    return true;
}

bool GameMain::ReplayThisMatch() {
    if (GameStatus != Status::OverLoading || Tape.Replaying()) return false;
    Tape.QueueAtEnd();
    SwitchToGameStatus(Status::Over);
    if (!Tape.Replaying()) return false;
    SwitchToGameStatus(Status::Play);
    return true;
}

void GameMain::ExitReplay() {
    if (!Tape.Replaying()) return;
    Tape.speed = 1;
    SwitchToGameStatus(Status::Over);
}

void GameMain::getWinNumAward(int winNum) {
    UserData& ud = UserData::Instance();
    std::vector<int> awards;
    auto give = [&](GameInfo stock, int index) {
        // A prop is given only when its stock is empty, so a long streak does not pile them up.
        // With winNum 5, changeBrick 1 and deleBrick 0, only deleBrick is given.
        if (ud.Get(stock) == 0) {
            ud.SeveInfo(stock, ud.Get(stock) + 1, false);
            awards.push_back(index);
        }
    };
    if (winNum >= 3) {
        give(GameInfo::changeBrick, 0);
        if (winNum >= 5) {
            give(GameInfo::deleBrick, 1);
            if (winNum >= 7) give(GameInfo::chooseBrick, 2);
        }
    }
    if (awards.empty()) return;
    std::string text = "连胜奖励:";
    for (size_t i = 0; i < awards.size(); ++i) {
        if (i) text += "、";
        text += awardName[static_cast<size_t>(awards[i])];
    }
    static constexpr float kKeep[] = {2.0f, 2.5f, 3.0f};
    // The tip stays longer the more it names: 2.0 seconds for one prop, 2.5 for two and 3.0 for
    // three. The early return on an empty list keeps this index from going below zero.
    Tips->ShowTip(text, kKeep[awards.size() - 1]);
}

engine::GameObject* GameMain::CreateUIByPath(const std::string& path) {
    return UIMgr->OpenUI(path, true);
}

engine::GameObject* GameMain::CreateGameObjectPath(const std::string& path) {
    return engine::Assets::InstantiatePrefab(path);
}

engine::GameObject* GameMain::CreateGameObjectPath(const std::string& path, engine::Transform* parent) {
    engine::GameObject* g = CreateGameObjectPath(path);
    // Without a parent the object keeps the position its template gives it.
    if (g && parent) {
        g->transform()->SetParent(parent, false);
        g->transform()->set_localPosition({0, 0, 0});
    }
    return g;
}

engine::GameObject* GameMain::CreateGameObjectPath(const std::string& path, engine::Transform* parent,
                                                   float x, float y, float z) {
    engine::GameObject* g = CreateGameObjectPath(path);
    // The coordinates are relative to the parent, and without a parent they are ignored.
    if (g && parent) {
        g->transform()->SetParent(parent, false);
        g->transform()->set_localPosition({x, y, z});
    }
    return g;
}

std::shared_ptr<engine::Material> GameMain::LoadMaterialByNumber(const std::string& name, int number) {
    std::string path = fmt::format(fmt::runtime(ColorMaterialPath), name, number);
    auto known = colorMaterials.find(path);
    if (known != colorMaterials.end()) return known->second;
    std::shared_ptr<engine::Material> m =
        engine::Assets::Exists(path) ? engine::Assets::Load<engine::Material>(path) : nullptr;
    // Keyed by full path, and a missing material is stored as null, so the asset store is asked
    // once per name and number. A material added later in the run is not noticed.
    colorMaterials.emplace(path, m);
    return m;
}

void GameMain::PlaySoundByName(const std::string& name) {
    if (SoundPlayer && GameSettings::IsOn(GameSwitch::Sound))
        SoundPlayer(fmt::format(fmt::runtime(AudioPath), name));
}

engine::GameObject* GameMain::RootCanvas() const {
    return sceneReflection ? sceneReflection->GetObject("Canvas") : nullptr;
}

std::optional<std::string> GameMain::RewardedVideoId() const {
    if (!ADCfg) return std::nullopt;
    return ADCfg->jiLiID;
}

std::string GameMain::PhoneBrand() const {
    return KwSDK::Ins()->GetPhoneBrand();
}

std::string GameMain::Operators() const {
    return KwSDK::Ins()->GetOperators();
}

void GameMain::Shake(HapticTypes) {
    if (Bridge && GameSettings::IsOn(GameSwitch::Vibration)) Bridge->Shake();
}

std::pair<int, int> GameMain::AutoResolution(int screenWidth, int screenHeight) {
    if (screenWidth > 800)
        ScreenSclaeRate = 0.6f;
    else if (screenWidth > 600)
        ScreenSclaeRate = 0.8f;
    // A 1080 x 1920 screen gets rate 0.6 and renders at 648 x 1152; 720 x 1280 gets 0.8 and 576 x
    // 1024. At 600 or below the rate is left as it was, which is 1 at the start. The casts cut off
    // fractions.
    return {static_cast<int>(ScreenSclaeRate * static_cast<float>(screenWidth)),
            static_cast<int>(ScreenSclaeRate * static_cast<float>(screenHeight))};
}

void GameMain::InitData() {
    if (!playerCfg) return;
    // EnterHall calls this for each new match, so the three counts start again from the configured
    // values.
    deleNum = playerCfg->deleNum;
    changeNum = playerCfg->changeNum;
    chooseNum = playerCfg->chooseNum;
}

void GameMain::ClearStatusGameObjectList() {
    for (auto& g : StatusGameObjectList)
        if (g) engine::Destroy(g.get());
    StatusGameObjectList.clear();
}

void GameMain::TweenCameraHome() {
    engine::Camera* cam = engine::Camera::main();
    if (cam) {
        // Widenings of the last match still under way would outlast the way home.
        engine::Tweens::Kill(cam);
        if (engine::Transform* holder = cam->transform()->parent()) {
            engine::Tweens::Kill(holder);
            // The holder's position and the camera's field of view are separate tweens, and both
            // handles are kept so that EnterPlay can finish them early.
            cameraHomeRig_ = engine::DOMove(holder, engine::Vector3{0, 0, 0}, 0.2f);
        }
        // The callback holds its own Ref, not this object, so it can find out whether the
        // background still exists when the tween ends.
        engine::Ref<GameBgControl> bg = gbc;
        cameraHomeFov_ = engine::DOFieldOfView(cam, 30.0f, 0.2f).OnComplete([bg] {
            if (bg) bg->isUpdate = false;
        });
    }
    // Stays on while the view is moving; the callback above turns it off once the field of view is
    // home.
    if (gbc) gbc->isUpdate = true;
}
