// Seats and turns: who starts, how the turn goes round, and what an
// elimination does to it.
#include "match_fixture.h"

namespace match_test {
namespace {

class MatchTurnsTest : public MatchTest {};

TEST_F(MatchTurnsTest, FirstMatchPlayerStartsLockedAndNoBotCarriesAnOffer) {
    // Several seeds, because the player's start in the first match must not depend on chance.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        FreshRuntime();
        // Seeded before Start and Play, so that their random draws follow the seed.
        engine::Random::InitState(seed);
        Start(0);
        Play();
        ASSERT_EQ(Seats().size(), 4u);
        EXPECT_EQ(Logic()->turnIndex, 0);
        EXPECT_EQ(Player()->status, PlayCtrStatus::TurnOning);
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(Seat(i)->status, PlayCtrStatus::TurnOff);
            EXPECT_EQ(Seat(i)->BrickSkinKey(), "2001") << "bots keep the first brick skin";
        }
        EXPECT_TRUE(gm->UnLockNewSkin.empty());
        EXPECT_TRUE(g_seen.tips->shown.empty());
        EXPECT_FALSE(Player()->isContral);
    }
}

TEST_F(MatchTurnsTest, FirstMatchControlsComeBackAfterThreeSeconds) {
    Start(0);
    Play();
    KovPlayer* p = Player();
    // 2.9 seconds and then 0.2 more bracket the end of the lock at 3.
    Seconds(2.9f);
    EXPECT_FALSE(p->isContral);
    // A press during the lock is ignored.
    EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, true);
    // An accepted press sets the timer to -1, so any other value shows that this one was dropped.
    EXPECT_NE(p->timer, -1);
    EXPECT_EQ(p->aaa, 0);
    Seconds(0.2f);
    EXPECT_TRUE(p->isContral);
}

TEST_F(MatchTurnsTest, LaterMatchesStartAtARandomSeatWithControlsOn) {
    std::vector<int> firsts;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        FreshRuntime();
        engine::Random::InitState(seed);
        Start(3);
        Play();
        firsts.push_back(Logic()->turnIndex);
        EXPECT_TRUE(Player()->isContral);
        // turnIndex is a position in this list. It equals the seat number only while nobody is
        // out.
        KovPlayBase* first = Logic()->FactoryMgr->kovPlayBases[static_cast<size_t>(Logic()->turnIndex)].get();
        EXPECT_EQ(first->status, PlayCtrStatus::TurnOning);
        EXPECT_TRUE(first->throwPolyObject) << "the first competitor gets its brick at once";
    }
    // The seeds are fixed, so the list of first seats does not vary from run to run.
    EXPECT_NE(std::count(firsts.begin(), firsts.end(), 0), 12) << "not always the player";
    EXPECT_GT(std::count_if(firsts.begin(), firsts.end(), [](int i) { return i != 0; }), 0);
}

TEST_F(MatchTurnsTest, TheTurnGoesRoundSeatBySeat) {
    Start(2);
    Play();
    std::vector<int> order{Logic()->turnIndex};
    // The player releases as soon as it is over the arena; the bots release on their own.
    while (order.size() < 9 && Seats().size() == 4) {
        int before = Logic()->turnIndex;
        ASSERT_TRUE(Until(
            [&] {
                // Player is checked first because an elimination may have removed it while this is
                // polled.
                if (Player() && Player()->status == PlayCtrStatus::TurnOn) Player()->ThrowObJ();
                // Also stops when somebody goes out: the order checked below holds only with four
                // seats.
                return Logic()->turnIndex != before || Seats().size() != 4;
            },
            10));
        if (Seats().size() == 4) order.push_back(Logic()->turnIndex);
    }
    // Five entries are four handovers, so the turn has been round the whole table at least once.
    ASSERT_GE(order.size(), 5u);
    // With four seats, 3 is followed by (3 + 1) % 4 = 0.
    for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], (order[i - 1] + 1) % 4);
}

TEST_F(MatchTurnsTest, AnEarlierSeatOutMakesTheNextTurnSkipOneSeat) {
    Start(2);
    Play();
    Freeze();
    // The index and the status below are set together, as both describe who has the turn.
    Logic()->turnIndex = 2;
    Seat(2)->status = PlayCtrStatus::TurnOn;
    Seat(1)->OnBeDestory();
    ASSERT_EQ(Seats().size(), 3u);
    EXPECT_EQ(Seat(2)->status, PlayCtrStatus::TurnOn) << "the turn is not interrupted";
    EXPECT_EQ(Seat(3)->status, PlayCtrStatus::TurnOff);
    // The index was not moved back, so seat 3 (now at list index 2) is passed over.
    Logic()->StartTimeTurn();
    // The list is now seats 0, 2 and 3, and the index is still 2, so the next one is (2 + 1) % 3 =
    // 0, the player.
    EXPECT_EQ(Logic()->turnIndex, 0);
    EXPECT_EQ(Player()->status, PlayCtrStatus::TurnOning);
    EXPECT_EQ(Seat(3)->status, PlayCtrStatus::TurnOff);
}

TEST_F(MatchTurnsTest, OutWhileHavingTheTurnHandsItToTheNextSeat) {
    struct Case {
        int turn;      // seat with the turn, eliminated
        int expected;  // seat that gets the turn
    };
    // When seat 1 leaves, seat 2 slides into list index 1 and takes the turn without the index
    // moving. When seat 3 leaves, index 3 is past the end and the turn wraps to seat 0.
    for (Case c : {Case{1, 2}, Case{2, 3}, Case{3, 0}}) {
        SCOPED_TRACE(c.turn);
        FreshRuntime();
        Start(2);
        Play();
        Freeze();
        Logic()->turnIndex = c.turn;
        Seat(c.turn)->status = PlayCtrStatus::TurnOn;
        Seat(c.turn)->OnBeDestory();
        EXPECT_EQ(Seat(c.expected)->status, PlayCtrStatus::TurnOning);
        int others = 0;
        for (KovPlayBase* k : Seats()) others += k->status == PlayCtrStatus::TurnOning;
        // Exactly one competitor may be starting a turn, or two would play at once.
        EXPECT_EQ(others, 1);
    }
}

TEST_F(MatchTurnsTest, TurnOnWithOneCompetitorLeftOnlyCallsTheIndicator) {
    Start(2);
    Play();
    Freeze();
    for (int i = 1; i <= 3; ++i) Seat(i)->OnBeDestory();
    ASSERT_EQ(Seats().size(), 1u);
    Freeze();  // the turns the eliminations handed on
    int calls = 0;
    // Counts only the calls that switch the indicator on.
    Player()->lunLiuEvent.Add(this, [&](bool on) { calls += on; });
    Vector3 at = Player()->bodyRig->position();
    Player()->TurnOn();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Player()->status, PlayCtrStatus::TurnOff);
    // Long enough for a body on its way to the centre to have moved visibly.
    Seconds(0.7f);
    EXPECT_EQ(Player()->bodyRig->position(), at);
}

TEST_F(MatchTurnsTest, PlayerOutOpensTheResultWhileStillListedAndBotsPlayOn) {
    // Starts from a streak of 4 so that the reset to 0 can be seen.
    Start(2, [] { engine::PlayerPrefs::SetInt("winNum", 4); });
    Play();
    size_t listedAtResult = 0;
    int token = 0;
    // The receiver is keyed by the address of token and writes to a local, so it has to be
    // unregistered before this test returns.
    EventDispatch::RegisterReceiver<Status>(EventConst::UpGameStatus, &token, [&](Status s) {
        if (s == Status::OverLoading) listedAtResult = Logic()->FactoryMgr->kovPlayBases.size();
    });
    Player()->OnBeDestory();
    EventDispatch::UnRegisterReceiver<Status>(EventConst::UpGameStatus, &token);
    EXPECT_EQ(gm->GameStatus, Status::OverLoading);
    // The result opens from inside OnBeDestory before the player leaves the list, so the handler
    // sees 4 and the check after the call sees 3.
    EXPECT_EQ(listedAtResult, 4u);
    EXPECT_EQ(Stored(GameInfo::winNum), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("winNum"), 0);
    EXPECT_EQ(Seats().size(), 3u);
    // The list changes at once, but the player's object is only gone after a frame.
    Frames(1);
    EXPECT_FALSE(Logic()->Player) << "the player's object is gone";
    int drops = Logic()->releasedCount;
    Seconds(8);
    EXPECT_GT(Logic()->releasedCount, drops) << "the bots keep taking turns behind the result";
    EXPECT_EQ(gm->GameStatus, Status::OverLoading);
}

TEST_F(MatchTurnsTest, TwoBricksFallingInOneFrameEliminateTheirDropperOnce) {
    Start(2);
    Play();
    Freeze();
    // One seat goes out beforehand, leaving three, so that a single elimination brings the count
    // to 2 and a double one would show.
    Seat(3)->OnBeDestory();
    Frames(1);
    Freeze();
    int smokeBefore = EffectsOf(FactoryMgr::SmokeEffect);
    Logic()->turnIndex = 1;
    KovPlayBase* bot = Seat(1);
    bot->status = PlayCtrStatus::TurnOn;
    // Both bricks start below the arena, already marked as landed, so the same frame finds them
    // both fallen.
    Place(bot, 0, {-1, -6}, PolyObjectStatus::OnGround);
    Place(bot, 1, {1, -6}, PolyObjectStatus::OnGround);
    Frames(1);
    EXPECT_EQ(Seats().size(), 2u);
    // Compared with the count before, since seat 3's elimination may have left smoke of its own.
    EXPECT_EQ(EffectsOf(FactoryMgr::SmokeEffect) - smokeBefore, 1);
    // The turn is handed on once, from seat 1 to seat 2; a second handover would have reached the
    // player.
    EXPECT_EQ(Seat(2)->status, PlayCtrStatus::TurnOning);
    EXPECT_EQ(Player()->status, PlayCtrStatus::TurnOff);
}

TEST_F(MatchTurnsTest, PlayerOutLeavingOneBotIsNoWin) {
    Start(2, [] { engine::PlayerPrefs::SetInt("winNum", 3); });
    Play();
    Freeze();
    // Two bots go first, so the player's own exit leaves seat 1 as the last competitor. That ends
    // the match, but the streak of 3 must fall to 0 and not rise to 4.
    Seat(2)->OnBeDestory();
    Seat(3)->OnBeDestory();
    // Nothing to recolour, so the victory routine ends in the same frame.
    Player()->OnBeDestory();
    EXPECT_TRUE(Logic()->victoryDone);
    EXPECT_EQ(Stored(GameInfo::winNum), 0);
    EXPECT_EQ(gm->GameStatus, Status::OverLoading);
}

}  // namespace
}  // namespace match_test
