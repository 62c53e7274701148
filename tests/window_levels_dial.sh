#!/usr/bin/env bash
# The dial and the level screen in a real X window (Xvfb), pressed with the
# X server's own mouse (xdotool) while automation runs the frames: the level
# screen's grid scrolls under a drag to its last row, the hall's dial button
# opens the dial and its spin button turns the face.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "skipped: xvfb-run or xdotool is not installed (scripts/setup installs both); the window checks did not run"
    exit 0
fi
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import atexit, json, queue, subprocess, sys, threading, time

binary, assets, tmp = sys.argv[1:4]
game = subprocess.Popen([binary, "--automation", "--seed", "4", "--data-dir", tmp + "/d", "--assets", assets],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(tmp + "/log", "w"),
                        text=True, bufsize=1)
answers = queue.Queue()
threading.Thread(target=lambda: [answers.put(l) for l in game.stdout] and answers.put(None), daemon=True).start()
failed = False

@atexit.register
def stop():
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
    print(("ok   " if cond else "FAIL ") + name + (" (%s)" % (detail,) if detail != "" and not cond else ""))
    failed |= not cond

def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, check=True).stdout.strip()

ask({"cmd": "frames", "n": 30})
window = None
for _ in range(50):
    found = subprocess.run(["xdotool", "search", "--pid", str(game.pid)], capture_output=True, text=True).stdout.split()
    if found:
        window = found[-1]
        break
    time.sleep(0.1)
check("the game has an X window", window is not None)
if window is None:
    sys.exit(1)

def centre(name):
    f = ask({"cmd": "find", "name": name})
    if not (f["found"] and f["active"] and f["rect"]):
        sys.exit("FAIL %s is not on screen: %s" % (name, f))
    x, y, w, h = f["rect"]
    return int(x + w / 2), int(y + h / 2)

def press(name):
    """The X mouse down on the object's centre, a frame, up, a frame."""
    x, y = centre(name)
    xdo("mousemove", "--window", window, x, y)
    ask({"cmd": "frames", "n": 1})
    xdo("mousedown", 1)
    ask({"cmd": "frames", "n": 1})
    xdo("mouseup", 1)
    ask({"cmd": "frames", "n": 2})

def shown(name):
    f = ask({"cmd": "find", "name": name})
    return f["found"] and f["active"]

press("grade")
check("the round levels button opens the level screen", shown("UILevel"))
ask({"cmd": "frames", "n": 30})
t = ask({"cmd": "texts"})["texts"]
check("the first rows are on screen, the last is not", "LV.1 解锁" in t and "LV.7 解锁" not in t, t)
before = ask({"cmd": "find", "name": "UILevel/Panel/Scroll/Content"})["rect"]
x, y = centre("UILevel/Panel/Scroll")
xdo("mousemove", "--window", window, x, y + 200)
ask({"cmd": "frames", "n": 1})
xdo("mousedown", 1)
for i in range(1, 21):
    ask({"cmd": "frames", "n": 1})
    xdo("mousemove", "--window", window, x, y + 200 - 20 * i)
ask({"cmd": "frames", "n": 2})
xdo("mouseup", 1)
ask({"cmd": "seconds", "s": 1})
after = ask({"cmd": "find", "name": "UILevel/Panel/Scroll/Content"})["rect"]
check("a drag up scrolls the grid up", after[1] < before[1] - 100, "%s -> %s" % (before, after))
t = ask({"cmd": "texts"})["texts"]
check("the last row is on screen after the drag", "LV.7 解锁" in t, t)
press("UILevel/Panel/CloseBtn")
check("the close button closes it", not shown("UILevel"))
press("dial")
check("the X mouse on the hall's dial button opens the dial", shown("UIDial"))
ask({"cmd": "frames", "n": 5})
check("a new day: 0/3 and a free spin", "0/3" in ask({"cmd": "texts"})["texts"])
press("UIDial/Panel/turn")
s = ask({"cmd": "state"})
check("the spin button spins (counted at its start)", s["record"].get("todayTurnPanNum") == 1, s["record"])
before = ask({"cmd": "find", "name": "UIDial/Panel/Wheel/pan/Sector1/Icon"})["rect"]
ask({"cmd": "frames", "n": 20})
after = ask({"cmd": "find", "name": "UIDial/Panel/Wheel/pan/Sector1/Icon"})["rect"]
check("the face turns", abs(after[0] - before[0]) + abs(after[1] - before[1]) > 20, "%s -> %s" % (before, after))

PY
rc=$?
[ $rc -eq 124 ] && echo "FAIL the window checks ran over 150 s"
[ $rc -eq 0 ] || fail=1
exit $fail
