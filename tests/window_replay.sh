#!/usr/bin/env bash
# Matches played in the window, with the X server's mouse on the joystick, play again from their
# result window to the same pile, bit for bit, and a party's turn waits for "准备好了" there too.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

x_tools xvfb-run xdotool || exit $fail
# Two whole matches and their replays at the window's own pace: about 110 s on a quiet machine.
GUARD_SECONDS=480

guarded "the window replays" "${XVFB[@]}" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
from automation_client import middle, start

game = start("--seed", "11", "--verbose", x_mouse=True)
same = 0
for match in range(2):
    game.frames(30)
    game.click("StartBtn")
    for _ in range(3000):
        s = game.state()
        if s["status"] != "Play":
            break
        me = next((c for c in s["competitors"] if c["human"]), None)
        if me and me["status"] == "TurnOn":
            game.seconds(3.2)
            cx, cy = game.middle_of("UIPlay/JoystickArea/JoyStick")
            game.drag([(cx + 12 * i, cy) for i in range(11)])
            game.frames(28)
            game.release((cx + 120, cy))
        game.frames(10)
    game.wait_for("the result's replay offer", lambda s: game.text_rect("回放") is not None, frames=1800)
    game.click_text("回放")
    game.wait_for("the replay's end", lambda s: s["replay"] and s["replay"]["ended"], frames=60 * 400, step=60)
    r = game.state()["replay"]
    game.check("match %d replays in the window to the same pile" % (match + 1), r["same"], r)
    same += r["same"]
    game.click_text("退出回放")
    game.frames(30)
print("window: 2 matches replayed, %d differences" % (2 - same))
game.check_drew_on_x()
game.quit()
game.finish()
PY
exit $fail
