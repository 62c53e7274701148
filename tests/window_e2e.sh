#!/usr/bin/env bash
# The game on screen from the outside. Autoplay plays the headless runner's
# matches; with no display the window refuses clearly; and in a real X window
# (Xvfb), driven through automation as a player would: start a match, wait for
# the player's turn, drag the joystick to the right and hold (the player's
# competitor moves), let go (the brick drops and the turn passes on).
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

# Autoplay drives the player's seat and moves on from match to match with the
# runner's own code: the same seed gives the same matches, frame for frame.
runner="$("$BIN" --headless --matches 2 --seed 3 --data-dir "$tmp/m" --assets "$ASSETS" --quiet | head -n 2)"
secs="$(sed -n 's/.*, \([0-9.]*\) s$/\1/p' <<<"$runner" | awk '{ t += $1 } END { print t + 0 }')"
frames="$(awk -v s="${secs:-0}" 'BEGIN { print int((s + 2) * 60) + 60 }')"
auto="$("$BIN" --headless --autoplay --frames "$frames" --seed 3 --data-dir "$tmp/p" --assets "$ASSETS" --quiet)"
check "autoplay plays the runner's two matches" test "$(wc -l <<<"$runner")" -eq 2 -a "$auto" = "$runner"
[ "$auto" = "$runner" ] || printf 'runner:\n%s\nautoplay:\n%s\n' "$runner" "$auto"
"$BIN" --autoplay --automation --data-dir "$tmp/p" --assets "$ASSETS" 2>/dev/null
check "autoplay and automation do not mix" test $? -eq 2

# No display at all: a clear error, not an invisible window running for ever.
mkdir -m 700 "$tmp/run"
err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$tmp/run" \
    "$BIN" --frames 5 --data-dir "$tmp/n" --assets "$ASSETS" --quiet 2>&1 >/dev/null)"
rc=$?
check "with no display the window fails (rc $rc)" test $rc -eq 1
check "and says to use --headless or --screenshot" grep -q -- "--headless.*--screenshot" <<<"$err"

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "skipped: xvfb-run is not installed (scripts/setup installs xvfb); the window checks did not run"
    exit $fail
fi
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

# A guard against a hung game, well above the usual 15 s (a loaded machine is slower).
# --verbose: the window's information line below tells which display it drew on.
timeout 150 python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import atexit, json, queue, subprocess, sys, threading

binary, assets, tmp = sys.argv[1:4]
game = subprocess.Popen(
    ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
     binary, "--automation", "--verbose", "--data-dir", tmp + "/d", "--assets", assets],
    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(tmp + "/log", "w"), text=True, bufsize=1)
answers = queue.Queue()
threading.Thread(target=lambda: [answers.put(l) for l in game.stdout] and answers.put(None), daemon=True).start()
failed = False

@atexit.register
def stop():
    # The end of its input ends the game; Xvfb goes with it.
    if game.poll() is None:
        game.stdin.close()
        try:
            game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            game.kill()

def ask(cmd):
    game.stdin.write(json.dumps(cmd) + "\n")
    game.stdin.flush()
    try:
        line = answers.get(timeout=60)
    except queue.Empty:
        line = None
    if line is None:
        sys.exit("FAIL no answer to %s (the game's log: %s)" % (cmd, open(tmp + "/log").read()[-2000:]))
    a = json.loads(line)
    if not a.get("ok"):
        sys.exit("FAIL %s answered %s" % (cmd, a))
    return a

def check(name, cond, detail=""):
    global failed
    print(("ok   " if cond else "FAIL ") + name + (" (%s)" % detail if detail and not cond else ""))
    failed |= not cond

def player(state):
    return next(c for c in state["competitors"] if c["isPlayer"])

def wait_for(what, pred, frames=900):
    for _ in range(frames // 10):
        s = ask({"cmd": "state"})
        if pred(s):
            return s
        ask({"cmd": "frames", "n": 10})
    sys.exit("FAIL waited %d frames for %s; last state %s" % (frames, what, s))

ask({"cmd": "frames", "n": 30})
s = ask({"cmd": "state"})
check("the window starts in the hall", s["status"] == "Hall", s["status"])
start = ask({"cmd": "find", "name": "StartBtn"})
check("the hall shows its start button", start["found"] and start["active"] and start["rect"] is not None, start)
tap = ask({"cmd": "click", "name": "StartBtn"})
check("the click lands on the start button", (tap["hit"] or "").endswith("StartBtn"), tap["hit"])
s = ask({"cmd": "state"})
check("the click starts a match", s["status"] == "Play", s["status"])
check("four competitors are seated", len(s["competitors"]) == 4, len(s["competitors"]))

# The first match ever opens with the player's turn; its controls unlock 3 s in.
s = wait_for("the player's turn", lambda s: player(s)["status"] == "TurnOn")
ask({"cmd": "seconds", "s": 3.2})
s = ask({"cmd": "state"})
before = player(s)
held = [b for b in s["bricks"] if b["host"] == before["index"]]
check("the player holds one brick", len(held) == 1, held)

joy = ask({"cmd": "find", "name": "UIPlay/JoystickArea/JoyStick"})
check("the play HUD's joystick is on screen", joy["found"] and joy["active"] and joy["rect"] is not None, joy)
x, y, w, h = joy["rect"]
cx, cy = x + w / 2, y + h / 2
ask({"cmd": "pointer", "phase": "down", "x": cx, "y": cy})
ask({"cmd": "frames", "n": 2})
for i in range(1, 16):
    ask({"cmd": "pointer", "phase": "move", "x": cx + 10 * i, "y": cy})
    ask({"cmd": "frames", "n": 2})
ask({"cmd": "frames", "n": 30})  # hold
s = ask({"cmd": "state"})
moved = player(s)
check("holding right moved the player's competitor right", moved["x"] - before["x"] > 0.5,
      "x %.3f -> %.3f" % (before["x"], moved["x"]))
check("the player still has the turn while holding", moved["status"] == "TurnOn", moved["status"])
hand = [b for b in s["bricks"] if b["host"] == before["index"]]
check("the brick in hand went along", len(hand) == 1 and hand[0]["x"] - held[0]["x"] > 0.5, hand)

ask({"cmd": "pointer", "phase": "up", "x": cx + 150, "y": cy})
ask({"cmd": "seconds", "s": 1.0})
s = ask({"cmd": "state"})
after = player(s)
check("letting go ends the player's turn", after["status"] != "TurnOn", after["status"])
# The seat hands the player its next brick as it sits down again: the dropped
# one is the player's brick below where the hand let go.
mine = [b for b in s["bricks"] if b["host"] == before["index"]]
dropped = [b for b in mine if abs(b["x"] - hand[0]["x"]) < 0.5 and b["y"] < hand[0]["y"] - 1]
check("the player's brick left the hand and fell", len(dropped) == 1, "%s -> %s" % (hand, mine))
check("it came to rest on the pile", bool(dropped) and dropped[0]["status"] in ("OnGroundIng", "OnGround"),
      dropped)
others = [c for c in s["competitors"] if not c["isPlayer"] and c["status"] in ("TurnOn", "TurnOning")]
check("the next seat has the turn", len(others) == 1, s["competitors"])

log = open(tmp + "/log").read()
shown = [l for l in log.splitlines() if "Window: " in l and " on " in l]
check("the game drew in a window on the X display", bool(shown) and "offscreen" not in shown[0], shown)

ask({"cmd": "quit"})
try:
    rc = game.wait(timeout=10)
except subprocess.TimeoutExpired:
    rc = "still running"
check("the game quits with 0", rc == 0, rc)
sys.exit(1 if failed else 0)
PY
rc=$?
if [ $rc -eq 124 ]; then echo "FAIL the window checks ran over 150 s"; fi
[ $rc -eq 0 ] || fail=1
exit $fail
