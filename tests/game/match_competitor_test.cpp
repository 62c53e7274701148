// The competitor base: the centre height, the camera at each turn-off, the
// seats, the colours and releasing.
#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "match_fixture.h"

namespace match_test {
namespace {

// Drives a real match of four competitors, without a screen, and checks what the player and the
// bots share: the height at which a turn is taken, the seats, the camera's widening, the look of
// each seat and the release of a brick. A test usually starts the hall, switches to play and
// freezes the competitors, so that afterwards only its own TurnOn, TurnOff or ThrowObJ calls move
// them. It then lets enough time pass for the tweens to end and reads the result from the
// competitor, the match logic or the main camera. The last part projects the figures onto the
// screen and compares their rectangles.
class MatchCompetitorTest : public MatchTest {};

struct HeightCase {
    const char* name;
    std::vector<std::pair<float, PolyObjectStatus>> bricks;  // y and status, in spawn order
    float expected;
};

// The height stays at 4 up to five entries. From six on it is 5 above the highest brick that is
// not OnFalling, or 5 above the first entry when all of them are falling.
TEST_F(MatchCompetitorTest, CentreHeight) {
    using S = PolyObjectStatus;
    // In the first case of six, the bricks at 9 and 8 are still falling, so the landed one at 2.5
    // decides: 2.5 + 5 = 7.5. With nothing landed the first entry counts, not the highest: 6 + 5 =
    // 11, although a brick hangs at 9.
    const HeightCase cases[] = {
        {"no bricks", {}, 4},
        {"five entries stay at 4",
         {{3, S::OnGround}, {5, S::OnGround}, {1, S::OnFalling}, {2, S::OnGround}, {9, S::OnGround}},
         4},
        {"six: highest landed + 5",
         {{1, S::OnGround},
          {2.5f, S::OnGround},
          {9, S::OnFalling},
          {0.5f, S::OnGround},
          {8, S::OnFalling},
          {1.5f, S::OnGround}},
         7.5f},
        {"settling and dead bricks count as landed",
         {{1, S::OnGround},
          {3, S::OnGroundIng},
          {9, S::OnFalling},
          {0.5f, S::OnDead},
          {8, S::OnFalling},
          {1.5f, S::OnGround}},
         8},
        {"nothing landed: the first entry",
         {{6, S::OnFalling},
          {9, S::OnFalling},
          {7, S::OnFalling},
          {8, S::OnFalling},
          {5, S::OnFalling},
          {4, S::OnFalling}},
         11},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        // CentreHeight takes no argument and reads the running match, so bricks left from the
        // previous case would change both the count and the highest one.
        FreshRuntime();
        Start(2);
        float x = -2;
        for (auto [y, status] : c.bricks) {
            Place(Player(), 0, {x, y}, status);
            x += 0.8f;
        }
        EXPECT_FLOAT_EQ(KovPlayBase::CentreHeight(), c.expected);
    }
}

// A destroyed brick leaves an empty entry in the active list. It still counts towards the six, but
// the fallback to the first entry must step over it: the bricks start at 10, 9, 8, so the result
// is 9 + 5 = 14.
TEST_F(MatchCompetitorTest, CentreHeightPassesOverAFirstBrickThatIsGone) {
    Start(2);
    std::vector<PolyObjectRes*> b;
    for (int i = 0; i < 6; ++i) b.push_back(Place(Player(), 0, {0, 10.0f - i}, PolyObjectStatus::OnFalling));
    engine::DestroyImmediate(b[0]->gameObject());
    ASSERT_EQ(ActiveBricks(), 6) << "the entry of a destroyed brick stays";
    EXPECT_FLOAT_EQ(KovPlayBase::CentreHeight(), 9 + 5);
}

TEST_F(MatchCompetitorTest, TurnOnMovesToTheCentreHeightInSixTenths) {
    Start(2);
    Play();
    // Stops the bots' own routines, which could otherwise start or end a turn while the test
    // measures this one.
    Freeze();
    // Six bricks are the fewest that lift the centre. The third lies at 2 and the others at 0.5,
    // which gives the target 2 + 5 = 7.
    for (int i = 0; i < 6; ++i)
        Place(Player(), 0, {-2.0f + i * 0.8f, i == 2 ? 2.0f : 0.5f}, PolyObjectStatus::OnGround);
    KovPlayBase* bot = Seat(1);
    bot->TurnOn();
    EXPECT_EQ(bot->status, PlayCtrStatus::TurnOning);
    EXPECT_EQ(bot->throwPos, Vector3(0, 7, 0));
    // The two waits bracket the move: still under way after 0.5 s, over after 0.65 s.
    Seconds(0.5f);
    EXPECT_EQ(bot->status, PlayCtrStatus::TurnOning);
    Seconds(0.15f);
    EXPECT_EQ(bot->status, PlayCtrStatus::TurnOn);
    Vector3 p = bot->bodyRig->position();
    EXPECT_NEAR(p.y, 7, 1e-3);
    EXPECT_NEAR(p.z, 0, 1e-3);
    // On arrival the rope has the drag from the configuration, whereas a competitor in its seat
    // has kSeatRopeDrag.
    EXPECT_FLOAT_EQ(bot->ropeRig->drag(), gm->playerCfg->rigDrag);
}

TEST_F(MatchCompetitorTest, EveryTurnOffWidensTheView) {
    Start(2);
    engine::Camera* cam = engine::Camera::main();
    engine::Transform* rig = cam->transform()->parent();
    // The camera must be home before play starts, since the sums below count from a field of view
    // of 30 and a rig height of 0.
    Seconds(0.3f);
    ASSERT_NEAR(cam->fieldOfView, 30, 1e-3) << "the hall brings the camera home";
    gm->SwitchToGameStatus(Status::Play);
    // Three seatings at once: each adds its step.
    Seconds(0.3f);
    // Three steps of 0.8 give 32.4 degrees, and three of 0.15 lift the rig to 0.45.
    EXPECT_NEAR(cam->fieldOfView, 30 + 3 * 0.8f, 1e-3);
    EXPECT_NEAR(rig->position().y, 3 * 0.15f, 1e-4);
    EXPECT_FALSE(gm->gbc->isUpdate) << "the refit stops with the tween";
    Freeze();
    for (int k = 1; k <= 2; ++k) {
        // Read again in each round, because the steps add up: 32.4 goes to 33.2 and then to 34.
        float fov = cam->fieldOfView;
        float y = rig->position().y;
        Seat(2)->TurnOff(2);
        EXPECT_TRUE(gm->gbc->isUpdate);
        Seconds(0.3f);
        EXPECT_NEAR(cam->fieldOfView, fov + 0.8f, 1e-3);
        EXPECT_NEAR(rig->position().y, y + 0.15f, 1e-4);
        EXPECT_FALSE(gm->gbc->isUpdate);
    }
}

// The hall's camera-home tween and the seating's widenings must not overlap:
// a start pressed at once ends in the same view as one pressed later, and so
// does a match started again while the last one's widenings still run.
TEST_F(MatchCompetitorTest, StartingAtOnceEndsInTheSameViewAsLater) {
    struct View {
        float fov;
        Vector3 rig, camera;
    };
    // Switches to play directly instead of through Play(), whose wait of 0.3 s would let the
    // hall's tween finish and so hide the overlap under test.
    auto viewAfterStart = [&](int hallFrames, bool rematch) {
        FreshRuntime();
        Start(2);
        Frames(hallFrames);
        if (rematch) {
            gm->SwitchToGameStatus(Status::Play);
            gm->SwitchToGameStatus(Status::OverLoading);
            gm->SwitchToGameStatus(Status::Over);  // back in the hall
        }
        gm->SwitchToGameStatus(Status::Play);
        // Long enough for the widenings to end, so that final views are compared and not moments
        // of a tween.
        Frames(90);
        engine::Camera* cam = engine::Camera::main();
        View v{cam->fieldOfView, cam->transform()->parent()->position(), cam->transform()->position()};
        return v;
    };
    // The reference run waits 60 frames in the hall. Its view is checked against fixed numbers
    // first, otherwise all runs could agree on a wrong one.
    const View later = viewAfterStart(60, false);
    EXPECT_NEAR(later.fov, 30 + 3 * 0.8f, 1e-3);
    EXPECT_NEAR(later.rig.y, 3 * 0.15f, 1e-4);
    // One and six frames start play soon after the hall opens; the last case has the full wait but
    // goes through a match that is broken off at once.
    const struct {
        int hallFrames;
        bool rematch;
    } cases[] = {{1, false}, {6, false}, {60, true}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.hallFrames << (c.rematch ? " rematch" : ""));
        const View v = viewAfterStart(c.hallFrames, c.rematch);
        EXPECT_NEAR(v.fov, later.fov, 1e-3);
        EXPECT_NEAR((v.rig - later.rig).magnitude(), 0, 1e-4);
        EXPECT_NEAR((v.camera - later.camera).magnitude(), 0, 1e-4);
    }
}

TEST_F(MatchCompetitorTest, NoWideningPastTwoHundredDegrees) {
    Start(2);
    Play();
    // The seating's own widenings have to be over before the field of view is set by hand, or
    // their tweens could write over it.
    Seconds(1.2f);
    Freeze();
    engine::Camera* cam = engine::Camera::main();
    cam->fieldOfView = 200.5f;
    float y = cam->transform()->parent()->position().y;
    Seat(1)->TurnOff(1);
    Seconds(0.3f);
    // Past the limit the whole step is dropped: the rig does not rise either.
    EXPECT_FLOAT_EQ(cam->fieldOfView, 200.5f);
    EXPECT_FLOAT_EQ(cam->transform()->parent()->position().y, y);
}

TEST_F(MatchCompetitorTest, SeatsAreTakenFromTheCamera) {
    Start(2);
    Play();
    Seconds(1.2f);
    Freeze();
    engine::Camera* cam = engine::Camera::main();
    for (int i = 0; i < 4; ++i) {
        // Half the height of the view at a distance of 20. A field of view of 32.4 gives
        // tan(16.2°) * 20, about 5.81, so the seat lies about 2.9 above the camera's axis.
        float h = std::tan(cam->fieldOfView * 0.5f * engine::Mathf::Deg2Rad) * 20;
        float w = h * cam->aspect();
        // Has to be worked out before TurnOff, which widens the view; the next seat is then taken
        // from the wider one. SeatOffset is a share of the half width.
        Vector3 expected = cam->transform()->TransformPoint({w * KovPlayBase::SeatOffset(i), h * 0.5f, 0});
        expected.z = 15;
        KovPlayBase* c = Seat(i);
        c->TurnOff(i);
        EXPECT_NEAR(c->targetPos.x, expected.x, 1e-4);
        EXPECT_NEAR(c->targetPos.y, expected.y, 1e-4);
        EXPECT_FLOAT_EQ(c->targetPos.z, 15);
        // The way to the seat must be done within this time, and the brick is taken only at its
        // end.
        Seconds(1.05f);
        EXPECT_NEAR((c->bodyRig->position() - c->targetPos).magnitude(), 0, 1e-3);
        EXPECT_TRUE(c->throwPolyObject) << "a brick is taken on arrival";
        EXPECT_FLOAT_EQ(c->ropeRig->drag(), KovPlayBase::kSeatRopeDrag);
    }
}

TEST_F(MatchCompetitorTest, ReleaseWithNoBrickStillPassesTheTurn) {
    Start(2);
    Play();
    Freeze();
    // Only the first competitor has a brick yet.
    KovPlayBase* bot = nullptr;
    for (int i = 1; i <= 3 && !bot; ++i)
        if (!Seat(i)->throwPolyObject) bot = Seat(i);
    ASSERT_TRUE(bot);
    Logic()->turnIndex = bot->Index();
    int drops = Logic()->releasedCount;
    bot->ThrowObJ();
    // The turn goes round the four seats, so after seat 3 comes seat 0.
    int next = (bot->Index() + 1) % 4;
    EXPECT_EQ(Logic()->turnIndex, next);
    EXPECT_EQ(Seat(next)->status, PlayCtrStatus::TurnOning);
    // With nothing dropped the count must stand still, though the turn moves on.
    EXPECT_EQ(Logic()->releasedCount, drops);
}

TEST_F(MatchCompetitorTest, ReleaseDropsTheBrickAndSendsTheCompetitorHome) {
    Start(2);
    Play();
    Freeze();
    KovPlayBase* bot = Seat(1);
    bot->SpawnPoly(0);
    // Kept as a plain pointer because ThrowObJ empties throwPolyObject, while the dropped brick is
    // still checked below.
    PolyObjectRes* b = bot->throwPolyObject.get();
    ASSERT_TRUE(b);
    // In hand the brick is kinematic with its collider off, so it follows the throw point and hits
    // nothing. The release has to undo both.
    EXPECT_TRUE(b->m_rigidbody2D->isKinematic());
    EXPECT_FALSE(b->Collider2D->enabled());
    EXPECT_EQ(b->transform()->parent(), bot->throwPoint.get());
    Logic()->turnIndex = 1;
    bot->ThrowObJ();
    EXPECT_FALSE(bot->throwPolyObject);
    EXPECT_EQ(b->transform()->parent(), nullptr);
    EXPECT_FLOAT_EQ(b->transform()->position().z, 0);
    EXPECT_FALSE(b->m_rigidbody2D->isKinematic());
    EXPECT_FLOAT_EQ(b->m_rigidbody2D->mass(), gm->playerCfg->rigMass);
    EXPECT_TRUE(b->Collider2D->enabled());
    EXPECT_EQ(bot->status, PlayCtrStatus::TurnOff);
    EXPECT_EQ(EffectsOf(FactoryMgr::DropEffect), 1);
    EXPECT_EQ(Logic()->turnIndex, 2);
}

TEST_F(MatchCompetitorTest, ColoursAndJointComeFromTheSeatAndTheConfiguration) {
    Start(2);
    Play();
    const char* hex[] = {"#FF6B5A", "#3FA9F5", "#4CC36A", "#FFC531"};
    for (int i = 0; i < 4; ++i) {
        KovPlayBase* c = Seat(i);
        EXPECT_EQ(c->MaterialIndex(), i);
        // Without this an empty list would skip the loop below and the test would pass unchecked.
        ASSERT_FALSE(c->meshRenderers.empty());
        engine::Color want;
        ASSERT_TRUE(engine::Color::FromHex(hex[i], want));
        for (auto& r : c->meshRenderers) {
            ASSERT_TRUE(r->sharedMaterial());
            EXPECT_EQ(r->sharedMaterial(), gm->LoadMaterialByNumber("Cabines", i));
            EXPECT_EQ(r->sharedMaterial()->color(), want);
        }
        ASSERT_TRUE(c->joint);
        EXPECT_FLOAT_EQ(c->joint->limits().min, gm->playerCfg->jointAngleLimit.x);
        EXPECT_FLOAT_EQ(c->joint->limits().max, gm->playerCfg->jointAngleLimit.y);
    }
}

TEST_F(MatchCompetitorTest, ThePlayersTurnOffRefillsItsPerTurnProps) {
    Start(2);
    Play();
    Freeze();
    // Emptied first, so that a refill shows.
    gm->chooseNum = 0;
    gm->changeNum = 0;
    Seat(1)->TurnOff(1);
    EXPECT_EQ(gm->chooseNum, 0) << "a bot's turn-off leaves them";
    Player()->TurnOff(0);
    EXPECT_EQ(gm->chooseNum, gm->playerCfg->chooseNum);
    EXPECT_EQ(gm->changeNum, gm->playerCfg->changeNum);
}

TEST_F(MatchCompetitorTest, HallPlacesThePlayerAndItsModel) {
    Start(2);
    Frames(2);
    KovPlayer* p = Player();
    ASSERT_TRUE(p);
    // The body and its transform are checked separately, as the two could differ until they are
    // synchronised.
    EXPECT_EQ(p->bodyRig->position(), Vector3(0, 2, 0));
    EXPECT_NEAR(p->bodyRig->transform()->position().y, 2, 1e-4);
    // Found by child order, so reordering the prefab's children breaks this lookup.
    engine::Transform* model = p->transform()->GetChild(0)->GetChild(1);
    EXPECT_NEAR(model->localEulerAngles().y, 270, 1e-3);
    EXPECT_NEAR(model->localEulerAngles().z, 20, 1e-3);
    ASSERT_TRUE(p->playerSkin);
    EXPECT_EQ(p->playerSkin->transform()->parent(), p->playerPos.get());
    EXPECT_EQ(Seats().size(), 1u) << "no bots before play";
    EXPECT_EQ(ActiveBricks(), 0) << "no brick in the hall";
}

}  // namespace
}  // namespace match_test

namespace match_test {
namespace {

// The screen rectangle of a competitor's figure (its body and what it wears, not the rope
// or the brick in hand), from its meshes' bounds.
engine::Rect FigureOnScreen(KovPlayBase* c) {
    engine::Camera* cam = engine::Camera::main();
    // Starts inside out, so the first corner sets all four edges. A figure without meshes keeps a
    // negative width, which the callers' width checks catch.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    engine::GameObject* body = c->bodyRig->gameObject();
    for (auto* r : body->GetComponentsInChildren<engine::MeshRenderer>(false)) {
        if (c->ropeRig && r->transform()->IsChildOf(c->ropeRig->transform())) continue;
        auto* filter = r->gameObject()->GetComponent<engine::MeshFilter>();
        if (!filter || !filter->sharedMesh()) continue;
        const engine::Bounds& b = filter->sharedMesh()->bounds();
        // The three bits of k choose the side on x, y and z: k = 5 is +x, -y, +z. All eight
        // corners are needed because a turned box can have any of them outermost.
        for (int k = 0; k < 8; ++k) {
            Vector3 corner =
                b.center + Vector3((k & 1 ? 0.5f : -0.5f) * b.size.x, (k & 2 ? 0.5f : -0.5f) * b.size.y,
                                   (k & 4 ? 0.5f : -0.5f) * b.size.z);
            Vector3 s = cam->WorldToScreenPoint(r->transform()->TransformPoint(corner));
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // Edges that only touch do not count: 0..10 and 10..20 fail at 10 < 10.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whoever has the turn hangs in the middle, in front of the seats: it must not hide one.
TEST_F(MatchCompetitorTest, TheCompetitorWithTheTurnHidesNoSeat) {
    for (int active = 0; active < 4; ++active) {
        SCOPED_TRACE("seat " + std::to_string(active) + " has the turn");
        FreshRuntime();
        Start(2);
        Play();
        Seconds(1.5f);
        Freeze();
        // Freeze stops the competitors wherever they are, so each is sent to its seat again and
        // given 1.1 s to arrive.
        for (KovPlayBase* c : Seats()) c->TurnOff(c->Index());
        Seconds(1.1f);
        Freeze();
        KovPlayBase* turn = Seat(active);
        ASSERT_TRUE(turn);
        turn->TurnOn();
        ASSERT_TRUE(Until([&] { return turn->status == PlayCtrStatus::TurnOn; }, 2))
            << "waited for it to arrive";
        const engine::Rect front = FigureOnScreen(turn);
        // An empty rectangle would overlap nothing and let the test pass, so both figures must
        // have a real width.
        ASSERT_GT(front.width, 10) << "the figure is on screen";
        for (KovPlayBase* c : Seats()) {
            if (c == turn) continue;
            const engine::Rect seat = FigureOnScreen(c);
            ASSERT_GT(seat.width, 5);
            EXPECT_FALSE(Overlap(front, seat))
                << "seat " << c->Index() << " at x " << seat.x << ".." << seat.x + seat.width
                << ", the middle at " << front.x << ".." << front.x + front.width;
        }
    }
}

}  // namespace
}  // namespace match_test
