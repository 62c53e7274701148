#!/usr/bin/env bash
# The record against other processes, from the outside: one game per data
# folder (a second start says so and exits 1; a killed game leaves no stale
# lock), and a write another process's lock refused lands within a frame of the
# lock going, with no further change to carry it, so a kill right after loses
# nothing the screen showed.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

guarded "the store checks" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import os
import signal
import sqlite3
import subprocess
import sys
from automation_client import start

binary, assets, tmp = sys.argv[1:4]
data = tmp + "/d"


def second_start():
    """A second game on the same folder: its exit code and standard error."""
    p = subprocess.run([binary, "--headless", "--frames", "1", "--assets", assets, "--data-dir", data],
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    return p.returncode, p.stderr


def stored(key):
    db = sqlite3.connect(data + "/prefs.db")
    row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
    db.close()
    return row[0] if row else None


game = start("--headless")
game.frames(2)
rc, err = second_start()
lines = err.strip().splitlines()
game.check("a second game on the same data folder exits 1", rc == 1, (rc, err))
game.check("with one line saying the game is already running there",
           len(lines) == 1 and "already running" in lines[0] and data in lines[0], err)
game.check("the first game plays on", game.frames(1)["ok"])

# Another process holds the store; the game's set is refused and kept.
game.ask({"cmd": "prefs", "set": "Gold", "int": 100})
holder = sqlite3.connect(data + "/prefs.db", isolation_level=None, timeout=0)
holder.execute("BEGIN EXCLUSIVE")
refused = game.answer({"cmd": "prefs", "set": "Gold", "int": 500})
game.check("a set while another process holds the store is refused", not refused["ok"], refused)
game.frames(5)
holder.execute("ROLLBACK")
holder.close()
game.frames(1)  # one frame with the store free, and no change after it
os.kill(game.proc.pid, signal.SIGKILL)
game.proc.wait(timeout=10)
game.check("the refused set is written within a frame of the lock going", stored("Gold") == 500,
           stored("Gold"))

rc, err = second_start()
game.check("a killed game leaves no lock behind: the next start plays", rc == 0, (rc, err))
game.finish()
PY
exit $fail
