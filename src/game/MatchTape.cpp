/*
 * Writes one match's inputs down with their frame numbers and feeds them into a later match.
 * Joystick events and Record calls fill recording_; EndMatch closes it into last_ and, if asked,
 * copies it to next_. TakeQueued moves next_ to replay_, and OnFrame then applies its events as
 * their frames come up. BeginMatch decides between recording and playing by whether replay_ is
 * set, so TakeQueued has to come before it.
 */
#include "game/MatchTape.h"

#include <algorithm>
#include <utility>

#include "core/EventDispatch.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayer.h"
#include "game/PolyObjectRes.h"

using Status = SBGameStatus::GameStatus;

MatchTape::~MatchTape() {
    Detach();
}

void MatchTape::Attach() {
    if (attached_) return;
    attached_ = true;
    // Inputs come in with the frame's UI events (the HUD) or before the frame (the autoplay); a
    // replay gives them back right after, before anything of the frame has moved.
    system_ = engine::Scene::Current().AddSystem(engine::FrameStage::EarlyUpdate, [this] { OnFrame(); });
    EventDispatch::RegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this, &MatchTape::OnPress);
    EventDispatch::RegisterReceiver<float>(EventConst::UpdateJoySticksHorizontal, this, &MatchTape::OnAim);
}

// The frame system and both receivers hold this object's address, so they have to be gone before
// it is destroyed.
void MatchTape::Detach() {
    if (!attached_) return;
    attached_ = false;
    engine::Scene::Current().RemoveSystem(system_);
    EventDispatch::UnRegisterReceiver<bool>(EventConst::UpdateJoySticksBegin, this, &MatchTape::OnPress);
    EventDispatch::UnRegisterReceiver<float>(EventConst::UpdateJoySticksHorizontal, this, &MatchTape::OnAim);
}

uint32_t MatchTape::Frame() const {
    // Between frames the input lands in the coming one.
    const int now = engine::Time::frameCount + (engine::Scene::Current().inFrame() ? 0 : 1);
    // Clamped at 0 because the result is unsigned. With startFrame_ at 100, a call inside frame
    // 103 gives 3 and one after that frame has finished gives 4.
    return now > startFrame_ ? static_cast<uint32_t>(now - startFrame_) : 0;
}

void MatchTape::Queue(MatchRecord record) {
    next_ = std::move(record);
}

void MatchTape::TakeQueued() {
    // With nothing queued, replay_ becomes empty and the next BeginMatch records instead.
    replay_ = std::move(next_);
    // A moved-from optional still counts as holding a value, so without the reset Queued() would
    // stay true.
    next_.reset();
    nextEvent_ = 0;
    ended_ = false;
    same_ = false;
}

void MatchTape::BeginMatch(GameLogic& logic) {
    // A recording that EndMatch never closed is dropped here.
    recording_.reset();
    uint32_t seed;
    if (replay_) {
        seed = replay_->seed;
    } else {
        // Drawn from the game's generator, so a run with --seed repeats its matches.
        seed = static_cast<uint32_t>(engine::Random::Engine()());
        MatchRecord r;
        r.seed = seed;
        GameMain* gm = GameMain::Ins;
        r.task = gm && gm->taskCfg ? gm->taskCfg->CurrentTaskIndex() : 0;
        r.numGames = logic.facts.numGames;
        r.grade = logic.facts.grade;
        r.ownedRows = logic.facts.ownedRows;
        r.party = logic.facts.party;
        recording_ = std::move(r);
    }
    // Seeded before RemakePlayer, so any draw made there from logic.random already belongs to this
    // match's seed.
    logic.random.seed(seed);
    logic.RemakePlayer();
    // The fixed steps fall on the same frames of every match, whatever ran before it.
    engine::Scene::Current().ResetFixedClock();
    const bool inFrame = engine::Scene::Current().inFrame();
    // Same rule as in Frame(), so the first frame of the match is number 0 whether it is already
    // running or still to come.
    startFrame_ = engine::Time::frameCount + (inFrame ? 0 : 1);
}

void MatchTape::Record(MatchRecord::Kind kind, float value, uint32_t delay) {
    // Apply dispatches the very events OnPress and OnAim listen to; the replay_ test keeps
    // played-back input off a tape.
    if (!recording_ || recording_->finished || replay_) return;
    GameMain* gm = GameMain::Ins;
    // The same two states in which OnFrame plays events back.
    if (!gm || (gm->GameStatus != Status::Play && gm->GameStatus != Status::OverLoading)) return;
    auto& events = recording_->events;
    // A full tape drops further inputs, but the recording stays open and is still finished by
    // EndMatch.
    if (events.size() >= MatchRecord::kMaxEvents) return;
    MatchRecord::Event e{Frame() + delay, kind, value};
    // A delayed input still keeps the tape in frame order.
    auto at = std::upper_bound(events.begin(), events.end(), e.frame,
                               [](uint32_t f, const MatchRecord::Event& x) { return f < x.frame; });
    // Inputs of one frame keep their order of arrival: with frames 5, 8, 10 on the tape, a new 8
    // goes between the old 8 and the 10.
    events.insert(at, e);
}

void MatchTape::OnPress(bool pressed) {
    // Apply turns this back into a bool by testing for non-zero.
    Record(MatchRecord::Kind::Press, pressed ? 1.0f : 0.0f);
}

void MatchTape::OnAim(float offset) {
    Record(MatchRecord::Kind::Aim, offset);
}

void MatchTape::EndMatch(GameLogic* logic) {
    // Cleared on every path, so a request made during a replay does not carry over to a later
    // match.
    const bool queue = std::exchange(queueAtEnd_, false);
    // A replay leaves last_ and the saved file as they were.
    if (replay_) {
        replay_.reset();
        ended_ = false;
        speed = 1;
        return;
    }
    // Without the logic there is no pile to fingerprint, so the recording stays unfinished until
    // BeginMatch drops it.
    if (!recording_ || !logic) return;
    recording_->frames = Frame();
    recording_->pile = PileFingerprint(*logic);
    recording_->finished = true;
    last_ = std::move(recording_);
    recording_.reset();
    const std::string path = MatchRecord::FilePath();
    // A failed save only warns; last_ stays in memory and can still be queued.
    if (!path.empty() && !last_->Save(path))
        engine::Debug::LogWarning("the last match's record cannot be saved");
    if (queue) next_ = last_;
}

// Each check runs only while a record is left, so the warning names the first reason that failed.
// Both arguments are counts: with tasks at 5, task 4 is kept and task 5 is refused.
void MatchTape::LoadLast(int tasks, int shapes) {
    const std::string path = MatchRecord::FilePath();
    std::string why;
    last_ = MatchRecord::Load(path, &why);
    if (last_ && !last_->finished) last_.reset(), why = "unfinished";
    if (last_ && last_->task >= tasks) last_.reset(), why = "an arena this game does not have";
    if (last_ &&
        std::any_of(last_->ownedRows.begin(), last_->ownedRows.end(), [&](int r) { return r >= shapes; }))
        last_.reset(), why = "a shape this game does not have";
    if (!last_ && why != "no record")
        engine::Debug::LogWarning("the last match's record in " + path + " is not used: " + why);
}

// The recorded and the replayed pile are both hashed here, so changing what is added, or its
// order, makes saved records stop matching. A missing factory gives the same value as an empty
// pile.
uint64_t MatchTape::PileFingerprint(const GameLogic& logic) {
    BitHash h;
    if (!logic.FactoryMgr) return h.value;
    for (const auto& ref : logic.FactoryMgr->PolyResFactory.ActiveList) {
        const PolyObjectRes* b = ref.get();
        if (!b) continue;
        engine::Vector3 p = b->transform()->position();
        h.Add(p.x);
        h.Add(p.y);
        h.Add(b->transform()->eulerAngles().z);
        h.Add(static_cast<uint32_t>(b->Index));
    }
    return h.value;
}

void MatchTape::Apply(const MatchRecord::Event& e) {
    using Kind = MatchRecord::Kind;
    GameLogic* logic = GameLogic::Current();
    switch (e.kind) {
        case Kind::Press:
            EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, e.value != 0);
            return;
        case Kind::Aim:
            EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal, e.value);
            return;
        default:
            break;
    }
    if (!logic) return;
    // The tape does not say who acted; in a party the turn at that frame decides it.
    KovPlayer* person = logic->InParty() ? logic->HumanWithTurn() : logic->LivePlayer();
    if (!person) return;
    switch (e.kind) {
        case Kind::Ready:
            person->Ready();
            break;
        case Kind::Change:
            person->ChangeBox();
            break;
        case Kind::Choose:
            person->ChooseBox(static_cast<int>(e.value));
            break;
        case Kind::Delete:
            if (logic->FactoryMgr) {
                const auto& list = logic->FactoryMgr->PolyResFactory.ActiveList;
                // The value is an index into ActiveList, so it means the same brick only while the
                // list has the order it had when recorded. An index past the end or a destroyed
                // brick does nothing.
                const auto i = static_cast<size_t>(e.value);
                if (i < list.size() && list[i]) person->DeleteBrick(list[i]->gameObject());
            }
            break;
        default:
            break;
    }
}

void MatchTape::OnFrame() {
    if (!replay_ || ended_) return;
    GameMain* gm = GameMain::Ins;
    GameLogic* logic = GameLogic::Current();
    if (!gm || !logic || (gm->GameStatus != Status::Play && gm->GameStatus != Status::OverLoading)) return;
    const uint32_t frame = Frame();
    // Events at or before this frame are applied in tape order: with events at 4, 4 and 7, frame 4
    // applies two and frame 7 the last.
    const auto& events = replay_->events;
    while (nextEvent_ < events.size() && events[nextEvent_].frame <= frame) Apply(events[nextEvent_++]);
    // Tested after the inputs, so one due on the last frame is applied before the piles are
    // compared. replay_ stays set until EndMatch; only ended_ stops further work here.
    if (replay_->finished && frame >= replay_->frames) {
        ended_ = true;
        same_ = PileFingerprint(*logic) == replay_->pile;
        engine::Debug::Log(same_ ? "replay: the pile is the same" : "replay: the pile differs");
    }
}
