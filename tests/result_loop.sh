#!/usr/bin/env bash
# The whole loop through automation, as a player plays it: the hall's start
# button, a match played to its end (the player drops wide and loses), the
# result window with its place, gold and buttons, the "继续" button back to the
# hall with a fresh match waiting, and the next start.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

guarded "the loop" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
import re
from automation_client import middle, players_turn, start

game = start("--headless", "--seed", "3")

game.frames(30)
tap = game.click("StartBtn")
game.check("the start button starts a match", game.state()["status"] == "Play", tap)

# The player drops every brick far off the pile until the match is decided.
s = None
for _ in range(2000):
    s = game.state()
    if s["status"] != "Play":
        break
    if players_turn(s):
        game.seconds(3.2)
        joy = game.find("UIPlay/JoystickArea/JoyStick")
        if joy.get("rect"):
            cx, cy = middle(joy["rect"])
            game.drag([(cx + 25 * i, cy) for i in range(11)])
            game.frames(28)  # held 30 frames after the last move
            game.release((cx + 250, cy))
    game.frames(10)
game.check("the match is decided and the result is up", s["status"] == "OverLoading", s["status"])
# A player knocked out first sees it on the HUD for a moment; then the result window opens.
for _ in range(120):
    if "UIOver" in str(game.find("Info/BackBtn").get("path")) and game.find("Info/BackBtn")["active"]:
        break
    game.frames(10)
game.seconds(0.6)
texts = game.texts()
game.check("the result shows the continue and video buttons", "继续" in texts and "10倍领取" in texts, texts)
places = [t for t in texts if re.fullmatch(r"第[2-4]名", t)]
game.check("it names the player's place", len(places) == 1, texts)
paid = [t for t in texts if re.fullmatch(r"\+\d+", t)]
gold = game.ask({"cmd": "prefs", "get": "Gold"}).get("int")
game.check("it shows the gold it paid", len(paid) == 1 and gold == int(paid[0][1:]), "%s, Gold %s" % (paid, gold))
game.check("the play HUD is gone", not game.find("UIPlay")["found"])

back = game.click("BackBtn")
game.check("the tap lands on continue", (back["hit"] or "").find("BackBtn") >= 0, back["hit"])
s = game.state()
game.check("continue goes back to the hall", s["status"] == "Hall", s["status"])
game.check("a fresh match waits with the player alone",
           len(s["competitors"]) == 1 and s["competitors"][0]["isPlayer"], s["competitors"])
game.check("the finished match is counted", s["record"].get("NumGames") == 1, s["record"].get("NumGames"))
game.frames(2)
game.check("the result window is closed", not game.find("UIOver")["found"])

game.frames(30)
game.click("StartBtn")
s = game.state()
game.check("the next match starts with four seats", s["status"] == "Play" and len(s["competitors"]) == 4,
           (s["status"], len(s["competitors"])))
game.quit()
game.finish()
PY
exit $fail
