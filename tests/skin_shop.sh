#!/usr/bin/env bash
# The skin shop from the outside, as a player uses it: open it from the hall,
# look at both tabs, buy a player skin with gold (the award window shows it, the
# player's figure wears it, both gold numbers fall), be refused one that costs
# more than is left; then the same purchase in a real X window (Xvfb), the
# clicks made by xdotool on the window.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

cat >"$tmp/shop.py" <<'PY'
import json, queue, subprocess, sys, threading, time

binary, assets, data, mode = sys.argv[1:5]
window = mode == "window"
args = [binary, "--automation", "--data-dir", data, "--assets", assets]
# --verbose: the window's information line tells which display it drew on.
args.insert(1, "--verbose" if window else "--headless")
game = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=open(data + ".log", "w"), text=True, bufsize=1)
answers = queue.Queue()
threading.Thread(target=lambda: [answers.put(l) for l in game.stdout] and answers.put(None), daemon=True).start()
failed = False

def ask(cmd):
    game.stdin.write(json.dumps(cmd) + "\n")
    game.stdin.flush()
    try:
        line = answers.get(timeout=60)
    except queue.Empty:
        line = None
    if line is None:
        sys.exit("FAIL no answer to %s (log: %s)" % (cmd, open(data + ".log").read()[-2000:]))
    a = json.loads(line)
    if not a.get("ok"):
        sys.exit("FAIL %s answered %s" % (cmd, a))
    return a

def check(name, cond, detail=""):
    global failed
    print(("ok   " if cond else "FAIL ") + ("[%s] " % mode) + name + (" (%s)" % detail if detail and not cond else ""))
    failed |= not cond

def window_id():
    for _ in range(50):
        ids = subprocess.run(["xdotool", "search", "--name", "^stackgame$"], capture_output=True,
                             text=True).stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.1)
    sys.exit("FAIL no window named stackgame")

def press(name):
    """A click on the object's centre: through automation, or in the window by xdotool."""
    f = ask({"cmd": "find", "name": name})
    if not (f["found"] and f["active"] and f["rect"]):
        sys.exit("FAIL %s is not on screen: %s" % (name, f))
    x, y, w, h = f["rect"]
    if not window:
        return ask({"cmd": "click", "name": name})["hit"]
    wid = window_id()
    subprocess.run(["xdotool", "mousemove", "--window", wid, str(int(x + w / 2)), str(int(y + h / 2))], check=True)
    ask({"cmd": "frames", "n": 2})
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    ask({"cmd": "frames", "n": 2})
    subprocess.run(["xdotool", "mouseup", "1"], check=True)
    ask({"cmd": "frames", "n": 2})
    return f["path"]

def drag_up(name, pixels):
    """A slow finger drag upwards from the object's centre, held still before letting go."""
    x, y, w, h = ask({"cmd": "find", "name": name})["rect"]
    cx, cy = int(x + w / 2), int(y + h / 2)
    steps = 12
    points = [(cx, cy - pixels * i // steps) for i in range(steps + 1)]
    wid = window_id() if window else None
    for i, (px, py) in enumerate(points):
        if window:
            subprocess.run(["xdotool", "mousemove", "--window", wid, str(px), str(py)], check=True)
            if i == 0:
                ask({"cmd": "frames", "n": 1})
                subprocess.run(["xdotool", "mousedown", "1"], check=True)
        else:
            ask({"cmd": "pointer", "phase": "down" if i == 0 else "move", "x": px, "y": py})
        ask({"cmd": "frames", "n": 2})
    ask({"cmd": "frames", "n": 20})
    if window:
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
    else:
        ask({"cmd": "pointer", "phase": "up", "x": points[-1][0], "y": points[-1][1]})
    ask({"cmd": "frames", "n": 120})

def text_of(name):
    return ask({"cmd": "find", "name": name})["text"]

def cell_showing(text):
    """The path of the grid cell whose label or price reads `text`."""
    for item in ask({"cmd": "texts"})["items"]:
        if item["text"] == text and "/Content/Cell" in item["path"]:
            return item["path"].split("/Plate/")[0].split("/UnLock/")[0]
    return None

ask({"cmd": "prefs", "set": "Gold", "int": 1000})
ask({"cmd": "frames", "n": 40})
hall_gold = "UIHall/TopBar/GoldPill/Gold"
check("the hall shows the gold", text_of(hall_gold) == "1000", text_of(hall_gold))
press("UIHall/skin")
ask({"cmd": "frames", "n": 30})
shop = ask({"cmd": "find", "name": "UISkin"})
check("the hall's skin button opens the shop", shop["found"] and shop["active"], shop)
texts = ask({"cmd": "texts"})["texts"]
check("the shop shows its title, tabs and gold", all(t in texts for t in ("皮肤", "角色", "砖块", "1000")), texts)
check("brick skins first: the gold ones show their price", "200" in texts and "600" in texts, texts)
check("win-unlock skins are shown as such", "游戏中解锁" in texts, texts)
if not window:
    ask({"cmd": "screenshot", "file": data + "-bricks.png"})

press("UISkin/Panel/Tabs/PlayerTab")
ask({"cmd": "frames", "n": 10})
texts = ask({"cmd": "texts"})["texts"]
check("the player tab lists the player skins", "300" in texts and "800" in texts and "200" not in texts, texts)
cell = cell_showing("800")
check("a cell shows the 800-gold skin", cell is not None, texts)
press(cell)
check("the buy button shows its price", text_of("UISkin/Panel/BuyWrap/buyBtn/Price/Gold") == "800")
if not window:
    ask({"cmd": "screenshot", "file": data + "-players.png"})
press("UISkin/Panel/BuyWrap/buyBtn")
ask({"cmd": "frames", "n": 30})
s = ask({"cmd": "state"})
check("the skin is paid for", s["record"].get("Gold") == 200, s["record"].get("Gold"))
check("and chosen", s["record"].get("choosePlayerSkin") == 1005, s["record"].get("choosePlayerSkin"))
figure = ask({"cmd": "find", "name": "PlayerPos/Player1005"})
check("the player's figure wears it", figure["found"] and figure["active"], figure)
check("the old figure is gone", not ask({"cmd": "find", "name": "PlayerPos/Player1001"})["found"])
check("the shop's gold fell", text_of("UISkin/Panel/GoldPill/Gold") == "200", text_of("UISkin/Panel/GoldPill/Gold"))
check("the hall's gold fell at once", text_of(hall_gold) == "200", text_of(hall_gold))
award = ask({"cmd": "find", "name": "UIgetAward/Panel/Ribbon/Title"})
check("the award window presents the new skin", award["found"] and award["text"] == "新皮肤", award)
press("UIgetAward/Panel/CloseBtn")
ask({"cmd": "frames", "n": 10})
check("the award window closes", not ask({"cmd": "find", "name": "UIgetAward"})["found"])
check("the buy button says it is had", text_of("UISkin/Panel/BuyWrap/buyBtn/Other") == "已获得")

# 200 gold left: the 1200 one, scrolled into view, is refused with a tip.
check("the 1200-gold skin is below the view", cell_showing("1200") is None)
drag_up("UISkin/Panel/View", 200)
cell = cell_showing("1200")
check("a cell shows the 1200-gold skin", cell is not None)
press(cell)
press("UISkin/Panel/BuyWrap/buyBtn")
ask({"cmd": "frames", "n": 5})
check("too little gold: the tip says so", "没钱了" in ask({"cmd": "texts"})["texts"])
s = ask({"cmd": "state"})
check("and nothing is paid", s["record"].get("Gold") == 200, s["record"].get("Gold"))
check("nor chosen", s["record"].get("choosePlayerSkin") == 1005, s["record"].get("choosePlayerSkin"))

press("UISkin/Panel/CloseBtn")
ask({"cmd": "frames", "n": 5})
check("the close button closes the shop", not ask({"cmd": "find", "name": "UISkin"})["found"])
if window:
    shown = [l for l in open(data + ".log").read().splitlines() if "Window: " in l and " on " in l]
    check("the game drew in a window on the X display", bool(shown) and "offscreen" not in shown[0], shown)
ask({"cmd": "quit"})
try:
    rc = game.wait(timeout=10)
except subprocess.TimeoutExpired:
    rc = "still running"
check("the game quits with 0", rc == 0, rc)
sys.exit(1 if failed else 0)
PY

timeout 150 python3 "$tmp/shop.py" "$BIN" "$ASSETS" "$tmp/headless" headless
rc=$?
[ $rc -eq 124 ] && echo "FAIL the headless shop ran over 150 s"
[ $rc -eq 0 ] || fail=1

if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "skipped: xvfb-run or xdotool is not installed (scripts/setup installs them); the window checks did not run"
    exit $fail
fi
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$tmp/shop.py" "$BIN" "$ASSETS" "$tmp/window" window
rc=$?
[ $rc -eq 124 ] && echo "FAIL the window shop ran over 150 s"
[ $rc -eq 0 ] || fail=1
exit $fail
