/*
 * Steps a small state machine once per frame, driven by the game status. Hall frames are counted
 * until start is pressed, Play and OverLoading are timed through playSince_ and decidedAt_ (both
 * -1 when not running), and Finish reports the match and resets them. While leaving_ is set the
 * status is ignored, until PressBack returns true.
 */
#include "app/Autoplay.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayBase.h"

using Status = SBGameStatus::GameStatus;

Autoplay::Autoplay(GameMain& gm, MatchRunner::Options options, std::FILE* out)
    : gm_(gm), options_(options), runner_(gm, options), out_(out) {}

void Autoplay::PressStart() {
    MatchRunner::PressStart(gm_);
}

void Autoplay::Finish(bool capped) {
    MatchRunner::Match m;
    m.number = ++played_;
    m.outcome = capped ? MatchRunner::Outcome::Draw : decided_;
    m.seconds = engine::Time::time - playSince_;
    if (GameLogic* logic = GameLogic::Current()) {
        m.drops = logic->releasedCount;
        auto left = logic->Competitors();
        if (left.size() == 1 && !capped) m.winnerSeat = left[0]->Index();
    }
    if (out_) {
        std::fputs((MatchRunner::Line(m) + "\n").c_str(), out_);
        std::fflush(out_);
    } else {
        engine::Debug::Log("autoplay: " + MatchRunner::Line(m));
    }
    // A capped match still counts as played.
    if (capped) gm_.SwitchToGameStatus(Status::OverLoading);
    // The result screen's continue, tapped over the next frames.
    leaving_ = !runner_.PressBack();
    playSince_ = -1;
    decidedAt_ = -1;
}

void Autoplay::BeforeFrame() {
    const double now = engine::Time::time;
    // The frame just run was a hall frame if the hall was showing when it began.
    if (inHall_) ++hallFrames_;
    runner_.DrivePlayer();
    if (leaving_) leaving_ = !runner_.PressBack();
    // Without this return, a status still at OverLoading would start timing the same match again
    // and report it twice.
    if (leaving_) {
        inHall_ = false;
        return;
    }
    switch (gm_.GameStatus) {
        case Status::Hall:
            // With hallFrames at 3, the first hall call counts 0 and the press comes on the
            // fourth.
            if (hallFrames_ >= options_.hallFrames) {
                hallFrames_ = 0;
                playSince_ = now;
                PressStart();
            }
            break;
        case Status::Play:
            // Also when someone pressed start by hand.
            if (playSince_ < 0) playSince_ = now;
            // If play resumes after OverLoading, the settling time and the outcome are taken
            // afresh.
            decidedAt_ = -1;
            if (now - playSince_ >= options_.capSeconds) Finish(true);
            break;
        case Status::OverLoading:
            if (playSince_ < 0) playSince_ = now;
            // The outcome is fixed on the first frame of OverLoading; with no match or no live
            // player it is a loss.
            if (decidedAt_ < 0) {
                decidedAt_ = now;
                GameLogic* logic = GameLogic::Current();
                decided_ = logic && logic->LivePlayer() ? MatchRunner::Outcome::PlayerWon
                                                        : MatchRunner::Outcome::PlayerLost;
            }
            if (runner_.Settled(now - decidedAt_)) Finish(false);
            break;
        default:
            break;
    }
    inHall_ = gm_.GameStatus == Status::Hall;
}
