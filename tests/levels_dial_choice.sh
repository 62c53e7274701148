#!/usr/bin/env bash
# The level screen, the lucky dial and the brick choice through automation, as
# a player uses them: the levels open from the grade badge with one video offer
# that unlocks its shape and moves on; the dial spins three times in a day and
# refuses the fourth; in a match the choose prop opens three shapes and the one
# tapped is used.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

guarded "the script" python3 - "$BIN" "$ASSETS" "$tmp" <<'PY'
from automation_client import players_turn, start

game = start("--headless", "--seed", "5")

game.frames(30)

# ---- the level screen
game.click("TopBar/grade")
game.frames(30)
t = game.texts()
game.check("the level screen opens from the grade badge", "砖块解锁" in t, t)
game.check("locked shapes name their grade", "LV.1 解锁" in t and "LV.2 解锁" in t, t)
game.check("one video offer on screen", t.count("看视频") == 1, t)
offer = game.find("ADGet")
game.check("the offer is on the first locked shape's cell", offer["active"] and offer["rect"], offer)
game.click("ADGet")
game.frames(2)
stored = game.ask({"cmd": "prefs", "get": "ZelmoraPlayerBoxtriangle_2"})
game.check("watching the video owns the shape", stored.get("int") == 1, stored)
t = game.texts()
game.check("the unlocked shape shows no lock", "LV.1 解锁" not in t, t)
game.check("the offer moved to the next locked shape", t.count("看视频") == 1, t)
game.click("UILevel/Panel/CloseBtn")
game.frames(2)
game.check("the close button closes it", not game.shown("UILevel"))

# ---- the dial: three spins today, then the limit
for spin in range(1, 4):
    game.click("dial")
    game.frames(5)
    t = game.texts()
    game.check("dial %d shows %d/3" % (spin, spin - 1), "%d/3" % (spin - 1) in t, t)
    game.check("dial %d offers the %s spin" % (spin, "free" if spin == 1 else "video"),
               ("免费抽奖" in t) == (spin == 1) and ("看视频抽奖" in t) == (spin > 1), t)
    game.click("UIDial/Panel/turn")
    game.check("spin %d is counted at its start" % spin, game.record("todayTurnPanNum") == spin)
    game.seconds(9)
    game.check("spin %d ended, paid and closed the dial" % spin, not game.shown("UIDial"))
    if game.shown("UIgetAward"):
        game.click("UIgetAward/Panel/CloseBtn")
    game.seconds(2)
game.click("dial")
game.frames(5)
game.check("the fourth opening shows 3/3", "3/3" in game.texts())
game.click("UIDial/Panel/turn")
game.frames(2)
t = game.texts()
game.check("the fourth spin is refused", "次数达到上限，明天再来" in t, t)
game.check("nothing more is counted", game.record("todayTurnPanNum") == 3)
game.click("UIDial/Panel/CloseBtn")
game.seconds(3.5)  # the tip goes

# ---- the brick choice in a match
game.ask({"cmd": "prefs", "set": "chooseBrick", "int": 2})
game.click("StartBtn")
s = game.wait_for("the player's turn", players_turn, frames=1500, step=5, fatal=False)
game.check("the player's turn comes", players_turn(s), s["competitors"])
game.click("chooseBoxBtn")
game.frames(20)
choices = [n for n in ("aBox0", "aBox1", "aBox2", "aBox3") if game.shown(n)]
game.check("the choose prop opens three choices", choices == ["aBox0", "aBox1", "aBox2"], choices)
game.click("aBox1")
game.frames(2)
game.check("the choice window closes", not game.shown("UIChooseBox"))
game.check("one choose prop is used", game.record("chooseBrick") == 1, game.record("chooseBrick"))
game.click("chooseBoxBtn")
game.frames(2)
t = game.texts()
game.check("a second choice in the same turn is refused", "本回合已达道具使用上限" in t, t)
game.check("and opens nothing", not game.shown("UIChooseBox"))

game.quit()
game.finish()
PY
exit $fail
