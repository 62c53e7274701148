#pragma once
// Plays match after match in a running frame loop (a window, or offscreen for
// a screenshot) the way the headless match runner does: presses the hall's
// start button, lets the player's seat aim by the bots' rule, and continues
// past the result once the match is decided and the bots have finished, by
// tapping the result screen's continue button.
#include <cstdio>

#include "game/MatchRunner.h"

class GameMain;

class Autoplay {
  public:
    // Each finished match is one line on `out` (the runner's line), or a log
    // line when `out` is null.
    explicit Autoplay(GameMain& gm, MatchRunner::Options options = {}, std::FILE* out = nullptr);

    // Call before each frame.
    void BeforeFrame();

    // Matches finished so far.
    int matchesPlayed() const { return played_; }

  private:
    void PressStart();
    void Finish(bool capped);

    GameMain& gm_;
    MatchRunner::Options options_;
    MatchRunner runner_;
    std::FILE* out_;
    int hallFrames_ = 0;  // frames run in the hall since it opened
    bool inHall_ = false;
    double playSince_ = -1;
    double decidedAt_ = -1;
    MatchRunner::Outcome decided_ = MatchRunner::Outcome::Draw;
    int played_ = 0;
    bool leaving_ = false;  // tapping the result screen's continue
};
