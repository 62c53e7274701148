#!/usr/bin/env python3
"""Writes the skin shop (UISkin.prefab), for the 1080 x 1920 reference canvas,
with the pieces of the hall's script so both screens stay alike:

    python3 tools/prefabs/make_skin_prefab.py
"""
from make_hall_prefabs import (ORANGE, TEXT, UI, button, grow_in, image, inset, label, node, pill_button,
                               pulse, rect, shape, shadow, stretch, text, video_mark, write)

CELL_W, CELL_H = 300, 340
ROWS_SHOWN = 2.75  # less than three rows: no gap while the grid waits a quarter cell
VIEW_W, VIEW_H = CELL_W * 3, int(CELL_H * ROWS_SHOWN)
TEMPLATE = "Panel/Template"


def cell():
    """One cell: quality card, light, icon, the bottom plate, the lock, the selection frame."""
    t = TEMPLATE
    plate = node("Plate", rect((0.5, 0), (250, 64), (0, 52)), [image("#4A3B6BCC"), shape("rounded", 32, 0)],
                 [node("Name", stretch(), [text("", 30, "#FFFFFF", best_fit=True)])])
    unlock = node("UnLock", stretch(), [],
                  [node("Lock", rect((1, 1), (72, 72), (-44, -46)), [image(sprite="skin_lock.png")]),
                   node("Video", rect((0.5, 0), (46, 46), (-94, 52)),
                        [image(sprite="video.png", preserveAspect=True)]),
                   node("Price", rect((0.5, 0), (200, 64), (16, 52)),
                        [text("0", 38, "#FFD23F", outline="#7A4A00CC")],
                        [node("Coin", rect((0, 0.5), (50, 50), (-4, 0)), [image(sprite="coin.png")])])])
    unlock_fx = node("JieSuo", rect((0.5, 0.5), (10, 10), (0, 20)), [],
                     [node("Rays", rect((0.5, 0.5), (380, 380)), [image("#FFE27A", sprite="light_ray.png")]),
                      node("Ring", rect((0.5, 0.5), (240, 240)), [image("#FFFFFF", sprite="glow_ring.png")])],
                     active=False)
    fields = {
        "bgs": [UI + f"skin_bg_{q}.png" for q in range(3)],
        "infoNo": [UI + f"skin_locked_{q}.png" for q in range(3)],
        "showGuang": [UI + f"skin_light_{q}.png" for q in range(3)],
        "bg": f"{t}/Bg", "choose": f"{t}/Choose", "_icon": f"{t}/Icon", "_name": f"{t}/Plate/Name",
        "gold": f"{t}/UnLock/Price", "adShow": f"{t}/UnLock/Video", "unLockShow": f"{t}/UnLock",
        "guang": f"{t}/Light", "jieSuoShow": f"{t}/JieSuo", "btn": t,
    }
    return node("Template", rect((0, 1), (CELL_W, CELL_H), (0, 0), pivot=(0, 1)),
                [image("#FFFFFF00", raycast=True), button(targetGraphic=f"{t}/Bg"),
                 {"type": "SkinItem", "fields": fields}],
                [node("Bg", rect((0.5, 0.5), (280, 320)), [image(sprite="skin_bg_0.png")]),
                 node("Light", rect((0.5, 0.5), (220, 220), (0, 20)), [image("#FFFFFF")]),
                 node("Icon", {**rect((0.5, 0.5), (128, 128), (0, 30)), "localScale": [1.45, 1.45, 1]}, [image()]),
                 plate, unlock,
                 node("Choose", rect((0.5, 0.5), (280, 320)), [image(sprite="skin_choose.png"), grow_in(0.85, 0.2)],
                      active=False),
                 unlock_fx],
                active=False)


def tabs():
    def tab(i, name, caption, x, on):
        return node(name, rect((0.5, 0.5), (400, 140), (x, 0)),
                    [image("#EFEAF8", raycast=True), shape("rounded", 70, 6, 0.9),
                     {"type": "Toggle", "fields": {"isOn": on, "group": "Panel/Tabs"}}],
                    [label(caption, 52, "#8A7FA8"),
                     node("On", stretch(), [image(ORANGE), shape("rounded", 70, 6)],
                          [label(caption, 52, "#FFFFFF", outline="#B4410E99")], active=on)])
    return node("Tabs", rect((0.5, 1), (840, 140), (0, -340)), [{"type": "ToggleGroup"}],
                [tab(0, "PlayerTab", "角色", -210, False), tab(1, "BrickTab", "砖块", 210, True)])


def gold_row():
    gold = node("GoldPill", rect((0, 1), (330, 104), (215, -200)),
                [image("#F4F1FA"), shape("rounded", 52, 6, 0.9)],
                [node("Gold", inset(70, 0, 24, 0), [text("0", 52, "#7A4A00", best_fit=True)],
                      [node("Coin", rect((0, 0.5), (112, 112), (-62, 0)), [image(sprite="coin.png")])])])
    more = pill_button("getMoney", (1, 1), (330, 140), (-215, -200), "+400", 52,
                       extra_children=[video_mark(60, (52, 0)),
                                       node("Coin", rect((1, 0.5), (64, 64), (-52, 0)), [image(sprite="coin.png")])],
                       components=[pulse(1.04, 0.9, 0.8)])
    more["children"][-1]["transform"] = inset(76, 0, 76, 0)  # the caption between the marks
    return [gold, more]


def buy_button():
    return node("BuyWrap", rect((0.5, 0), (600, 150), (0, 120)), [],
                [node("Shadow", stretch((36, 36)), [image("#FFFFFF"), shadow(75)]),
                 node("buyBtn", stretch(), [image(ORANGE, raycast=True), shape("rounded", 75, 6), button()],
                      [node("Price", stretch(), [],
                            [node("Coin", rect((0.5, 0.5), (84, 84), (-70, 0)), [image(sprite="coin.png")]),
                             node("Gold", rect((0.5, 0.5), (200, 100), (90, 0)),
                                  [text("0", 60, "#FFFFFF", outline="#B4410E99", align=3)])],
                            active=False),
                       label("已获得", 56, "#FFFFFF", outline="#B4410E99", name="Other")])])


def shop():
    view = node("View", rect((0.5, 1), (VIEW_W, VIEW_H), (0, -450), pivot=(0.5, 1)),
                [image("#FFFFFF00", raycast=True), {"type": "RectMask2D"}, {"type": "CanvasGroup"},
                 {"type": "ScrollRect", "fields": {"content": "Panel/View/Content", "horizontal": False,
                                                   "vertical": True, "movementType": 1, "elasticity": 0.1,
                                                   "inertia": True, "decelerationRate": 0.135}}],
                [node("Content", rect((0, 1), (VIEW_W, VIEW_H), (0, 0), pivot=(0, 1)),
                      [{"type": "CircularList", "fields": {"_cellSize": [CELL_W, CELL_H], "_rankType": 0}}])])
    panel = node("Panel", rect((0.5, 0.5), (1000, 1680), (0, -30)),
                 [image("#FFFFFFF5"), shape("rounded", 48, 6), grow_in(0.7, 0.35)],
                 [node("Ribbon", rect((0.5, 1), (560, 140), (0, 8)), [image(ORANGE), shape("rounded", 70, 6)],
                       [node("Title", stretch(), [text("皮肤", 72, "#FFFFFF", outline="#B4410E99")])]),
                  node("CloseBtn", rect((1, 1), (140, 140), (-36, -36)),
                       [image("#FFFFFF", raycast=True), shape("disc", 70, 6), button()],
                       [node("X", stretch(), [text("×", 88, TEXT)])]),
                  *gold_row(), tabs(),
                  node("ViewBack", rect((0.5, 1), (VIEW_W + 40, VIEW_H + 40), (0, -430), pivot=(0.5, 1)),
                       [image("#F4F1FA"), shape("rounded", 40, 0)]),
                  view, cell(), buy_button()])
    fields = {
        "M_CloseButton": "Panel/CloseBtn",
        "M_Buttons": ["Panel/getMoney"],
        "gold": "Panel/GoldPill/Gold",
        "m_List": "Panel/View/Content",
        "uI_ASkin": TEMPLATE,
        "toggles": ["Panel/Tabs/PlayerTab", "Panel/Tabs/BrickTab"],
        "toggleText": ["Panel/Tabs/PlayerTab/On", "Panel/Tabs/BrickTab/On"],
        "buyBtn": "Panel/BuyWrap/buyBtn",
        "goldText": "Panel/BuyWrap/buyBtn/Price/Gold",
        "otherText": "Panel/BuyWrap/buyBtn/Other",
    }
    return node("UISkin", stretch(), [image("#1E143CB3", raycast=True), {"type": "UISkin", "fields": fields}],
                [panel])


if __name__ == "__main__":
    write("UISkin.prefab",
          "// The skin shop, written by tools/prefabs/make_skin_prefab.py: gold and the video for more, the two\n"
          "// tabs, the recycling grid of skin cells in its scroll view and the buy button.\n", shop())
