#pragma once
// The result window: opened when a match is decided, it shows the player's
// place, pays the match reward, offers the ten-fold gold video and moves the
// win-unlock attempt on. Leaving it (continue, or after the video) switches
// the game to Over, which tears the match down and returns to the hall.
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/Progression.h"
#include "ui/KovUIBase.h"

class GameJumpIcon;

class UIOver : public KovUIBase {
  public:
    static constexpr const char* Path = " Assets/Resources/Game/UI/UIOver.prefab";
    static constexpr const char* ReplayButtonPath = "Assets/Resources/Game/UI/ResultReplayButton.prefab";
    static constexpr float kInfoDelay = 1;

    // Pictures of a won prop: 0 change, 1 choose, 2 delete.
    std::array<engine::Ref<engine::GameObject>, 3> daoju;
    engine::Ref<engine::Text> gold;
    engine::Ref<engine::Image> rank;
    // Place pictures: index 0 first place, index n the (n+1)-th.
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    engine::Ref<engine::GameObject> guang;
    engine::Ref<engine::GameObject> sahua;
    engine::Ref<engine::GameObject> info;
    engine::Ref<engine::GameObject> moreGame;
    engine::Ref<engine::GameObject> goldInfo;
    engine::Ref<engine::GameObject> inativeAD;
    engine::Ref<engine::GameObject> showOtherGame;
    engine::Ref<engine::GameObject> moregamex;
    std::vector<engine::Ref<GameJumpIcon>> games;
    float iconTimer = 0;

    // Layout: the files `sprites` is made from, the ribbon's title, and the
    // parts that animate in.
    std::vector<std::string> spriteFiles;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::GameObject> ribbon;
    engine::Ref<engine::GameObject> dim;
    engine::Ref<engine::GameObject> winLight;  // rays behind the medal of a win

    // What the start step decided, for tests and tools.
    bool won = false;
    int placeIndex = -1;

    ::KwBasic::UI::UIType UIType() const override { return ::KwBasic::UI::UIType::WindowUI; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnButtonClickCallBack(const std::string& buttonName, engine::Button* button) override;

    template <class F>
    static void Reflect(F& f) {
        KovUIBase::Reflect(f);
        f.Field("daoju", &UIOver::daoju);
        f.Field("gold", &UIOver::gold);
        f.Field("rank", &UIOver::rank);
        f.Field("guang", &UIOver::guang);
        f.Field("sahua", &UIOver::sahua);
        f.Field("info", &UIOver::info);
        f.Field("moreGame", &UIOver::moreGame);
        f.Field("goldInfo", &UIOver::goldInfo);
        f.Field("inativeAD", &UIOver::inativeAD);
        f.Field("showOtherGame", &UIOver::showOtherGame);
        f.Field("moregamex", &UIOver::moregamex);
        f.Field("spriteFiles", &UIOver::spriteFiles);
        f.Field("title", &UIOver::title);
        f.Field("ribbon", &UIOver::ribbon);
        f.Field("dim", &UIOver::dim);
        f.Field("winLight", &UIOver::winLight);
    }

  private:
  public:
    // Decides the current match's result and pays it (the reward, the win-unlock step), for the
    // window to show: the root's settlement when a match is decided.
    static void SettleMatch();

  private:
    // Takes what the settlement paid, or settles now (a window opened outside the status switch).
    void Settle();
    // Pays the win or loss reward.
    static Progression::MatchReward setInfo(bool win);
    // Shows what it paid.
    void ShowReward();
    void ShowInfo();
    // Puts the native-ad panel into its slot.
    void PlaceNativeAd();
    // Leaves the result: Over, then close. Only once.
    void Leave();
    bool left_ = false;
    bool settled_ = false;
    Progression::MatchReward paid_{};
};

// Confetti falling over the result of a win: the piece images under its
// object are copied up to `count`, tinted from `colors` in turn, and drift
// down, sway and spin, starting again from the top.
class UIConfetti : public engine::Component {
  public:
    float fallSpeed = 520;  // canvas units per second
    int count = 40;
    std::vector<engine::Color> colors;

    void OnEnable() override;
    void Update() override;

    template <class F>
    static void Reflect(F& f) {
        f.Field("fallSpeed", &UIConfetti::fallSpeed);
        f.Field("count", &UIConfetti::count);
        f.Field("colors", &UIConfetti::colors);
    }

  private:
    struct Piece {
        engine::Ref<engine::RectTransform> rect;
        float speed = 1, sway = 0, phase = 0, spin = 0;
    };
    void Scatter(Piece& p, bool anywhere);
    std::vector<Piece> pieces_;
    // Looks only: its own generator, so the game's random sequence is untouched.
    std::mt19937 rng_{20240607u};
};
