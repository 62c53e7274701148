#!/usr/bin/env bash
# The level screen, the lucky dial and the brick choice through automation, as
# a player uses them: the levels open from the grade badge with one video offer
# that unlocks its shape and moves on; the dial spins three times in a day and
# refuses the fourth; in a match the choose prop opens three shapes and the one
# tapped is used.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

timeout 150 python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import json, subprocess, sys

binary, assets, tmp = sys.argv[1:4]
game = subprocess.Popen([binary, "--headless", "--automation", "--seed", "5", "--data-dir", tmp + "/d",
                         "--assets", assets], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=open(tmp + "/log", "w"), text=True, bufsize=1)
failed = False

def ask(cmd, ok=True):
    game.stdin.write(json.dumps(cmd) + "\n")
    game.stdin.flush()
    line = game.stdout.readline()
    if not line:
        sys.exit("FAIL no answer to %s (log: %s)" % (cmd, open(tmp + "/log").read()[-2000:]))
    a = json.loads(line)
    if ok and not a.get("ok"):
        sys.exit("FAIL %s answered %s" % (cmd, a))
    return a

def check(name, cond, detail=""):
    global failed
    print(("ok   " if cond else "FAIL ") + name + (" (%s)" % (detail,) if detail != "" and not cond else ""))
    failed |= not cond

def texts():
    return ask({"cmd": "texts"})["texts"]

def record(key):
    return ask({"cmd": "state"})["record"].get(key)

def found(name):
    f = ask({"cmd": "find", "name": name})
    return f["found"] and f["active"]

ask({"cmd": "frames", "n": 30})

# ---- the level screen
ask({"cmd": "click", "name": "TopBar/grade"})
ask({"cmd": "frames", "n": 30})
t = texts()
check("the level screen opens from the grade badge", "砖块解锁" in t, t)
check("locked shapes name their grade", "LV.1 解锁" in t and "LV.2 解锁" in t, t)
check("one video offer on screen", t.count("看视频") == 1, t)
offer = ask({"cmd": "find", "name": "ADGet"})
check("the offer is on the first locked shape's cell", offer["active"] and offer["rect"], offer)
ask({"cmd": "click", "name": "ADGet"})
ask({"cmd": "frames", "n": 2})
stored = ask({"cmd": "prefs", "get": "ZelmoraPlayerBoxtriangle_2"})
check("watching the video owns the shape", stored.get("int") == 1, stored)
t = texts()
check("the unlocked shape shows no lock", "LV.1 解锁" not in t, t)
check("the offer moved to the next locked shape", t.count("看视频") == 1, t)
ask({"cmd": "click", "name": "UILevel/Panel/CloseBtn"})
ask({"cmd": "frames", "n": 2})
check("the close button closes it", not found("UILevel"))

# ---- the dial: three spins today, then the limit
for spin in range(1, 4):
    ask({"cmd": "click", "name": "dial"})
    ask({"cmd": "frames", "n": 5})
    t = texts()
    check("dial %d shows %d/3" % (spin, spin - 1), "%d/3" % (spin - 1) in t, t)
    check("dial %d offers the %s spin" % (spin, "free" if spin == 1 else "video"),
          ("免费抽奖" in t) == (spin == 1) and ("看视频抽奖" in t) == (spin > 1), t)
    ask({"cmd": "click", "name": "UIDial/Panel/turn"})
    check("spin %d is counted at its start" % spin, record("todayTurnPanNum") == spin)
    ask({"cmd": "seconds", "s": 9})
    check("spin %d ended, paid and closed the dial" % spin, not found("UIDial"))
    if found("UIgetAward"):
        ask({"cmd": "click", "name": "UIgetAward/Panel/CloseBtn"})
    ask({"cmd": "seconds", "s": 2})
ask({"cmd": "click", "name": "dial"})
ask({"cmd": "frames", "n": 5})
check("the fourth opening shows 3/3", "3/3" in texts())
ask({"cmd": "click", "name": "UIDial/Panel/turn"})
ask({"cmd": "frames", "n": 2})
t = texts()
check("the fourth spin is refused", "次数达到上限，明天再来" in t, t)
check("nothing more is counted", record("todayTurnPanNum") == 3)
ask({"cmd": "click", "name": "UIDial/Panel/CloseBtn"})
ask({"cmd": "seconds", "s": 3.5})  # the tip goes

# ---- the brick choice in a match
ask({"cmd": "prefs", "set": "chooseBrick", "int": 2})
ask({"cmd": "click", "name": "StartBtn"})
for _ in range(300):
    s = ask({"cmd": "state"})
    me = [c for c in s["competitors"] if c["isPlayer"]]
    if me and me[0]["status"] == "TurnOn":
        break
    ask({"cmd": "frames", "n": 5})
check("the player's turn comes", me and me[0]["status"] == "TurnOn", s["competitors"])
ask({"cmd": "click", "name": "chooseBoxBtn"})
ask({"cmd": "frames", "n": 20})
choices = [n for n in ("aBox0", "aBox1", "aBox2", "aBox3") if found(n)]
check("the choose prop opens three choices", choices == ["aBox0", "aBox1", "aBox2"], choices)
ask({"cmd": "click", "name": "aBox1"})
ask({"cmd": "frames", "n": 2})
check("the choice window closes", not found("UIChooseBox"))
check("one choose prop is used", record("chooseBrick") == 1, record("chooseBrick"))
ask({"cmd": "click", "name": "chooseBoxBtn"})
ask({"cmd": "frames", "n": 2})
t = texts()
check("a second choice in the same turn is refused", "本回合已达道具使用上限" in t, t)
check("and opens nothing", not found("UIChooseBox"))

ask({"cmd": "quit"})
check("the game quits with 0", game.wait(timeout=10) == 0)
sys.exit(1 if failed else 0)
PY
rc=$?
[ $rc -eq 124 ] && echo "FAIL the script ran over 150 s"
[ $rc -eq 0 ] || fail=1
exit $fail
