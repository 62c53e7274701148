#!/usr/bin/env bash
# The whole loop through automation, as a player plays it: the hall's start
# button, a match played to its end (the player drops wide and loses), the
# result window with its place, gold and buttons, the "继续" button back to the
# hall with a fresh match waiting, and the next start.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

timeout 150 python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import json, re, subprocess, sys

binary, assets, tmp = sys.argv[1:4]
game = subprocess.Popen([binary, "--headless", "--automation", "--seed", "3", "--data-dir", tmp + "/d",
                         "--assets", assets], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=open(tmp + "/log", "w"), text=True, bufsize=1)
failed = False

def ask(cmd):
    game.stdin.write(json.dumps(cmd) + "\n")
    game.stdin.flush()
    line = game.stdout.readline()
    if not line:
        sys.exit("FAIL no answer to %s (log: %s)" % (cmd, open(tmp + "/log").read()[-2000:]))
    a = json.loads(line)
    if not a.get("ok"):
        sys.exit("FAIL %s answered %s" % (cmd, a))
    return a

def check(name, cond, detail=""):
    global failed
    print(("ok   " if cond else "FAIL ") + name + (" (%s)" % detail if detail and not cond else ""))
    failed |= not cond

ask({"cmd": "frames", "n": 30})
tap = ask({"cmd": "click", "name": "StartBtn"})
check("the start button starts a match", ask({"cmd": "state"})["status"] == "Play", tap)

# The player drops every brick far off the pile until the match is decided.
s = None
for _ in range(2000):
    s = ask({"cmd": "state"})
    if s["status"] != "Play":
        break
    me = [c for c in s["competitors"] if c["isPlayer"]]
    if me and me[0]["status"] == "TurnOn":
        ask({"cmd": "seconds", "s": 3.2})
        joy = ask({"cmd": "find", "name": "UIPlay/JoystickArea/JoyStick"})
        if joy.get("rect"):
            x, y, w, h = joy["rect"]
            cx, cy = x + w / 2, y + h / 2
            ask({"cmd": "pointer", "phase": "down", "x": cx, "y": cy})
            for i in range(1, 11):
                ask({"cmd": "frames", "n": 2})
                ask({"cmd": "pointer", "phase": "move", "x": cx + 25 * i, "y": cy})
            ask({"cmd": "frames", "n": 30})
            ask({"cmd": "pointer", "phase": "up", "x": cx + 250, "y": cy})
    ask({"cmd": "frames", "n": 10})
check("the match is decided and the result is up", s["status"] == "OverLoading", s["status"])
left = len(s["competitors"])
ask({"cmd": "seconds", "s": 0.6})
texts = ask({"cmd": "texts"})["texts"]
check("the result shows the continue and video buttons", "继续" in texts and "10倍领取" in texts, texts)
places = [t for t in texts if re.fullmatch(r"第[2-4]名", t)]
check("it names the player's place", len(places) == 1, texts)
paid = [t for t in texts if re.fullmatch(r"\+\d+", t)]
gold = ask({"cmd": "prefs", "get": "Gold"}).get("int")
check("it shows the gold it paid", len(paid) == 1 and gold == int(paid[0][1:]), "%s, Gold %s" % (paid, gold))
check("the play HUD is gone", not ask({"cmd": "find", "name": "UIPlay"})["found"])

back = ask({"cmd": "click", "name": "BackBtn"})
check("the tap lands on continue", (back["hit"] or "").find("BackBtn") >= 0, back["hit"])
s = ask({"cmd": "state"})
check("continue goes back to the hall", s["status"] == "Hall", s["status"])
check("a fresh match waits with the player alone", len(s["competitors"]) == 1 and s["competitors"][0]["isPlayer"],
      s["competitors"])
check("the finished match is counted", s["record"].get("NumGames") == 1, s["record"].get("NumGames"))
ask({"cmd": "frames", "n": 2})
check("the result window is closed", not ask({"cmd": "find", "name": "UIOver"})["found"])

ask({"cmd": "frames", "n": 30})
ask({"cmd": "click", "name": "StartBtn"})
s = ask({"cmd": "state"})
check("the next match starts with four seats", s["status"] == "Play" and len(s["competitors"]) == 4,
      (s["status"], len(s["competitors"])))
ask({"cmd": "quit"})
check("the game quits with 0", game.wait(timeout=10) == 0)
sys.exit(1 if failed else 0)
PY
rc=$?
[ $rc -eq 124 ] && echo "FAIL the loop ran over 150 s"
[ $rc -eq 0 ] || fail=1
exit $fail
