/*
 * Exercises eases, animation curves, tweens, tween sequences and tween handles by running them
 * against plain variables and scene objects. Most cases start tweens whose setters write into
 * locals, advance the runtime by a number of seconds or frames, and then compare the locals with
 * values worked out by hand. Nothing moves between those steps, so the order of creating, stepping
 * and checking is what gives an expectation its meaning. Locals are captured by reference and must
 * outlive the tweens that write them. Cases that loop over a table take a fresh runtime or clear
 * the tweens between passes, or let the tweens finish, so one pass cannot disturb the next.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/TweenShortcuts.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

// Length of one frame at 60 frames per second. It turns frame counts into tween time, serves as a
// step length, and sets the tolerance for callbacks that fire on the first frame to reach their
// time.
constexpr float kFrame = 1 / 60.f;

class TweenTest : public testsupport::RuntimeTest {
  protected:
    // A float tween on `value`, linear unless told otherwise.
    static Tween FloatTween(float& value, float end, float duration) {
        // The lambdas hold a reference to the caller's variable, so it must live as long as the
        // tween. The ease is set explicitly because the default one is curved; with Linear, 0 to
        // 10 over 1 s is simply 5 at 0.5 s.
        return To([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

// Compares the angle between the rotations and not their components, because a quaternion and its
// negation describe the same rotation.
bool SameRotation(Quaternion a, Quaternion b) {
    return Quaternion::Angle(a, b) < 0.1f;
}

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// ---- eases ------------------------------------------------------------------------

struct EaseCase {
    // One row per ease: the expected result at progress 0, 0.5 and 1.
    Ease ease;
    float at0, atHalf, at1;
};

TEST(TweenEase, StandardEasesAtStartMiddleAndEnd) {
    // The middle column tells the eases apart, since they share 0 and 1 at the ends. InQuad gives
    // 0.5 * 0.5 = 0.25, its Out form mirrors that to 1 - 0.25 = 0.75, and the InOut forms pass
    // through 0.5 by symmetry. Elastic and Back leave the 0..1 range on purpose.
    const EaseCase cases[] = {
        {Ease::Linear, 0, 0.5f, 1},          {Ease::InSine, 0, 0.2928932f, 1},
        {Ease::OutSine, 0, 0.7071068f, 1},   {Ease::InOutSine, 0, 0.5f, 1},
        {Ease::InQuad, 0, 0.25f, 1},         {Ease::OutQuad, 0, 0.75f, 1},
        {Ease::InOutQuad, 0, 0.5f, 1},       {Ease::InCubic, 0, 0.125f, 1},
        {Ease::OutCubic, 0, 0.875f, 1},      {Ease::InOutCubic, 0, 0.5f, 1},
        {Ease::InQuart, 0, 0.0625f, 1},      {Ease::OutQuart, 0, 0.9375f, 1},
        {Ease::InOutQuart, 0, 0.5f, 1},      {Ease::InQuint, 0, 0.03125f, 1},
        {Ease::OutQuint, 0, 0.96875f, 1},    {Ease::InOutQuint, 0, 0.5f, 1},
        {Ease::InExpo, 0, 0.03125f, 1},      {Ease::OutExpo, 0, 0.96875f, 1},
        {Ease::InOutExpo, 0, 0.5f, 1},       {Ease::InCirc, 0, 0.1339746f, 1},
        {Ease::OutCirc, 0, 0.8660254f, 1},   {Ease::InOutCirc, 0, 0.5f, 1},
        {Ease::InElastic, 0, -0.015625f, 1}, {Ease::OutElastic, 0, 1.015625f, 1},
        {Ease::InOutElastic, 0, 0.5f, 1},    {Ease::InBack, 0, -0.0876975f, 1},
        {Ease::OutBack, 0, 1.0876975f, 1},   {Ease::InOutBack, 0, 0.5f, 1},
        {Ease::InBounce, 0, 0.234375f, 1},   {Ease::OutBounce, 0, 0.765625f, 1},
        {Ease::InOutBounce, 0, 0.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, 0), c.at0, 1e-5f);
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
        EXPECT_NEAR(EvaluateEase(c.ease, 1), c.at1, 1e-5f);
    }
}

TEST(TweenEase, BackOvershootIsAParameter) {
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0), 0.125f, 1e-6f);  // no overshoot: a cubic
    // At progress 0.5 with overshoot s, InBack is 0.25 * ((s + 1) * 0.5 - s) = 0.125 - 0.125 * s.
    // Zero gives the 0.125 above, and 3 gives -0.25, a deeper dip than the default's -0.0877.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.5f, 3), EvaluateEase(Ease::InBack, 0.5f));
}

// ---- curves --------------------------------------------------------------------------

TEST(AnimationCurveTest, HermiteThroughKeysAndTangents) {
    // Keyframe takes time, value, incoming tangent and outgoing tangent. The first key leaves with
    // slope 2 and the last arrives with slope -1; the slope checks below depend on that order.
    AnimationCurve c{Keyframe(0, 0, 0, 2), Keyframe(1, 1, 0, 0), Keyframe(2, 0, -1, 0)};
    EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 0);
    // h10 * outTangent + h01 * value at s = 0.5: 0.125 * 2 + 0.5 * 1.
    EXPECT_NEAR(c.Evaluate(0.5f), 0.75f, 1e-6f);
    // Slopes at the keys are the tangents.
    const float h = 1e-3f;
    // The difference is taken on the inner side only, because the curve is flat outside its keys.
    // With a step of 0.001 the curvature adds an error of about 0.001, well inside the 0.01
    // allowed.
    EXPECT_NEAR((c.Evaluate(h) - c.Evaluate(0)) / h, 2, 0.01f);
    EXPECT_NEAR((c.Evaluate(2) - c.Evaluate(2 - h)) / h, -1, 0.01f);
    // The middle key has both tangents 0, so a difference taken across it must vanish too.
    EXPECT_NEAR((c.Evaluate(1 + h) - c.Evaluate(1 - h)) / (2 * h), 0, 0.01f);
    // Flat outside the keys.
    EXPECT_FLOAT_EQ(c.Evaluate(-5), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(7), 0);
}

TEST(AnimationCurveTest, KeysStaySortedAndStepsHold) {
    AnimationCurve c;
    EXPECT_FLOAT_EQ(c.Evaluate(0.3f), 0);  // no keys
    // AddKey returns the index at which the key lands. The second key has the earlier time and
    // goes in front of the first, so both calls return 0.
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    // A duplicate time is refused with -1 and the existing key keeps its value, 10.
    EXPECT_EQ(c.AddKey(1, 99), -1);  // one key per time
    EXPECT_FLOAT_EQ(c[1].value, 10);
    // Moving a key can change its index: the key at time 0 goes to time 2, behind the one at time
    // 1, so the call returns 1 and the other key becomes index 0.
    EXPECT_EQ(c.MoveKey(0, Keyframe(2, 5)), 1);
    EXPECT_FLOAT_EQ(c[0].time, 1);

    // An infinite outgoing tangent turns the segment into a step. The curve holds 1 right up to
    // the next key and takes 3 exactly at that key's time.
    AnimationCurve step{Keyframe(0, 1, 0, INFINITY), Keyframe(1, 3)};
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 3);
}

TEST(AnimationCurveTest, ReadsAndWritesItsJsonForm) {
    AnimationCurve c;
    LoadContext ctx;
    // The keys are given in the wrong time order and leave some tangents out, so reading has to
    // sort them and accept missing members.
    FieldCodec<AnimationCurve>::Read(
        Json::parse(R"({"keys":[{"time":1,"value":2},{"time":0,"value":0,"outTangent":1}]})"), c, ctx);
    ASSERT_EQ(c.length(), 2);
    EXPECT_FLOAT_EQ(c[0].outTangent, 1);  // sorted on reading
    EXPECT_FLOAT_EQ(c[1].value, 2);
    AnimationCurve back;
    // Writing and reading back must give an equal curve, so no key or tangent may be lost on the
    // way.
    FieldCodec<AnimationCurve>::Read(FieldCodec<AnimationCurve>::Write(c), back, ctx);
    EXPECT_EQ(back, c);
    // A misspelt member name and a value of the wrong type both raise LoadError; neither may
    // quietly yield a curve.
    EXPECT_THROW(FieldCodec<AnimationCurve>::Read(Json::parse(R"({"key":[]})"), c, ctx), LoadError);
    EXPECT_THROW(FieldCodec<AnimationCurve>::Read(Json::parse(R"({"keys":[{"time":"x"}]})"), c, ctx),
                 LoadError);
}

TEST_F(TweenTest, CustomCurveEaseIsStretchedOverTheTween) {
    float v = 0;
    // Keys run 0..2: half the tween reads the curve at 1.
    AnimationCurve curve{Keyframe(0, 0), Keyframe(1, 0.9f), Keyframe(2, 1)};
    To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).SetEase(curve);
    Seconds(0.5f);
    // Progress 0.5 is scaled by the last key's time, 2, so the curve is read at 1 and gives 0.9,
    // which is 9 on the way from 0 to 10.
    EXPECT_NEAR(v, 9, 1e-3f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(v, 10);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0;
    To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f);
    Seconds(0.5f);
    // OutQuad at the middle is 1 - 0.5 * 0.5 = 0.75, hence 7.5. A linear default would give 5.
    EXPECT_NEAR(v, 7.5f, 1e-3f);
}

// The eases that take a parameter read it while the tween runs, mid-loop as at the ends.
TEST_F(TweenTest, EaseParametersShapeARunningTween) {
    struct Case {
        Ease ease;
        // Passed in this order to both SetEase and EvaluateEase. The Back rows leave the period at
        // 0.
        float param, period;
    };
    const Case cases[] = {
        {Ease::OutBack, 4.0f, 0},       {Ease::InBack, 3.0f, 0},       {Ease::InOutBack, 2.5f, 0},
        {Ease::OutElastic, 2.0f, 0.2f}, {Ease::InElastic, 1.5f, 0.6f}, {Ease::InOutElastic, 3.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        float v = 0;
        To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).SetEase(c.ease, c.param, c.period);
        // 13 frames are about 0.217 of the 1 s tween, away from the start, the middle and the end,
        // where parameters may make no difference.
        Frames(13);
        const float t = 13 * kFrame;
        EXPECT_NEAR(v, 10 * EvaluateEase(c.ease, t, c.param, c.period), 1e-4f);
        // Guards the check above: if the parameters had no effect at all, the tween and
        // EvaluateEase would still agree with each other.
        EXPECT_GT(std::abs(EvaluateEase(c.ease, t, c.param, c.period) - EvaluateEase(c.ease, t)), 1e-3f);
        // The tween is not finished and its setter refers to this pass's `v`, so it must be
        // dropped before `v` goes out of scope.
        Tweens::Clear();
    }
}

// Getters and setters of every size work and are destroyed with their tween:
// small ones are kept in the slot, larger ones on the heap.
TEST_F(TweenTest, CapturesOfAnySizeAreKeptAndReleased) {
    struct Case {
        const char* name;
        bool bigGetter, bigSetter;
    };
    const Case cases[] = {
        {"both small", false, false},
        {"large setter", false, true},
        {"large getter", true, false},
        {"both large", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works as a counter: each living copy of a lambda that captured it adds one to use_count,
        // which shows when the tween takes and releases its callables.
        auto life = std::make_shared<int>(0);
        float v = 2;
        std::array<float, 12> pad{};  // makes a capture too large for the slot
        // The one element that is not zero, used as a factor by the large captures. It leaves the
        // values unchanged, while a capture copied wrongly would spoil them.
        pad[5] = 1;
        auto get = [&v, life, pad, big = c.bigGetter] { return big ? v * pad[5] : v; };
        // A factory, so the setter handed to To is a temporary. Once the statement ends, the
        // tween's own copy is the one that remains.
        auto set = [&v, life] { return [&v, life](float x) { v = x; }; };
        auto bigSet = [&v, life, pad] { return [&v, life, pad](float x) { v = x * pad[5]; }; };
        // Four references at this point: `life` itself and one copy in each of `get`, `set` and
        // `bigSet`.
        const long held = life.use_count();  // by the lambdas above
        Tween tw = c.bigSetter ? To(get, bigSet(), 12.0f, 1.0f).SetEase(Ease::Linear)
                               : To(get, set(), 12.0f, 1.0f).SetEase(Ease::Linear);
        // One reference for the stored getter and one for the stored setter. More would mean a
        // leaked copy, fewer a callable that was not kept.
        EXPECT_EQ(life.use_count(), held + 2);
        Seconds(0.5f);
        EXPECT_NEAR(v, 7, 1e-3f);  // started from the getter's 2
        Seconds(0.5f);
        EXPECT_FLOAT_EQ(v, 12);
        EXPECT_FALSE(tw.IsActive());
        Frames(1);  // the slot goes back to the pool
        EXPECT_EQ(life.use_count(), held);
    }
}

// ---- timing ----------------------------------------------------------------------------

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValue) {
    float v = 0;
    bool started = false;
    FloatTween(v, 10, 1).SetDelay(0.5f).OnStart([&] { started = true; });
    Seconds(0.25f);
    v = 4;  // changed during the delay: the tween starts from here
    Seconds(0.25f);
    // The delay has just run out: the tween has started, but its progress is still 0, so the value
    // stays at the 4 it found.
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(v, 4);
    Seconds(0.5f);
    // Halfway from the 4 read at the start to 10: 4 + 6 * 0.5 = 7. Had the start been read at
    // creation, this would be 5.
    EXPECT_NEAR(v, 7, 1e-3f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, EndsExactlyOnTheFrameItsDurationIsReached) {
    float v = 0;
    bool done = false;
    FloatTween(v, 1, 1.2f).OnComplete([&] { done = true; });
    // 1.2 s is exactly 72 frames of 1/60 s. Rounding in the summed frame times must neither finish
    // the tween at 71 nor put it off to 73.
    Frames(71);
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
}

struct LoopCase {
    LoopType type;
    float at1_5;  // value 1.5 s in (0 -> 10 over 1 s, linear)
    float atEnd;  // after both loops
};

TEST_F(TweenTest, LoopTypes) {
    // At 1.5 s the second loop is half done: Restart runs 0 to 10 again and is at 5, Yoyo runs 10
    // to 0 and is also at 5, Incremental runs 10 to 20 and is at 15.
    const LoopCase cases[] = {
        {LoopType::Restart, 5, 10},
        {LoopType::Yoyo, 5, 0},
        {LoopType::Incremental, 15, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        FreshRuntime();
        float v = 0;
        int steps = 0;
        FloatTween(v, 10, 1).SetLoops(2, c.type).OnStepComplete([&] { ++steps; });
        Seconds(1.25f);
        // Yoyo and Restart agree at 1.5 s, so the direction is checked at 1.25 s, where Restart
        // would be at 2.5.
        if (c.type == LoopType::Yoyo) {
            EXPECT_NEAR(v, 7.5f, 1e-3f);  // on the way back
        }
        Seconds(0.25f);
        EXPECT_NEAR(v, c.at1_5, 1e-3f);
        Seconds(0.5f);
        EXPECT_NEAR(v, c.atEnd, 1e-4f);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, EndlessLoopsKeepGoing) {
    float v = 0;
    int steps = 0;
    // A loop count of -1 means endless, so the tween stays active and reports an infinite
    // duration.
    Tween t = FloatTween(v, 10, 1).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
    Seconds(10.5f);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(steps, 10);
    // After ten loops, an even number, the yoyo runs forward again and is halfway. The tolerance
    // is wider because some 630 frames of rounding add up.
    EXPECT_NEAR(v, 5, 1e-2f);
    EXPECT_EQ(t.CompletedLoops(), 10);
    EXPECT_TRUE(std::isinf(t.Duration()));
}

TEST_F(TweenTest, ManyLoopsInOneFrame) {
    float v = 0;
    int steps = 0;
    // Three loops take 0.03 s. The first frame ends at 0.0167 s, inside the second loop, and the
    // second at 0.0333 s, past the end, so the steps of two loops fall into one frame.
    FloatTween(v, 10, 0.01f).SetLoops(3).OnStepComplete([&] { ++steps; });
    Frames(1);  // 1/60 s covers more than one loop; the rest the next frame
    Frames(1);
    EXPECT_EQ(steps, 3);
    EXPECT_FLOAT_EQ(v, 10);
    float w = 0;
    // One frame holds about 167 loops of 0.0001 s, so two frames make about 333, which the bound
    // of 300 below allows for.
    Tween endless = FloatTween(w, 1, 1e-4f).SetLoops(-1);
    Frames(2);  // hundreds of loops per frame, skipped without a listener
    EXPECT_TRUE(endless.IsPlaying());
    EXPECT_GT(endless.CompletedLoops(), 300);
}

// The update has a quick way for plain float tweens, through loop ends too; an
// OnUpdate listener sends a tween the full way. Both must set the same values,
// to the bit, in the same order, frame by frame.
struct QuickFrameCase {
    Ease ease;
    LoopType type;
    int loops;
    float duration;
    bool killAtLoopEnd;  // the setter kills its tween as it sets the first loop's end value
};

TEST_F(TweenTest, QuickAndFullFramesSetTheSameValues) {
    const QuickFrameCase cases[] = {
        {Ease::OutQuad, LoopType::Yoyo, -1, 0.5f, false},
        {Ease::InOutCubic, LoopType::Restart, 4, 0.3f, false},
        {Ease::Linear, LoopType::Incremental, 3, 0.25f, false},
        {Ease::OutBack, LoopType::Yoyo, 5, 0.2f, false},
        {Ease::InOutQuint, LoopType::Restart, -1, 0.05f, false},
        {Ease::OutSine, LoopType::Yoyo, 3, 0.4f, false},
        {Ease::InQuart, LoopType::Restart, -1, 0.3f, true},
        {Ease::OutElastic, LoopType::Incremental, 2, 0.35f, false},
    };
    // Frames of uneven length: some end a loop, one covers several.
    const float frames[] = {kFrame, 0.07f, kFrame, 0.2f, 0.011f, 0.3f, kFrame, 0.13f, 0.9f, kFrame};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        FreshRuntime();
        // Keeps each value set, in order, so that an extra, missing or swapped call shows up and
        // not just a wrong final value.
        struct Side {
            std::vector<float> set;
            Tween tween;
        } quick, full;
        auto make = [&](Side& side) {
            // The constant getter gives both tweens the same start, 2, whatever their setters do.
            // The setter reaches the handle through `side`, which is safe to read because setters
            // first run in Step, after the assignment.
            side.tween = To([] { return 2.0f; },
                            [&side, &c](float v) {
                                side.set.push_back(v);
                                // The exact comparison works because the end of a loop sets the
                                // end value itself and not a rounded result near it.
                                if (c.killAtLoopEnd && v == 9.0f) side.tween.Kill();
                            },
                            9.0f, c.duration)
                             .SetEase(c.ease)
                             .SetLoops(c.loops, c.type);
        };
        make(quick);
        make(full);
        // The empty listener is the sole difference between the two tweens, and it is what sends
        // this one the full way.
        full.tween.OnUpdate([] {});
        // One round lasts about 1.68 s and the longest finite case 1.2 s, so later rounds also
        // check that finished tweens set nothing more while the endless ones keep agreeing.
        for (int round = 0; round < 3; ++round)
            for (float dt : frames) {
                Scene::Current().Step(dt);
                // Stops at the first frame that differs, before later frames can bury where the
                // two ways parted.
                ASSERT_EQ(quick.set, full.set);
                EXPECT_EQ(quick.tween.IsActive(), full.tween.IsActive());
                if (quick.tween.IsActive()) {
                    EXPECT_EQ(quick.tween.CompletedLoops(), full.tween.CompletedLoops());
                }
            }
        if (c.killAtLoopEnd) {
            EXPECT_FALSE(quick.tween.IsActive());
            // The fourth frame brings the time to about 0.303 s, just past the first 0.3 s loop.
            // The kill happens inside that frame, and the remainder of it must not set a value for
            // the second loop.
            EXPECT_EQ(quick.set.back(), 9.0f);  // nothing set after the kill
        }
    }
}

TEST(TweenEase, InlineEasesGiveTheSameBits) {
    // Walks the whole enum, Unset and Custom included, so both functions must treat those two
    // alike as well.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::Custom); ++e) {
        const Ease ease = static_cast<Ease>(e);
        SCOPED_TRACE(e);
        // Goes a little below 0 and above 1 to cover progress outside the range. Dividing by 1024,
        // a power of two, keeps each t exact in a float.
        for (int i = -4; i <= 1028; ++i) {
            const float t = static_cast<float>(i) / 1024.0f;
            // Equality here is plain ==, which a NaN result would fail, so both functions must
            // return real numbers even with NAN passed as a parameter.
            ASSERT_EQ(detail::EaseInline(ease, t, NAN, 0), EvaluateEase(ease, t, NAN, 0)) << t;
        }
    }
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstFrame) {
    float v = 0;
    int complete = 0;
    // With no duration there is no progress to divide by; the end value, 3, and the completion
    // both come with the first update.
    FloatTween(v, 3, 0).OnComplete([&] { ++complete; });
    EXPECT_FLOAT_EQ(v, 0);  // nothing before the first update
    Frames(1);
    EXPECT_FLOAT_EQ(v, 3);
    EXPECT_EQ(complete, 1);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    float scaled = 0, unscaled = 0;
    FloatTween(scaled, 10, 1);
    // Passing true makes the tween ignore timeScale, while the one above follows it.
    FloatTween(unscaled, 10, 1).SetUpdate(true);
    Time::timeScale = 0;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_NEAR(unscaled, 5, 1e-3f);
    Time::timeScale = 2;
    // At scale 2 these 0.25 s count as 0.5 s for the scaled tween, its first progress, giving 5.
    // The other has now run 0.5 + 0.25 s and is at 7.5.
    Seconds(0.25f);
    EXPECT_NEAR(scaled, 5, 1e-3f);
    EXPECT_NEAR(unscaled, 7.5f, 1e-3f);
}

// ---- callbacks, kill, pause -------------------------------------------------------------

TEST_F(TweenTest, CallbackOrder) {
    float v = 0;
    std::vector<std::string> events;
    auto note = [&](const char* e) {
        return [&events, e] {
            // Merges a run of updates into one entry, so the list does not depend on the frame
            // count. Other events are recorded each time, so a repeated "step" or "kill" would
            // still show.
            if (events.empty() || events.back() != e || std::string(e) != "update") events.push_back(e);
        };
    };
    FloatTween(v, 1, 0.5f)
        .SetLoops(2)
        .OnStart(note("start"))
        .OnUpdate(note("update"))
        .OnStepComplete(note("step"))
        .OnComplete(note("complete"))
        .OnKill(note("kill"));
    Seconds(1.1f);
    // The start fires once and not per loop, a step comes after the update of the frame that ends
    // its loop, and completion is followed by the automatic kill.
    const std::vector<std::string> expected = {"start", "update",   "step", "update",
                                               "step",  "complete", "kill"};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        FreshRuntime();
        float v = 0;
        std::vector<std::string> events;
        Tween t = FloatTween(v, 10, 1).OnComplete([&] { events.push_back("complete"); }).OnKill([&] {
            events.push_back("kill");
        });
        Seconds(0.5f);
        t.Kill(complete);
        EXPECT_FALSE(t.IsActive());
        // Kill(true) sets the end value at once, without waiting for a frame; a plain Kill leaves
        // the value where it was, at 5.
        EXPECT_NEAR(v, complete ? 10 : 5, 1e-3f);
        std::vector<std::string> expected =
            complete ? std::vector<std::string>{"complete", "kill"} : std::vector<std::string>{"kill"};
        EXPECT_EQ(events, expected);
        Seconds(0.5f);
        EXPECT_NEAR(v, complete ? 10 : 5, 1e-3f);  // nothing more happens
        EXPECT_EQ(events.size(), expected.size());
    }
}

TEST_F(TweenTest, StaleHandlesAreInert) {
    float a = 0, b = 0;
    Tween old = FloatTween(a, 10, 1);
    old.Kill();
    Frames(1);                           // the slot goes back to the pool...
    Tween fresh = FloatTween(b, 10, 1);  // ...and may be handed out again
    // Calls through a dead handle must do nothing and still be chainable. If they reached the new
    // tween, it would pause, change its ease or loops, or trip the failure callback.
    old.Pause().SetEase(Ease::InQuad).SetLoops(5).OnComplete([] {
        ADD_FAILURE() << "stale handle reached a tween";
    });
    old.Kill(true);
    old.Complete();
    EXPECT_FALSE(old.IsActive());
    EXPECT_FALSE(old.IsPlaying());
    EXPECT_TRUE(fresh.IsPlaying());
    // The new tween arrives after its own 1 s, so none of the stale settings stuck. The old one
    // was killed before its first update, so `a` never moved.
    Seconds(1);
    EXPECT_FLOAT_EQ(b, 10);
    EXPECT_FLOAT_EQ(a, 0);
}

TEST_F(TweenTest, PausePlayRestartComplete) {
    float v = 0;
    // Without this the tween would be killed on completion, and the later Play and Restart would
    // have nothing to act on.
    Tween t = FloatTween(v, 10, 1).SetAutoKill(false);
    Seconds(0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Seconds(0.5f);
    EXPECT_NEAR(v, 2.5f, 1e-3f);
    t.Play();
    Seconds(0.25f);
    EXPECT_NEAR(v, 5, 1e-3f);
    // Restart puts the start value back immediately, with no frame in between, and leaves the
    // tween playing.
    t.Restart();
    EXPECT_FLOAT_EQ(v, 0);
    Seconds(0.5f);
    EXPECT_NEAR(v, 5, 1e-3f);
    t.Complete();
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_TRUE(t.IsActive());  // no auto-kill
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    t.Play();  // a completed tween stays where it is
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(v, 10);
    t.Restart();
    Seconds(1);
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweens) {
    float a = 0, b = 0, c = 0;
    Tween self;
    // The callback sees `self` by reference and runs only during updates, by which time the
    // assignment is done. Killing a tween from its own callback must stop it in that frame: it
    // first passes 2 at frame 13, at about 2.17.
    self = FloatTween(a, 10, 1).OnUpdate([&] {
        if (a > 2) self.Kill();
    });
    // Starts a tween while the update is still going through the others, so the store may grow in
    // the middle of its own walk.
    FloatTween(b, 1, 0.1f).OnComplete([&] { FloatTween(c, 5, 0.5f); });
    Seconds(1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_LT(a, 3);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_GT(c, 0);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(c, 5);
}

TEST_F(TweenTest, SnappingRoundsAndIsOffByDefault) {
    float snapped = 0, plain = 0;
    FloatTween(snapped, 10, 1).SetSnapping(true);
    FloatTween(plain, 10, 1);
    Frames(16);  // 0.2667 s
    // 16 frames give 2.667, which rounds to 3; cutting off the fraction would give 2.
    EXPECT_FLOAT_EQ(snapped, 3);
    EXPECT_NEAR(plain, 2.6667f, 1e-3f);
}

TEST_F(TweenTest, RelativeEndIsAnOffset) {
    Vector3 p{1, 2, 3};
    // The end becomes start plus offset, (1 + 10, 2, 3). As an absolute end, y and z would have
    // gone to 0.
    To([&] { return p; }, [&](Vector3 v) { p = v; }, Vector3{10, 0, 0}, 0.5f).SetRelative();
    Seconds(0.5f);
    EXPECT_EQ(p, (Vector3{11, 2, 3}));
}

TEST_F(TweenTest, VectorColorAndQuaternionValues) {
    Vector2 v2;
    Color col{1, 0, 0, 1};
    Quaternion q = Quaternion::identity();
    To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{4, -8}, 1).SetEase(Ease::Linear);
    To([&] { return col; }, [&](Color c) { col = c; }, Color{0, 0, 1, 0}, 1).SetEase(Ease::Linear);
    To([&] { return q; }, [&](Quaternion x) { q = x; }, Quaternion::Euler(0, 90, 0), 1).SetEase(Ease::Linear);
    Seconds(0.5f);
    EXPECT_NEAR(v2.x, 2, 1e-3f);
    EXPECT_NEAR(v2.y, -4, 1e-3f);
    EXPECT_NEAR(col.r, 0.5f, 1e-3f);
    EXPECT_NEAR(col.b, 0.5f, 1e-3f);
    EXPECT_NEAR(col.a, 0.5f, 1e-3f);
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 45, 0)));
}

// ---- ids and targets ---------------------------------------------------------------------

TEST_F(TweenTest, KillByIdOrTarget) {
    GameObject* g = GameObject::Create("mover");
    float a = 0, b = 0, c = 0;
    FloatTween(a, 1, 1).SetId(7);
    FloatTween(b, 1, 1).SetId("blink");
    Tween move = DOMove(g->transform(), Vector3{5, 0, 0}, 1);
    DOScale(g->transform(), 2.0f, 1);
    FloatTween(c, 1, 1).SetId(8);
    EXPECT_TRUE(Tweens::IsTweening(7));
    // The shortcuts register the transform as their target by themselves, so both tweens are found
    // without an id.
    EXPECT_EQ(Tweens::Count(g->transform()), 2);
    EXPECT_EQ(move.Target(), g->transform());

    EXPECT_EQ(Tweens::Kill(7), 1);
    EXPECT_FALSE(Tweens::IsTweening(7));
    EXPECT_EQ(Tweens::Kill(std::string("blink")), 1);
    EXPECT_EQ(Tweens::Kill(g->transform(), true), 2);  // completes both
    EXPECT_EQ(g->transform()->position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(g->transform()->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(Tweens::Kill("nobody"), 0);
    // Five tweens were started; 1, 1 and 2 of them have been killed, which leaves the one with id
    // 8.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    EXPECT_TRUE(Tweens::IsTweening(8));
    EXPECT_EQ(Tweens::Pause(8), 1);
    // A paused tween does not count as tweening, but it stays in the store, as the Play call below
    // still finds it.
    EXPECT_FALSE(Tweens::IsTweening(8));
    EXPECT_EQ(Tweens::Play(8), 1);
    EXPECT_TRUE(Tweens::IsTweening(8));
}

TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
    GameObject* g = GameObject::Create("doomed");
    int calls = 0;
    DOMove(g->transform(), Vector3{1, 1, 1}, 1)
        .OnUpdate([&] { ++calls; })
        .OnComplete([&] { ++calls; })
        .OnKill([&] { ++calls; });
    GameObject* h = GameObject::Create("doomed too");
    auto seq = Tweens::Sequence();
    seq.Append(DOScale(h->transform(), 3.0f, 1)).AppendCallback([&] { ++calls; }).OnKill([&] { ++calls; });
    Seconds(0.25f);
    Destroy(g);  // at the end of the next frame, which may still move it
    DestroyImmediate(h);
    Frames(1);
    // The baseline is taken after the frame that carries out the destruction, because OnUpdate may
    // count until then. From here on neither the tween nor the sequence may call back, although
    // 1.5 s outlasts both.
    int before = calls;
    Seconds(1.5f);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, DestroyedTargetDuringACallbackIsNotTouched) {
    GameObject* g = GameObject::Create("doomed");
    Transform* t = g->transform();
    int steps = 0;
    DOMoveX(t, 10, 0.1f).SetLoops(-1).OnStepComplete([&] {
        ++steps;
        // Destroys the target in the middle of the tween's own update. An undisturbed 0.1 s loop
        // would step about five times in the 0.5 s below; exactly one step shows that it stopped
        // there.
        DestroyImmediate(g);
    });
    Seconds(0.5f);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// ---- rotations --------------------------------------------------------------------------

TEST_F(TweenTest, RotationShortestPathAndBeyond360) {
    GameObject* fast = GameObject::Create("fast");
    GameObject* beyond = GameObject::Create("beyond");
    fast->transform()->set_localEulerAngles({0, 0, 350});
    beyond->transform()->set_localEulerAngles({0, 0, 350});
    DOLocalRotate(fast->transform(), Vector3{0, 0, 10}, 1).SetEase(Ease::Linear);
    DOLocalRotate(beyond->transform(), Vector3{0, 0, 10}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Seconds(0.5f);
    // +20 degrees the short way: halfway is 0. The full -340 difference: halfway is 180.
    EXPECT_TRUE(SameRotation(fast->transform()->localRotation(), Quaternion::Euler(0, 0, 0)));
    EXPECT_TRUE(SameRotation(beyond->transform()->localRotation(), Quaternion::Euler(0, 0, 180)));
    Seconds(0.5f);
    // Both modes finish on the same rotation, so only the halfway check above tells the paths
    // apart.
    EXPECT_TRUE(SameRotation(fast->transform()->localRotation(), Quaternion::Euler(0, 0, 10)));
    EXPECT_TRUE(SameRotation(beyond->transform()->localRotation(), Quaternion::Euler(0, 0, 10)));
}

TEST_F(TweenTest, AdditiveRotationsTurnByTheAngles) {
    GameObject* local = GameObject::Create("local");
    GameObject* world = GameObject::Create("world");
    const Quaternion start = Quaternion::Euler(0, 90, 0);
    local->transform()->set_rotation(start);
    world->transform()->set_rotation(start);
    DORotate(local->transform(), Vector3{90, 0, 0}, 1, RotateMode::LocalAxisAdd);
    DORotate(world->transform(), Vector3{90, 0, 0}, 1, RotateMode::WorldAxisAdd);
    Seconds(1);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    // The order is the whole difference between the two modes.
    EXPECT_TRUE(SameRotation(local->transform()->rotation(), start * Quaternion::Euler(90, 0, 0)));
    EXPECT_TRUE(SameRotation(world->transform()->rotation(), Quaternion::Euler(90, 0, 0) * start));
    // Makes sure the chosen angles really separate the two orders; otherwise a mixed-up mode would
    // pass unnoticed.
    EXPECT_FALSE(SameRotation(local->transform()->rotation(), world->transform()->rotation()));
    // A whole turn plus a quarter ends a quarter on, having gone round.
    GameObject* spin = GameObject::Create("spin");
    DORotate(spin->transform(), Vector3{0, 0, 450}, 1, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    Seconds(0.5f);
    // Half of 450 is 225. A tween that took the short way to the final quarter turn would be at 45
    // here.
    EXPECT_TRUE(SameRotation(spin->transform()->rotation(), Quaternion::Euler(0, 0, 225)));
    Seconds(0.5f);
    EXPECT_TRUE(SameRotation(spin->transform()->rotation(), Quaternion::Euler(0, 0, 90)));
}

// ---- shortcuts -------------------------------------------------------------------------------

TEST_F(TweenTest, ShortcutsReachTheirProperties) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->set_position({100, 0, 0});
    GameObject* g = GameObject::Create("child", parent->transform());
    DOMove(g->transform(), Vector3{110, 5, 0}, 1);
    Seconds(1);
    // The parent sits at x = 100, so world 110 is local 10. The local move that follows is checked
    // the other way round, through the world position.
    ExpectNear(g->transform()->localPosition(), {10, 5, 0});
    DOLocalMove(g->transform(), Vector3{0, 0, 0}, 0.5f);
    Seconds(0.5f);
    ExpectNear(g->transform()->position(), {100, 0, 0});
    // One axis each, with different eases, at the same time.
    DOMoveX(g->transform(), 90, 1).SetEase(Ease::Linear);
    DOMoveY(g->transform(), 20, 1).SetEase(Ease::InQuad);
    Seconds(0.5f);
    // x runs 100 to 90 and is at 95; y runs 0 to 20 with InQuad and is at 20 * 0.25 = 5. Each
    // tween must write its own axis alone, or the two would undo each other every frame.
    EXPECT_NEAR(g->transform()->position().x, 95, 1e-3f);
    EXPECT_NEAR(g->transform()->position().y, 5, 1e-3f);
    DOScaleX(g->transform(), 3, 0.5f);
    DOScaleZ(g->transform(), 0, 0.5f);
    Seconds(0.5f);
    ExpectNear(g->transform()->localScale(), {3, 1, 0});
}

// Offers its colour as a public field, where the type below has a getter and setter; the colour
// shortcuts must work with both.
struct Tinted {
    Color color{1, 1, 1, 1};
};
struct Painted {
    Color c{1, 1, 1, 1};
    Color color() const { return c; }
    void set_color(Color x) { c = x; }
};

TEST_F(TweenTest, ColorAndFadeOnAnythingWithAColour) {
    Tinted field;
    Painted accessors;
    DOColor(&field, Color{0, 0, 0, 1}, 1).SetEase(Ease::Linear);
    DOFade(&accessors, 0, 1).SetEase(Ease::Linear);
    Seconds(0.5f);
    EXPECT_NEAR(field.color.r, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(field.color.a, 1);
    EXPECT_NEAR(accessors.c.a, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(accessors.c.r, 1);  // fade leaves the colour
    // A null target gives a handle that is not active, and no tween is started.
    EXPECT_FALSE(DOFade(static_cast<Painted*>(nullptr), 0, 1).IsActive());
}

TEST_F(TweenTest, CameraFieldOfViewAndMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // An enabled camera without the tag must not be taken as the main one. It stays in the scene,
    // so the null checks further down also show that nothing falls back to it.
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<Camera>();
    GameObject* g = GameObject::Create("Main Camera");
    g->tag = "MainCamera";
    Camera* cam = g->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
    EXPECT_EQ(cam->TypeName(), "Camera");
    // Asserted and not merely expected, because the next line dereferences the result.
    ASSERT_NE(TypeRegistry::Find("Camera"), nullptr);
    EXPECT_NE(TypeRegistry::Find("Camera")->fields.Find("farClipPlane"), nullptr);

    bool done = false;
    DOFieldOfView(cam, 30, 0.2f).OnComplete([&] { done = true; });
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30);
    EXPECT_TRUE(done);

    cam->set_enabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->set_enabled(true);
    EXPECT_EQ(Camera::main(), cam);
    g->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Activated again first, so that the null below comes from the destruction and not from the
    // inactive object.
    g->SetActive(true);
    DestroyImmediate(g);
    EXPECT_EQ(Camera::main(), nullptr);
}

// ---- sequences -----------------------------------------------------------------------------

TEST_F(TweenTest, SequenceTimeline) {
    float a = 0, b = 0, c = 0, d = 0;
    std::vector<std::pair<std::string, double>> calls;
    // Records the game time with each name, so both the order and the moment of the calls can be
    // checked.
    auto at = [&](const char* name) { return [&calls, name] { calls.push_back({name, Time::time}); }; };
    auto s = Tweens::Sequence();
    s.Append(FloatTween(a, 1, 1))                     // 0.5 .. 1.5 after the prepend
        .Join(FloatTween(b, 1, 0.5f))                 // 0.5 .. 1.0
        .AppendInterval(0.5f)                         // to 2.0
        .AppendCallback(at("append"))                 // 2.0
        .Insert(0.25f, FloatTween(c, 1, 0.25f))       // 0.75 .. 1.0
        .InsertCallback(0.1f, at("insert"))           // 0.6
        .Append(FloatTween(a, 2, 1))                  // 2.0 .. 3.0, from where the first left a
        .Join(FloatTween(d, 1, 0.5f).SetDelay(0.5f))  // 2.5 .. 3.0
        .PrependInterval(0.5f)
        .OnComplete(at("complete"));
    // 0.5 prepended + 1 + 0.5 interval + 1. Joined and inserted items fall inside that span and
    // add nothing. The prepend comes last in the chain and shifts everything placed before it.
    EXPECT_NEAR(s.Duration(), 3, 1e-5f);
    Seconds(0.5f);
    EXPECT_NEAR(a, 0, 1e-4f);
    EXPECT_NEAR(b, 0, 1e-4f);
    Seconds(0.5f);  // 1.0
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_FLOAT_EQ(c, 1);
    Seconds(1.0f);  // 2.0
    EXPECT_FLOAT_EQ(a, 1);
    Seconds(0.5f);  // 2.5
    // The second tween on `a` reads its start when its turn comes, so it runs 1 to 2 and is at
    // 1.5. Read at creation, the start would be 0 and this would be 1.
    EXPECT_NEAR(a, 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(d, 0);
    Seconds(0.25f);  // 2.75
    EXPECT_NEAR(d, 0.5f, 1e-3f);
    Seconds(0.25f);  // 3.0
    EXPECT_FLOAT_EQ(a, 2);
    EXPECT_FLOAT_EQ(d, 1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, "insert");
    // A callback fires on the first frame that reaches its time, so it may be up to a frame late;
    // completion falls on an exact frame and gets a tight tolerance.
    EXPECT_NEAR(calls[0].second, 0.6, 1.5 * kFrame);
    EXPECT_EQ(calls[1].first, "append");
    EXPECT_NEAR(calls[1].second, 2.0, 1.5 * kFrame);
    EXPECT_EQ(calls[2].first, "complete");
    EXPECT_NEAR(calls[2].second, 3.0, 1e-4);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedTweensRunTheirCallbacksAtTheirTimes) {
    float a = 0, b = 0;
    std::vector<std::string> events;
    auto note = [&](std::string e) { return [&events, e] { events.push_back(e); }; };
    auto s = Tweens::Sequence();
    s.Append(FloatTween(a, 1, 0.5f).OnStart(note("a start")).OnComplete(note("a complete")))
        .Append(FloatTween(b, 1, 0.5f).OnStart(note("b start")).OnComplete(note("b complete")))
        .OnComplete(note("seq complete"))
        .OnKill(note("seq kill"));
    Seconds(0.25f);
    // The sequence is already running, yet `b start` is absent: a nested tween starts when its own
    // slot in the timeline is reached.
    EXPECT_EQ(events, (std::vector<std::string>{"a start"}));
    Seconds(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a start", "a complete", "b start", "b complete",
                                                "seq complete", "seq kill"}));
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyo) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(static_cast<int>(type));
        FreshRuntime();
        float a = 0, b = 0;
        int calls = 0;
        auto s = Tweens::Sequence();
        s.Append(FloatTween(a, 1, 0.5f)).Append(FloatTween(b, 1, 0.5f)).InsertCallback(0.25f, [&] {
            ++calls;
        });
        s.SetLoops(2, type);
        // 0.25 s into the second loop. Restart is at 0.25 on the timeline, with `a` half done;
        // Yoyo is at 0.75 coming back, with `b` half done.
        Seconds(1.25f);
        if (type == LoopType::Restart) {
            EXPECT_NEAR(a, 0.5f, 1e-3f);  // playing again from the start...
            EXPECT_FLOAT_EQ(b, 0);        // ...with the later tween put back
        } else {
            EXPECT_NEAR(b, 0.5f, 1e-3f);  // coming back
            EXPECT_FLOAT_EQ(a, 1);
        }
        Seconds(0.75f);
        EXPECT_FLOAT_EQ(a, type == LoopType::Restart ? 1 : 0);
        EXPECT_FLOAT_EQ(b, type == LoopType::Restart ? 1 : 0);
        // Once per loop in either mode: the yoyo passes the callback again on its way back, at
        // 1.75 s.
        EXPECT_EQ(calls, 2);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(TweenTest, SequencesNestAndComplete) {
    float a = 0, b = 0;
    int calls = 0;
    auto inner = Tweens::Sequence();
    inner.Append(FloatTween(a, 1, 0.5f)).AppendCallback([&] { ++calls; });
    auto outer = Tweens::Sequence();
    outer.AppendInterval(0.5f).Append(inner).Append(FloatTween(b, 1, 0.5f));
    EXPECT_NEAR(outer.Duration(), 1.5f, 1e-5f);
    Seconds(0.75f);
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    // Completing jumps over the rest of the timeline but still runs the inner sequence's pending
    // callback, once, and takes the inner sequence down with the outer.
    outer.Complete();
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, SequenceRefusesWhatItCannotHold) {
    float a = 0, b = 0, spare = 0;
    Tween running = FloatTween(a, 1, 1);
    Frames(1);
    auto s = Tweens::Sequence();
    s.Append(running);  // already started
    Tween t = FloatTween(b, 1, 0.5f);
    s.Append(t);
    auto other = Tweens::Sequence();
    other.Append(t);  // already in s
    s.Append(s);      // itself
    // Only `t` was accepted. The running tween and the sequence itself added nothing, and `other`
    // stays empty because a tween can have just one parent.
    EXPECT_NEAR(s.Duration(), 0.5f, 1e-5f);
    EXPECT_NEAR(other.Duration(), 0, 1e-5f);
    t.Kill();  // a nested tween belongs to its sequence
    EXPECT_TRUE(t.IsActive());
    // This first frame starts `s`, and from then on it accepts no more items.
    Frames(1);
    Tween late = FloatTween(spare, 2, 1);
    s.Append(late);                 // started: locked
    EXPECT_TRUE(late.IsPlaying());  // and the refused tween plays on its own
    EXPECT_NEAR(s.Duration(), 0.5f, 1e-5f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_FALSE(t.IsActive());  // gone with its sequence
}

TEST_F(TweenTest, ZeroLengthStepsAndCallbacksAtTheStart) {
    float v = 5;
    int calls = 0;
    auto s = Tweens::Sequence();
    // Both the zero-length tween and the callback sit at time 0, and so does the start of the
    // second tween, which must still begin from 20 and not from 5.
    s.Append(FloatTween(v, 20, 0)).InsertCallback(0, [&] { ++calls; }).Append(FloatTween(v, 30, 1));
    EXPECT_FLOAT_EQ(v, 5);
    Frames(1);
    EXPECT_EQ(calls, 1);
    // The first frame sets 20 and carries on into the next tween, which reaches about 20 + 10 / 60
    // = 20.17.
    EXPECT_GT(v, 20);
    Seconds(1);
    EXPECT_FLOAT_EQ(v, 30);
    EXPECT_EQ(calls, 1);
}

// ---- the store ---------------------------------------------------------------------------------

TEST_F(TweenTest, PooledSlotsAreReusedAcrossManyTweens) {
    // Sized once and not changed afterwards, because the tweens hold references to its elements
    // and a reallocation would leave them dangling.
    std::vector<float> values(2000, 0);
    for (int round = 0; round < 3; ++round) {
        // Each round starts from the values the last one left, so a slot that kept an old end
        // value would show in the comparison below.
        for (auto& v : values) FloatTween(v, static_cast<float>(round + 1), 0.1f);
        EXPECT_EQ(Tweens::ActiveCount(), 2000);
        Seconds(0.1f);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
        for (float v : values) ASSERT_FLOAT_EQ(v, static_cast<float>(round + 1));
    }
}

TEST_F(TweenTest, ClearDropsEverythingWithoutCallbacks) {
    float v = 0;
    int calls = 0;
    Tween t = FloatTween(v, 1, 1).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });
    // Unlike Kill, Clear does not call OnKill, even though a listener is set.
    Tweens::Clear();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Seconds(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(v, 0);
}

}  // namespace

// A handle kept past its runtime (a game-level static does) is dead, in the
// next runtime too, and never reaches into the pool that went with it.
TEST(TweenHandles, AHandleKeptPastItsRuntimeIsDead) {
    // Static so that lambdas without captures can use it and it outlives both runtimes. No frame
    // is stepped, so the 5 s tweens can end only through their runtime or a kill.
    static float v = 0;
    auto make = [] { return To([] { return v; }, [](float x) { v = x; }, 1.0f, 5.0f); };
    Tween kept;
    {
        Runtime first;
        kept = make();
        EXPECT_TRUE(kept.IsActive());
    }
    EXPECT_FALSE(kept.IsActive());
    {
        Runtime second;
        // Created in a new pool, where it may well take the same place that `kept` had in the old
        // one. The old handle must not mistake it for its own.
        Tween fresh = make();
        EXPECT_FALSE(kept.IsActive());
        kept.Kill();
        EXPECT_TRUE(fresh.IsActive()) << "killing the old handle leaves the new pool alone";
        EXPECT_EQ(Tweens::ActiveCount(), 1);
    }
}
