// The screens' rewarded video and the root's use of the bridge, on the real
// start scene: the immediate form pays within the press, a connected form
// waits for the receivers.
#include <gtest/gtest.h>

#include "app/Automation.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/GameMain.h"
#include "platform/GameJumpIcon.h"
#include "platform_fixture.h"
#include "screens/UI_Tip.h"
#include "support/start_scene.h"

namespace {

// Follows a rewarded video from PlayRewardedVideo to the reward, with the unit id set to 456 in
// SetUp. The request is a chain: load under that id, show under the same id once the load result
// is empty, and pay once the close result is empty. A result with text ends the chain and appears
// as a UI_Tip instead. After UseParking each step waits for a message sent by the test; without it
// the whole chain runs inside the call. The last tests follow shakes and jump icon clicks to the
// same platform.
class RewardedVideoTest : public PlatformTest {
  protected:
    void SetUp() override {
        gm = FreshStartScene();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(gm->ADCfg, nullptr);
        gm->ADCfg->jiLiID = "456";
    }
    // The text of the open tip, or "" when none is open.
    static std::string TipText() {
        auto* tip = engine::FindObjectOfType<UI_Tip>();
        if (!tip) return {};
        auto* label = tip->gameObject()->GetComponentInChildren<engine::Text>(true);
        // The label holds what the player reads, so it comes first; TipContent serves only if no
        // Text is found under the tip.
        return label ? label->text : tip->TipContent;
    }
    GameMain* gm = nullptr;
};

TEST_F(RewardedVideoTest, TheRootMakesTheBridgeAtStart) {
    // Existing() makes nothing itself, so a bridge found here must come from the start scene.
    OppoSDK* sdk = OppoSDK::Existing();
    ASSERT_NE(sdk, nullptr) << "the game root initialises the bridge";
    EXPECT_TRUE(sdk->gameObject()->activeInHierarchy());
    // What the automation's "sdk" command does.
    sdk->_videoCallDic["123"] = [](const std::string&) {};
    EXPECT_TRUE(Send("OnVideoClose", "123_1"));
    EXPECT_TRUE(sdk->_videoCallDic.empty());
}

TEST_F(RewardedVideoTest, TheAutomationSdkCommandDrivesAPendingVideo) {
    UseParking();
    int rewards = 0;
    OppoSDK::PlayRewardedVideo([&] { ++rewards; });
    Automation automation;
    EXPECT_EQ(automation.HandleLine(R"({"cmd":"sdk","object":"OppoSDK","method":"OnVideoLoad","arg":"456"})"),
              R"({"ok":true})");
    // The load answer only moves the request on to the show; the reward waits for the close.
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(
        automation.HandleLine(R"({"cmd":"sdk","object":"OppoSDK","method":"OnVideoClose","arg":"456_1"})"),
        R"({"ok":true})");
    EXPECT_EQ(rewards, 1);
}

TEST_F(RewardedVideoTest, ImmediateFormRewardsWithinThePress) {
    // A button on the real UI whose click asks for the video, as the screens do.
    auto* go = engine::GameObject::Create("WatchBtn");
    auto* button = go->AddComponent<engine::Button>();
    int rewards = 0;
    button->onClick.Add(go, [&] { OppoSDK::PlayRewardedVideo([&] { ++rewards; }); });
    button->onClick.Invoke();
    // Checked before a frame is stepped, so the reward must have come from inside Invoke().
    EXPECT_EQ(rewards, 1);
    // Gives a tip time to appear, so that the empty text below is not just read too early.
    Frames(2);
    EXPECT_EQ(TipText(), "");
}

TEST_F(RewardedVideoTest, ConnectedFormWaitsForTheReceivers) {
    ParkingPlatform* p = UseParking();
    int rewards = 0;
    OppoSDK::PlayRewardedVideo([&] { ++rewards; });
    EXPECT_EQ(p->videoLoads, std::vector<std::string>{"456"});
    EXPECT_TRUE(p->videoShows.empty());
    Frames(3);
    EXPECT_EQ(rewards, 0);

    // Answering the load runs its callback, which calls ShowVideo and stores a new callback under
    // the same 456. The close message below finds that second one.
    ASSERT_TRUE(Send("OnVideoLoad", "456"));
    EXPECT_EQ(p->videoShows, std::vector<std::string>{"456"});
    EXPECT_EQ(rewards, 0);
    ASSERT_TRUE(Send("OnVideoClose", "456_1"));
    EXPECT_EQ(rewards, 1);
    Send("OnVideoClose", "456_1");
    EXPECT_EQ(rewards, 1) << "one reward per video";
}

TEST_F(RewardedVideoTest, AVideoClosedEarlyIsATipAndNoReward) {
    UseParking();
    int rewards = 0;
    OppoSDK::PlayRewardedVideo([&] { ++rewards; });
    Send("OnVideoLoad", "456");
    // The second field is 0 and not 1, so the callback gets noover, and the tip shows that text
    // unchanged.
    Send("OnVideoClose", "456_0");
    Frames(2);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(TipText(), "noover");
    auto* tip = engine::FindObjectOfType<UI_Tip>();
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->keepTime, 2);
}

TEST_F(RewardedVideoTest, ALoadErrorIsATipAndNothingIsShown) {
    ParkingPlatform* p = UseParking();
    int rewards = 0;
    OppoSDK::PlayRewardedVideo([&] { ++rewards; });
    // Of the three fields only the middle one reaches the tip; the key and the trailing code are
    // left out.
    Send("OnVideoErro", "456_无广告_code");
    Frames(2);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(p->videoShows.empty());
    EXPECT_EQ(TipText(), "无广告");
}

TEST_F(RewardedVideoTest, AnErrorWithoutATextIsStillNoReward) {
    UseParking();
    int rewards = 0;
    OppoSDK::PlayRewardedVideo([&] { ++rewards; });
    // The waiting callback belongs to the load, where an empty text would mean success and start
    // the show. The receiver's substitute text is what stops the chain.
    Send("OnVideoErro", "456");
    Frames(2);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(TipText(), "未知错误");
}

TEST_F(RewardedVideoTest, WithoutARootNothingHappens) {
    IGameRoot* saved = IGameRoot::Root;
    IGameRoot::Root = nullptr;
    ParkingPlatform* p = UseParking();
    LogCapture log;
    bool rewarded = false;
    OppoSDK::PlayRewardedVideo([&] { rewarded = true; });
    // Root is static and shared with the rest of the program, so it is put back right after the
    // call, before the checks and the teardown.
    IGameRoot::Root = saved;
    EXPECT_FALSE(rewarded);
    EXPECT_TRUE(p->videoLoads.empty());
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(RewardedVideoTest, RootShakeEndsInTheShortVibration) {
    ParkingPlatform* p = UseParking();
    gm->Shake(HapticTypes::HeavyImpact);
    gm->Shake(HapticTypes::LightImpact);
    // Heavy and light impacts both end in the same short vibration; their strength does not reach
    // the platform.
    EXPECT_EQ(p->vibrations, 2);
}

TEST_F(RewardedVideoTest, AJumpIconClickAsksForTheJumpAndLogsTheResult) {
    ParkingPlatform* p = UseParking();
    auto* go = engine::GameObject::Create("Icon");
    auto* button = go->AddComponent<engine::Button>();
    auto* icon = go->AddComponent<GameJumpIcon>();
    // The package name is also the key under which the jump callback waits, so the result message
    // has to start with it.
    icon->pkgname = "com.other.game";
    LogCapture log;
    button->onClick.Invoke();
    EXPECT_EQ(p->jumps, std::vector<std::string>{"com.other.game"});
    Send("OnJumpGameResulte", "com.other.game_未安装");
    // The jump receiver writes no log line of its own, so this text must come from the callback
    // that the icon passed along.
    EXPECT_TRUE(log.Contains("未安装"));
    EXPECT_TRUE(OppoSDK::Existing()->_jumpgameCallDic.empty());
}

}  // namespace
