// The "more games" icon on the real hall, play HUD and result window: it shows one of the
// generated game pictures (also after it changes every few seconds), and a tap
// opens the other game where the platform can jump, or says "敬请期待" where
// it cannot.
#include <gtest/gtest.h>

#include <set>

#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameLogic.h"
#include "game/KovPlayer.h"
#include "hall_fixture.h"
#include "platform/GameJumpIcon.h"
#include "screens/UIOver.h"
#include "screens/UIPlay.h"

namespace {

using Status = SBGameStatus::GameStatus;

const char* const kPictures[] = {"Assets/Resources/Game/Textures/UI/game_blocks.png",
                                 "Assets/Resources/Game/Textures/UI/game_ball.png",
                                 "Assets/Resources/Game/Textures/UI/game_hopper.png"};

// A platform that can open other games: it keeps what it was asked to open.
class JumpingPlatform : public ImmediateOppoPlatform {
  public:
    std::vector<std::string> jumps;
    void JumpToGame(OppoSDK&, const std::string& pkgName, OppoResult) override { jumps.push_back(pkgName); }
    bool CanJumpToGame() const override { return true; }
};

class MoreGamesIconTest : public HallFixture {
  protected:
    // The icon on show: the hall's, the HUD's once a match is on, the result's once it is decided.
    GameJumpIcon* Shown() const {
        engine::GameObject* holder = nullptr;
        if (auto* over = dynamic_cast<UIOver*>(Mgr()->GetUIByPath(UIOver::Path)))
            holder = over->showOtherGame.get();
        else if (auto* hud = dynamic_cast<UIPlay*>(Mgr()->GetUIByPath(UIPlay::Path)))
            holder = hud->showOtherGame.get();
        else if (UIHall* hall = Hall())
            holder = hall->showOtherGame.get();
        return holder ? holder->GetComponentInChildren<GameJumpIcon>(true) : nullptr;
    }
    static const engine::Texture* PictureOf(GameJumpIcon* icon) {
        auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr;
        return image && image->sprite ? image->sprite->texture.get() : nullptr;
    }
    // A finger down and up on the icon's centre, through the event system.
    void TapOn(GameJumpIcon* icon) {
        auto corners = engine::RectTransform::Of(icon->gameObject())->GetWorldCorners();
        const float x = (corners[0].x + corners[2].x) / 2;
        const float y = engine::Screen::height() - (corners[0].y + corners[2].y) / 2;
        engine::Input::QueuePointer(0, engine::TouchPhase::Began, {x, y});
        Frames(1);
        engine::Input::QueuePointer(0, engine::TouchPhase::Ended, {x, y});
        Frames(1);
    }
    void ToTheMatch() {
        gm->SwitchToGameStatus(Status::Play);
        Frames(5);
        ASSERT_TRUE(Mgr()->GetUIByPath(UIPlay::Path)) << "the HUD opens with the match";
    }
    void ToTheResult() {
        GameLogic::Current()->LivePlayer()->OnBeDestory();
        for (int i = 0; i < 600 && !Mgr()->GetUIByPath(UIOver::Path); ++i) Frames(1);
        ASSERT_TRUE(Mgr()->GetUIByPath(UIOver::Path)) << "the result window opens once the player is out";
        Frames(1);
    }
};

TEST_F(MoreGamesIconTest, TheIconShowsAGeneratedGamePictureAfterEveryChange) {
    std::set<const engine::Texture*> pictures;
    for (const char* path : kPictures) {
        ASSERT_TRUE(engine::Assets::Exists(path)) << path << " is drawn by the content generator";
        pictures.insert(engine::Assets::Load<engine::Texture>(path).get());
    }
    for (const char* screen : {"hall", "play HUD", "result"}) {
        SCOPED_TRACE(screen);
        if (screen == std::string("play HUD")) ToTheMatch();
        if (screen == std::string("result")) ToTheResult();
        std::set<const engine::Texture*> seen;
        // The icon changes every 5 s; 40 changes show each picture with near certainty.
        for (int change = 0; change < 40; ++change) {
            GameJumpIcon* icon = Shown();
            ASSERT_TRUE(icon);
            ASSERT_TRUE(icon->gameObject()->activeInHierarchy());
            const engine::Texture* shown = PictureOf(icon);
            EXPECT_TRUE(pictures.count(shown))
                << "change " << change << ": a game picture, not a plain square";
            seen.insert(shown);
            EXPECT_TRUE(icon->gameObject()->GetComponentsInChildren<engine::Text>(true).empty())
                << "no letter drawn over the picture";
            Run(5.05f);
        }
        EXPECT_EQ(seen.size(), pictures.size()) << "every promoted game comes round";
    }
}

TEST_F(MoreGamesIconTest, ATapWithoutAJumpingPlatformSaysComingSoon) {
    for (bool inMatch : {false, true}) {
        SCOPED_TRACE(inMatch ? "play HUD" : "hall");
        if (inMatch) ToTheMatch();
        Frames(1);
        GameJumpIcon* icon = Shown();
        ASSERT_TRUE(icon);
        if (auto* open = dynamic_cast<UI_Tip*>(Mgr()->GetUIByPath(UI_Tip::Path))) open->TipContent.clear();
        TapOn(icon);
        EXPECT_EQ(Tip(), std::optional<std::string>("敬请期待"));
    }
}

TEST_F(MoreGamesIconTest, ATapWhereThePlatformCanJumpAsksForThatGame) {
    auto jumping = std::make_unique<JumpingPlatform>();
    JumpingPlatform* platform = jumping.get();
    OppoSDK::Platform() = std::move(jumping);
    Frames(1);
    GameJumpIcon* icon = Shown();
    ASSERT_TRUE(icon);
    const std::string target = icon->pkgname;
    TapOn(icon);
    EXPECT_EQ(platform->jumps, std::vector<std::string>{target});
    EXPECT_EQ(Tip(), std::nullopt) << "a real jump needs no tip";
}

}  // namespace
