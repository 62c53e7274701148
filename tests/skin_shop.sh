#!/usr/bin/env bash
# The skin shop from the outside, as a player uses it: open it from the hall,
# look at both tabs, buy a player skin with gold (the award window shows it, the
# player's figure wears it, both gold numbers fall), be refused one that costs
# more than is left; then the same purchase in a real X window (Xvfb), the
# clicks made by xdotool on the window.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

cat >"$tmp/shop.py" <<'PY'
import sys
from automation_client import Game, middle

binary, assets, data, mode = sys.argv[1:5]
window = mode == "window"
# --verbose: the window's information line tells which display it drew on.
game = Game(binary, assets, data, "--verbose" if window else "--headless", log=data + ".log",
            label="[%s] " % mode, x_mouse=window)


def press(name):
    """A click on the object's centre: through automation, or in the window by xdotool."""
    if window:
        return game.x_press(name, settle=2)
    game.on_screen(name)
    return game.click(name)["hit"]


def drag_up(name, pixels):
    """A slow finger drag upwards from the object's centre, held still before letting go."""
    cx, cy = map(int, middle(game.find(name)["rect"]))
    steps = 12
    points = [(cx, cy - pixels * i // steps) for i in range(steps + 1)]
    game.drag(points)
    game.frames(20)
    game.release(points[-1])
    game.frames(120)


def text_of(name):
    return game.find(name)["text"]


def cell_showing(text):
    """The path of the grid cell whose label or price reads `text`."""
    for item in game.ask({"cmd": "texts"})["items"]:
        if item["text"] == text and "/Content/Cell" in item["path"]:
            return item["path"].split("/Plate/")[0].split("/UnLock/")[0]
    return None


game.ask({"cmd": "prefs", "set": "Gold", "int": 1000})
game.frames(40)
hall_gold = "UIHall/TopBar/GoldPill/Gold"
game.check("the hall shows the gold", text_of(hall_gold) == "1000", text_of(hall_gold))
press("UIHall/skin")
game.frames(30)
shop = game.find("UISkin")
game.check("the hall's skin button opens the shop", shop["found"] and shop["active"], shop)
texts = game.texts()
game.check("the shop shows its title, tabs and gold", all(t in texts for t in ("皮肤", "角色", "砖块", "1000")), texts)
game.check("brick skins first: the gold ones show their price", "200" in texts and "600" in texts, texts)
game.check("win-unlock skins are shown as such", "游戏中解锁" in texts, texts)
if not window:
    game.ask({"cmd": "screenshot", "file": data + "-bricks.png"})

press("UISkin/Panel/Tabs/PlayerTab")
game.frames(10)
texts = game.texts()
game.check("the player tab lists the player skins", "300" in texts and "800" in texts and "200" not in texts, texts)
cell = cell_showing("800")
game.check("a cell shows the 800-gold skin", cell is not None, texts)
press(cell)
game.check("the buy button shows its price", text_of("UISkin/Panel/BuyWrap/buyBtn/Price/Gold") == "800")
if not window:
    game.ask({"cmd": "screenshot", "file": data + "-players.png"})
press("UISkin/Panel/BuyWrap/buyBtn")
game.frames(30)
s = game.state()
game.check("the skin is paid for", s["record"].get("Gold") == 200, s["record"].get("Gold"))
game.check("and chosen", s["record"].get("choosePlayerSkin") == 1005, s["record"].get("choosePlayerSkin"))
figure = game.find("PlayerPos/Player1005")
game.check("the player's figure wears it", figure["found"] and figure["active"], figure)
game.check("the old figure is gone", not game.find("PlayerPos/Player1001")["found"])
game.check("the shop's gold fell", text_of("UISkin/Panel/GoldPill/Gold") == "200", text_of("UISkin/Panel/GoldPill/Gold"))
game.check("the hall's gold fell at once", text_of(hall_gold) == "200", text_of(hall_gold))
award = game.find("UIgetAward/Panel/Ribbon/Title")
game.check("the award window presents the new skin", award["found"] and award["text"] == "新皮肤", award)
press("UIgetAward/Panel/CloseBtn")
game.frames(10)
game.check("the award window closes", not game.find("UIgetAward")["found"])
game.check("the buy button says it is had", text_of("UISkin/Panel/BuyWrap/buyBtn/Other") == "已获得")

# 200 gold left: the 1200 one, scrolled into view, is refused with a tip.
game.check("the 1200-gold skin is below the view", cell_showing("1200") is None)
drag_up("UISkin/Panel/View", 200)
cell = cell_showing("1200")
game.check("a cell shows the 1200-gold skin", cell is not None)
press(cell)
press("UISkin/Panel/BuyWrap/buyBtn")
game.frames(5)
game.check("too little gold: the tip says so", "没钱了" in game.texts())
s = game.state()
game.check("and nothing is paid", s["record"].get("Gold") == 200, s["record"].get("Gold"))
game.check("nor chosen", s["record"].get("choosePlayerSkin") == 1005, s["record"].get("choosePlayerSkin"))

press("UISkin/Panel/CloseBtn")
game.frames(5)
game.check("the close button closes the shop", not game.find("UISkin")["found"])
if window:
    game.check_drew_on_x()
game.quit()
game.finish()
PY

guarded "the headless shop" python3 "$tmp/shop.py" "$BIN" "$ASSETS" "$tmp/headless" headless
x_tools xvfb-run xdotool || exit $fail
guarded "the window shop" "${XVFB[@]}" python3 "$tmp/shop.py" "$BIN" "$ASSETS" "$tmp/window" window
exit $fail
