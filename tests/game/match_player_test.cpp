// The human player's controls: joystick aim and release, the first-match
// cues, the hint, the three props and the range warning.
#include "match_fixture.h"

namespace match_test {
namespace {

// True is a press and false a release, both sent through the one event. The player reacts inside
// the dispatch, so a test can check it on the next line without stepping a frame.
void Press(bool down) {
    EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, down);
}
// The offset is measured from where the joystick was pressed, not from the previous drag, so two
// calls in a row do not add up.
void Drag(float offset) {
    EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal, offset);
}

class MatchPlayerTest : public MatchTest {
  protected:
    // The screen point of a world point, as a finger would touch it.
    static Vector2 ScreenOf(Vector3 world) {
        // Only x and y are kept, because a touch has no depth.
        Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Each phase gets a frame of its own so the game sees Began before Ended. With release false
    // the finger stays down, which lets a test look at the state between the two; the caller then
    // queues the Moved or Ended for pointer 0 itself.
    void Tap(Vector2 at, bool release = true) {
        engine::Input::QueuePointer(0, engine::TouchPhase::Began, at);
        Frames(1);
        if (!release) return;
        engine::Input::QueuePointer(0, engine::TouchPhase::Ended, at);
        Frames(1);
    }
};

TEST_F(MatchPlayerTest, DraggingBeforeAnyPressDoesNotMoveTheBody) {
    PlayersTurn();
    KovPlayer* p = Player();
    Vector3 at = p->bodyRig->position();
    Drag(2);
    EXPECT_EQ(p->bodyRig->position(), at);
    Press(true);
    // A timer of -1 is the sign that the press was accepted; other tests rely on it to tell an
    // ignored press.
    EXPECT_EQ(p->timer, -1);
    Drag(2);
    EXPECT_NEAR(p->bodyRig->position().x, at.x + 1, 1e-5);
    Drag(-3);
    // The offset counts from the press: -3 times half a unit gives 1.5 left of the start. Were it
    // added to the earlier drag of 2, the body would stand only 0.5 left.
    EXPECT_NEAR(p->bodyRig->position().x, at.x - 1.5f, 1e-5) << "half a unit per joystick radius, unclamped";
    EXPECT_FLOAT_EQ(p->bodyRig->position().y, at.y);
}

TEST_F(MatchPlayerTest, ReleasingWhileMovingToTheCentreKeepsTheBrick) {
    Start(2);
    Play();
    Freeze();
    KovPlayer* p = Player();
    // The turn is given to seat 0 by hand, with a brick of row 0, so the test does not depend on
    // which seat the match began with.
    Logic()->turnIndex = 0;
    p->SpawnPoly(0);
    p->TurnOn();
    Frames(2);
    // Guards the premise: if the body had already arrived, the release below would rightly drop
    // the brick.
    ASSERT_EQ(p->status, PlayCtrStatus::TurnOning);
    Press(true);
    Press(false);
    EXPECT_TRUE(p->throwPolyObject);
    EXPECT_EQ(p->timer, 0) << "presses while moving do not count";
    ASSERT_TRUE(Until([&] { return p->status == PlayCtrStatus::TurnOn; }, 1));
    Press(true);
    Press(false);
    EXPECT_FALSE(p->throwPolyObject);
    EXPECT_EQ(p->status, PlayCtrStatus::TurnOff);
    // The release itself hands the turn on from seat 0 to seat 1; no frame passes in between.
    EXPECT_EQ(Logic()->turnIndex, 1);
    EXPECT_FALSE(p->hint->IsHintOn());
}

TEST_F(MatchPlayerTest, FirstMatchCuesFollowTheFirstPressAndRelease) {
    Start(0);
    Play();
    KovPlayer* p = Player();
    std::vector<std::pair<bool, bool>> cues;
    p->ShowTipEvent.Add(this, [&](bool show, bool moving) { cues.emplace_back(show, moving); });
    ASSERT_TRUE(Until([&] { return p->isContral && p->status == PlayCtrStatus::TurnOn; }, 4));
    Freeze();
    // Set by hand after Freeze so that the press below finds the player in its turn.
    p->status = PlayCtrStatus::TurnOn;
    Press(true);
    Drag(0.2f);
    Press(false);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0], std::make_pair(true, true));
    EXPECT_EQ(cues[1], std::make_pair(false, true));
    // The cues are spent after one press and release, so the count has to stay at 2 through
    // another pair.
    Press(true);
    Press(false);
    EXPECT_EQ(cues.size(), 2u) << "only the first press and release";
}

TEST_F(MatchPlayerTest, FirstMatchIdleHintAfterLongTime) {
    Start(0);
    Play();
    KovPlayer* p = Player();
    int idle = 0;
    // Adds 1 only for a cue that shows without movement, so the cues raised by pressing and
    // releasing are left out of the count.
    p->ShowTipEvent.Add(this, [&](bool show, bool moving) { idle += show && !moving; });
    ASSERT_TRUE(Until([&] { return p->status == PlayCtrStatus::TurnOn; }, 2));
    Freeze();
    p->status = PlayCtrStatus::TurnOn;
    // Stops 0.2 seconds short of the deadline. The half second that follows ends about 0.3 seconds
    // beyond it, enough frames for the hint to be raised repeatedly.
    Seconds(gm->playerCfg->longTime - 0.2f);
    EXPECT_EQ(idle, 0);
    Seconds(0.5f);
    EXPECT_GT(idle, 1) << "raised every frame once the deadline passed";
    // Touching the joystick ends it.
    p->isContral = true;
    // A press is ignored while the first match keeps the controls locked, which is why isContral
    // is switched on first.
    Press(true);
    // Read after the press, so that only hints raised in the following frames could change it.
    int before = idle;
    Frames(5);
    EXPECT_EQ(idle, before);
}

TEST_F(MatchPlayerTest, HintWidthByShapeName) {
    struct Case {
        const char* name;
        float width;
    };
    // The number in the name matters as much as the shape: semicircle_3 gives 1 but semicircle_2
    // gives 1.5, and polygon_3 gives 1 but polygon_1 gives 1.4. Matching on the part before the
    // underscore would not be enough.
    const Case cases[] = {{"cube_1", 1},        {"cube_2", 1},          {"polygon_3", 1},
                          {"round_2", 1},       {"semicircle_3", 1},    {"yuan3", 1},
                          {"cross_1", 1.5f},    {"semicircle_2", 1.5f}, {"polygon_1", 1.4f},
                          {"triangle_3", 1.4f}, {"triangle_1", 0.9f},   {"triangle_2", 0.9f}};
    for (const Case& c : cases) {
        // No case expects -1, so a call that returns true without writing the width is caught.
        float w = -1;
        EXPECT_TRUE(KovPlayer::HintWidthFor(c.name, w)) << c.name;
        EXPECT_FLOAT_EQ(w, c.width) << c.name;
    }
    float w = 7;
    EXPECT_FALSE(KovPlayer::HintWidthFor("star_9", w));
    EXPECT_FLOAT_EQ(w, 7) << "no match leaves the width";
}

TEST_F(MatchPlayerTest, TheHintIsSizedToTheBrickInHandAndFollowsIt) {
    PlayersTurn();
    KovPlayer* p = Player();
    EXPECT_TRUE(p->hint->IsHintOn());
    EXPECT_TRUE(p->hint->hint->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(p->hint->hint->localScale().x, 1) << "cube_1";
    // A cross in hand on the next turn.
    p->ThrowObJ();
    Freeze();
    // Row 7 is cross_1, whose hint width is 1.5, so the scale must change from the 1 that cube_1
    // gave.
    p->SpawnPoly(7);
    p->TurnOn();
    ASSERT_TRUE(Until([&] { return p->status == PlayCtrStatus::TurnOn; }, 1));
    EXPECT_FLOAT_EQ(p->hint->hint->localScale().x, 1.5f);
    // The hint is given time to catch up with its target, then has to be within 0.05 of it.
    Seconds(1.5f);
    EXPECT_LT(engine::Vector3::Distance(p->hint->hint->position(), p->hint->tarPoint->position()), 0.05f);
}

TEST_F(MatchPlayerTest, ChooseBoxSwapsTheBrickInHand) {
    PlayersTurn(2, [] { engine::PlayerPrefs::SetInt("chooseBrick", 2); });
    KovPlayer* p = Player();
    // Swapping deactivates the old brick instead of destroying it at once, so this pointer can
    // still be read after ChooseBox.
    PolyObjectRes* old = p->throwPolyObject.get();
    int events = 0;
    p->userPropEvent.Add(this, [&] { ++events; });
    // The uses left in this turn: one is allowed here, and the swap brings it down to 0.
    gm->chooseNum = 1;
    p->ChooseBox(7);
    ASSERT_TRUE(p->throwPolyObject);
    EXPECT_EQ(p->throwPolyObject->Index, 7);
    EXPECT_EQ(p->throwPolyObject->transform()->parent(), p->throwPoint.get());
    EXPECT_EQ(old->polyObjectStatus, PolyObjectStatus::OnDead);
    EXPECT_FALSE(old->gameObject()->activeSelf());
    EXPECT_EQ(gm->chooseNum, 0);
    // Two in stock less the one used leaves 1, checked through Stored and again directly in
    // PlayerPrefs.
    EXPECT_EQ(Stored(GameInfo::chooseBrick), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("chooseBrick"), 1);
    EXPECT_EQ(SoundsOf("useProp"), 1);
    EXPECT_EQ(events, 1);
}

TEST_F(MatchPlayerTest, ChooseBoxRefusals) {
    struct Case {
        const char* name;
        int chooseNum;
        int stock;
        bool inHand;
        Status status;
        const char* tip;
    };
    // Each row breaks a single condition and keeps the others met, so a refusal can be traced to
    // its cause. Running out of uses or stock tells the player why; an empty hand or a match not
    // in play refuses silently.
    const Case cases[] = {
        {"turn limit reached", 0, 3, true, Status::Play, "本回合已达道具使用上限"},
        {"no stock", 1, 0, true, Status::Play, "道具用完了"},
        {"nothing in hand", 1, 3, false, Status::Play, nullptr},
        {"not playing", 1, 3, true, Status::OverLoading, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case anew, so a tip shown in an earlier case cannot upset the count of tips
        // below.
        FreshRuntime();
        PlayersTurn(2, [&] { engine::PlayerPrefs::SetInt("chooseBrick", c.stock); });
        KovPlayer* p = Player();
        if (!c.inHand) {
            p->throwPolyObject->gameObject()->SetActive(false);
            p->throwPolyObject.reset();
        }
        // Null in the case with nothing in hand, where the later comparison then checks that no
        // brick was made.
        PolyObjectRes* held = p->throwPolyObject.get();
        gm->chooseNum = c.chooseNum;
        gm->GameStatus = c.status;
        p->ChooseBox(7);
        EXPECT_EQ(p->throwPolyObject.get(), held);
        EXPECT_EQ(Stored(GameInfo::chooseBrick), c.stock);
        EXPECT_EQ(gm->chooseNum, c.chooseNum);
        EXPECT_EQ(SoundsOf("useProp"), 0);
        if (c.tip) {
            ASSERT_EQ(g_seen.tips->shown.size(), 1u);
            EXPECT_EQ(g_seen.tips->shown[0].first, c.tip);
            EXPECT_FLOAT_EQ(g_seen.tips->shown[0].second, 2.0f);
        } else {
            EXPECT_TRUE(g_seen.tips->shown.empty());
        }
        gm->GameStatus = Status::Play;
    }
}

TEST_F(MatchPlayerTest, ChangeBoxPicksAnotherOwnedShape) {
    PlayersTurn(2, [] {
        engine::PlayerPrefs::SetInt("changeBrick", 70);
        engine::PlayerPrefs::SetInt("ZelmoraPlayerBoxround_1", 1);
    });
    KovPlayer* p = Player();
    std::set<int> seen;
    // Sixty swaps give the random pick ample chance to reach every owned shape. The stock of 70
    // outlasts them and ends at 10.
    for (int i = 0; i < 60; ++i) {
        int before = p->throwPolyObject->Index;
        PolyObjectRes* old = p->throwPolyObject.get();
        p->ChangeBox();
        ASSERT_TRUE(p->throwPolyObject);
        int now = p->throwPolyObject->Index;
        EXPECT_EQ(now, p->randomIndex);
        // The brick in hand is excluded from the pick, so a paid swap always changes the shape.
        EXPECT_NE(now, before);
        EXPECT_TRUE(
            UserData::Instance().ownBox.at(gm->polyPathCfg->polyStructs[static_cast<size_t>(now)].key));
        EXPECT_NE(old->polyObjectStatus, PolyObjectStatus::OnDead) << "the change prop leaves the status";
        seen.insert(now);
    }
    EXPECT_EQ(Stored(GameInfo::changeBrick), 10);
    EXPECT_EQ(SoundsOf("useProp"), 60);
    // Task 1 deals rows 0..7; owned from the start are 0..2, 4 and 5, and round_1 (3) is unlocked here.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(MatchPlayerTest, ChangeBoxWithNoOtherOwnedShapeChangesNothing) {
    PlayersTurn(2, [] { engine::PlayerPrefs::SetInt("changeBrick", 3); });
    KovPlayer* p = Player();
    // Row 0 is listed twice on purpose: a second entry of the shape already in hand does not count
    // as another shape.
    Factory()->polyIndexs = {0, 0, 7};  // cube_1 in hand, cross_1 not owned
    PolyObjectRes* held = p->throwPolyObject.get();
    p->ChangeBox();
    // -1 means that no row was picked; the brick, the stock and the sound must then be left alone.
    EXPECT_EQ(p->randomIndex, -1);
    EXPECT_EQ(p->throwPolyObject.get(), held);
    EXPECT_EQ(Stored(GameInfo::changeBrick), 3);
    EXPECT_EQ(SoundsOf("useProp"), 0);
}

TEST_F(MatchPlayerTest, DeleteModeHighlightsThenRemovesTheTappedBrick) {
    PlayersTurn(2, [] { engine::PlayerPrefs::SetInt("deleBrick", 2); });
    KovPlayer* p = Player();
    PolyObjectRes* b = Drop(Seat(2), 0, {1.0f, 0.6f});
    ASSERT_TRUE(Until([&] { return b->polyObjectStatus == PolyObjectStatus::OnGround; }, 5));
    int ends = 0, props = 0;
    p->deleBoxEndEvent.Add(this, [&] { ++ends; });
    p->userPropEvent.Add(this, [&] { ++props; });
    // Delete mode is entered by setting the flag directly, without the button that would normally
    // do it.
    p->isDes = true;
    int deleNum = gm->deleNum;
    Vector2 at = ScreenOf(b->transform()->position());
    // The finger stays down, because highlighting happens on touch and removal only on release.
    Tap(at, false);
    EXPECT_EQ(b->getMatrial(), -1) << "highlighted under the finger";
    EXPECT_TRUE(b->gameObject()->activeSelf());
    engine::Input::QueuePointer(0, engine::TouchPhase::Ended, at);
    Frames(1);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_FALSE(p->isDes);
    EXPECT_EQ(gm->deleNum, deleNum - 1);
    EXPECT_EQ(Stored(GameInfo::deleBrick), 1);
    EXPECT_EQ(EffectsOf(FactoryMgr::SmokeEffect), 1);
    EXPECT_EQ(SoundsOf("useProp"), 1);
    EXPECT_EQ(props, 1);
    // The brick and the stock go at once, but the end event comes later: still 0 here, and 1 after
    // a further 0.55 seconds.
    EXPECT_EQ(ends, 0);
    Seconds(0.55f);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(Seat(2)) << "a deleted brick eliminates nobody";
}

TEST_F(MatchPlayerTest, DeleteModeTapOnEmptySpaceDeletesNothing) {
    PlayersTurn(2, [] { engine::PlayerPrefs::SetInt("deleBrick", 2); });
    KovPlayer* p = Player();
    PolyObjectRes* b = Drop(Seat(2), 0, {1.0f, 0.6f});
    ASSERT_TRUE(Until([&] { return b->polyObjectStatus == PolyObjectStatus::OnGround; }, 5));
    p->isDes = true;
    // The only dropped brick lies near x = 1, so this point hits nothing. Delete mode stays on and
    // no stock is spent, leaving the player free to try again.
    Tap(ScreenOf({-1.5f, 3, 0}));
    EXPECT_TRUE(p->isDes);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    // 2 is this brick's value when it is not highlighted; -1 marks the highlight.
    EXPECT_EQ(b->getMatrial(), 2);
    EXPECT_EQ(Stored(GameInfo::deleBrick), 2);
    // Moving from one brick to another gives the first its colour back.
    PolyObjectRes* c = Drop(Seat(3), 0, {-1.0f, 0.6f});
    ASSERT_TRUE(Until([&] { return c->polyObjectStatus == PolyObjectStatus::OnGround; }, 5));
    Tap(ScreenOf(b->transform()->position()), false);
    EXPECT_EQ(b->getMatrial(), -1);
    // The same finger slides across without lifting, so the highlight has to move from one brick
    // to the other with nothing deleted.
    engine::Input::QueuePointer(0, engine::TouchPhase::Moved, ScreenOf(c->transform()->position()));
    Frames(1);
    EXPECT_EQ(b->getMatrial(), 2);
    EXPECT_EQ(c->getMatrial(), -1);
}

TEST_F(MatchPlayerTest, RangeMarkersWarnInTheFirstMatchesAndAlwaysShowTheirLine) {
    // One count on each side of the limit: with 2 games the tips are raised, with 5 they are not,
    // while the line behaves the same in both.
    for (int numGames : {2, 5}) {
        SCOPED_TRACE(numGames);
        FreshRuntime();
        PlayersTurn(numGames);
        KovPlayer* p = Player();
        auto* range = p->gameObject()->GetComponentInChildren<PlayerMovingRange>();
        ASSERT_TRUE(range);
        std::vector<bool> tips;
        range->tipsEent.Add(this, [&](bool on) { tips.push_back(on); });
        engine::GameObject* marker = engine::GameObject::Find("RangeRight");
        ASSERT_TRUE(marker);
        auto* line = marker->GetComponent<engine::LineRenderer>();
        EXPECT_FALSE(line->enabled());
        // Close enough to the right edge to bring up its marker; moving back to x = 0 hides it
        // again.
        p->bodyRig->set_position({2.45f, 5, 0});
        Frames(3);
        EXPECT_TRUE(line->enabled());
        // The line's second point follows the body's height, one unit lower: 5 gives 4.
        EXPECT_NEAR(line->GetPosition(1).y, 5 - 1, 0.05f);
        p->bodyRig->set_position({0, 5, 0});
        Frames(3);
        EXPECT_FALSE(line->enabled());
        if (numGames <= 3)
            EXPECT_EQ(tips, (std::vector<bool>{true, false}));
        else
            EXPECT_TRUE(tips.empty());
    }
}

TEST_F(MatchPlayerTest, ChangeSkinMountsTheModelAndSavesTheChoice) {
    Start(2);
    Frames(1);
    KovPlayer* p = Player();
    // A Ref turns false once its object is destroyed, which is how the test later sees that the
    // old model is gone; a raw pointer could not tell.
    engine::Ref<engine::GameObject> first = p->playerSkin;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "Player1001");
    p->ChangeSkin(1005);
    Frames(1);
    EXPECT_FALSE(first);
    ASSERT_TRUE(p->playerSkin);
    EXPECT_EQ(p->playerSkin->name(), "Player1005");
    EXPECT_EQ(p->playerSkin->transform()->parent(), p->playerPos.get());
    EXPECT_EQ(p->playerSkin->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("choosePlayerSkin"), 1005);
}

TEST_F(MatchPlayerTest, PlayStopsTheIdleAnimation) {
    Start(2);
    auto* anim = Player()->GetComponent<IdleSway>();
    ASSERT_TRUE(anim);
    EXPECT_TRUE(anim->enabled());
    Play();
    // The match makes the figure again, as the hall first made it.
    anim = Player()->GetComponent<IdleSway>();
    ASSERT_TRUE(anim);
    // The component is switched off, not removed, so it can still be found on the figure.
    EXPECT_FALSE(anim->enabled());
}

}  // namespace
}  // namespace match_test
