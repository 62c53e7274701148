// The pause window, the settings window, the quit question and the back key
// on the real start scene: what each button does to the match and the record,
// what the switches silence, and the music loop's fades.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EventDispatch.h"
#include "core/StandIns.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "game/BackgroundMusic.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameSettings.h"
#include "game/KovPlayer.h"
#include "game/PolyObjectRes.h"
#include "game/QuitRequest.h"
#include "game/UnfinishedMatch.h"
#include "hall_fixture.h"
#include "screens/UIOver.h"
#include "screens/UIPause.h"
#include "screens/UIPlay.h"
#include "screens/UIQuit.h"
#include "screens/UISettings.h"

using Status = SBGameStatus::GameStatus;

namespace {

// Tests drive the real windows by button paths and key events, then read the outcome from the
// record, PlayerPrefs, the clock or the music object. Open() only looks a window up, so a null
// result is also how a test sees that it has closed. Press() and BackKey() step frames themselves,
// which lets a window appear or go before the next check. Waiting is counted in frames wherever a
// pause may hold game time at zero.
class PauseSettingsTest : public HallFixture {
  protected:
    // The music test needs a running audio side, so the whole fixture asks for it.
    PauseSettingsTest() : HallFixture(testsupport::WithAudio()) {}

    template <class T>
    T* Open(const char* path) const {
        // Null when no window is open at the path, and also when the window there is of another
        // type.
        return dynamic_cast<T*>(Mgr()->GetUIByPath(path));
    }
    // A button by its path below an open window (or screen), pressed as a click would.
    static void Press(KwBasic::UI::UIBase* window, const std::string& path) {
        // A null window is reported here, so calls can pass Open() or Hud() straight in. A failed
        // ASSERT leaves only Press(); the calling test carries on.
        ASSERT_TRUE(window) << "no window to press " << path << " in";
        engine::Transform* t = window->transform()->Find(path);
        ASSERT_TRUE(t) << path << " is not in " << window->gameObject()->name();
        auto* b = t->gameObject()->GetComponent<engine::Button>();
        ASSERT_TRUE(b) << path << " is not a button";
        b->Press();
        Frames(1);
    }
    // Esc on the desktop, the system's back on a phone (SDL's name for it).
    static void BackKey(const char* name = "escape") {
        engine::Input::QueueKey(name, true);
        // The frame between down and up lets the game see the key held before it is released.
        Frames(1);
        engine::Input::QueueKey(name, false);
        Frames(1);
    }
    UIPlay* Hud() const { return gm->playwindow ? gm->playwindow->GetComponent<UIPlay>() : nullptr; }
    // Starts a match and waits (in frames: a pause stops game time) for the player's turn.
    void StartMatch() {
        Press(Hall(), "StartWrap/StartBtn");
        ASSERT_EQ(gm->GameStatus, Status::Play);
        // 1200 frames at 60 a second are the 20 s named in the message. The loop ends early once
        // the turn comes.
        for (int i = 0; i < 1200 && !PlayerHasTurn(); ++i) Frames(1);
        ASSERT_TRUE(PlayerHasTurn()) << "the player never got the turn in 20 s";
    }
    static bool PlayerHasTurn() {
        GameLogic* match = GameLogic::Current();
        KovPlayer* p = match ? match->LivePlayer() : nullptr;
        return p && p->status == PlayCtrStatus::TurnOn;
    }
    // Every competitor's and brick's place, to see that nothing moves.
    static std::vector<engine::Vector3> Places() {
        std::vector<engine::Vector3> out;
        GameLogic* match = GameLogic::Current();
        // With no match the list is empty, and two empty lists compare equal, so a caller must
        // check that it got some places before comparing.
        if (!match || !match->FactoryMgr) return out;
        for (engine::Transform* t : match->CompetitorTransforms()) out.push_back(t->position());
        for (auto& b : match->FactoryMgr->PolyResFactory.ActiveList)
            if (b) out.push_back(b->transform()->position());
        return out;
    }
    static std::string StateWord(UISettings* w, const std::string& row) {
        engine::Transform* t = w->transform()->Find("Panel/" + row + "/Track/State");
        // A missing label gives a word that matches neither 开 nor 关, so the comparison fails with
        // a readable text instead of a null access.
        return t ? t->gameObject()->GetComponent<engine::Text>()->text : "(none)";
    }
};

// Counts what the switches must silence.
struct CountingBridge : public IPlatformBridge {
    // The count belongs to the test, because gm takes ownership of the bridge. The int must
    // outlive every Shake() call.
    int* shakes;
    explicit CountingBridge(int* n) : shakes(n) {}
    void Init() override {}
    void Shake() override { ++*shakes; }
};

TEST_F(PauseSettingsTest, EachSwitchFlipsItsOwnKeyStoredAtOnceAndShowsIt) {
    struct Case {
        const char* row;
        GameInfo key;
        GameSwitch which;
    };
    const Case cases[] = {{"SoundSwitch", GameInfo::Sound, GameSwitch::Sound},
                          {"MusicSwitch", GameInfo::Music, GameSwitch::Music},
                          {"ShakeSwitch", GameInfo::Shake, GameSwitch::Vibration}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A fresh record: every switch on.
        EXPECT_EQ(Record().Get(c.key), 0);
        EXPECT_TRUE(GameSettings::IsOn(c.which));
        Press(Hall(), "SettingsBtn");
        auto* w = Open<UISettings>(UISettings::Path);
        ASSERT_TRUE(w) << "the hall's 设置 button opens the settings";
        EXPECT_EQ(StateWord(w, c.row), "开");
        Press(w, "Panel/" + std::string(c.row));
        EXPECT_EQ(Record().Get(c.key), 1) << "off is stored as 1";
        // The default of -1 tells a key that was never written from one stored as 0.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(KeyName(c.key), -1), 1) << "and written to the store at once";
        EXPECT_FALSE(GameSettings::IsOn(c.which));
        Frames(20);  // the pill slides over
        EXPECT_EQ(StateWord(w, c.row), "关");
        // Catches a row wired to another row's key, which the checks on its own key could miss.
        for (const Case& other : cases) {
            if (other.key == c.key) continue;
            EXPECT_EQ(Record().Get(other.key), 0) << other.row << " stays on";
        }
        Press(w, "Panel/" + std::string(c.row));
        EXPECT_EQ(Record().Get(c.key), 0);
        Frames(20);
        EXPECT_EQ(StateWord(w, c.row), "开");
        Press(w, "Panel/DoneBtn");
        EXPECT_FALSE(Open<UISettings>(UISettings::Path)) << "完成 closes it";
        // gtest runs SetUp once per test, so the loop calls it by hand after replacing the
        // runtime. Window pointers from this round must not be used afterwards.
        FreshRuntime();
        SetUp();
    }
}

TEST_F(PauseSettingsTest, SoundOffPlaysNoEffectAndVibrationOffAsksForNoHaptic) {
    std::vector<std::string> played;
    // The lambda takes the place of real playback and keeps each path, so silence can be checked
    // as an empty list.
    gm->SoundPlayer = [&played](const std::string& path) { played.push_back(path); };
    int shakes = 0;
    gm->Bridge = std::make_unique<CountingBridge>(&shakes);
    Press(Hall(), "SettingsBtn");
    ASSERT_EQ(played.size(), 1u) << "a click sounds with the switch on";
    gm->Shake(HapticTypes::HeavyImpact);
    EXPECT_EQ(shakes, 1);

    auto* w = Open<UISettings>(UISettings::Path);
    Press(w, "Panel/SoundSwitch");
    Press(w, "Panel/ShakeSwitch");
    // Flipping the switches may itself have sounded or shaken, so both counts restart here and
    // cover only what happens with the switches off.
    played.clear();
    shakes = 0;
    Press(w, "Panel/DoneBtn");
    Press(Hall(), "SettingsBtn");
    gm->PlaySoundByName("crash");
    gm->Shake(HapticTypes::HeavyImpact);
    // gtest evaluates the streamed part only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(played.empty()) << played.front();
    EXPECT_EQ(shakes, 0);

    // Turning them on again is heard and felt at once.
    Press(Open<UISettings>(UISettings::Path), "Panel/SoundSwitch");
    // The list was empty just before, so this one sound comes from the press that turned the
    // switch on: the new setting must already hold when the click plays.
    EXPECT_EQ(played.size(), 1u);
    Press(Open<UISettings>(UISettings::Path), "Panel/ShakeSwitch");
    EXPECT_EQ(shakes, 1);
}

TEST_F(PauseSettingsTest, MusicFadesInDipsUnderAnEffectAndFadesOutWhenSwitchedOff) {
    auto* go = engine::GameObject::Find("BackgroundMusic");
    ASSERT_TRUE(go) << "the program's services start the music";
    auto* music = go->GetComponent<BackgroundMusic>();
    ASSERT_TRUE(music);
    Frames(2);
    ASSERT_TRUE(music->IsPlaying()) << "on by default, in the hall";
    Seconds(0.5f);
    // Half a second into a one-second fade the level should be near half. The limits of 0.2 and
    // 0.8 leave room for the curve and for the frames already run.
    EXPECT_GT(music->Level(), 0.2f * BackgroundMusic::kVolume) << "it fades in";
    EXPECT_LT(music->Level(), 0.8f * BackgroundMusic::kVolume) << "over a second, not at once";
    // 0.5 + 0.7 = 1.2 s is past the end of the fade, so the level must now be exactly full.
    Seconds(0.7f);
    EXPECT_FLOAT_EQ(music->Level(), BackgroundMusic::kVolume);

    gm->PlaySoundByName("crash");
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(music->Level(), BackgroundMusic::kVolume * BackgroundMusic::kDuckedShare)
        << "lower under an effect";
    Seconds(1);
    EXPECT_FLOAT_EQ(music->Level(), BackgroundMusic::kVolume) << "and back after it";

    Press(Hall(), "SettingsBtn");
    Press(Open<UISettings>(UISettings::Path), "Panel/MusicSwitch");
    Seconds(0.5f);
    EXPECT_TRUE(music->IsPlaying()) << "it fades out rather than stopping";
    EXPECT_LT(music->Level(), 0.8f * BackgroundMusic::kVolume);
    // Again 1.2 s since the switch was pressed, long enough for the fade to end and playback to
    // stop.
    Seconds(0.7f);
    EXPECT_FALSE(music->IsPlaying());
    // In a match too, and on again by the switch.
    Press(Open<UISettings>(UISettings::Path), "Panel/DoneBtn");
    // Starting a match must not bring the music back while its switch is off.
    StartMatch();
    EXPECT_FALSE(music->IsPlaying());
    // Set without the window, so the music has to follow the setting itself and not the press of a
    // button.
    GameSettings::Set(GameSwitch::Music, true);
    Frames(2);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(PauseSettingsTest, PauseHoldsGameTimeAndEveryPlaceUntilContinue) {
    Set(GameInfo::NumGames, 2);  // past the first match's input lock
    StartMatch();
    // Drop the player's brick so something is in the air when the pause comes.
    EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, true);
    // The stick is held for two frames and released, then six more frames let the brick leave the
    // hand but not yet settle. Without a moving brick, standing still would prove little.
    Frames(2);
    EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, false);
    Frames(6);
    Press(Hud(), "PauseBtn");
    auto* pause = Open<UIPause>(UIPause::Path);
    ASSERT_TRUE(pause) << "the HUD's 暂停 opens the pause window";
    // Taken after the pause window is up, since the frames run by Press() may still have moved the
    // clock.
    const double time = engine::Time::time;
    const auto places = Places();
    ASSERT_FALSE(places.empty());
    Frames(600);  // 10 s of real time
    // Exact equality is meant: a paused frame must add nothing at all, not merely very little.
    EXPECT_EQ(engine::Time::time, time) << "game time stands still";
    EXPECT_EQ(Places(), places) << "nothing moves";
    EXPECT_EQ(gm->GameStatus, Status::Play);

    Press(pause, "Panel/ResumeBtn");
    EXPECT_FALSE(Open<UIPause>(UIPause::Path)) << "继续 closes it";
    Frames(30);
    // 30 frames are about 0.5 s of game time; asking for more than 0.4 leaves a margin.
    EXPECT_GT(engine::Time::time, time + 0.4) << "and the match goes on";
    EXPECT_NE(Places(), places);
}

TEST_F(PauseSettingsTest, LeavingTheMatchCountsOneLossAndEndsTheStreak) {
    // A streak above zero is needed, or the reset to 0 checked below would pass without anything
    // happening.
    Set(GameInfo::winNum, 4);
    // Read before the match starts, so a count made at the start as well as at the end would show
    // as games + 2.
    const int games = Record().Get(GameInfo::NumGames);
    StartMatch();
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(UnfinishedMatch::kKey)) << "a match in progress is marked";
    Press(Hud(), "PauseBtn");
    Press(Open<UIPause>(UIPause::Path), "Panel/LeaveBtn");
    EXPECT_EQ(engine::Time::timeScale, 1) << "time is given back";
    EXPECT_EQ(gm->GameStatus, Status::OverLoading) << "the result screen follows";
    EXPECT_TRUE(Open<UIOver>(UIOver::Path));
    EXPECT_TRUE(GameLogic::Current()->PlayerOut());
    EXPECT_EQ(Record().Get(GameInfo::NumGames), games + 1);
    EXPECT_EQ(Record().Get(GameInfo::winNum), 0);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(UnfinishedMatch::kKey)) << "the loss is counted, the mark goes";
    // The match goes on to its result after the player is put out. Waiting lets that path run, and
    // it must not count the same loss again.
    Seconds(5);
    EXPECT_EQ(Record().Get(GameInfo::NumGames), games + 1) << "counted once";
}

TEST_F(PauseSettingsTest, TheSettingsOpenOverThePauseAndTheBackKeyClosesTheTopWindowFirst) {
    StartMatch();
    BackKey();
    auto* pause = Open<UIPause>(UIPause::Path);
    ASSERT_TRUE(pause) << "the back key pauses a match";
    EXPECT_EQ(engine::Time::timeScale, 0);
    Press(pause, "Panel/SettingsBtn");
    ASSERT_TRUE(Open<UISettings>(UISettings::Path));
    EXPECT_GT(Open<UISettings>(UISettings::Path)->UIDepth(), pause->UIDepth()) << "drawn over the pause";
    BackKey();
    EXPECT_FALSE(Open<UISettings>(UISettings::Path)) << "the settings close first";
    EXPECT_TRUE(Open<UIPause>(UIPause::Path));
    // Closing the upper window must not give time back while the pause window below is still open.
    EXPECT_EQ(engine::Time::timeScale, 0) << "still paused";
    BackKey();
    EXPECT_FALSE(Open<UIPause>(UIPause::Path));
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_EQ(gm->GameStatus, Status::Play);
}

TEST_F(PauseSettingsTest, TheBackKeyInTheHallAsksBeforeQuitting) {
    BackKey("ac back");
    ASSERT_TRUE(Open<UIQuit>(UIQuit::Path)) << "a phone's back key asks too";
    BackKey("ac back");
    ASSERT_FALSE(Open<UIQuit>(UIQuit::Path));
    BackKey();
    ASSERT_TRUE(Open<UIQuit>(UIQuit::Path)) << "退出游戏?";
    BackKey();
    EXPECT_FALSE(Open<UIQuit>(UIQuit::Path)) << "a second press closes the question";
    BackKey();
    Press(Open<UIQuit>(UIQuit::Path), "Panel/CancelBtn");
    EXPECT_FALSE(Open<UIQuit>(UIQuit::Path));
    // Reading false here also shows that the true at the end comes from the OK button and not from
    // an earlier step.
    EXPECT_FALSE(QuitRequest::Instance().Pending()) << "取消 stays";
    // A window with a close cross is closed by the key, not covered by the question.
    Press(Hall(), "SettingsBtn");
    // One key press must do one thing: close the settings, without also opening the quit question
    // in the same step.
    BackKey();
    EXPECT_FALSE(Open<UISettings>(UISettings::Path));
    EXPECT_FALSE(Open<UIQuit>(UIQuit::Path));
    BackKey();
    Press(Open<UIQuit>(UIQuit::Path), "Panel/OkBtn");
    EXPECT_TRUE(QuitRequest::Instance().Pending()) << "确定 quits";
}

TEST_F(PauseSettingsTest, AMatchMarkLeftBehindIsSettledOnceAsALoss) {
    struct Case {
        const char* what;
        bool marked;
        int markAt;  // NumGames when the marked match started
        int games;   // NumGames now
        int gamesAfter;
        int streakAfter;
    };
    // The mark holds NumGames as it was when the match began. Mark 6 with 6 games now means the
    // match was not counted, so the result is 7 games and streak 0. Mark 6 with 7 games means it
    // was, so 7 and 3 stay.
    const Case cases[] = {
        {"no mark: nothing to settle", false, 0, 6, 6, 3},
        {"a match never counted: one loss", true, 6, 6, 7, 0},
        {"killed after it was counted: only the mark goes", true, 6, 7, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both values are written for each case, because the case before may have changed them.
        Set(GameInfo::NumGames, c.games);
        Set(GameInfo::winNum, 3);
        if (c.marked) engine::PlayerPrefs::SetInt(UnfinishedMatch::kKey, c.markAt);
        // Settle() must return true just when it adds a loss: 6 to 7 in the second case. The third
        // returns false although a mark was removed.
        EXPECT_EQ(UnfinishedMatch::Settle(), c.gamesAfter != c.games);
        EXPECT_EQ(Record().Get(GameInfo::NumGames), c.gamesAfter);
        EXPECT_EQ(Record().Get(GameInfo::winNum), c.streakAfter);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(UnfinishedMatch::kKey));
        EXPECT_FALSE(UnfinishedMatch::Settle()) << "a second start counts nothing";
        EXPECT_EQ(Record().Get(GameInfo::NumGames), c.gamesAfter);
    }
}

}  // namespace
