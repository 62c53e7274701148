#pragma once
// Plays whole matches with no window: presses start in the hall, lets the
// player's seat aim by the bots' rule through the joystick events, and
// continues past the result screen once the match is decided and the bots
// behind it have finished (or a settle time has run out), by tapping its
// continue button.
#include <cstdio>
#include <string>
#include <vector>

class GameMain;

class MatchRunner {
  public:
    struct Options {
        float frameTime = 1.0f / 60.0f;
        // Game seconds after which an undecided match ends as a draw.
        double capSeconds = 600;
        // Game seconds the bots may play on behind the result screen.
        double settleSeconds = 30;
        // Frames spent in the hall before start is pressed.
        int hallFrames = 30;
    };

    enum class Outcome { PlayerWon, PlayerLost, Draw };

    struct Match {
        int number = 0;
        Outcome outcome = Outcome::Draw;
        int winnerSeat = -1;  // -1: no single survivor when the runner moved on
        int drops = 0;
        double seconds = 0;
    };

    MatchRunner(GameMain& gm, Options options);

    // One match from the hall back to the hall.
    Match PlayMatch();
    // n matches, one line each on `out`, then the summary line.
    std::vector<Match> Run(int n, std::FILE* out);

    static std::string Line(const Match& m);
    static std::string Summary(const std::vector<Match>& matches);

    // The pieces a frame loop run elsewhere (the window's autoplay) shares:
    // one frame of the player's joystick, by the bots' aiming rule (call it
    // before each frame), and whether a match decided that many game seconds
    // ago may leave its result screen.
    void DrivePlayer();
    bool Settled(double secondsSinceDecided) const;
    // Leaves the result screen as a player does: a tap on its "BackBtn" (down
    // before one frame, up before the next) once the button takes touches.
    // Call it before each frame once the match may leave its result; true when
    // the status has moved on. Without a result window the status is switched
    // at once; a button that never takes the tap is given up on after a while.
    bool PressBack();
    // Presses the hall's start button when it shows one, so the hall closes
    // as it would for a player (a hall left open behind the match would run
    // on); the bare status switch otherwise.
    static void PressStart(GameMain& gm);

  private:
    struct Aim {
        bool active = false;
        double start = 0;
        float offset = 0;
        float duration = 0;
    };
    void Step();
    struct Back {
        bool down = false;
        bool released = false;
        int waited = 0;
        float x = 0, y = 0;
    };
    static constexpr int kBackWaitFrames = 600;

    GameMain& gm_;
    Options options_;
    Aim aim_;
    Back back_;
    int played_ = 0;
};
