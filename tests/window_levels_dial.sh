#!/usr/bin/env bash
# The dial and the level screen in a real X window (Xvfb), pressed with the
# X server's own mouse (xdotool) while automation runs the frames: the level
# screen's grid scrolls under a drag to its last row, the hall's dial button
# opens the dial and its spin button turns the face.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy
x_tools xvfb-run xdotool || exit 0

guarded "the window checks" "${XVFB[@]}" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import sys
from automation_client import start

game = start("--seed", "4", x_mouse=True)

game.frames(30)
window = game.x_window()
game.check("the game has an X window", window is not None)
if window is None:
    sys.exit(1)

game.x_press("grade")
game.check("the round levels button opens the level screen", game.shown("UILevel"))
game.frames(30)
t = game.texts()
game.check("the first rows are on screen, the last is not", "LV.1 解锁" in t and "LV.7 解锁" not in t, t)
before = game.find("UILevel/Panel/Scroll/Content")["rect"]
x, y = game.middle_of("UILevel/Panel/Scroll")
points = [(x, y + 200 - 20 * i) for i in range(21)]
game.drag(points, step=1)
game.frames(1)
game.release(points[-1])
game.seconds(1)
after = game.find("UILevel/Panel/Scroll/Content")["rect"]
game.check("a drag up scrolls the grid up", after[1] < before[1] - 100, "%s -> %s" % (before, after))
t = game.texts()
game.check("the last row is on screen after the drag", "LV.7 解锁" in t, t)
game.x_press("UILevel/Panel/CloseBtn")
game.check("the close button closes it", not game.shown("UILevel"))
game.x_press("dial")
game.check("the X mouse on the hall's dial button opens the dial", game.shown("UIDial"))
game.frames(5)
game.check("a new day: 0/3 and a free spin", "0/3" in game.texts())
game.x_press("UIDial/Panel/turn")
s = game.state()
game.check("the spin button spins (counted at its start)", s["record"].get("todayTurnPanNum") == 1, s["record"])
before = game.find("UIDial/Panel/Wheel/pan/Sector1/Icon")["rect"]
game.frames(20)
after = game.find("UIDial/Panel/Wheel/pan/Sector1/Icon")["rect"]
game.check("the face turns", abs(after[0] - before[0]) + abs(after[1] - before[1]) > 20, "%s -> %s" % (before, after))
game.finish()
PY
exit $fail
