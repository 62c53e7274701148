#!/usr/bin/env bash
# Friends on one phone and the replay, through automation as people play them, every button found
# by its text: a party of 3 with bots to its end (each person's turn: "准备好了", drag, release),
# nothing in the record moved but PartyGames, "再来一局" seating the same people; a lost single
# match played again from its result to the same pile, paying nothing; after a restart the hall's
# "上一局回放"; and a damaged record file giving one warning and no offer.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

guarded "party and replay" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import os
import sys
from automation_client import Game, middle, start

binary, assets, tmp = sys.argv[1:4]
failed = False


def done(game):
    """Quits this game; its failed checks count for the whole run."""
    global failed
    game.quit()
    failed |= game.failed


def humans(s):
    return [c for c in s["competitors"] if c["human"]]


def take_turns(game, wide):
    """Plays the people's turns until the match is decided: "准备好了", a drag and the release
    (`wide` drops far off the pile)."""
    s = None
    for _ in range(4000):
        s = game.state()
        if s["status"] != "Play":
            return s
        me = next((c for c in humans(s) if c["status"] in ("TurnOn", "TurnOning")), None)
        if me and me["waitingReady"] and game.text_rect("准备好了"):
            game.click_text("准备好了")
            continue
        if me and me["status"] == "TurnOn" and not me["waitingReady"]:
            joy = game.find("UIPlay/JoystickArea/JoyStick")
            if joy.get("rect"):
                cx, cy = middle(joy["rect"])
                reach = 25 if wide else 2
                game.drag([(cx + reach * i, cy) for i in range(11)])
                game.frames(30)
                game.release((cx + reach * 10, cy))
        game.frames(10)
    return s


def lasting(record):
    return {k: v for k, v in record.items() if k != "PartyGames"}


# ---- a party of three with bots
game = start("--headless", "--seed", "4")
game.frames(30)
before = game.state()["record"]
game.click_text("好友同玩")
game.frames(20)
game.check("the party window offers 2, 3 or 4 people and starts",
           all(game.text_rect(t) for t in ("2人", "3人", "4人", "电脑补位", "开始")), game.texts())
game.click_text("3人")
game.frames(5)
game.click_text("开始")
game.frames(5)
s = game.state()
game.check("the party match runs with three people and a bot", s["status"] == "Play" and len(s["competitors"]) == 4
           and [c["name"] for c in humans(s)] == ["玩家1", "玩家2", "玩家3"], s["competitors"])
game.check("no prop button in a party", not game.shown("deleBoxBtn") and not game.shown("changeBoxBtn"))
turn_texts = set()
for _ in range(400):
    s = game.state()
    me = next((c for c in humans(s) if c["status"] in ("TurnOn", "TurnOning")), None)
    if me and me["waitingReady"]:
        turn_texts.update(t for t in game.texts() if t.startswith("轮到玩家"))
        break
    game.frames(10)
game.check("a person's turn waits behind its banner", me is not None and "轮到" + me["name"] in turn_texts,
           turn_texts)
s = take_turns(game, wide=True)
game.wait_for("the party's result", lambda s: game.text_rect("再来一局") is not None, frames=60 * 600, step=30)
texts = game.texts()
game.check("the result names the winner", any(t.endswith(" 获胜") for t in texts), texts)
after = game.state()["record"]
game.check("the party counted itself", after["PartyGames"] == before["PartyGames"] + 1, after["PartyGames"])
game.check("nothing else of the record moved", lasting(after) == lasting(before),
           {k: (before[k], after[k]) for k in before if before[k] != after.get(k)})
game.click_text("再来一局")
game.frames(5)
s = game.state()
game.check("再来一局 seats the same people", s["status"] == "Play" and s["party"] == {"people": 3, "bots": True}
           and [c["name"] for c in humans(s)] == ["玩家1", "玩家2", "玩家3"] and len(s["competitors"]) == 4,
           s["competitors"])
done(game)

# ---- a lost single match, played again from its result
game = Game(binary, assets, tmp + "/single", "--headless", "--seed", "7", log=tmp + "/log-single")
game.frames(30)
game.click("StartBtn")
s = None
for _ in range(3000):
    s = game.state()
    if s["status"] != "Play":
        break
    me = humans(s)[0] if humans(s) else None
    if me and me["status"] == "TurnOn":
        game.seconds(3.2)
        joy = game.find("UIPlay/JoystickArea/JoyStick")
        cx, cy = middle(joy["rect"])
        game.drag([(cx + 25 * i, cy) for i in range(11)])
        game.frames(28)
        game.release((cx + 250, cy))
    game.frames(10)
game.wait_for("the result's replay offer", lambda s: game.text_rect("回放") is not None, frames=1200)
paid = game.state()["record"]
game.check("the single match was lost", paid["winNum"] == 0)
game.click_text("回放")
game.frames(2)
s = game.state()
game.check("the replay plays with its bar", s["status"] == "Play" and s["replay"] is not None
           and game.text_rect("退出回放") is not None and game.text_rect("2×") is not None, s.get("replay"))
game.click_text("2×")
game.wait_for("the replay's end", lambda s: s["replay"] and s["replay"]["ended"], frames=60 * 400, step=60)
s = game.state()
game.check("the replay ends on the same pile", s["replay"]["same"], s["replay"])
game.check("the replay paid nothing", s["record"] == paid,
           {k: (paid[k], s["record"][k]) for k in paid if paid[k] != s["record"].get(k)})
game.click_text("退出回放")
game.frames(20)
game.check("退出回放 goes back to the hall", game.state()["status"] == "Hall")
done(game)

# ---- after a restart the hall offers the last match
game = Game(binary, assets, tmp + "/single", "--headless", log=tmp + "/log-again")
game.frames(30)
game.check("the hall offers 上一局回放 after a restart", game.text_rect("上一局回放") is not None, game.texts())
game.click_text("上一局回放")
game.wait_for("the kept match's end", lambda s: s["replay"] and s["replay"]["ended"], frames=60 * 400, step=60)
game.check("the kept match replays to the same pile", game.state()["replay"]["same"])
done(game)

# ---- a damaged record: one warning, no offer, no crash
for name, content in (("garbage", b"\x00\xffnot a record" * 50), ("huge", b"stackgame-replay 1\n" + b"e 1 0 3f800000\n" * 60000),
                      ("hostile", b"stackgame-replay 1\nseed 1\ntask 99999\ngames 0\ngrade 0\nparty 0 1\nowned\nend 10 00000000000000ff\n")):
    with open(tmp + "/single/lastmatch.replay", "wb") as f:
        f.write(content)
    game = Game(binary, assets, tmp + "/single", "--headless", log=tmp + "/log-" + name, label=name + ": ")
    game.frames(30)
    offered = game.text_rect("上一局回放") is not None
    if offered:
        game.click_text("上一局回放")
        game.frames(5)
    game.check("no replay comes of it", game.state()["status"] == "Hall", game.state()["status"])
    done(game)
    warnings = [l for l in open(tmp + "/log-" + name, encoding="utf-8", errors="replace") if "last match" in l]
    ok = len(warnings) == 1 and not offered
    print(("ok   " if ok else "FAIL ") + name + ": one warning, no offer", "" if ok else warnings, flush=True)
    failed |= not ok
sys.exit(1 if failed else 0)
PY
exit $fail
