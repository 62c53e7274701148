"""The game's --automation protocol for the whole-program checks in tests/*.sh.

One JSON command a line in, one JSON answer a line out; "ok"/"FAIL" lines for the checks; and the
X server's own mouse through xdotool for the window checks under Xvfb. Standard library only, so
the scripts run on a bare machine. tests/support/cli.sh puts this folder on PYTHONPATH.
"""

import atexit
import json
import queue
import subprocess
import sys
import threading
import time

# A loaded machine answers slowly, but a minute without an answer is a hung game.
ANSWER_SECONDS = 60


def player(state):
    """The player's competitor in a state answer, or None."""
    return next((c for c in state["competitors"] if c["isPlayer"]), None)


def players_turn(state):
    """Whether the player's competitor has the turn and may aim."""
    me = player(state)
    return me is not None and me["status"] == "TurnOn"


def middle(rect):
    """The centre of a screen rectangle [x, y, w, h]."""
    x, y, w, h = rect
    return x + w / 2, y + h / 2


def start(*options, **kw):
    """The game of a check program run as `python3 - BIN ASSETS TMP`: its data folder TMP/d, its
    log TMP/log."""
    binary, assets, tmp = sys.argv[1:4]
    return Game(binary, assets, tmp + "/d", *options, log=tmp + "/log", **kw)


class Game:
    def __init__(self, binary, assets, data, *options, log, label="", x_mouse=False):
        """Starts `binary --automation OPTIONS` on `assets` and the data folder `data`, its standard
        error in the file `log`; `label` goes before each check's name. `x_mouse`: drags are made with
        the X server's mouse on the game's window (the game is a child of this process), not
        automation's pointer."""
        self.log = log
        self.label = label
        self.failed = False
        self.x_mouse = x_mouse
        self._window = None
        args = [binary, "--automation", *options, "--data-dir", data, "--assets", assets]
        with open(log, "w") as err:
            self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err,
                                         text=True, bufsize=1)
        # A reader thread, so that a game that stops answering is a time-out, not a hang.
        self._answers = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        atexit.register(self.stop)

    def _read(self):
        for line in self.proc.stdout:
            self._answers.put(line)
        self._answers.put(None)

    def log_text(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def ask(self, cmd):
        """Sends one command and returns its answer; a missing or refused answer ends the checks."""
        a = self.answer(cmd)
        if not a.get("ok"):
            sys.exit("FAIL %s answered %s" % (cmd, a))
        return a

    def answer(self, cmd):
        """Sends one command and returns its answer, refused or not; a missing one ends the checks."""
        line = None
        try:
            self.proc.stdin.write(json.dumps(cmd) + "\n")
            self.proc.stdin.flush()
            line = self._answers.get(timeout=ANSWER_SECONDS)
        except (BrokenPipeError, queue.Empty):
            pass
        if line is None:
            sys.exit("FAIL no answer to %s (the game's log: %s)" % (cmd, self.log_text()[-2000:]))
        return json.loads(line)

    def frames(self, n):
        return self.ask({"cmd": "frames", "n": n})

    def seconds(self, s):
        return self.ask({"cmd": "seconds", "s": s})

    def click(self, name):
        """A tap on the centre of the active UI object `name`; the tap's answer (`hit`)."""
        return self.ask({"cmd": "click", "name": name})

    def text_rect(self, text):
        """The screen rectangle of the topmost visible text that reads `text`, or None."""
        items = self.ask({"cmd": "texts"})["items"]
        return next((i["rect"] for i in items if i["text"] == text), None)

    def click_text(self, text):
        """A tap on the visible text `text` (a button's caption), as a person finds the button."""
        r = self.text_rect(text)
        if r is None:
            sys.exit("FAIL no text %r on screen: %s" % (text, self.texts()))
        x, y = middle(r)
        return self.ask({"cmd": "tap", "x": x, "y": y})

    def state(self):
        return self.ask({"cmd": "state"})

    def record(self, key):
        return self.state()["record"].get(key)

    def texts(self):
        return self.ask({"cmd": "texts"})["texts"]

    def find(self, name):
        return self.ask({"cmd": "find", "name": name})

    def shown(self, name):
        f = self.find(name)
        return f["found"] and f["active"]

    def on_screen(self, name):
        """The find answer of an object that must be active on screen, else the checks end."""
        f = self.find(name)
        if not (f["found"] and f["active"] and f["rect"]):
            sys.exit("FAIL %s is not on screen: %s" % (name, f))
        return f

    def middle_of(self, name):
        return middle(self.on_screen(name)["rect"])

    def check(self, name, cond, detail=""):
        """An "ok" or "FAIL" line; the detail is shown only for a failure."""
        why = " (%s)" % (detail,) if detail != "" and not cond else ""
        print(("ok   " if cond else "FAIL ") + self.label + name + why, flush=True)
        self.failed |= not cond

    def wait_for(self, what, pred, frames=900, step=10, fatal=True):
        """Asks the state every `step` frames until `pred` holds, for `frames` frames at the most;
        the last state. When it never held, `fatal` ends the checks."""
        for _ in range(frames // step):
            s = self.state()
            if pred(s):
                return s
            self.frames(step)
        if fatal:
            sys.exit("FAIL waited %d frames for %s; last state %s" % (frames, what, s))
        return s

    def check_drew_on_x(self):
        """The window's information line (--verbose) names the display it drew on."""
        shown = [l for l in self.log_text().splitlines() if "Window: " in l and " on " in l]
        self.check("the game drew in a window on the X display", bool(shown) and "offscreen" not in shown[0], shown)

    def quit(self):
        self.ask({"cmd": "quit"})
        try:
            rc = self.proc.wait(timeout=ANSWER_SECONDS)
        except subprocess.TimeoutExpired:
            rc = "still running %d s after quit" % ANSWER_SECONDS
        self.check("the game quits with 0", rc == 0, rc)

    def finish(self):
        """Ends the checks: exit 1 when any failed."""
        sys.exit(1 if self.failed else 0)

    def stop(self):
        # The end of its input ends the game.
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()

    # The X server's own mouse, on the game's window.

    def x_window(self):
        """The game's X window; the checks end when none shows up within ANSWER_SECONDS."""
        deadline = time.monotonic() + ANSWER_SECONDS
        while self._window is None:
            found = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid)], capture_output=True,
                                   text=True).stdout.split()
            if found:
                self._window = found[-1]
            elif time.monotonic() > deadline or self.proc.poll() is not None:
                sys.exit("FAIL waited %d s for the game's X window (xdotool search --pid %d); the game's log: %s"
                         % (ANSWER_SECONDS, self.proc.pid, self.log_text()[-2000:]))
            else:
                time.sleep(0.1)
        return self._window

    def xdo(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, check=True).stdout.strip()

    def x_move(self, x, y):
        window = self.x_window()
        self.xdo("mousemove", "--window", window, int(x), int(y))

    def x_click(self, x, y, settle=1):
        """The X mouse down on (x, y) and up again, `settle` frames after the move and the press."""
        self.x_move(x, y)
        self.frames(settle)
        self.xdo("mousedown", 1)
        self.frames(settle)
        self.xdo("mouseup", 1)
        self.frames(2)

    def x_press(self, name, settle=1):
        """An X mouse click on the centre of an object on screen; the object's path."""
        f = self.on_screen(name)
        self.x_click(*middle(f["rect"]), settle=settle)
        return f["path"]

    def drag(self, points, step=2):
        """Down on the first point, then a move to each next one, `step` frames apart and after the
        last (the X mouse moves to the first point a frame before its button goes down). The caller
        lets go (`release`)."""
        for i, (px, py) in enumerate(points):
            if not self.x_mouse:
                self.ask({"cmd": "pointer", "phase": "down" if i == 0 else "move", "x": px, "y": py})
            else:
                self.x_move(px, py)
                if i == 0:
                    self.frames(1)
                    self.xdo("mousedown", 1)
            self.frames(step)

    def release(self, point):
        """Lets go of a drag at `point` (the X mouse lets go where it is)."""
        if self.x_mouse:
            self.xdo("mouseup", 1)
        else:
            self.ask({"cmd": "pointer", "phase": "up", "x": point[0], "y": point[1]})
