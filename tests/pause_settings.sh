#!/usr/bin/env bash
# The pause, the settings, the quit question and the back key through
# --automation on the real program: the switches survive a restart, a pause
# in the middle of a match holds game time for 10 s, "返回大厅" counts one
# loss, a match killed with SIGKILL counts one loss at the next start (and
# only one), and "确定" under "退出游戏?" ends the program with 0.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

guarded "the pause and settings checks" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import os
import signal
import sys
import time
from automation_client import Game, players_turn

binary, assets, tmp = sys.argv[1:4]
data = tmp + "/d"
failed = False


def game(label, *options):
    return Game(binary, assets, data, "--headless", "--seed", "3", *options, log=tmp + "/log-" + label,
                label=label + ": ")


def key(g, name):
    g.ask({"cmd": "key", "key": name, "phase": "down"})
    g.frames(1)
    g.ask({"cmd": "key", "key": name, "phase": "up"})
    g.frames(20)  # the window grows in


def switch_words(g):
    """The settings window's words in order: 音效 开, 音乐 关, ..."""
    t = g.texts()
    return [w for w in t if w in ("音效", "音乐", "振动", "开", "关")]


# The switches survive a restart.
g = game("settings")
g.frames(10)
g.click("SettingsBtn")
g.frames(20)
g.check("a fresh record has all three on", switch_words(g) == ["音效", "开", "音乐", "开", "振动", "开"], switch_words(g))
g.click("UISettings/Panel/SoundSwitch")
g.click("UISettings/Panel/ShakeSwitch")
g.frames(20)
g.check("two switched off", switch_words(g) == ["音效", "关", "音乐", "开", "振动", "关"], switch_words(g))
g.quit()
failed |= g.failed
g = game("restart")
g.frames(10)
r = g.state()["record"]
g.check("the record holds them (1 = off)", (r["Sound"], r["Music"], r["Shake"]) == (1, 0, 1), r)
g.click("SettingsBtn")
g.frames(20)
g.check("the window shows them after the restart", switch_words(g) == ["音效", "关", "音乐", "开", "振动", "关"],
        switch_words(g))
g.click("UISettings/Panel/SoundSwitch")
g.click("UISettings/Panel/DoneBtn")

# A pause in the middle of a match, then leaving it.
g.ask({"cmd": "prefs", "set": "winNum", "int": 2})
games = g.record("NumGames")
g.click("StartBtn")
g.wait_for("the player's turn", players_turn)
g.seconds(3.2)  # the first match's lock
g.click("PauseBtn")
g.frames(20)
t = g.texts()
g.check("暂停 opens the pause window", all(w in t for w in ("继续", "设置", "返回大厅")), t)
before = g.state()
g.seconds(10)
after = g.state()
g.check("game time stands still for 10 s", after["time"] == before["time"], (before["time"], after["time"]))
g.check("nothing in the match moves", (after["bricks"], after["competitors"]) == (before["bricks"], before["competitors"]))
g.check("the frames did run", after["frame"] >= before["frame"] + 600)
g.click("UIPause/Panel/SettingsBtn")
g.frames(20)
g.check("设置 opens the settings over the pause", "音效" in g.texts())
key(g, "escape")
g.check("the back key closes the settings first", "音效" not in g.texts() and "返回大厅" in g.texts())
key(g, "escape")
g.check("and then the pause: the match goes on", "返回大厅" not in g.texts() and g.state()["time"] > after["time"])
key(g, "escape")
g.check("the back key pauses the match", "返回大厅" in g.texts())
g.click("UIPause/Panel/LeaveBtn")
s = g.state()
g.check("返回大厅 ends the match for the player: the result follows", s["status"] == "OverLoading", s["status"])
g.check("one more match counted", s["record"]["NumGames"] == games + 1, s["record"]["NumGames"])
g.check("the win streak ends", s["record"]["winNum"] == 0, s["record"]["winNum"])
g.seconds(1)
g.check("the result shows 继续", "继续" in g.texts(), g.texts())
g.click("BackBtn")
g.wait_for("the hall", lambda s: s["status"] == "Hall", frames=600)
g.check("counted once", g.record("NumGames") == games + 1, g.record("NumGames"))

# A match killed in the middle: the mark is in the store while it runs.
g.ask({"cmd": "prefs", "set": "winNum", "int": 5})
games = g.record("NumGames")
g.click("StartBtn")
g.wait_for("the player's turn", players_turn)
g.seconds(2)
mark = g.ask({"cmd": "prefs", "get": "MatchInProgress"})
g.check("a match in progress is marked in the store", mark.get("int") == games, mark)
os.kill(g.proc.pid, signal.SIGKILL)
g.proc.wait(timeout=10)
failed |= g.failed

g = game("after-kill")
g.frames(10)
r = g.state()["record"]
g.check("the killed match counts as one loss", r["NumGames"] == games + 1, r["NumGames"])
g.check("its win streak ended", r["winNum"] == 0, r["winNum"])
g.check("the mark is gone", not g.ask({"cmd": "prefs", "get": "MatchInProgress"}).get("exists", True))
g.quit()
failed |= g.failed
g = game("again")
g.frames(10)
g.check("a second start counts nothing more", g.record("NumGames") == games + 1, g.record("NumGames"))

# The back key in the hall, and 确定.
key(g, "escape")
g.check("the back key asks 退出游戏?", "退出游戏?" in g.texts(), g.texts())
g.click("UIQuit/Panel/CancelBtn")
g.frames(5)
g.check("取消 stays in the hall", "退出游戏?" not in g.texts() and g.state()["status"] == "Hall")
key(g, "escape")
g.click("UIQuit/Panel/OkBtn")
try:
    rc = g.proc.wait(timeout=20)
except Exception:
    rc = "still running"
g.check("确定 ends the program with 0", rc == 0, rc)
failed |= g.failed
sys.exit(1 if failed else 0)
PY
exit $fail
