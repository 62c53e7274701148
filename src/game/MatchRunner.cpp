/*
 * Plays matches by stepping the scene one frame at a time and feeding it the input a person would
 * give. Run repeats PlayMatch, which waits in the hall, presses start, steps until the match is
 * decided and settled or the time cap is reached, and then calls PressBack between frames until
 * the result screen is left. DrivePlayer and PressBack each do one frame's share of a longer
 * gesture, so aim_ and back_ carry its state from call to call, and a scene step has to come
 * between two calls.
 */
#include "game/MatchRunner.h"

#include <fmt/format.h>

#include "core/EventDispatch.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovBot.h"
#include "game/KovPlayer.h"

using Status = SBGameStatus::GameStatus;

MatchRunner::MatchRunner(GameMain& gm, Options options) : gm_(gm), options_(options) {}

void MatchRunner::Step() {
    // Runs first so that the joystick events are already in when the scene updates this frame.
    DrivePlayer();
    engine::Scene::Current().Step(options_.frameTime);
}

void MatchRunner::DrivePlayer() {
    GameLogic* logic = GameLogic::Current();
    KovPlayer* p = logic ? logic->LivePlayer() : nullptr;
    if (!p || gm_.GameStatus != Status::Play) {
        // A slide cut short by the end of play or the loss of the player is dropped without
        // sending a release.
        aim_.active = false;
        return;
    }
    if (!aim_.active) {
        // A new slide waits for the player's turn and for the control lock to be off. Once begun,
        // it runs on without checking either again.
        if (p->status != PlayCtrStatus::TurnOn || !p->isContral) return;
        // The bots' rule: a random slide within a range that shrinks as the pile
        // grows.
        int c = logic->FactoryMgr ? static_cast<int>(logic->FactoryMgr->PolyResFactory.ActiveList.size()) : 0;
        float offect = KovBot::OffectFor(c);
        aim_.offset = engine::Random::Range(-offect, offect);
        aim_.duration = engine::Random::Range(0.5f, 1.0f);
        aim_.start = engine::Time::time;
        aim_.active = true;
        EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, true);
        return;
    }
    // The slide has three phases by game time: easing out to the offset, holding it for
    // kHangSeconds, then the release that drops the brick.
    double t = engine::Time::time - aim_.start;
    if (t < aim_.duration) {
        // The same ease-out as the bots' slide, in joystick radii.
        float k = static_cast<float>(t / aim_.duration);
        // Fast at first, slow at the end: halfway through, k goes from 0.5 to 0.75. With an offset
        // of 0.3 world units that gives 0.225, and dividing by kAimScale (0.5) sends 0.45 joystick
        // radii.
        k = 1 - (1 - k) * (1 - k);
        EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal,
                                       aim_.offset * k / KovPlayer::kAimScale);
    } else if (t < aim_.duration + KovBot::kHangSeconds) {
        EventDispatch::Dispatch<float>(EventConst::UpdateJoySticksHorizontal,
                                       aim_.offset / KovPlayer::kAimScale);
    } else {
        aim_.active = false;
        EventDispatch::Dispatch<bool>(EventConst::UpdateJoySticksBegin, false);
    }
}

void MatchRunner::PressStart(GameMain& gm) {
    engine::Button* start = nullptr;
    engine::Scene::Current().ForEachObject([&](engine::GameObject* g) {
        if (!start && g->name() == "StartBtn" && g->activeInHierarchy())
            if (auto* b = g->GetComponent<engine::Button>(); b && b->isActiveAndEnabled()) start = b;
    });
    if (start) start->Press();
    // Covers both a hall without a usable button and a press that did not change the status at
    // once.
    if (gm.GameStatus == Status::Hall) gm.SwitchToGameStatus(Status::Play);
}

bool MatchRunner::Settled(double secondsSinceDecided) const {
    GameLogic* logic = GameLogic::Current();
    // A match without game logic has nothing to wait for. Otherwise one competitor at most may be
    // left and the victory must be done, unless the settle time has run out.
    bool botsDone = !logic || (logic->Competitors().size() <= 1 && logic->victoryDone);
    return botsDone || secondsSinceDecided >= options_.settleSeconds;
}

namespace {
// The result screen's continue button when one is shown; `at` its centre
// when a tap there would reach it now.
engine::Button* ContinueButton(engine::Vector2& at, bool& takesTap) {
    // An enabled button wins over a disabled one. The disabled one is returned with takesTap
    // false, which tells PressBack that a window exists and is worth waiting for.
    engine::Button* found = nullptr;
    engine::Button* hidden = nullptr;
    engine::Scene::Current().ForEachObject([&](engine::GameObject* g) {
        if (found || g->name() != "BackBtn") return;
        if (auto* b = g->GetComponent<engine::Button>()) {
            if (b->isActiveAndEnabled())
                found = b;
            else if (!hidden)
                hidden = b;
        }
    });
    takesTap = false;
    // A result window still coming in (its panel not shown yet) is waited for.
    if (!found) return hidden;
    engine::Rect r = engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(found->gameObject()));
    at = r.center();
    // While the centre is off the screen or the button is not interactable, it is returned without
    // permission to tap, so the caller tries again next frame.
    if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(engine::Screen::width()) ||
        at.y >= static_cast<float>(engine::Screen::height()) || !found->IsInteractable())
        return found;
    auto hits = engine::UIRaycast(at);
    // Only the first hit counts: if something else lies ahead of the button there, the tap would
    // go to that instead.
    takesTap = !hits.empty() && hits.front()->transform()->IsChildOf(found->transform());
    return found;
}
}  // namespace

bool MatchRunner::PressBack() {
    // This is also how a successful tap is noticed: the step after the release changes the status,
    // and the next call lands here and clears back_ for the next match.
    if (gm_.GameStatus != Status::OverLoading) {
        back_ = {};
        return true;
    }
    // The player's knock-out is still on the HUD: the result comes next.
    if (gm_.ResultPending()) return false;
    if (back_.down) {
        // Lifts at the point where the press went down, even if the button has moved since, so the
        // gesture stays a tap and not a drag.
        engine::Input::QueuePointer(0, engine::TouchPhase::Ended, {back_.x, back_.y});
        back_.down = false;
        back_.released = true;
        return false;
    }
    engine::Vector2 at;
    bool takesTap = false;
    engine::Button* button = ContinueButton(at, takesTap);
    // One tap per result screen: after a release this branch is closed, and a status that still
    // has not moved falls through to the direct switch below.
    if (!back_.released && button && takesTap) {
        engine::Input::QueuePointer(0, engine::TouchPhase::Began, at);
        back_.down = true;
        back_.x = at.x;
        back_.y = at.y;
        return false;
    }
    // No result window to leave (the screens left out), or a tap that did not
    // take: continue without it rather than wait for ever.
    if (!button || back_.released || ++back_.waited > kBackWaitFrames) {
        if (button)
            engine::Debug::LogWarning("match runner: the result screen's continue did not take a tap");
        back_ = {};
        gm_.SwitchToGameStatus(Status::Over);
        return true;
    }
    return false;
}

MatchRunner::Match MatchRunner::PlayMatch() {
    Match m;
    m.number = ++played_;
    for (int i = 0; i < options_.hallFrames; ++i) Step();
    // Clears a slide left over from the last match, whose start time would be out of date. The
    // clock below starts after the hall frames, so they do not count towards the cap or the
    // match's seconds.
    aim_ = {};
    double t0 = engine::Time::time;
    PressStart(gm_);
    GameLogic* logic = GameLogic::Current();
    double decidedAt = -1;
    bool capped = false;
    for (;;) {
        Step();
        double elapsed = engine::Time::time - t0;
        if (gm_.GameStatus == Status::OverLoading) {
            // The outcome is taken on the first decided frame and then kept, while the bots may
            // play on behind the result screen. The settle time is measured from this moment.
            if (decidedAt < 0) {
                decidedAt = elapsed;
                m.outcome = logic && logic->LivePlayer() ? Outcome::PlayerWon : Outcome::PlayerLost;
            }
            if (Settled(elapsed - decidedAt)) break;
        } else if (elapsed >= options_.capSeconds) {
            capped = true;
            break;
        }
    }
    // Includes the time the bots played on after the decision, but not the result screen's
    // continue.
    m.seconds = engine::Time::time - t0;
    if (logic) {
        m.drops = logic->releasedCount;
        auto left = logic->Competitors();
        if (left.size() == 1 && !capped) m.winnerSeat = left[0]->Index();
    }
    if (capped) {
        // PressBack returns at once for any status but OverLoading, so the switch below is also
        // what sends a capped match through the result screen.
        m.outcome = Outcome::Draw;
        // The match still counts as played.
        gm_.SwitchToGameStatus(Status::OverLoading);
    }
    // The result screen's continue.
    while (!PressBack()) Step();
    return m;
}

std::vector<MatchRunner::Match> MatchRunner::Run(int n, std::FILE* out) {
    // Match after match opens and closes the same windows: read each file once.
    engine::Assets::KeepLoaded(true);
    std::vector<Match> all;
    for (int i = 0; i < n; ++i) {
        all.push_back(PlayMatch());
        if (out) {
            std::fputs((Line(all.back()) + "\n").c_str(), out);
            // Flushed after each match, so a long run shows its progress and keeps its finished
            // lines if it is stopped.
            std::fflush(out);
        }
    }
    if (out) std::fputs((Summary(all) + "\n").c_str(), out);
    engine::Assets::KeepLoaded(false);
    return all;
}

std::string MatchRunner::Line(const Match& m) {
    std::string winner;
    if (m.outcome == Outcome::Draw)
        winner = "draw (time cap)";
    else if (m.winnerSeat >= 0)
        winner = fmt::format("winner seat {}", m.winnerSeat);
    else
        winner = "winner undecided (bots still playing)";
    return fmt::format("match {}: {}, player {}, drops {}, {:.2f} s", m.number, winner,
                       m.outcome == Outcome::PlayerWon    ? "won"
                       : m.outcome == Outcome::PlayerLost ? "lost"
                                                          : "drew",
                       m.drops, m.seconds);
}

std::string MatchRunner::Summary(const std::vector<Match>& matches) {
    int won = 0, lost = 0, draws = 0, drops = 0;
    double seconds = 0;
    for (const Match& m : matches) {
        // Each comparison adds 0 or 1, and a match has exactly one outcome, so the three counts
        // add up to the number of matches.
        won += m.outcome == Outcome::PlayerWon;
        lost += m.outcome == Outcome::PlayerLost;
        draws += m.outcome == Outcome::Draw;
        drops += m.drops;
        seconds += m.seconds;
    }
    return fmt::format(
        "summary: {} matches, player won {}, lost {}, draws {}, "
        "drops {}, {:.2f} game seconds",
        matches.size(), won, lost, draws, drops, seconds);
}
