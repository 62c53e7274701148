#pragma once
// The game root: takes the services it is given, loads the configuration,
// opens the hall and drives the status machine Hall -> Play -> OverLoading ->
// Over -> Hall. Reachable everywhere through GameMain::Ins.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "data/GameConfigs.h"
#include "data/SBGameStatus.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Prefab.h"
#include "engine/Tween.h"
#include "engine/render/Material.h"
#include "game/MatchTape.h"
#include "game/Party.h"

class GameBgControl;
class GameLogic;

// Named access to scene objects registered by the scene's author.
class SceneReflection : public engine::Component {
  public:
    struct ReflectObject {
        std::string key;
        engine::Ref<engine::GameObject> gameObject;
        template <class F>
        static void Reflect(F& f) {
            f.Field("key", &ReflectObject::key);
            f.Field("gameObject", &ReflectObject::gameObject);
        }
    };
    std::vector<ReflectObject> reflectObject;
    std::map<std::string, engine::Ref<engine::GameObject>> reflectObjectDic;

    // Keys must be unique; a repeated key keeps the first and is logged.
    void Init();
    engine::GameObject* GetObject(const std::string& key) const;
    template <class T>
    T* Get(const std::string& key) const {
        engine::GameObject* g = GetObject(key);
        return g ? g->GetComponent<T>() : nullptr;
    }
    template <class F>
    static void Reflect(F& f) {
        f.Field("reflectObject", &SceneReflection::reflectObject);
    }
};

enum class HapticTypes { LightImpact, MediumImpact, HeavyImpact };

class GameMain : public engine::Component, public IGameRoot {
  public:
    static inline GameMain* Ins = nullptr;
    // Width over height of the column the game is laid out in.
    static constexpr float kColumnAspect = 9.0f / 16.0f;
    static constexpr const char* AudioPath = "Assets/Resources/Game/Sound/{0}";
    static constexpr const char* kReplayBarPath = "Assets/Resources/Game/UI/UIReplay.prefab";
    static constexpr const char* kPartyResultPath = "Assets/Resources/Game/UI/UIPartyOver.prefab";
    static constexpr const char* ColorMaterialPath =
        "Assets/Resources/Game/Materials/ColorMaterial/{0} {1}.mat";

    // Services, installed by the program before the object wakes (src/app/DefaultServices.h).
    // An empty window manager, message channel, tips, bridge or analytics gets its headless
    // stand-in (core/StandIns.h), an empty match factory the real match; no sound player plays
    // nothing, no timer hook clears nothing.
    std::unique_ptr<IWindowManager> UIMgr;
    std::unique_ptr<IMessageChannel> NetMgr;
    std::unique_ptr<ITipService> Tips;
    std::unique_ptr<IPlatformBridge> Bridge;
    std::unique_ptr<IAnalytics> ICMgr;
    // The in-house ad center, polled every frame after the message channel; none runs without it.
    std::unique_ptr<IAdCenter> ADCenter;
    // Makes the match object of a new match (the match module installs its own).
    std::function<::GameLogic*()> MatchFactory;
    // Plays a sound by resource path; installed with the audio manager.
    std::function<void(const std::string& path)> SoundPlayer;
    // Cancels all countdown timers when a match is decided; installed with the timer service.
    std::function<void()> TimersCleared;
    // Pays a decided match's result by the result screen's rule; installed with the screens. It
    // runs inside the status switch, so the store takes the result with the match count and the
    // streak in one transaction, even when the result window opens a moment later.
    std::function<void()> SettleResult;
    // What the settlement paid, for the result window; none until a match is decided.
    struct PaidResult {
        bool won = false;
        int gold = 0;
        int propPicture = -1;  // the won prop's picture on the result window, -1 for none
    };
    std::optional<PaidResult> paidResult;

    // The current match; empty once its object is gone.
    engine::Ref<::GameLogic> GameLogic;
    engine::Ref<SceneReflection> sceneReflection;
    engine::Ref<engine::GameObject> UISimpleMsg;
    engine::Action CloseView;
    engine::Ref<GameBgControl> gbc;
    std::vector<engine::Ref<engine::GameObject>> StatusGameObjectList;
    SBGameStatus::GameStatus GameStatus = SBGameStatus::GameStatus::None;
    bool isWin = false;
    std::string UnLockNewSkin;
    std::array<std::string, 3> awardName;
    int deleNum = 0;
    int changeNum = 0;
    int chooseNum = 0;
    bool isCountDown = false;
    int lastGrade = -1;
    int lastExperience = -1;
    std::string lastShowPolyKey;
    int goldNum = -1;
    bool isShowAD = false;
    engine::Ref<engine::GameObject> playwindow;

    // Set in the scene.
    std::shared_ptr<PolyPathCfg> polyPathCfg;
    std::shared_ptr<TaskCfg> taskCfg;
    std::shared_ptr<BrickSkinCfg> brickSkinCfg;
    std::shared_ptr<oppoADCfg> ADCfg;
    // Loaded at start-up.
    std::shared_ptr<PlayerCfg> playerCfg;
    std::shared_ptr<PlayerSkinCfg> playerSkinCfg;
    float ScreenSclaeRate = 1;

    // The moment between the player's own knock-out and the result window.
    static constexpr float kPlayerOutSeconds = 1.5f;
    // Set by a player who gives the match up (the pause's "返回大厅"): the result comes at once,
    // with no moment of the knock-out the player chose.
    bool playerGaveUp = false;
    // Decided, and the result window waits for that moment to end.
    bool ResultPending() const { return resultPending_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void SwitchToGameStatus(SBGameStatus::GameStatus status);
    engine::GameObject* CreateUIByPath(const std::string& path);
    engine::GameObject* CreateGameObjectPath(const std::string& path);
    engine::GameObject* CreateGameObjectPath(const std::string& path, engine::Transform* parent);
    engine::GameObject* CreateGameObjectPath(const std::string& path, engine::Transform* parent, float x,
                                             float y, float z);
    template <class T>
    T* CreateGameObjectPath(const std::string& path) {
        engine::GameObject* g = CreateGameObjectPath(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    // The colour material "{name} {number}", or null when there is none.
    std::shared_ptr<engine::Material> LoadMaterialByNumber(const std::string& name, int number);
    void PlaySoundByName(const std::string& name) override;

    // IGameRoot
    ITipService* TipService() override { return Tips.get(); }
    bool ShowingAD() const override { return isShowAD; }
    engine::GameObject* RootCanvas() const override;
    std::optional<std::string> RewardedVideoId() const override;
    std::string PhoneBrand() const override;
    std::string Operators() const override;
    void Shake(HapticTypes type);
    // Screen width in pixels decides the render scale; returns the new render size.
    std::pair<int, int> AutoResolution(int screenWidth, int screenHeight);
    void InitData();
    // Colour materials already looked up, found or not (bricks ask on every spawn).
    std::map<std::string, std::shared_ptr<engine::Material>> colorMaterials;
    // The per-match window templates, kept for the run (the asset cache holds only what is in use).
    std::vector<std::shared_ptr<engine::PrefabAsset>> keptWindows;
    void ClearStatusGameObjectList();
    // Gives up to three props for a win streak and shows one tip naming them.
    void getWinNumAward(int winNum);

    // The coming match's party (set by the party window; none for an ordinary match). It stays
    // for "再来一局" and goes when the hall opens.
    PartySetup party;
    // The next hall is skipped: the same party starts again at once.
    bool partyAgain = false;
    // Records every match and plays records back.
    MatchTape Tape;
    // Plays `record` from the start of its match: from the hall, or from a result window (leaving it
    // first). False when it cannot be played here (another arena list, a match running).
    bool StartReplay(const MatchRecord& record);
    // Plays the match just decided again, from its result window.
    bool ReplayThisMatch();
    // Leaves a replay for the hall.
    void ExitReplay();

    // Raised after each status's actions; lets tools and tests watch the flow.
    engine::Delegate<void(SBGameStatus::GameStatus)> OnStatusActionsDone;

    template <class F>
    static void Reflect(F& f) {
        f.Field("sceneReflection", &GameMain::sceneReflection);
        f.Field("gbc", &GameMain::gbc);
    }

  private:
    engine::Routine StartUpRoutine();
    void EnterHall();
    // The match part of the hall: a fresh match of the current task (or the queued replay's).
    void PrepareMatch();
    int taskAdvancedAt_ = -1;  // the match count the arena last moved on at
    void EnterPlay();
    void EnterOverLoading();
    // Opens the result window in place of the HUD.
    void OpenResult();
    engine::Routine ResultAfterPlayerOut(int match);
    int resultMatch_ = 0;
    bool resultPending_ = false;  // counts decided matches, so a late result opens for its own match only
    void EnterOver();
    void TweenCameraHome();
    // Loads and uploads in the hall what starting a match would otherwise do
    // in its first frame: the colour materials, the brick skins of the coming
    // match, the HUD's and the result's pictures. One step a hall frame.
    void QueuePlayWarmup();
    std::deque<std::function<void()>> warmSteps_;
    // Brick skin pictures loaded ahead, held so the match finds them cached.
    std::map<std::string, std::shared_ptr<engine::Texture>> warmedSkins_;
    // The arenas' scene prefabs and backgrounds, loaded ahead the same way.
    std::vector<std::shared_ptr<engine::Asset>> warmedArenas_;
    // The hall's camera-home tweens. Play finishes them before the seating
    // widens the view, which starts from the home values.
    engine::Tween cameraHomeFov_, cameraHomeRig_;
};
