// The end of a match: the victory recolouring, the result, and the headless
// runner and automation state built on it.
#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "match_fixture.h"

namespace match_test {
namespace {

class MatchVictoryTest : public MatchTest {};

TEST_F(MatchVictoryTest, ThePlayersWinRecoloursTheOtherBricksOneByOne) {
    Start(2, [] { engine::PlayerPrefs::SetInt("winNum", 2); });
    Play();
    Freeze();
    // Whatever the seating put in hands goes first; then the pile.
    std::vector<engine::Ref<PolyObjectRes>> pile;
    // The player's bricks stand at positions 1 and 5, so the walk must pass over one of its own
    // colour in the middle as well as stop before the last.
    const int hosts[] = {1, 0, 2, 3, 1, 0};
    for (int i = 0; i < 6; ++i)
        pile.emplace_back(Place(Seat(hosts[i]), 0, {-2.0f + 0.8f * i, 0.5f}, PolyObjectStatus::OnGround));
    Seat(1)->OnBeDestory();
    Seat(2)->OnBeDestory();
    // Two competitors are still in, so the victory must not have begun.
    EXPECT_FALSE(Logic()->victoryDone);
    // Entries of other colours before the last: pile[0], [2], [3], [4], and a
    // bot's brick in hand if the seating gave one (it lives to the frame's end).
    int other = 0;
    // Counted before the last bot goes out, because the first recolouring happens inside that
    // call. Material 0 is the player's colour.
    for (auto& e : Factory()->PolyResFactory.ActiveList) other += e && e->getMatrial() != 0;
    Seat(3)->OnBeDestory();
    ASSERT_EQ(Seats().size(), 1u);
    // The walk stops before the last entry: pile[5] is the player's anyway.
    auto recoloured = [&] {
        int n = 0;
        for (auto& b : pile) n += b && b->getMatrial() == 0;
        return n;
    };
    EXPECT_EQ(gm->GameStatus, Status::Play);
    ASSERT_GE(other, 4);
    EXPECT_EQ(EffectsOf(FactoryMgr::RecolourEffect), 1) << "the first recolouring happens at once";
    // Halfway between recolourings, one more each time.
    Seconds(0.1f);
    for (int step = 1; step <= other; ++step) {
        EXPECT_EQ(EffectsOf(FactoryMgr::RecolourEffect), step);
        EXPECT_EQ(gm->GameStatus, Status::Play) << "the result waits for the recolouring";
        Seconds(0.2f);
    }
    // The loop's last wait has carried time past the final recolouring, so the whole pile is now
    // the player's and the result is open.
    EXPECT_EQ(recoloured(), 6);
    for (auto& e : Factory()->ParsystemResFactory.ActiveList) {
        if (e && e->ResPath == FactoryMgr::RecolourEffect) {
            EXPECT_FLOAT_EQ(e->transform()->position().z, -0.3f);
        }
    }
    EXPECT_EQ(gm->GameStatus, Status::OverLoading);
    // The win is added to the streak, from 2 to 3.
    EXPECT_EQ(Stored(GameInfo::winNum), 3);
    EXPECT_TRUE(Logic()->victoryDone);
}

TEST_F(MatchVictoryTest, TheLastEntryIsNeverRecoloured) {
    Start(2);
    Play();
    Freeze();
    // Placed first, so it stands before the other brick in the active list. That order decides
    // which one is skipped, not the position in the arena.
    PolyObjectRes* before = Place(Seat(3), 0, {-1, 0.5f}, PolyObjectStatus::OnGround);
    PolyObjectRes* last = Place(Seat(2), 0, {1, 0.5f}, PolyObjectStatus::OnGround);
    Seat(2)->OnBeDestory();
    Seat(3)->OnBeDestory();
    Player()->OnBeDestory();  // seat 1 wins
    Seconds(2);
    EXPECT_TRUE(Logic()->victoryDone);
    // Seat 1 won, so the earlier brick takes material 1, while the last entry keeps the 2 of seat
    // 2.
    EXPECT_EQ(before->getMatrial(), 1);
    EXPECT_EQ(last->getMatrial(), 2);
    EXPECT_EQ(Stored(GameInfo::winNum), 0);
    EXPECT_EQ(gm->GameStatus, Status::OverLoading);
}

TEST_F(MatchVictoryTest, ABotWinBehindTheResultRecoloursWithoutAStatusChange) {
    Start(2, [] { engine::PlayerPrefs::SetInt("winNum", 5); });
    Play();
    Freeze();
    std::vector<engine::Ref<PolyObjectRes>> pile;
    // The hosts alternate 2, 3, 2, 3. Seat 2 will win, so only the second and fourth bricks really
    // have to change.
    for (int i = 0; i < 4; ++i)
        pile.emplace_back(Place(Seat(i % 2 ? 3 : 2), 0, {-1.5f + i, 0.5f}, PolyObjectStatus::OnGround));
    // Takes the last place in the list, which the walk leaves out, so that every brick in pile is
    // reached.
    Place(Seat(2), 0, {2.2f, 0.5f}, PolyObjectStatus::OnGround);
    Player()->OnBeDestory();
    EXPECT_EQ(gm->GameStatus, Status::OverLoading);
    int events = 0;
    int token = 0;
    // Registered after the player's exit has already opened the result, so only a further status
    // change would be counted.
    EventDispatch::RegisterReceiver<Status>(EventConst::UpGameStatus, &token, [&](Status) { ++events; });
    Seat(1)->OnBeDestory();
    Seat(3)->OnBeDestory();
    Seconds(2);
    EventDispatch::UnRegisterReceiver<Status>(EventConst::UpGameStatus, &token);
    EXPECT_TRUE(Logic()->victoryDone);
    for (auto& b : pile) EXPECT_EQ(b->getMatrial(), 2);
    // The result is already open, so the bot's victory recolours the bricks without raising the
    // status again.
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Stored(GameInfo::winNum), 0);
}

TEST_F(MatchVictoryTest, TheRunnerPlaysWholeMatchesAndComesBackToTheHall) {
    Start(0);
    MatchRunner runner(*gm, {});
    MatchRunner::Match m = runner.PlayMatch();
    // PlayMatch returns only after the result has been closed again, so the state seen here is
    // that of the next match waiting.
    EXPECT_EQ(gm->GameStatus, Status::Hall);
    EXPECT_EQ(Stored(GameInfo::NumGames), 1);
    EXPECT_GT(m.drops, 0);
    EXPECT_GT(m.seconds, 1);
    // A draw is what the time cap reports, so anything else means that the match was played to its
    // end.
    EXPECT_NE(m.outcome, MatchRunner::Outcome::Draw);
    // Who wins depends on play, so the test only asks that the outcome and the winning seat agree.
    if (m.outcome == MatchRunner::Outcome::PlayerWon) {
        EXPECT_EQ(m.winnerSeat, 0);
    } else {
        EXPECT_NE(m.winnerSeat, 0);
    }
    ASSERT_TRUE(Player()) << "the next match waits in the hall";
    // Only the player is seated in the hall. The bots join when play starts.
    EXPECT_EQ(Seats().size(), 1u);
}

TEST_F(MatchVictoryTest, TheRunnersCapEndsAMatchAsADraw) {
    Start(1);
    MatchRunner::Options o;
    // Far too short for a normal match, so the cap is what ends it.
    o.capSeconds = 3;
    MatchRunner runner(*gm, o);
    MatchRunner::Match m = runner.PlayMatch();
    EXPECT_EQ(m.outcome, MatchRunner::Outcome::Draw);
    EXPECT_EQ(m.winnerSeat, -1);
    // The cap can only be noticed between steps, so a small overrun is allowed.
    EXPECT_NEAR(m.seconds, 3, 0.05);
    EXPECT_EQ(gm->GameStatus, Status::Hall);
    // A capped match still counts as played: 1 becomes 2.
    EXPECT_EQ(Stored(GameInfo::NumGames), 2);
    EXPECT_NE(MatchRunner::Line(m).find("draw"), std::string::npos);
}

TEST_F(MatchVictoryTest, AutomationStateListsCompetitorsAndBricks) {
    Start(2);
    Play();
    Freeze();
    // Given a status other than plain OnGround, so that the reported name is seen to come from
    // this brick's own state.
    PolyObjectRes* b = Place(Seat(2), 1, {0.5f, 1.5f}, PolyObjectStatus::OnGroundIng);
    Automation automation;
    // Request and reply are both JSON text. Parsing throws on a malformed reply, which fails the
    // test.
    auto state = nlohmann::json::parse(automation.HandleLine(R"({"cmd":"state"})"));
    ASSERT_TRUE(state["ok"].get<bool>());
    ASSERT_EQ(state["competitors"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto& c = state["competitors"][static_cast<size_t>(i)];
        // Nobody is out yet, so the position in the list and the seat are the same number.
        EXPECT_EQ(c["index"].get<int>(), i);
        EXPECT_EQ(c["isPlayer"].get<bool>(), i == 0);
        EXPECT_EQ(c["status"].get<std::string>(), "TurnOff");
        Vector3 body = Seat(i)->bodyRig->position();
        EXPECT_FLOAT_EQ(c["x"].get<float>(), body.x);
        EXPECT_FLOAT_EQ(c["y"].get<float>(), body.y);
    }
    // Without this flag the loop would pass even if the brick were not listed at all.
    bool found = false;
    for (auto& j : state["bricks"])
        if (j["x"].get<float>() == 0.5f && j["y"].get<float>() == 1.5f) {
            found = true;
            EXPECT_EQ(j["host"].get<int>(), 2);
            EXPECT_EQ(j["status"].get<std::string>(), "OnGroundIng");
        }
    EXPECT_TRUE(found);
    // A brick keeps its dropper's seat after the dropper is out.
    Seat(2)->OnBeDestory();
    // The frame may move the brick, so the next search uses its current position and not the one
    // it was placed at.
    Frames(1);
    state = nlohmann::json::parse(automation.HandleLine(R"({"cmd":"state"})"));
    // The competitor has left the list, yet its brick still reports host 2, so host is the seat
    // and not a position in the shortened list.
    EXPECT_EQ(state["competitors"].size(), 3u);
    for (auto& j : state["bricks"]) {
        if (j["x"].get<float>() == b->transform()->position().x) {
            EXPECT_EQ(j["host"].get<int>(), 2);
        }
    }
}

}  // namespace
}  // namespace match_test
