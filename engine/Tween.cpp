/*
 * Runs values, and sequences of tweens, over time on slots taken from a pool that belongs to the
 * current runtime. A new tween joins the pool's active list, and the per-frame update moves it on
 * by the scaled or unscaled delta: a short path serves plain float tweens in mid loop, and the
 * longer one handles delays, start-up, loop ends, callbacks and sequences. A sequence turns its
 * own position into a timeline position and drives its nested tweens from there. Killing only
 * marks a slot and makes its handles stale; the slot goes back to the free list later, when
 * nothing can still be running on it. Handles carry a generation and a pool serial, so operations
 * on a tween that is gone do nothing.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {
namespace detail {

namespace {

// Kept as bits so one masked compare can settle several questions: Running() holds when, of
// kPlaying, kDead and kComplete, just kPlaying is set.
enum : uint32_t {
    kInUse = 1u << 0,
    kPlaying = 1u << 1,
    kStarted = 1u << 2,  // start value captured, OnStart ran
    kComplete = 1u << 3,
    kDead = 1u << 4,    // killed; released at the next update
    kNested = 1u << 5,  // inside a sequence
    kAutoKill = 1u << 6,
    kUnscaled = 1u << 7,
    kSnapping = 1u << 8,
    kRelative = 1u << 9,
    kDelayDone = 1u << 10,
    kHasLife = 1u << 11,  // a target whose life the tween follows
    kHasOnUpdate = 1u << 12,
    kPlainFloat = 1u << 13,  // a float tweener with a standard ease: the update's quick way may take it
};

enum class SlotKind : uint8_t { Tweener, Sequence };

using SharedCallback = std::shared_ptr<const TweenCallback>;

// One item on a sequence's timeline, holding either a tween or a callback. Times are seconds from
// the sequence's start. A tween with a delay of 0.5 and two loops of 1 second has a span of 2.5; a
// callback has a span of 0.
struct SeqEntry {
    float at = 0;
    float span = 0;  // the nested tween's whole length: delay and loops
    TweenSlot* tween = nullptr;
    SharedCallback callback;  // when there is no tween
};

}  // namespace

struct TweenSlot;

// What a frame's update leaves alone.
struct TweenSlotCold {
    // Matched against the number stored in a handle. It goes up when the tween dies and is not
    // reset on reuse, so old handles cannot reach the slot's next tween.
    uint32_t gen = 1;
    RotateMode rotateMode = RotateMode::Fast;
    int32_t loops = 1;
    float easeParam = 0;  // read only by the eases that take it
    float easePeriod = 0;
    float start[4] = {};
    float change[4] = {};
    float end[4] = {};
    float delay = 0;
    float delayElapsed = 0;
    TweenAccessor acc;
    std::shared_ptr<ObjectControl> life;  // read only when kHasLife is set
    SharedCallback onUpdate;              // kHasOnUpdate says whether there is one
    SharedCallback onStart, onStepComplete, onComplete, onKill;
    std::shared_ptr<const AnimationCurve> curve;
    // Time of the curve's last key, which stretches the 0 to 1 loop fraction over the whole curve.
    float curveSpan = 1;
    const void* target = nullptr;
    TweenId id;
    TweenSlot* parent = nullptr;
    std::vector<SeqEntry> entries;  // sorted by time
    float lastInsertAt = 0;
    float seqAt = -1;    // timeline position last applied; -1 before the start
    uint32_t epoch = 0;  // bumped by Restart and Complete, to stop a move in progress
    TweenSlot* nextFree = nullptr;
};

// What a frame's update reads of a running tween, in one cache line, the rest
// elsewhere: with thousands of tweens running the update is bound by memory,
// by how much of each slot it touches and how far apart the slots lie.
struct alignas(64) TweenSlot {
    uint32_t flags = 0;
    SlotKind kind = SlotKind::Tweener;
    TweenValueKind valueKind = TweenValueKind::Float;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int32_t completedLoops = 0;  // the current loop's index while playing
    float duration = 0;          // one loop
    float position = 0;          // within the current loop
    float start0 = 0;            // cold->start[0] and cold->change[0], set with them
    float change0 = 0;
    // Place in the pool's active list, or -1 when not in it. SeqAdd uses it to take a tween out
    // without a search, so the update must rewrite it whenever it moves an entry.
    int32_t activeIndex = -1;
    // Its storage is shared by both ways of writing the value: setFloat on the quick path and the
    // accessor's set in ApplyT.
    TweenSetter set;
    TweenSlotCold* cold = nullptr;
};
static_assert(sizeof(TweenSlot) == 64, "a running tween reads one cache line");

// Owns the slots of one runtime. Chunks are added but not moved or freed while the pool lives, so
// raw slot pointers in the active list, in sequences and in handles keep pointing at valid memory.
struct TweenPool {
    std::vector<std::unique_ptr<TweenSlot[]>> chunks;
    std::vector<std::unique_ptr<TweenSlotCold[]>> coldChunks;
    TweenSlot* freeList = nullptr;
    std::vector<TweenSlot*> active;  // top-level tweens, in start order; null where one left
    int busy = 0;                    // inside an update or an operation that runs callbacks
    bool updating = false;           // from the first tween on, the frame updates the pool
    // Tells this pool from an earlier one, so that a handle from a former runtime is recognised
    // before its slot pointer is followed.
    uint32_t serial = NextSerial();
    TweenSettings settings;

    static uint32_t NextSerial() {
        static uint32_t next = 0;
        return ++next;
    }

    // The slot comes back with the contents Release left in it, so callers must run ResetSlot
    // before using it.
    TweenSlot* Allocate() {
        if (!freeList) {
            constexpr size_t kChunk = 256;
            chunks.emplace_back(new TweenSlot[kChunk]);
            coldChunks.emplace_back(new TweenSlotCold[kChunk]);
            TweenSlot* c = chunks.back().get();
            TweenSlotCold* cold = coldChunks.back().get();
            // Counts down so that the free list starts at the chunk's first slot. Tweens started
            // one after another then get neighbouring slots, which keeps the update's memory reads
            // close together.
            for (size_t i = kChunk; i-- > 0;) {
                c[i].cold = &cold[i];
                c[i].cold->nextFree = freeList;
                freeList = &c[i];
            }
        }
        TweenSlot* s = freeList;
        freeList = s->cold->nextFree;
        s->cold->nextFree = nullptr;
        return s;
    }
};

namespace {

TweenPool& Pool() {
    return Runtime::Current().tweens().get();
}

// Held while callbacks may run. The count stops a nested Update and makes Clear leave releasing to
// the next update, so a slot in use further up the stack is not recycled. It is a count and not a
// flag because these operations can nest.
struct BusyScope {
    BusyScope() { ++Pool().busy; }
    ~BusyScope() { --Pool().busy; }
};

void EnsureSystem() {
    TweenPool& p = Pool();
    p.updating = true;
}

// A tween that follows no life counts as alive. The flag is tested first so that the cold part is
// left untouched in that case.
bool Alive(const TweenSlot* s) {
    return !(s->flags & kHasLife) || s->cold->life->alive;
}
bool Dead(const TweenSlot* s) {
    return (s->flags & kDead) != 0;
}
// Still playing: not killed, paused or completed, and its target still there.
bool Running(const TweenSlot* s) {
    return (s->flags & (kPlaying | kDead | kComplete)) == kPlaying && Alive(s);
}

void Fire(const SharedCallback& cb) {
    if (!cb) return;
    SharedCallback keep = cb;  // the callback may replace itself
    (*keep)();
}

// Frame times summed in floats fall a hair short of round numbers (60 frames
// of 1/60 s); ends this close count as reached.
float Slack(float span) {
    // For spans of 0.1 s and more the slack is 0.00001 s; below that it shrinks with the span, so
    // a 0.01 s tween gets 0.000001. A zero span gives zero.
    return std::min(1e-5f, span * 1e-4f);
}

// Euler rotations count three because they are animated as angles, although their accessor reads
// and writes a four-part quaternion.
int ComponentCount(TweenValueKind k) {
    switch (k) {
        case TweenValueKind::Float:
            return 1;
        case TweenValueKind::Vector2:
            return 2;
        case TweenValueKind::Vector3:
        case TweenValueKind::EulerRotation:
            return 3;
        case TweenValueKind::Color:
        case TweenValueKind::Quaternion:
            return 4;
    }
    return 1;
}

// Kept with the kind, value kind and ease, so the update tells them with one test.
void MarkPlainFloat(TweenSlot* s) {
    // Custom is left out because its curve lives in the cold part. Snapping, a followed life and
    // an update callback also rule out the quick path, but those have their own bits, which
    // AdvanceMidLoop tests.
    const bool plain =
        s->kind == SlotKind::Tweener && s->valueKind == TweenValueKind::Float && s->ease != Ease::Custom;
    s->flags = plain ? (s->flags | kPlainFloat) : (s->flags & ~kPlainFloat);
}

// Prepares a slot for a new tween. The generation is left as it is on purpose, and callbacks,
// entries, life and accessor are not touched because Release has already cleared them.
void ResetSlot(TweenSlot* s, SlotKind kind) {
    const TweenSettings& d = Pool().settings;
    // kDelayDone starts clear even without a delay. The first Advance then passes through the
    // delay step, finds nothing to wait for and keeps the full frame time.
    s->flags = kInUse | kPlaying | (d.defaultAutoKill ? kAutoKill : 0u);
    s->kind = kind;
    s->valueKind = TweenValueKind::Float;
    s->ease = kind == SlotKind::Sequence ? Ease::Linear : d.defaultEase;
    // A default of Custom cannot be used here, since a fresh slot has no curve to evaluate.
    if (s->ease == Ease::Unset || s->ease == Ease::Custom) s->ease = Ease::OutQuad;
    MarkPlainFloat(s);
    s->loopType = d.defaultLoopType;
    s->cold->rotateMode = RotateMode::Fast;
    s->cold->loops = 1;
    s->completedLoops = 0;
    s->duration = 0;
    s->position = 0;
    s->cold->delay = 0;
    s->cold->delayElapsed = 0;
    s->cold->easeParam = std::numeric_limits<float>::quiet_NaN();
    s->cold->easePeriod = 0;
    std::fill(std::begin(s->cold->start), std::end(s->cold->start), 0.0f);
    std::fill(std::begin(s->cold->end), std::end(s->cold->end), 0.0f);
    std::fill(std::begin(s->cold->change), std::end(s->cold->change), 0.0f);
    s->start0 = 0;
    s->change0 = 0;
    s->cold->curveSpan = 1;
    s->cold->target = nullptr;
    s->cold->parent = nullptr;
    s->cold->lastInsertAt = 0;
    s->cold->seqAt = -1;
    s->cold->epoch = 0;
    s->activeIndex = -1;
}

void AddToActive(TweenSlot* s) {
    TweenPool& p = Pool();
    s->activeIndex = static_cast<int32_t>(p.active.size());
    p.active.push_back(s);
    EnsureSystem();
}

// Returns the slot to the free list, nested tweens first. No callbacks run here; OnKill belongs to
// KillSlot.
void Release(TweenSlot* s) {
    for (auto& e : s->cold->entries)
        if (e.tween) Release(e.tween);
    s->cold->entries.clear();
    // Must run while the setter still has its storage, because the accessor's destroy function is
    // given both storages.
    s->cold->acc.Reset(s->set);
    s->cold->life.reset();
    s->cold->onUpdate.reset();
    s->cold->onStart.reset();
    s->cold->onStepComplete.reset();
    s->cold->onComplete.reset();
    s->cold->onKill.reset();
    s->cold->curve.reset();
    s->cold->id = TweenId();
    // KillSlot has already raised the generation of a dead slot, so this covers one released
    // without a kill. Flags are cleared after the test, since Dead reads them.
    if (!Dead(s)) ++s->cold->gen;
    s->flags = 0;
    s->activeIndex = -1;
    s->cold->parent = nullptr;
    TweenPool& p = Pool();
    s->cold->nextFree = p.freeList;
    p.freeList = s;
}

// Marks the tween (and what it holds) dead; handles go inert at once. The slot
// is released by the next update, so code still running on it stays safe.
void KillSlot(TweenSlot* s, bool callbacks) {
    // Makes a second kill harmless: the generation rises once and OnKill runs once, even if OnKill
    // itself asks for another kill. Nested tweens are killed before the sequence's own OnKill
    // runs.
    if (Dead(s)) return;
    s->flags |= kDead;
    s->flags &= ~kPlaying;
    ++s->cold->gen;
    for (auto& e : s->cold->entries)
        if (e.tween) KillSlot(e.tween, callbacks);
    // Not for a tween whose target is gone: the callback may reach for it.
    if (callbacks && Alive(s)) Fire(s->cold->onKill);
}

// ---- values ---------------------------------------------------------------

float EaseAt(const TweenSlot* s, float t) {
    // With a curve whose last key is at 2 seconds, a fraction of 0.5 reads the curve at 1. A
    // Custom ease without a curve is linear.
    if (s->ease == Ease::Custom) return s->cold->curve ? s->cold->curve->Evaluate(t * s->cold->curveSpan) : t;
    return EvaluateEase(s->ease, t, s->cold->easeParam, s->cold->easePeriod);
}

// Reads the target's current value and works out what to add over a loop. A relative tween may
// have its end value rewritten here, so this must run once per tween; kStarted, which Restart
// leaves set, sees to that.
void CaptureStart(TweenSlot* s) {
    float cur[4] = {0, 0, 0, 1};
    s->cold->acc.get(s->cold->acc.storage, cur);
    const bool relative = (s->flags & kRelative) != 0;
    switch (s->valueKind) {
        case TweenValueKind::Quaternion:
            std::copy(cur, cur + 4, s->cold->start);
            if (relative) {
                // The given end is a turn relative to the current rotation, so it is multiplied on
                // the right and stored back as an absolute rotation for the slerp.
                Quaternion q = Unpack<Quaternion>(cur) * Unpack<Quaternion>(s->cold->end);
                Pack(q, s->cold->end);
            }
            break;
        case TweenValueKind::EulerRotation:
            if (s->cold->rotateMode == RotateMode::Fast || s->cold->rotateMode == RotateMode::FastBeyond360) {
                Vector3 e = Unpack<Quaternion>(cur).eulerAngles();
                Pack(e, s->cold->start);
                // From 350 to 10 degrees, Fast takes the short way and changes by 20, while
                // FastBeyond360 takes the plain difference of -340. A relative tween uses the
                // given angles as the change itself.
                for (int i = 0; i < 3; ++i) {
                    if (relative)
                        s->cold->change[i] = s->cold->end[i];
                    else if (s->cold->rotateMode == RotateMode::Fast)
                        s->cold->change[i] = Mathf::DeltaAngle(s->cold->start[i], s->cold->end[i]);
                    else
                        s->cold->change[i] = s->cold->end[i] - s->cold->start[i];
                }
            } else {
                std::copy(cur, cur + 4, s->cold->start);  // the start rotation itself
                // In the axis modes the given angles are an amount to turn by, whether or not the
                // tween is relative, so nothing is subtracted.
                for (int i = 0; i < 3; ++i) s->cold->change[i] = s->cold->end[i];
            }
            break;
        default: {
            int n = ComponentCount(s->valueKind);
            // With a current value of 3 and a given end of 2, a relative tween ends at 5 and
            // changes by 2; an absolute one ends at 2 and changes by -1.
            for (int i = 0; i < n; ++i) {
                s->cold->start[i] = cur[i];
                if (relative) s->cold->end[i] += cur[i];
                s->cold->change[i] = s->cold->end[i] - s->cold->start[i];
            }
        }
    }
    // The hot copies must follow each capture, because the quick path reads these and not the cold
    // arrays.
    s->start0 = s->cold->start[0];
    s->change0 = s->cold->change[0];
}

// A float tween's value for loop `loop` at the fraction t of it, as ApplyT
// works it out, with the common eases inline.
inline float FloatAt(const TweenSlot* s, int loop, float t) {
    if (s->loopType == LoopType::Yoyo && (loop & 1)) t = 1 - t;
    // Only the elastic and back eases read their parameters, and those live in the cold part.
    const bool shaped = s->ease >= Ease::InElastic && s->ease <= Ease::InOutBack;
    // The range test above goes by enumerator order, so the elastic and back eases must stay
    // together in Ease, from InElastic to InOutBack.
    const float e = shaped ? EvaluateEase(s->ease, t, s->cold->easeParam, s->cold->easePeriod)
                           : EaseInline(s->ease, t, std::numeric_limits<float>::quiet_NaN(), 0);
    const float f = e + (s->loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f);
    // Must stay the same arithmetic as the Float case of ApplyT, or a tween would jump when it
    // passes between the quick path and Advance.
    return s->start0 + s->change0 * f;
}

// Sets the value for loop `loop` at the fraction t of it.
void ApplyT(TweenSlot* s, int loop, float t) {
    // Odd Yoyo loops run backwards: loop 1 at fraction 0.25 shows the value for 0.75. The flip
    // comes before the ease, so the way back retraces the same curve.
    if (s->loopType == LoopType::Yoyo && (loop & 1)) t = 1 - t;
    float e = EaseAt(s, t);
    const bool snap = (s->flags & kSnapping) != 0;
    // Incremental adds one whole change per finished loop. With start 10, change 4, loop 2 and an
    // eased 0.5, the factor is 2.5 and the value is 20.
    float f = e + (s->loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f);
    float v[4];
    switch (s->valueKind) {
        case TweenValueKind::Float:
            v[0] = s->cold->start[0] + s->cold->change[0] * f;
            if (snap) v[0] = std::round(v[0]);
            break;
        case TweenValueKind::Vector2:
        case TweenValueKind::Vector3:
        case TweenValueKind::Color: {
            int n = ComponentCount(s->valueKind);
            for (int i = 0; i < n; ++i) {
                v[i] = s->cold->start[i] + s->cold->change[i] * f;
                if (snap) v[i] = std::round(v[i]);
            }
            break;
        }
        case TweenValueKind::Quaternion:
            // Uses e and not f, so loops of a quaternion tween do not build on each other under
            // Incremental.
            Pack(Quaternion::SlerpUnclamped(Unpack<Quaternion>(s->cold->start),
                                            Unpack<Quaternion>(s->cold->end), e),
                 v);
            break;
        case TweenValueKind::EulerRotation: {
            Vector3 add{s->cold->change[0] * f, s->cold->change[1] * f, s->cold->change[2] * f};
            Quaternion q;
            switch (s->cold->rotateMode) {
                case RotateMode::Fast:
                case RotateMode::FastBeyond360: {
                    // Angles are added before the conversion to a quaternion, so turns beyond 360
                    // degrees really pass through the angles between. Snapping rounds degrees, and
                    // just in these two modes.
                    Vector3 a = Unpack<Vector3>(s->cold->start) + add;
                    if (snap) a = {std::round(a.x), std::round(a.y), std::round(a.z)};
                    q = Quaternion::Euler(a);
                    break;
                }
                case RotateMode::WorldAxisAdd:
                    // Multiplying the added turn on the left applies it about the world axes; the
                    // local mode below puts it on the right, about the object's own axes.
                    q = Quaternion::Euler(add) * Unpack<Quaternion>(s->cold->start);
                    break;
                case RotateMode::LocalAxisAdd:
                    q = Unpack<Quaternion>(s->cold->start) * Quaternion::Euler(add);
                    break;
            }
            Pack(q, v);
            break;
        }
    }
    s->cold->acc.set(s->set.storage, v);
}

// `pos` seconds into loop `loop`; a tween of no length is always at its end.
void ApplyAt(TweenSlot* s, int loop, float pos) {
    ApplyT(s, loop, s->duration > 0 ? pos / s->duration : 1.0f);
}
// Needs a started tween, because start and change are zero until CaptureStart has run. The ease is
// evaluated at 0, so a custom curve that does not begin at 0 gives something other than the
// captured start.
void ApplyStart(TweenSlot* s) {
    ApplyT(s, 0, 0);
}

// The flag goes up before OnStart runs, so a callback that restarts or completes the tween does
// not capture the start a second time. Callers must check the state again afterwards, as OnStart
// may kill or pause it.
void Startup(TweenSlot* s) {
    s->flags |= kStarted;
    if (s->kind == SlotKind::Tweener) CaptureStart(s);
    Fire(s->cold->onStart);
}

// Natural end: OnComplete, then the kill unless OnComplete brought it back.
void Finish(TweenSlot* s) {
    s->flags |= kComplete;
    s->flags &= ~kPlaying;
    Fire(s->cold->onComplete);
    // Restart from OnComplete clears kComplete, so this test then spares the tween. Without
    // auto-kill a completed tween stays in the active list, where it can be restarted.
    if ((s->flags & (kDead | kComplete)) == kComplete && (s->flags & kAutoKill) && Alive(s))
        KillSlot(s, true);
}

// Zero-based index of the loop to finish on. Endless tweens have no last loop, so the one now
// playing is taken.
int LastLoop(const TweenSlot* s) {
    return s->cold->loops < 0 ? s->completedLoops : s->cold->loops - 1;
}

// With a delay of 0.5, a duration of 1 and three loops the span is 3.5. Endless loops count as
// one, so the result stays finite.
float SpanOf(const TweenSlot* s) {
    int loops = s->cold->loops < 0 ? 1 : s->cold->loops;
    return s->cold->delay + std::max(0.0f, s->duration) * static_cast<float>(loops);
}

// ---- sequences ------------------------------------------------------------

float Timeline(const TweenSlot* s, int loop, float pos) {
    // Turns a position within a loop into seconds on the sequence's timeline, with the sequence's
    // own ease applied. For a linear Yoyo of 4 seconds, 1 second into loop 1 gives 3, so the
    // timeline moves backwards during odd loops.
    if (s->duration <= 0) return 0;
    float t = pos / s->duration;
    if (s->loopType == LoopType::Yoyo && (loop & 1)) t = 1 - t;
    return EaseAt(s, t) * s->duration;
}

bool SeqMove(TweenSlot* s, float to);

// Back to the start values, last tween first, with no callbacks.
bool Rewind(TweenSlot* s) {
    // Going backwards matters when several entries drive the same value: the earliest one writes
    // last, so its start value is what remains.
    for (size_t i = s->cold->entries.size(); i-- > 0;) {
        TweenSlot* c = s->cold->entries[i].tween;
        // A tween that has not started has written nothing and has no captured start to go back
        // to.
        if (!c || !(c->flags & kStarted)) continue;
        if (!Alive(c)) return false;
        if (c->kind == SlotKind::Tweener)
            ApplyStart(c);
        else if (!Rewind(c))
            return false;
        // kStarted stays set, so the next pass replays from the captured start without calling
        // OnStart again.
        c->completedLoops = 0;
        c->flags &= ~kComplete;
    }
    // A position below zero makes callbacks placed at time 0 count as ahead again.
    s->cold->seqAt = -1;
    return true;
}

// Puts a nested tween at `local` seconds from its own start. false when a
// target is gone.
bool GotoChild(TweenSlot* c, float local, bool forward) {
    if (!Alive(c)) return false;
    const int loops = c->cold->loops < 0 ? 1 : c->cold->loops;
    const float d = c->duration;
    local = std::clamp(local, 0.0f, SpanOf(c));
    // Exactly at the end of the delay the direction decides: going forwards the tween starts
    // there, going back it returns to its start value.
    if (local < c->cold->delay || (!forward && local <= c->cold->delay)) {
        if (c->flags & kStarted) {
            if (c->kind == SlotKind::Tweener)
                ApplyStart(c);
            else if (!SeqMove(c, 0))
                return false;
            c->completedLoops = 0;
            c->flags &= ~kComplete;
        }
        return true;
    }
    // The start value is read when the timeline first gets here, not when the sequence was built,
    // so a tween picks up from where earlier ones left the target.
    if (!(c->flags & kStarted)) {
        Startup(c);
        if (!Alive(c)) return false;
    }
    float inLoops = local - c->cold->delay;
    int loop;
    float pos;
    bool atEnd = false;
    const float total = d * static_cast<float>(loops);
    // Reaching the total within the slack counts as the end, and so does having no length at all;
    // the last loop is then shown at its full duration.
    if (d <= 0 || inLoops + Slack(total) >= total) {
        loop = loops - 1;
        pos = std::max(d, 0.0f);
        atEnd = true;
    } else {
        // With a duration of 1 and three loops, 1.4 seconds past the delay is loop 1 at position
        // 0.4. The clamp keeps rounding from giving a loop past the last.
        loop = std::min(static_cast<int>(inLoops / d), loops - 1);
        pos = inLoops - static_cast<float>(loop) * d;
    }
    if (c->kind == SlotKind::Tweener) {
        ApplyAt(c, loop, pos);
    } else {
        if (forward) {
            // A nested sequence plays out the loops it passed instead of jumping, so the entries
            // inside reach their ends and callbacks fire. Yoyo is not rewound, as its next loop
            // starts from the end.
            while (c->completedLoops < loop) {
                if (!SeqMove(c, Timeline(c, c->completedLoops, d))) return false;
                ++c->completedLoops;
                Fire(c->cold->onStepComplete);
                if (!Alive(c)) return false;
                if (c->loopType != LoopType::Yoyo && !Rewind(c)) return false;
            }
        }
        if (!SeqMove(c, Timeline(c, loop, pos))) return false;
    }
    Fire(c->cold->onUpdate);
    if (!Alive(c)) return false;
    if (forward) {
        // At the end the counter reaches the full number of loops; otherwise it equals the index
        // of the current loop.
        int done = atEnd ? loops : loop;
        while (c->completedLoops < done) {
            ++c->completedLoops;
            // A nested sequence has already reported its earlier loops above, so just its final
            // one is left. A tweener reports the loops it passed here.
            if (c->kind == SlotKind::Tweener || c->completedLoops == done) Fire(c->cold->onStepComplete);
        }
        if (atEnd && !(c->flags & kComplete)) {
            c->flags |= kComplete;
            Fire(c->cold->onComplete);
        }
    } else {
        // Going back corrects the counters without step or completion callbacks. Clearing
        // kComplete lets the tween complete again on the next way forward.
        c->completedLoops = loop;
        if (!atEnd) c->flags &= ~kComplete;
    }
    return Alive(c);
}

// Moves the sequence's timeline to `to`, driving the tweens and callbacks
// passed on the way: in time order going forwards, in reverse going back.
// false when a target is gone.
bool SeqMove(TweenSlot* s, float to) {
    const float from = s->cold->seqAt;
    if (to == from) return true;
    // Stored before anything is driven. A callback that restarts the sequence sets this back to
    // -1, and writing it after the loop would undo that.
    s->cold->seqAt = to;
    const uint32_t epoch = s->cold->epoch;
    // A callback may kill, restart or complete this very sequence. The move then ends at once, and
    // returns true because no target was lost.
    auto stopped = [&] { return Dead(s) || s->cold->epoch != epoch; };
    if (to > from) {
        for (size_t i = 0; i < s->cold->entries.size(); ++i) {
            const SeqEntry& e = s->cold->entries[i];
            if (e.at > to) break;
            if (!e.tween) {
                // Going forwards the range excludes `from` and includes `to`, so a callback on the
                // boundary between two frames fires once. From -1, a callback at 0 is included.
                if (e.callback && e.at > from) {
                    Fire(e.callback);
                    if (stopped()) return true;
                }
                continue;
            }
            float endAt = e.at + e.span;
            // Skips tweens that ended before this move. One ending exactly at `from` is still
            // visited if it has not completed. An entry at 1 with span 2, passed in a move from
            // 2.5 to 5, is sent to 4, which GotoChild clamps to its end at 2.
            if (from > endAt || (from >= endAt && (e.tween->flags & kComplete))) continue;
            if (!GotoChild(e.tween, to - e.at, true)) return false;
            if (stopped()) return true;
        }
    } else {
        for (size_t i = s->cold->entries.size(); i-- > 0;) {
            const SeqEntry& e = s->cold->entries[i];
            if (e.at > from) continue;
            if (!e.tween) {
                // The mirror of the forward range: `to` is included and `from` is not. A callback
                // at the turning point of a Yoyo therefore does not fire again as the timeline
                // turns back.
                if (e.callback && e.at >= to && e.at < from) {
                    Fire(e.callback);
                    if (stopped()) return true;
                }
                continue;
            }
            // The new position is still past this tween's end, so it stays at its end value.
            if (to > e.at + e.span) continue;
            if (!GotoChild(e.tween, to - e.at, false)) return false;
            if (stopped()) return true;
        }
    }
    return true;
}

// ---- one frame --------------------------------------------------------------

// The final loop has been applied: report it and complete, unless a callback
// killed or paused the tween on the way.
void EndLastLoop(TweenSlot* s) {
    Fire(s->cold->onUpdate);
    if (!Running(s)) return;
    Fire(s->cold->onStepComplete);
    if (!Running(s)) return;
    Finish(s);
}

void AdvanceTweener(TweenSlot* s, float dt) {
    const float d = s->duration;
    // Without a length there is nothing to step through: the last loop's end value is applied and
    // the tween completes in this frame, even when its loops are endless.
    if (d <= 0) {
        int last = s->cold->loops < 0 ? 0 : s->cold->loops - 1;
        s->completedLoops = last;
        s->position = 0;
        ApplyAt(s, last, 0);
        return EndLastLoop(s);
    }
    s->position += dt;
    const float eps = Slack(d);
    if (s->position + eps < d) {
        ApplyAt(s, s->completedLoops, s->position);
        Fire(s->cold->onUpdate);
        return;
    }
    // Several loops in one frame: with nobody listening to loop ends, skip to the last.
    if (!s->cold->onStepComplete && s->position >= 2 * d) {
        // One whole loop is held back for the loop below to apply. With a duration of 0.1 and a
        // position of 0.55, four loops are skipped and 0.15 remains. The cap keeps the conversion
        // to int in range.
        double whole = std::floor(static_cast<double>(s->position) / d) - 1;
        int skip = static_cast<int>(std::min(whole, 1e9));
        // Stops at the last loop at the latest, so the ending below still runs.
        if (s->cold->loops >= 0) skip = std::min(skip, std::max(0, s->cold->loops - 1 - s->completedLoops));
        s->completedLoops += skip;
        s->position -= static_cast<float>(skip) * d;
    }
    while (s->position + eps >= d) {
        if (s->cold->loops >= 0 && s->completedLoops + 1 >= s->cold->loops) {
            // Time beyond the end is dropped, so the final value is exact whatever the frame
            // length.
            s->position = d;
            ApplyAt(s, s->completedLoops, d);
            return EndLastLoop(s);
        }
        // The loop's end value is written even though another loop follows, so OnStepComplete sees
        // the target there.
        ApplyAt(s, s->completedLoops, d);
        ++s->completedLoops;
        // The remainder carries into the next loop: position 1.03 of a 1 second loop becomes 0.03.
        // When the slack ended the loop slightly early the difference is negative, hence the floor
        // at 0.
        s->position = std::max(0.0f, s->position - d);
        Fire(s->cold->onStepComplete);
        // The callback may have paused, killed or completed the tween, and nothing more may be
        // written then.
        if (!Running(s)) return;
    }
    ApplyAt(s, s->completedLoops, s->position);
    Fire(s->cold->onUpdate);
}

// Unlike a tweener, a sequence does not skip loops in a long frame: each is played to its end so
// that the callbacks on its timeline fire. A failed move or rewind means a target is gone, and the
// sequence is then killed without callbacks.
void AdvanceSequence(TweenSlot* s, float dt) {
    const float d = s->duration;
    if (d <= 0) {
        if (!SeqMove(s, 0)) return KillSlot(s, false);
        if (!Running(s)) return;
        s->completedLoops = s->cold->loops < 0 ? 0 : s->cold->loops - 1;
        return EndLastLoop(s);
    }
    s->position += dt;
    const float eps = Slack(d);
    while (s->position + eps >= d) {
        const bool last = s->cold->loops >= 0 && s->completedLoops + 1 >= s->cold->loops;
        if (!SeqMove(s, Timeline(s, s->completedLoops, d))) return KillSlot(s, false);
        if (!Running(s)) return;
        if (last) {
            s->position = d;
            return EndLastLoop(s);
        }
        ++s->completedLoops;
        s->position = std::max(0.0f, s->position - d);
        Fire(s->cold->onStepComplete);
        if (!Running(s)) return;
        // Done after OnStepComplete, so the callback still sees the loop's end state. Yoyo carries
        // on from there, as its next loop plays in reverse.
        if (s->loopType != LoopType::Yoyo && !Rewind(s)) return KillSlot(s, false);
    }
    if (!SeqMove(s, Timeline(s, s->completedLoops, s->position))) return KillSlot(s, false);
    if (!Running(s)) return;
    Fire(s->cold->onUpdate);
}

// Out of line: the update's loop stays short for the running tweens.
[[gnu::noinline]] void Advance(TweenSlot* s, float dt) {
    // Checked before anything is written, as the accessor may reach into a target that no longer
    // exists.
    if (!Alive(s)) return KillSlot(s, false);
    if (dt <= 0) return;
    if (!(s->flags & kDelayDone)) {
        s->cold->delayElapsed += dt;
        if (s->cold->delayElapsed + Slack(s->cold->delay) < s->cold->delay) return;
        // Frame time left over from the delay goes to the tween. With a delay of 0.5, 0.48 elapsed
        // and a frame of 0.05, the first step is 0.03.
        dt = std::max(0.0f, s->cold->delayElapsed - s->cold->delay);
        s->cold->delayElapsed = s->cold->delay;
        s->flags |= kDelayDone;
    }
    if (!(s->flags & kStarted)) {
        Startup(s);
        // OnStart may have paused or killed the tween, or destroyed its target.
        if (!Running(s)) {
            if (!Alive(s)) KillSlot(s, false);
            return;
        }
    }
    if (s->kind == SlotKind::Tweener)
        AdvanceTweener(s, dt);
    else
        AdvanceSequence(s, dt);
    if (!Alive(s)) KillSlot(s, false);
}

// The common frame of a running float tween, written out: started, past its
// delay, inside a loop, no target life, snapping, custom curve or update
// callback. Does what Advance would, to the bit; false leaves it to Advance.
inline bool AdvanceMidLoop(TweenSlot* s, float dt) {
    // One compare checks that the wanted bits are set and the others clear. A new feature that the
    // quick path does not handle needs its bit added here, or it would be ignored for plain
    // floats.
    constexpr uint32_t kMask = kPlaying | kDead | kComplete | kStarted | kDelayDone | kHasLife | kSnapping |
                               kHasOnUpdate | kPlainFloat;
    constexpr uint32_t kWant = kPlaying | kStarted | kDelayDone | kPlainFloat;
    // Written as a negated test so that a delta that is not a number is turned away as well.
    if ((s->flags & kMask) != kWant || !(dt > 0)) return false;
    const float d = s->duration;
    if (!(d > 0)) return false;
    const float pos = s->position + dt;
    const float eps = Slack(d);
    if (!(pos + eps < d)) [[unlikely]] {
        // A loop ends and the next one goes on, with nobody listening to loop ends: the
        // loop's end value, then the new loop's. The rest (the last loop, several loops
        // in one frame) is Advance's.
        const TweenSlotCold* c = s->cold;
        if (c->onStepComplete || pos >= 2 * d || (c->loops >= 0 && s->completedLoops + 1 >= c->loops))
            return false;
        const float next = std::max(0.0f, pos - d);
        // If the remainder already lies within the slack of the next loop's end, two loops would
        // finish in one frame, which is left to Advance.
        if (!(next + eps < d)) return false;
        // The position is stored before the setter is called, so user code reading the tween from
        // there sees the same state as on the slow path.
        s->position = pos;
        s->set.setFloat(s->set.storage, FloatAt(s, s->completedLoops, 1.0f));
        ++s->completedLoops;
        s->position = next;
        if (!Running(s)) return true;  // the setter stopped it
    } else {
        s->position = pos;
    }
    // Reads the loop and position back from the slot, because the setter call above may have
    // restarted the tween.
    s->set.setFloat(s->set.storage, FloatAt(s, s->completedLoops, s->position / d));
    return true;
}

// A live top-level tween for the handle operations that nested tweens leave
// to their sequence.
TweenSlot* Root(const TweenRef& r, const char* what) {
    // Null means either a stale handle or a nested tween. Just the second is warned about, since
    // acting on a tween that has ended is ordinary.
    TweenSlot* s = r.live();
    if (!s) return nullptr;
    if (s->flags & kNested) {
        Debug::LogWarning(std::string("tween: ") + what + " is up to the sequence this tween is in");
        return nullptr;
    }
    return s;
}

// Jumps to the end state and runs OnComplete. The sequence's or tweener's own OnUpdate and
// OnStepComplete are not called for the part skipped.
void CompleteSlot(TweenSlot* s) {
    if (Dead(s) || (s->flags & kComplete)) return;
    // Tells a SeqMove already running on this sequence further up the stack to stop.
    ++s->cold->epoch;
    if (!Alive(s)) return KillSlot(s, false);
    if (!(s->flags & kStarted)) {
        // The delay is skipped, but start-up still runs, since the end state depends on the
        // captured start and OnStart should come before OnComplete.
        s->flags |= kDelayDone;
        s->cold->delayElapsed = s->cold->delay;
        Startup(s);
        if (Dead(s)) return;
        if (!Alive(s)) return KillSlot(s, false);
    }
    const int last = LastLoop(s);
    if (s->kind == SlotKind::Tweener) {
        s->completedLoops = last;
        s->position = s->duration;
        ApplyAt(s, last, s->duration);
    } else {
        // Taken after start-up. If a callback on the timeline restarts or completes this sequence,
        // the number differs and the outer call leaves the result alone.
        const uint32_t epoch = s->cold->epoch;
        // The remaining loops are played one by one, so nested tweens and timeline callbacks see
        // them pass.
        while (s->completedLoops < last) {
            if (!SeqMove(s, Timeline(s, s->completedLoops, s->duration))) return KillSlot(s, false);
            if (Dead(s) || s->cold->epoch != epoch) return;
            ++s->completedLoops;
            if (s->loopType != LoopType::Yoyo && !Rewind(s)) return KillSlot(s, false);
        }
        if (!SeqMove(s, Timeline(s, last, s->duration))) return KillSlot(s, false);
        if (Dead(s) || s->cold->epoch != epoch) return;
        s->position = s->duration;
    }
    if (!Alive(s)) return KillSlot(s, false);
    Finish(s);
}

void RestartSlot(TweenSlot* s) {
    if (Dead(s)) return;
    ++s->cold->epoch;
    if (!Alive(s)) return KillSlot(s, false);
    // Goes back to the captured start values and keeps kStarted, so neither the capture nor
    // OnStart runs again.
    if (s->flags & kStarted) {
        if (s->kind == SlotKind::Tweener)
            ApplyStart(s);
        else if (!Rewind(s))
            return KillSlot(s, false);
    }
    s->position = 0;
    s->completedLoops = 0;
    s->cold->delayElapsed = 0;
    s->flags &= ~kComplete;
    // The delay is waited out again on a restart. With no delay the bit stays as it was.
    if (s->cold->delay > 0) s->flags &= ~kDelayDone;
    // Also wakes a paused or completed tween.
    s->flags |= kPlaying;
}

bool Matches(const TweenSlot* s, const TweenKey& key) {
    if (!s || Dead(s)) return false;
    // A null target or an empty id matches nothing, so a blank key cannot take in the tweens that
    // were never given one.
    return key.byTarget ? (key.target && s->cold->target == key.target)
                        : (!key.id.empty() && s->cold->id == key.id);
}

// The matching tweens as they are now; callbacks may start more.
std::vector<TweenRef> Snapshot(const TweenKey& key) {
    std::vector<TweenRef> out;
    // Handles are kept and not bare pointers, so a tween killed by an earlier callback in the same
    // batch shows as gone when its turn comes.
    for (TweenSlot* s : Pool().active)
        if (Matches(s, key)) out.push_back({s, s->cold->gen, Pool().serial});
    return out;
}

}  // namespace

// ---- handles ------------------------------------------------------------------

TweenSlot* TweenRef::live() const {
    if (!slot) return nullptr;
    // A handle kept past its runtime (in a game-level static) points into a pool that is gone.
    auto* p = Runtime::Current().tweens().find();
    // Must come before the slot is read, because the slot's memory went away with its pool.
    if (!p || p->serial != pool) return nullptr;
    // The generation rejects a slot since reused by another tween, and the flags reject one that
    // is free, dead or not yet activated.
    return slot->cold->gen == gen && (slot->flags & (kInUse | kDead)) == kInUse ? slot : nullptr;
}

// Destroys what both storages hold and clears the function pointers, so a second call does
// nothing.
void TweenAccessor::Reset(TweenSetter& setter) {
    if (destroy) destroy(setter.storage, storage);
    get = nullptr;
    set = nullptr;
    destroy = nullptr;
    setter.setFloat = nullptr;
}

// Holds a slot while the caller fills in its accessor and setter. It is not in the active list
// yet, so the update cannot run a half-built tween. A negative or non-finite duration becomes 0.
PendingTween::PendingTween(TweenValueKind kind, const float* end, float duration, RotateMode mode) {
    slot_ = Pool().Allocate();
    ResetSlot(slot_, SlotKind::Tweener);
    slot_->valueKind = kind;
    // The value kind has changed since ResetSlot set the bit for Float.
    MarkPlainFloat(slot_);
    slot_->cold->rotateMode = mode;
    slot_->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    // Four floats are copied whatever the kind, so the caller's array must be that long.
    std::copy(end, end + 4, slot_->cold->end);
    slot_->flags &= ~kInUse;  // until activated
}

PendingTween::~PendingTween() {
    if (!slot_) return;
    // Marked dead so that Release leaves the generation alone; no handle to this slot was given
    // out.
    slot_->flags |= kDead;
    Release(slot_);
}

TweenSetter& PendingTween::setter() {
    return slot_->set;
}

TweenAccessor& PendingTween::accessor() {
    return slot_->cold->acc;
}

TweenRef PendingTween::Activate() {
    TweenSlot* s = slot_;
    // Ownership passes to the pool, and the destructor then finds nothing to release.
    slot_ = nullptr;
    s->flags |= kInUse;
    AddToActive(s);
    return {s, s->cold->gen, Pool().serial};
}

void SetEase(const TweenRef& r, Ease ease, float param, float period) {
    TweenSlot* s = r.live();
    if (!s) return;
    // Custom without a curve is not a usable choice here, so the default is taken, and OutQuad if
    // the default is no better.
    if (ease == Ease::Unset || ease == Ease::Custom) ease = Pool().settings.defaultEase;
    if (ease == Ease::Unset || ease == Ease::Custom) ease = Ease::OutQuad;
    s->ease = ease;
    MarkPlainFloat(s);
    s->cold->easeParam = param;
    s->cold->easePeriod = period;
    s->cold->curve.reset();
}

void SetEaseCurve(const TweenRef& r, const AnimationCurve& curve) {
    TweenSlot* s = r.live();
    if (!s) return;
    s->ease = Ease::Custom;
    MarkPlainFloat(s);
    s->cold->curve = std::make_shared<const AnimationCurve>(curve);
    // A curve with no keys, or whose last key is at or before 0, gets a span of 1.
    float last = curve.length() > 0 ? curve[curve.length() - 1].time : 0.0f;
    s->cold->curveSpan = last > 0 ? last : 1.0f;
}

void SetDelay(const TweenRef& r, float seconds) {
    TweenSlot* s = r.live();
    if (!s) return;
    // The sequence stored this tween's span, delay included, when it joined, and a later change
    // would not reach that entry. SetLoops refuses for the same reason.
    if (s->flags & kNested) {
        Debug::LogWarning("tween: the delay of a tween inside a sequence cannot change");
        return;
    }
    s->cold->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    // After the start a new delay is merely stored, and counts from the next restart.
    if (!(s->flags & kStarted)) {
        if (s->cold->delay > 0)
            s->flags &= ~kDelayDone;
        else
            s->flags |= kDelayDone;
    }
}

void SetLoops(const TweenRef& r, int loops, const LoopType* type) {
    TweenSlot* s = r.live();
    if (!s) return;
    if (s->flags & kNested) {
        Debug::LogWarning("tween: the loops of a tween inside a sequence cannot change");
        return;
    }
    // Zero becomes one loop, and any negative count becomes -1 for endless.
    s->cold->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    if (type) s->loopType = *type;
}

void SetId(const TweenRef& r, TweenId id) {
    if (TweenSlot* s = r.live()) s->cold->id = std::move(id);
}

void SetTarget(const TweenRef& r, const void* address, const std::shared_ptr<ObjectControl>* life) {
    TweenSlot* s = r.live();
    if (!s) return;
    s->cold->target = address;
    // kHasLife and a non-null life must be set together, because Alive follows the pointer on the
    // strength of the flag.
    if (life && *life) {
        s->cold->life = *life;
        s->flags |= kHasLife;
    } else {
        s->cold->life.reset();
        s->flags &= ~kHasLife;
    }
}

void SetUnscaled(const TweenRef& r, bool unscaled) {
    if (TweenSlot* s = r.live()) s->flags = unscaled ? (s->flags | kUnscaled) : (s->flags & ~kUnscaled);
}

void SetSnapping(const TweenRef& r, bool snapping) {
    if (TweenSlot* s = r.live()) s->flags = snapping ? (s->flags | kSnapping) : (s->flags & ~kSnapping);
}

void SetRelative(const TweenRef& r, bool relative) {
    TweenSlot* s = r.live();
    // The flag is read when the start value is captured, so a change after that would have no
    // effect.
    if (!s || (s->flags & kStarted)) return;
    s->flags = relative ? (s->flags | kRelative) : (s->flags & ~kRelative);
}

void SetAutoKill(const TweenRef& r, bool autoKill) {
    if (TweenSlot* s = r.live()) s->flags = autoKill ? (s->flags | kAutoKill) : (s->flags & ~kAutoKill);
}

void SetCallback(const TweenRef& r, TweenEvent event, TweenCallback callback) {
    TweenSlot* s = r.live();
    if (!s) return;
    // An empty function is stored as null. Fire then skips it, and the update sees that nobody
    // listens to loop ends and may skip loops.
    SharedCallback cb = callback ? std::make_shared<const TweenCallback>(std::move(callback)) : nullptr;
    switch (event) {
        case TweenEvent::Start:
            s->cold->onStart = std::move(cb);
            break;
        case TweenEvent::Update:
            // The flag must be set before the move on the next line, which leaves cb empty.
            s->flags = cb ? (s->flags | kHasOnUpdate) : (s->flags & ~kHasOnUpdate);
            s->cold->onUpdate = std::move(cb);
            break;
        case TweenEvent::StepComplete:
            s->cold->onStepComplete = std::move(cb);
            break;
        case TweenEvent::Complete:
            s->cold->onComplete = std::move(cb);
            break;
        case TweenEvent::Kill:
            s->cold->onKill = std::move(cb);
            break;
    }
}

void Kill(const TweenRef& r, bool complete) {
    TweenSlot* s = Root(r, "killing");
    if (!s) return;
    BusyScope busy;
    if (complete) CompleteSlot(s);
    // Completing may have killed the tween through auto-kill already; KillSlot then returns at
    // once and OnKill is not repeated.
    KillSlot(s, true);
}

void Pause(const TweenRef& r) {
    if (TweenSlot* s = Root(r, "pausing")) s->flags &= ~kPlaying;
}

void Play(const TweenRef& r) {
    TweenSlot* s = Root(r, "playing");
    // A completed tween is not revived by this; that takes a restart.
    if (s && !(s->flags & kComplete)) s->flags |= kPlaying;
}

void Restart(const TweenRef& r) {
    TweenSlot* s = Root(r, "restarting");
    if (!s) return;
    BusyScope busy;
    RestartSlot(s);
}

void Complete(const TweenRef& r) {
    TweenSlot* s = Root(r, "completing");
    if (!s) return;
    BusyScope busy;
    CompleteSlot(s);
}

bool IsActive(const TweenRef& r) {
    return r.live() != nullptr;
}

bool IsPlaying(const TweenRef& r) {
    // Nested tweens cannot be paused by themselves, so the answer comes from the outermost
    // sequence.
    TweenSlot* s = r.live();
    while (s && (s->flags & kNested)) s = s->cold->parent;
    return s && (s->flags & (kPlaying | kComplete)) == kPlaying;
}

bool IsComplete(const TweenRef& r) {
    TweenSlot* s = r.live();
    return s && (s->flags & kComplete);
}

float Duration(const TweenRef& r, bool includeLoops) {
    TweenSlot* s = r.live();
    if (!s) return 0;
    if (!includeLoops) return s->duration;
    if (s->cold->loops < 0) return std::numeric_limits<float>::infinity();
    return s->duration * static_cast<float>(s->cold->loops);
}

float Elapsed(const TweenRef& r, bool includeLoops) {
    TweenSlot* s = r.live();
    if (!s) return 0;
    if (!includeLoops) return s->position;
    // A completed tween stands at the end of its last loop: three loops of 2 seconds give 2 * 2 +
    // 2 = 6. The delay is not counted.
    int done = (s->flags & kComplete) ? std::max(0, s->cold->loops - 1) : s->completedLoops;
    return static_cast<float>(done) * s->duration + s->position;
}

float Delay(const TweenRef& r) {
    TweenSlot* s = r.live();
    return s ? s->cold->delay : 0;
}

int Loops(const TweenRef& r) {
    TweenSlot* s = r.live();
    return s ? s->cold->loops : 0;
}

int CompletedLoops(const TweenRef& r) {
    TweenSlot* s = r.live();
    if (!s) return 0;
    // A finished top-level tween stops at the index of its last loop, one short of the count,
    // whereas GotoChild steps a nested tween's counter up to the full count.
    if ((s->flags & kComplete) && !(s->flags & kNested)) return s->cold->loops;
    return s->completedLoops;
}

TweenId Id(const TweenRef& r) {
    TweenSlot* s = r.live();
    return s ? s->cold->id : TweenId();
}

const void* Target(const TweenRef& r) {
    TweenSlot* s = r.live();
    return s ? s->cold->target : nullptr;
}

// ---- sequence building --------------------------------------------------------

TweenRef NewSequence() {
    TweenSlot* s = Pool().Allocate();
    ResetSlot(s, SlotKind::Sequence);
    AddToActive(s);
    return {s, s->cold->gen, Pool().serial};
}

namespace {
// Entries may be added just before the start and before nesting. After that, times already passed,
// or the span stored by an outer sequence, would no longer agree with the entries.
TweenSlot* EditableSequence(const TweenRef& seq) {
    TweenSlot* s = seq.live();
    if (!s || s->kind != SlotKind::Sequence) return nullptr;
    if (s->flags & (kStarted | kNested)) {
        Debug::LogError((s->flags & kStarted) ? "tween: a sequence cannot change once it has started"
                                              : "tween: a sequence cannot change once it is inside another");
        return nullptr;
    }
    return s;
}

void InsertEntry(TweenSlot* s, SeqEntry e) {
    // The upper bound puts an entry after those with the same time, so entries at equal times run
    // in the order they were added.
    auto it = std::upper_bound(s->cold->entries.begin(), s->cold->entries.end(), e.at,
                               [](float at, const SeqEntry& x) { return at < x.at; });
    // Has to read the entry before it is moved into the list below.
    s->duration = std::max(s->duration, e.at + e.span);
    s->cold->entries.insert(it, std::move(e));
}
}  // namespace

void SeqAdd(const TweenRef& seq, const TweenRef& child, float at, int mode) {
    TweenSlot* s = EditableSequence(seq);
    if (!s) return;
    TweenSlot* c = child.live();
    if (!c) {
        Debug::LogWarning("tween: a tween that is no longer active cannot join a sequence");
        return;
    }
    // Walks up from the receiving sequence, so neither it nor a sequence around it can become its
    // own child.
    for (TweenSlot* p = s; p; p = p->cold->parent)
        if (p == c) {
            Debug::LogError("tween: a sequence cannot contain itself");
            return;
        }
    if (c->flags & kNested) {
        Debug::LogError("tween: this tween is already inside a sequence");
        return;
    }
    if (c->flags & kStarted) {
        Debug::LogError("tween: a tween that has started cannot join a sequence");
        return;
    }
    if (c->cold->loops < 0) {
        Debug::LogWarning("tween: endless loops inside a sequence play once");
        c->cold->loops = 1;
    }
    // Mode 1 appends at the end, mode 2 joins the last added tween, and other modes use the given
    // time. Appending tweens of 1 and 2 seconds puts them at 0 and 1; joining a third puts it at 1
    // too, and the duration is 3.
    if (mode == 1)
        at = s->duration;
    else if (mode == 2)
        at = s->cold->lastInsertAt;
    at = std::isfinite(at) ? std::max(0.0f, at) : 0.0f;
    TweenPool& p = Pool();
    // The place is nulled and not erased, because this may run in a callback while the update
    // walks the list by index. The update closes the gap.
    if (c->activeIndex >= 0 && static_cast<size_t>(c->activeIndex) < p.active.size() &&
        p.active[static_cast<size_t>(c->activeIndex)] == c)
        p.active[static_cast<size_t>(c->activeIndex)] = nullptr;
    c->activeIndex = -1;
    // The delay is now part of the timeline, where GotoChild handles it, so the slot's own delay
    // count is switched off.
    c->flags |= kNested | kDelayDone;
    c->cold->parent = s;
    s->cold->lastInsertAt = at;
    InsertEntry(s, SeqEntry{at, SpanOf(c), c, nullptr});
}

// The callback takes no time, but one placed past the end lengthens the sequence up to it. The
// time a later join uses is left alone.
void SeqCallback(const TweenRef& seq, float at, bool append, TweenCallback callback) {
    TweenSlot* s = EditableSequence(seq);
    if (!s || !callback) return;
    if (append) at = s->duration;
    at = std::isfinite(at) ? std::max(0.0f, at) : 0.0f;
    InsertEntry(s, SeqEntry{at, 0, nullptr, std::make_shared<const TweenCallback>(std::move(callback))});
}

void SeqInterval(const TweenRef& seq, float seconds, bool prepend) {
    TweenSlot* s = EditableSequence(seq);
    if (!s || !std::isfinite(seconds) || seconds <= 0) return;
    if (prepend) {
        // The same shift for each entry keeps the list sorted. The join time moves too, so a later
        // join still lines up with its tween.
        for (auto& e : s->cold->entries) e.at += seconds;
        s->cold->lastInsertAt += seconds;
    }
    // An interval at the end has no entry; the longer duration alone moves the next append back.
    s->duration += seconds;
}

// ---- many at once -----------------------------------------------------------

int KillMatching(const TweenKey& key, bool complete) {
    BusyScope busy;
    int n = 0;
    for (const TweenRef& r : Snapshot(key)) {
        // A callback of an earlier tween in the batch may have killed this one, which is then
        // neither touched nor counted.
        TweenSlot* s = r.live();
        if (!s) continue;
        if (complete) CompleteSlot(s);
        KillSlot(s, true);
        ++n;
    }
    return n;
}

int CompleteMatching(const TweenKey& key) {
    BusyScope busy;
    int n = 0;
    for (const TweenRef& r : Snapshot(key))
        if (TweenSlot* s = r.live(); s && !(s->flags & kComplete)) {
            CompleteSlot(s);
            ++n;
        }
    return n;
}

// No callbacks run here, so the active list can be walked directly without a snapshot. Nested
// tweens are not in that list and follow their sequence.
int PauseMatching(const TweenKey& key) {
    int n = 0;
    for (TweenSlot* s : Pool().active)
        if (Matches(s, key) && (s->flags & kPlaying)) {
            s->flags &= ~kPlaying;
            ++n;
        }
    return n;
}

int PlayMatching(const TweenKey& key) {
    int n = 0;
    for (TweenSlot* s : Pool().active)
        if (Matches(s, key) && !(s->flags & (kPlaying | kComplete))) {
            s->flags |= kPlaying;
            ++n;
        }
    return n;
}

int RestartMatching(const TweenKey& key) {
    BusyScope busy;
    int n = 0;
    for (const TweenRef& r : Snapshot(key))
        if (TweenSlot* s = r.live()) {
            RestartSlot(s);
            ++n;
        }
    return n;
}

int CountMatching(const TweenKey& key, bool playingOnly) {
    int n = 0;
    for (TweenSlot* s : Pool().active)
        if (Matches(s, key) && (!playingOnly || (s->flags & (kPlaying | kComplete)) == kPlaying)) ++n;
    return n;
}

}  // namespace detail

// ---- Tweens -------------------------------------------------------------------

int Tweens::KillAll(bool complete) {
    using namespace detail;
    BusyScope busy;
    std::vector<TweenRef> all;
    for (TweenSlot* s : Pool().active)
        if (s && !Dead(s)) all.push_back({s, s->cold->gen, Pool().serial});
    int n = 0;
    for (const TweenRef& r : all)
        if (TweenSlot* s = r.live()) {
            if (complete) CompleteSlot(s);
            KillSlot(s, true);
            ++n;
        }
    return n;
}

// Drops the tweens without OnKill. They are marked dead first, and released at once if nothing is
// running on them.
void Tweens::Clear() {
    using namespace detail;
    TweenPool& p = Pool();
    for (TweenSlot* s : p.active)
        if (s) KillSlot(s, false);
    if (p.busy > 0) return;  // released by the update, once nothing runs on them
    for (TweenSlot* s : p.active)
        if (s) Release(s);
    p.active.clear();
}

// Counts top-level tweens; a sequence is one, whatever it holds.
int Tweens::ActiveCount() {
    int n = 0;
    for (detail::TweenSlot* s : detail::Pool().active)
        if (s && !detail::Dead(s)) ++n;
    return n;
}

// Tweens still waiting out their delay count as playing.
int Tweens::PlayingCount() {
    int n = 0;
    for (detail::TweenSlot* s : detail::Pool().active)
        if (s && (s->flags & (detail::kPlaying | detail::kComplete | detail::kDead)) == detail::kPlaying) ++n;
    return n;
}

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    using namespace detail;
    TweenPool& p = Pool();
    if (p.busy > 0) return;  // called from inside a callback
    BusyScope busy;
    // Fixed before the loop, so tweens started by callbacks wait for the next frame for their
    // first step.
    const size_t n = p.active.size();
    // Write position for closing gaps: survivors move down in order. If the second of four entries
    // is dead, the third and fourth move to places 1 and 2.
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        // Read by index each time, since a callback that starts a tween may make the vector
        // reallocate.
        TweenSlot* s = p.active[i];
        if (!s) continue;
        const float dt = (s->flags & kUnscaled) ? unscaledDeltaTime : deltaTime;
        // The flags are read again here so that paused, completed-and-stopped or dead tweens cost
        // no call to Advance.
        if (!AdvanceMidLoop(s, dt) && (s->flags & (kPlaying | kDead)) == kPlaying) [[unlikely]]
            Advance(s, dt);
        if (const uint32_t f = s->flags; f & (kDead | kNested)) [[unlikely]] {
            // No code is running on the slot any more, so a dead one can be recycled. A nested
            // slot belongs to its sequence and merely leaves the list.
            if (f & kDead) Release(s);
            continue;
        }
        if (w != i) {  // nothing left before it: already in place, its index too
            p.active[w] = s;
            s->activeIndex = static_cast<int32_t>(w);
        }
        ++w;
    }
    // Tweens started during this update go to the end, in order.
    for (size_t i = n; i < p.active.size(); ++i) {
        TweenSlot* s = p.active[i];
        if (!s) continue;
        s->activeIndex = static_cast<int32_t>(w);
        p.active[w++] = s;
    }
    p.active.resize(w);
}

void hooks::UpdateTweens() {
    // Uses find, which may give no pool; there is then nothing to update, and the same goes for a
    // pool that has not had a tween yet.
    auto* p = Runtime::Current().tweens().find();
    if (p && p->updating) Tweens::Update(Time::deltaTime, Time::unscaledDeltaTime);
}

// The defaults are copied into a slot when it is set up, so changing them does not alter existing
// tweens, except where SetEase falls back on the default ease.
TweenSettings& detail::CurrentTweenSettings() {
    return Pool().settings;
}

void hooks::ClearTweens() {
    Tweens::Clear();
}

}  // namespace engine
