#pragma once
// Records every match and plays a record again. A match begins on a seed of
// its own and a fresh physics clock, the people's inputs go on the tape with
// the frame they came in, and at its end the tape (with the final pile's
// fingerprint) is kept in the data folder. Played back, the same inputs come
// in at the same frames, so the pile falls exactly as it did.
#include <cstdint>
#include <optional>
#include <string>

#include "game/MatchRecord.h"

class GameLogic;

class MatchTape {
  public:
    MatchTape() = default;
    ~MatchTape();
    MatchTape(const MatchTape&) = delete;
    MatchTape& operator=(const MatchTape&) = delete;

    // Hooks into the scene's frames and the joystick events; undone by Detach (or the destructor).
    void Attach();
    void Detach();

    // The match begins (status Play): seeds it, restarts the physics clock and starts recording, or
    // starts playing the queued record back.
    void BeginMatch(GameLogic& logic);
    // The match is left (status Over): a recording is closed, kept as the last match and saved; a
    // replay ends.
    void EndMatch(GameLogic* logic);
    // One input of a person; `delay` frames later when it took effect after the frame's physics.
    void Record(MatchRecord::Kind kind, float value, uint32_t delay = 0);

    // A record to play at the next match; the replay runs from then until the match is left.
    void Queue(MatchRecord record);
    bool Queued() const { return next_.has_value(); }
    // The recording closed next is queued to play.
    void QueueAtEnd() { queueAtEnd_ = true; }
    // Makes the queued record the one playing (the match about to be prepared is its).
    void TakeQueued();
    bool Replaying() const { return replay_.has_value(); }
    const MatchRecord* Replay() const { return replay_ ? &*replay_ : nullptr; }
    // The replay has reached the frame the match ended at.
    bool ReplayEnded() const { return ended_; }
    // Whether the replayed pile matched the recorded one bit for bit (once ended).
    bool ReplaySame() const { return same_; }
    // Frames a window frame runs while replaying (1 or 2).
    int speed = 1;
    // Frames of the match so far (the frame running now, or the next one between frames).
    uint32_t Frame() const;

    // The last finished match: this run's, or the one in the data folder.
    const std::optional<MatchRecord>& Last() const { return last_; }
    // Reads the data folder's record at start-up. A file that is there but cannot be used (damaged,
    // too large, or naming an arena or shape this game does not have) gives one warning and no record.
    void LoadLast(int tasks, int shapes);

    // Every active brick's position and angle, bit for bit, in list order.
    static uint64_t PileFingerprint(const GameLogic& logic);

  private:
    void OnFrame();
    void OnPress(bool pressed);
    void OnAim(float offset);
    void Apply(const MatchRecord::Event& e);

    std::optional<MatchRecord> recording_;
    std::optional<MatchRecord> replay_;
    std::optional<MatchRecord> next_;
    std::optional<MatchRecord> last_;
    size_t nextEvent_ = 0;
    int startFrame_ = 0;
    bool ended_ = false;
    bool same_ = false;
    int system_ = -1;
    bool attached_ = false;
    bool queueAtEnd_ = false;
};
