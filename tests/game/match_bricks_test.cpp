// Bricks: the elimination rule, settling, impacts, the shape draws, colours
// and the pools.
#include "core/DevKeys.h"
#include "match_fixture.h"

namespace match_test {
namespace {

// Follows bricks from drop to settling, out of the arena and back to the pool, along with the
// effects, colours and shape draws around them. Most tests begin with Quiet(), a running match in
// which nobody acts, then put bricks at chosen spots with Place or Drop. Tests either step the
// match until a state is reached or hand a brick a collision made by Hit(), which allows exact
// contact points and speeds. Where a test loops over cases, each pass starts from a fresh runtime
// so that counts and pools don't carry over.
class MatchBricksTest : public MatchTest {
  protected:
    // The match in play with nobody acting on their own.
    void Quiet() {
        Start(2);
        Play();
        Freeze();
    }
    // Makes a collision without the physics step: the fields hold the brick's own collider and
    // body, and each point becomes a contact with its normal pointing up.
    static engine::Collision2D Hit(PolyObjectRes* b, std::vector<Vector2> points, Vector2 velocity) {
        engine::Collision2D c;
        c.otherCollider = b->Collider2D.get();
        c.otherRigidbody = b->m_rigidbody2D.get();
        c.impactVelocity = velocity;
        for (Vector2 p : points) c.contacts.push_back({p, {0, 1}, 0});
        return c;
    }
};

TEST_F(MatchBricksTest, ABrickKnockedOffByAnothersDropEliminatesItsDropper) {
    Quiet();
    KovPlayBase* under = Seat(1);
    KovPlayBase* hitter = Seat(2);
    // Resting with a third of it over the right edge of the ground (x = 2.2).
    PolyObjectRes* resting = Drop(under, 0, {2.05f, 0.52f});
    Seconds(1);
    ASSERT_GT(resting->transform()->position().y, 0.3f) << "it rests on the ground";
    ASSERT_TRUE(Seat(1));
    // Dropped beyond the edge at x 2.2, so it comes down on the overhanging side of the resting
    // brick and tips it over.
    Drop(hitter, 0, {2.5f, 2.2f});
    ASSERT_TRUE(Until([&] { return !Seat(1); }, 8)) << "the resting brick went over the edge";
    EXPECT_FALSE(Seat(1));
    // Seat 2 is left out of the check, because its own brick was dropped past the edge and may
    // fall as well.
    EXPECT_TRUE(Seat(0) && Seat(3));
}

TEST_F(MatchBricksTest, FallingOffDuringPlayGoesBackToThePool) {
    Quiet();
    // Height -5.5 is already below the limit, so a single frame is enough to decide the fall.
    PolyObjectRes* b = Place(Seat(1), 0, {0, -5.5f}, PolyObjectStatus::OnGround);
    Frames(1);
    EXPECT_FALSE(Seat(1));
    EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnDead);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    // Being inactive is not enough: the brick must also have left the factory's active list, or it
    // would still be counted as part of the pile.
    for (auto& e : Factory()->PolyResFactory.ActiveList) EXPECT_NE(e.get(), b);
}

TEST_F(MatchBricksTest, FallingOffWhileTheResultIsOpenStaysActive) {
    Quiet();
    // The player's elimination ends the match and opens the result, even with three bots still
    // seated.
    Player()->OnBeDestory();
    ASSERT_EQ(gm->GameStatus, Status::OverLoading);
    PolyObjectRes* b = Place(Seat(1), 0, {0, -5.5f}, PolyObjectStatus::OnGround);
    Frames(1);
    EXPECT_FALSE(Seat(1)) << "its dropper is still out";
    EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnDead);
    // Unlike in play, the brick is marked dead but neither hidden nor returned to the pool, so it
    // stays in the active list.
    EXPECT_TRUE(b->gameObject()->activeInHierarchy());
    bool listed = false;
    for (auto& e : Factory()->PolyResFactory.ActiveList) listed |= e.get() == b;
    EXPECT_TRUE(listed);
}

TEST_F(MatchBricksTest, NothingIsDecidedWithOneCompetitorLeft) {
    Quiet();
    for (int i = 1; i <= 3; ++i) Seat(i)->OnBeDestory();
    // Lower than the -5.5 that eliminates in the tests above; the brick keeps its state because
    // the last competitor can't be put out.
    PolyObjectRes* b = Place(Player(), 0, {0, -6}, PolyObjectStatus::OnGround);
    Frames(2);
    EXPECT_TRUE(Player());
    EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnGround);
}

TEST_F(MatchBricksTest, ADroppedBrickLandsSettlesAndGlows) {
    Quiet();
    PolyObjectRes* b = Drop(Seat(1), 0, {0, 2});
    EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnFalling);
    EXPECT_FALSE(b->anim->activeSelf());
    EXPECT_FLOAT_EQ(b->physicMaterial->friction(), gm->playerCfg->StartFriction);
    EXPECT_FLOAT_EQ(b->m_rigidbody2D->drag(), gm->playerCfg->PolyStartDrag);
    // Settling has two stages. The first contact ends OnFalling and switches the drag; friction,
    // gravity and the glow change later, when the brick reaches OnGround.
    ASSERT_TRUE(Until([&] { return b->polyObjectStatus != PolyObjectStatus::OnFalling; }, 3));
    EXPECT_FLOAT_EQ(b->m_rigidbody2D->drag(), gm->playerCfg->PolyEndDrag);
    ASSERT_TRUE(Until([&] { return b->polyObjectStatus == PolyObjectStatus::OnGround; }, 5));
    EXPECT_FLOAT_EQ(b->physicMaterial->friction(), gm->playerCfg->EndFriction);
    EXPECT_FLOAT_EQ(b->m_rigidbody2D->gravityScale(), gm->playerCfg->PolyEndGravity);
    EXPECT_TRUE(b->anim->activeSelf());
    EXPECT_GE(EffectsOf(FactoryMgr::HitEffect), 1);
    EXPECT_GE(SoundsOf("crash"), 1);
    EXPECT_GE(g_seen.bridge->shakes, 1);
}

TEST_F(MatchBricksTest, ASettledBrickHitAgainStaysSettled) {
    Quiet();
    PolyObjectRes* b = Drop(Seat(1), 0, {0, 1});
    ASSERT_TRUE(Until([&] { return b->polyObjectStatus == PolyObjectStatus::OnGround; }, 5));
    // A speed of 3 would move a falling brick on to OnGroundIng, but one that has settled must not
    // go through that stage again.
    b->OnCollisionEnter2D(Hit(b, {{0, 0}}, {0, -3}));
    EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnGround);
    Frames(3);
    EXPECT_EQ(b->polyObjectStatus, PolyObjectStatus::OnGround);
    EXPECT_FLOAT_EQ(b->m_rigidbody2D->gravityScale(), gm->playerCfg->PolyEndGravity);
}

TEST_F(MatchBricksTest, ImpactFeedbackPerContactPoint) {
    struct Case {
        std::vector<Vector2> points;
        Vector2 velocity;
        int feedback;  // effects, crash sounds and vibration requests each
        PolyObjectStatus after;
    };
    // Each contact point gives one effect, one sound and one vibration, so three points give three
    // of each. The direction doesn't matter, as the sideways hit at speed 3 shows. At 0.05 the hit
    // is dropped altogether and the brick goes on falling.
    const Case cases[] = {
        {{{0, 0}, {0.5f, 0}, {1, 0}}, {0, -1.5f}, 3, PolyObjectStatus::OnGroundIng},
        {{{0, 0}}, {0, -0.5f}, 1, PolyObjectStatus::OnGroundIng},
        {{{0, 0}, {1, 0}}, {3, 0}, 2, PolyObjectStatus::OnGroundIng},
        {{{0, 0}, {1, 0}}, {0, -0.05f}, 0, PolyObjectStatus::OnFalling},  // too slow: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        FreshRuntime();
        Quiet();
        PolyObjectRes* b = Place(Seat(1), 0, {0, 3}, PolyObjectStatus::OnFalling);
        int effects = EffectsOf(FactoryMgr::HitEffect);
        int shakes = g_seen.bridge->shakes;
        b->OnCollisionEnter2D(Hit(b, c.points, c.velocity));
        EXPECT_EQ(EffectsOf(FactoryMgr::HitEffect) - effects, c.feedback);
        EXPECT_EQ(SoundsOf("crash"), c.feedback);
        EXPECT_EQ(g_seen.bridge->shakes - shakes, c.feedback);
        EXPECT_EQ(b->polyObjectStatus, c.after);
        if (c.feedback) {
            // The effects sit at the contact points.
            std::vector<Vector2> at;
            for (auto& e : Factory()->ParsystemResFactory.ActiveList)
                if (e && e->ResPath == FactoryMgr::HitEffect)
                    at.push_back(Vector2(e->transform()->position()));
            // Compared in two dimensions, since the conversion to Vector2 leaves out z.
            for (Vector2 p : c.points) EXPECT_NE(std::find(at.begin(), at.end(), p), at.end());
        }
    }
}

TEST_F(MatchBricksTest, ShapeDrawsFollowOwnershipAndGrade) {
    for (int grade : {0, 2, 5}) {
        SCOPED_TRACE(grade);
        FreshRuntime();
        // The grade and the owned shape are saved inside the callback given to Start, so that they
        // are there when the match is set up.
        Start(2, [&] {
            engine::PlayerPrefs::SetInt("Grade", grade);
            engine::PlayerPrefs::SetInt("ZelmoraPlayerBoxcross_1", 1);
        });
        // Every shape of the asset is dealt here.
        Factory()->polyIndexs.clear();
        // Replaces the shapes dealt to this arena with the whole table, so that grade and
        // ownership alone limit the draws.
        for (int i = 0; i < static_cast<int>(gm->polyPathCfg->polyStructs.size()); ++i)
            Factory()->polyIndexs.push_back(i);
        Play();
        Freeze();
        int limit = grade + gm->taskCfg->upLevel;
        std::set<int> botRows, playerRows;
        for (int i = 0; i < 300; ++i) {
            int b = Factory()->DrawShape(*Seat(1));
            int p = Factory()->DrawShape(*Player());
            botRows.insert(b);
            playerRows.insert(p);
            // Bots are bound by level, strictly below grade + upLevel, while the player is bound
            // by ownership whatever the grade.
            EXPECT_LT(gm->polyPathCfg->polyStructs[static_cast<size_t>(b)].unLockLevel, limit);
            EXPECT_TRUE(
                UserData::Instance().ownBox.at(gm->polyPathCfg->polyStructs[static_cast<size_t>(p)].key));
        }
        int botQualifying = 0;
        for (auto& s : gm->polyPathCfg->polyStructs) botQualifying += s.unLockLevel < limit;
        // 300 draws are plenty for each shape to turn up, so a missing one means that the draw
        // leaves it out.
        EXPECT_EQ(static_cast<int>(botRows.size()), botQualifying) << "every qualifying shape comes up";
        EXPECT_EQ(playerRows.size(), 6u) << "the five starting shapes and cross_1";
    }
}

TEST_F(MatchBricksTest, ShapeDrawEndsWhenNoShapeQualifies) {
    Quiet();
    // yuan3 needs grade 7 for a bot and is not owned by the player.
    Factory()->polyIndexs = {14, 14};
    // Both entries are the same shape and neither drawer may have it, so the draw must give up
    // with -1 instead of trying for ever.
    EXPECT_EQ(Factory()->DrawShape(*Seat(1)), -1);
    EXPECT_EQ(Factory()->DrawShape(*Player()), -1);
    PolyObjectRes* b = Factory()->CreatCurrentPoly(Seat(1), -1);
    ASSERT_TRUE(b) << "the arena's first shape instead of none";
    // Row -1 falls back to the first entry of polyIndexs, which is 14 here, even though this bot
    // could not have drawn it.
    EXPECT_EQ(b->Index, 14);
}

TEST_F(MatchBricksTest, HighlightAndSeatColours) {
    Quiet();
    PolyObjectRes* b = Place(Seat(2), 3, {0, 3}, PolyObjectStatus::OnFalling);
    // The seat's index is also the number of its material; -1 selects the white highlight for the
    // renderers and the glow alike.
    EXPECT_EQ(b->getMatrial(), 2);
    ASSERT_FALSE(b->renderers.empty());
    EXPECT_EQ(b->renderers[0]->sharedMaterial(), gm->LoadMaterialByNumber("ColorMaterial", 2));
    b->SetMaterials(-1);
    EXPECT_EQ(b->getMatrial(), -1);
    for (auto& r : b->renderers)
        EXPECT_EQ(r->sharedMaterial(), gm->LoadMaterialByNumber("ColorMaterial", -1));
    EXPECT_EQ(b->anim->GetComponent<engine::Renderer>()->sharedMaterial(),
              gm->LoadMaterialByNumber("KuoSanColor", -1));
    EXPECT_EQ(gm->LoadMaterialByNumber("ColorMaterial", -1)->color(), engine::Color::white());
}

TEST_F(MatchBricksTest, ARecycledBrickComesBackReset) {
    Quiet();
    PolyObjectRes* b = Drop(Seat(1), 0, {0, 1});
    ASSERT_TRUE(Until([&] { return b->polyObjectStatus == PolyObjectStatus::OnGround; }, 5));
    std::string path = b->ResPath;
    EXPECT_EQ(path, gm->polyPathCfg->polyStructs[0].path);
    // The path is the key of the pool, so the brick has to go back under the one it was made from.
    Factory()->PolyResFactory.Recycle(path, b);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    PolyObjectRes* again = Factory()->CreatCurrentPoly(Seat(3), 0);
    // The same pointer proves the reuse. The settled brick had other values for state, owner,
    // colour, gravity, drag, friction and glow, so each has to be set again or the old match
    // position would leak into the new drop.
    EXPECT_EQ(again, b) << "taken from the pool, not made anew";
    EXPECT_TRUE(again->gameObject()->activeSelf());
    EXPECT_EQ(again->polyObjectStatus, PolyObjectStatus::OnFalling);
    EXPECT_EQ(again->getMatrial(), 3);
    EXPECT_EQ(again->kovPlayBaseHost.get(), Seat(3));
    EXPECT_FLOAT_EQ(again->m_rigidbody2D->gravityScale(), gm->playerCfg->PolyStartGravity);
    EXPECT_FLOAT_EQ(again->m_rigidbody2D->drag(), gm->playerCfg->PolyStartDrag);
    EXPECT_FLOAT_EQ(again->physicMaterial->friction(), gm->playerCfg->StartFriction);
    EXPECT_FALSE(again->anim->activeSelf());
}

TEST_F(MatchBricksTest, EffectsGoBackToTheirPoolAfterTwoSeconds) {
    Quiet();
    ParsystemRes* e = Factory()->SpawnEffect(FactoryMgr::HitEffect, {1, 2, 0});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->transform()->position(), Vector3(1, 2, 0));
    // 1.9 s is just short of the two seconds and the next 0.2 s takes it to 2.1, so the moment of
    // return is caught from both sides.
    Seconds(1.9f);
    EXPECT_TRUE(e->gameObject()->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_EQ(EffectsOf(FactoryMgr::HitEffect), 0);
    EXPECT_EQ(Factory()->SpawnEffect(FactoryMgr::HitEffect, {0, 0, 0}), e) << "reused";
}

TEST_F(MatchBricksTest, EffectsStayPutWhileTheMatchIsTornDown) {
    Quiet();
    ParsystemRes* e = Factory()->SpawnEffect(FactoryMgr::SmokeEffect, {0, 0, 0});
    // Written directly and not through SwitchToGameStatus, which would go on to Hall and clear the
    // match, effect included.
    gm->GameStatus = Status::Over;
    Seconds(2.2f);
    EXPECT_TRUE(e->gameObject()->activeSelf());
    EXPECT_EQ(EffectsOf(FactoryMgr::SmokeEffect), 1);
}

TEST_F(MatchBricksTest, LeavingTheMatchClearsBricksEffectsAndCompetitors) {
    Quiet();
    engine::Ref<PolyObjectRes> b(Drop(Seat(1), 0, {0, 1}));
    engine::Ref<ParsystemRes> e(Factory()->SpawnEffect(FactoryMgr::HitEffect, {0, 0, 0}));
    engine::Ref<KovPlayBase> bot(Seat(2));
    gm->SwitchToGameStatus(Status::OverLoading);
    gm->SwitchToGameStatus(Status::Over);
    // No frame is stepped between the switch and these checks, so the bricks, effects and
    // competitors must be destroyed during the switch itself.
    EXPECT_FALSE(b);
    EXPECT_FALSE(e);
    EXPECT_FALSE(bot);
    EXPECT_EQ(gm->GameStatus, Status::Hall);
    ASSERT_TRUE(Player()) << "the next match's player";
    // The player is alone again; the other seats are filled when Play begins.
    EXPECT_EQ(Seats().size(), 1u);
}

// The N key drops a brick of every shape for every seat: a development aid
// that only works while the development keys are on.
TEST_F(MatchBricksTest, TheNKeyDropsBricksOnlyWithTheDevelopmentKeysOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        FreshRuntime();
        // Set after FreshRuntime and before the match starts, so each pass runs under its own
        // setting.
        DevKeys::Enabled() = on;
        Quiet();
        const int before = ActiveBricks();
        const int shapes = static_cast<int>(gm->polyPathCfg->polyStructs.size());
        const int seats = static_cast<int>(Seats().size());
        engine::Input::QueueKey("n", true);
        Frames(1);
        // The release gets a frame of its own. Holding or letting go of the key must not drop a
        // second set, which the exact count below would show.
        engine::Input::QueueKey("n", false);
        Frames(1);
        // One brick for each pair of shape and seat when the keys are on, and no change at all
        // when they are off.
        EXPECT_EQ(ActiveBricks(), before + (on ? shapes * seats : 0));
    }
}

}  // namespace
}  // namespace match_test
