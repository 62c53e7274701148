#!/usr/bin/env bash
# What the sound switches do to the real output: the game in an X window
# (Xvfb) on SDL's disk audio driver, which writes every mixed sample to a file.
# With "音效" and "音乐" off, clicks, a drop and the bricks' knocks write only
# silence; the same session with "音效" on writes them (so the file can show
# a sound at all); with "音乐" on the loop sounds without a break. The X
# server's Esc key asks "退出游戏?" in the hall.
source "$(dirname "$0")/support/cli.sh"
x_tools xvfb-run xdotool || exit 0
export SDL_AUDIODRIVER=disk

guarded "the sound output checks" "${XVFB[@]}" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import os
import sys
import time
from automation_client import Game, middle, players_turn

binary, assets, tmp = sys.argv[1:4]
failed = False
RATE_BYTES = 44100 * 2 * 2  # what the mixer opens: 16-bit stereo at 44.1 kHz


def session(label, sound, music, actions):
    """A window session on a fresh store with the two switches set; the samples it wrote."""
    data = "%s/d-%s" % (tmp, label)
    # The switches are set by an earlier start, as a player would have left them.
    os.environ["SDL_DISKAUDIOFILE"] = "%s/%s-setup.raw" % (tmp, label)
    g = Game(binary, assets, data, "--headless", log="%s/log-%s-setup" % (tmp, label), label=label + ": ")
    g.ask({"cmd": "prefs", "set": "Sound", "int": 0 if sound else 1})
    g.ask({"cmd": "prefs", "set": "Music", "int": 0 if music else 1})
    g.quit()
    raw = "%s/%s.raw" % (tmp, label)
    os.environ["SDL_DISKAUDIOFILE"] = raw
    g = Game(binary, assets, data, "--seed", "3", log="%s/log-%s" % (tmp, label), label=label + ": ")
    g.frames(2)
    actions(g)
    time.sleep(1.0)  # the device writes in real time: let the last sounds out
    g.quit()
    global failed
    failed |= g.failed
    with open(raw, "rb") as f:
        return g, f.read()


def clicks_and_a_drop(g):
    g.click("SettingsBtn")
    g.frames(10)
    g.click("UISettings/Panel/DoneBtn")
    g.frames(10)
    g.click("StartBtn")
    g.wait_for("the player's turn", players_turn)
    g.seconds(3.2)  # the first match's lock
    cx, cy = g.middle_of("UIPlay/JoystickArea/JoyStick")
    g.drag([(cx + 10 * i, cy) for i in range(6)])
    g.release((cx + 50, cy))
    # The brick lands and the bots drop theirs, each with a knock; real time for the device.
    for _ in range(6):
        g.seconds(0.5)
        time.sleep(0.5)


def loud(chunk):
    return any(chunk)


g, quiet = session("off", False, False, clicks_and_a_drop)
g.check("the session wrote samples", len(quiet) > RATE_BYTES, len(quiet))
g.check("with 音效 and 音乐 off every sample is silence", not loud(quiet),
        "%d non-zero bytes" % sum(1 for b in quiet if b))

g, heard = session("effects", True, False, clicks_and_a_drop)
g.check("with 音效 on the same clicks and drop are heard", loud(heard))


def music_only(g):
    g.frames(90)  # the 1 s fade-in
    time.sleep(2.0)
    # The X server's own Esc, through SDL's key names, is the back key.
    window = g.x_window()
    g.check("the game has an X window", window is not None)
    g.xdo("windowfocus", "--sync", window)
    g.xdo("key", "--window", window, "Escape")
    g.frames(20)
    g.check("Esc in the hall asks 退出游戏?", "退出游戏?" in g.texts(), g.texts())
    g.x_press("UIQuit/Panel/CancelBtn")
    g.click("StartBtn")  # into a match: the loop goes on
    g.frames(30)
    time.sleep(1.5)


g, music = session("music", False, True, music_only)
tail = music[-3 * RATE_BYTES:-int(0.5 * RATE_BYTES)]  # well after the fade-in, before the end
step = RATE_BYTES // 20  # 50 ms
gaps = [i for i in range(0, len(tail) - step, step) if not loud(tail[i:i + step])]
g.check("with 音乐 on the loop sounds without a break", len(tail) > RATE_BYTES and not gaps,
        "%d bytes, silent 50 ms stretches at %s" % (len(tail), gaps[:5]))
sys.exit(1 if failed else 0)
PY
exit $fail
