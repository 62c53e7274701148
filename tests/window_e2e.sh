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

x_tools xvfb-run || exit $fail

# --verbose: the window's information line below tells which display it drew on.
guarded "the window checks" "${XVFB[@]}" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
from automation_client import middle, player, players_turn, start

game = start("--verbose")

game.frames(30)
s = game.state()
game.check("the window starts in the hall", s["status"] == "Hall", s["status"])
start = game.find("StartBtn")
game.check("the hall shows its start button", start["found"] and start["active"] and start["rect"] is not None, start)
tap = game.click("StartBtn")
game.check("the click lands on the start button", (tap["hit"] or "").endswith("StartBtn"), tap["hit"])
s = game.state()
game.check("the click starts a match", s["status"] == "Play", s["status"])
game.check("four competitors are seated", len(s["competitors"]) == 4, len(s["competitors"]))

# The first match ever opens with the player's turn; its controls unlock 3 s in.
game.wait_for("the player's turn", players_turn)
game.seconds(3.2)
s = game.state()
before = player(s)
held = [b for b in s["bricks"] if b["host"] == before["index"]]
game.check("the player holds one brick", len(held) == 1, held)

joy = game.find("UIPlay/JoystickArea/JoyStick")
game.check("the play HUD's joystick is on screen", joy["found"] and joy["active"] and joy["rect"] is not None, joy)
cx, cy = middle(joy["rect"])
game.drag([(cx + 10 * i, cy) for i in range(16)])
game.frames(30)  # hold
s = game.state()
moved = player(s)
game.check("holding right moved the player's competitor right", moved["x"] - before["x"] > 0.5,
           "x %.3f -> %.3f" % (before["x"], moved["x"]))
game.check("the player still has the turn while holding", moved["status"] == "TurnOn", moved["status"])
hand = [b for b in s["bricks"] if b["host"] == before["index"]]
game.check("the brick in hand went along", len(hand) == 1 and hand[0]["x"] - held[0]["x"] > 0.5, hand)

game.release((cx + 150, cy))
game.seconds(1.0)
s = game.state()
after = player(s)
game.check("letting go ends the player's turn", after["status"] != "TurnOn", after["status"])
# The seat hands the player its next brick as it sits down again: the dropped
# one is the player's brick below where the hand let go.
mine = [b for b in s["bricks"] if b["host"] == before["index"]]
dropped = [b for b in mine if abs(b["x"] - hand[0]["x"]) < 0.5 and b["y"] < hand[0]["y"] - 1]
game.check("the player's brick left the hand and fell", len(dropped) == 1, "%s -> %s" % (hand, mine))
game.check("it came to rest on the pile", bool(dropped) and dropped[0]["status"] in ("OnGroundIng", "OnGround"),
           dropped)
others = [c for c in s["competitors"] if not c["isPlayer"] and c["status"] in ("TurnOn", "TurnOning")]
game.check("the next seat has the turn", len(others) == 1, s["competitors"])

game.check_drew_on_x()
game.quit()
game.finish()
PY
exit $fail
