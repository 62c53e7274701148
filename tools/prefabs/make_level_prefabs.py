#!/usr/bin/env python3
"""Writes the brick choice window (UIChooseBox.prefab), the two-choice confirmation
(UIShowBox.prefab), the lucky dial (UIDial.prefab) and the level screen (UILevel.prefab),
for the 1080 x 1920 reference canvas, with the hall's building blocks:

    python3 tools/prefabs/make_level_prefabs.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_hall_prefabs import (GOLD, ORANGE, OUT_BACK, TEXT, UI, grow_in, image, inset, label, node,  # noqa: E402
                               pill_button, pulse, rect, shadow, shape, stretch, text, video_mark, write, button)

DIM = "#1E143CB3"
WHITE_PANEL = "#FFFFFFF5"


def backdrop(name, component, children, raycast=True):
    """A window: the dimmed screen behind a panel, the window's own component on the root."""
    return node(name, stretch(), [image(DIM, raycast=raycast), component], children)


def ribbon(caption, width=560):
    return node("Ribbon", rect((0.5, 1), (width, 140), (0, 6)), [image(ORANGE), shape("rounded", 70, 6)],
                [node("Title", stretch(), [text(caption, 68, "#FFFFFF", outline="#B4410E99")])])


def close_cross(pos=(-20, -20)):
    """The round close button at a panel's top-right corner."""
    return node("CloseBtn", rect((1, 1), (140, 140), pos),
                [image("#FFFFFF00", raycast=True), button()],
                [node("Disc", rect((0.5, 0.5), (104, 104)), [image("#4A3B6B"), shape("disc", 52, 5, 0.7)],
                      [label("×", 72, "#FFFFFF")])])


def panel_shadow(panel, blur=24):
    """The soft shadow under a panel: a sibling drawn before it, at its place and a little larger."""
    t = dict(panel["transform"])
    t["sizeDelta"] = [t["sizeDelta"][0] + 2 * blur, t["sizeDelta"][1] + 2 * blur]
    t["anchoredPosition"] = [t["anchoredPosition"][0], t["anchoredPosition"][1] - 12]
    return node("PanelShadow", t, [image("#FFFFFF"), shadow(60, blur), grow_in(0.6, 0.35)])


# ------------------------------------------------------------------------------ the brick choice

def choose_box():
    choice = node("aBox", rect((0.5, 0.5), (260, 300), (0, -20)),
                  [image("#FFF4E8", raycast=True), shape("rounded", 36, 6), button(),
                   {"type": "UI_aBox", "fields": {"boxImage": "Panel/Choices/aBox/Icon"}}, grow_in(0.6, 0.3)],
                  [node("Glow", rect((0.5, 0.5), (230, 230), (0, 20)), [image("#FFD23F80", sprite="glow_ring.png")]),
                   node("Icon", rect((0.5, 0.5), (128, 128), (0, 20)), [image(preserveAspect=True)]),
                   node("Pick", rect((0.5, 0), (180, 64), (0, 46)), [image(ORANGE), shape("rounded", 32, 4)],
                        [label("选它", 34, "#FFFFFF", outline="#B4410E99")])],
                  active=False)
    choice["children"][1]["transform"]["localScale"] = [1.3, 1.3, 1]
    panel = node("Panel", rect((0.5, 0.5), (960, 640), (0, 120)),
                 [image(WHITE_PANEL), shape("rounded", 48, 6), grow_in(0.6, 0.35)],
                 [ribbon("三选一"),
                  node("Hint", rect((0.5, 1), (860, 60), (0, -130)), [text("点击选择下一块砖块", 40, TEXT)]),
                  node("Choices", rect((0.5, 0.5), (900, 320), (0, -60)), [], [choice])])
    fields = {"aBox": "Panel/Choices/aBox", "dataView": "Panel/Choices"}
    return backdrop("UIChooseBox", {"type": "UIChooseBox", "fields": fields}, [panel_shadow(panel), panel])


# ------------------------------------------------------------------------------- the confirmation

def show_box():
    panel = node("Panel", rect((0.5, 0.5), (900, 560), (0, 80)),
                 [image(WHITE_PANEL), shape("rounded", 48, 6), grow_in(0.6, 0.35)],
                 [ribbon("解锁砖块"),
                  node("Body", rect((0.5, 1), (800, 140), (0, -190)), [text("选择解锁方式", 44, TEXT)]),
                  pill_button("sure", (0.5, 0), (360, 150), (-200, 110), "金币解锁", 48),
                  pill_button("cancle", (0.5, 0), (360, 150), (200, 110), "看视频", 48, color="#3FA9F5",
                              extra_children=[video_mark(56, (44, 0))], caption_inset=(-40, 0))])
    panel["children"][-1]["children"][-1]["transform"] = inset(84, 0, 16, 0)
    fields = {"M_Buttons": ["Panel/sure", "Panel/cancle"]}
    return backdrop("UIShowBox", {"type": "UIShowBox", "fields": fields}, [panel_shadow(panel), panel])

# ------------------------------------------------------------------------------------- the dial

# Sector k sits k x 60 degrees clockwise from the top of the unturned face; turning the face by
# k x 60 degrees brings it under the pointer. Awards: 0 props, 1 200 gold, 2 props, 3 500 gold,
# 4 ten minutes of double gold, 5 a rare player skin.
DIAL_AWARDS = [(UI + "prop_change.png", "道具×1~3"), (UI + "coin.png", "200金币"),
               (UI + "prop_choose.png", "道具×1~3"), (UI + "coin.png", "500金币"),
               (UI + "coin.png", "收益翻倍"), ("Assets/Resources/Game/Textures/Skins/p1005.png", "稀有皮肤")]
DIAL = 860


def dial_sector(k):
    picture, caption = DIAL_AWARDS[k]
    r = rect((0.5, 0.5), (240, 420), (0, 0), pivot=(0.5, 0))
    r["localRotation"] = [0, 0, -60 * k]
    extra = []
    if k == 4:
        extra = [node("Times", rect((0.5, 0.5), (90, 60), (58, 44)), [text("×2", 40, "#FFFFFF", outline="#B4410E99")])]
    return node(f"Sector{k}", r, [],
                [node("Icon", rect((0.5, 0), (120, 120), (0, 250)), [image(sprite=picture, preserveAspect=True)], extra),
                 node("Caption", rect((0.5, 0), (230, 56), (0, 176)),
                      [text(caption, 36, "#FFFFFF", outline="#4A3B6B99", best_fit=True)])])


def dial():
    sectors = [dial_sector(k) for k in range(6)]
    face = node("pan", rect((0.5, 0.5), (DIAL, DIAL)), [image(sprite="dial_face.png")], sectors)
    # Over the face while it spins: a soft turning shine (the rays turn with the particles' multiplier).
    spin_fx = node("SpinFx", rect((0.5, 0.5), (DIAL, DIAL)), [],
                   [node("Rays", stretch((-60, -60)),
                         [image("#FFFFFF66", sprite="light_ray.png"),
                          {"type": "ParticleSystem", "fields": {
                              "playOnAwake": True, "loop": True, "startLifetime": 0.8, "startSpeed": 0,
                              "maxParticles": 24, "emission": {"enabled": True, "rateOverTime": 20},
                              "rotationOverLifetime": {"enabled": True, "z": 360, "zMultiplier": 1}}}]),
                    node("Ring", rect((0.5, 0.5), (DIAL + 80, DIAL + 80)), [image("#FFF2B3CC", sprite="glow_ring.png")])],
                   active=False)
    hub = node("Hub", rect((0.5, 0.5), (190, 190)), [image("#FFFFFF"), shape("disc", 95, 8, 0.7)],
               [node("Inner", rect((0.5, 0.5), (130, 130)), [image(ORANGE), shape("disc", 65, 5, 0.75)],
                     [node("Gem", rect((0.5, 0.5), (70, 70)), [image(GOLD), shape("disc", 35, 5, 0.7)])])])
    pointer = node("Pointer", rect((0.5, 0.5), (110, 138), (0, DIAL // 2 + 10)), [image(sprite="dial_pointer.png")])
    wheel = node("Wheel", rect((0.5, 0.5), (DIAL, DIAL), (0, 110)), [],
                 [node("Halo", rect((0.5, 0.5), (DIAL + 120, DIAL + 120)), [image("#FFFFFF55", sprite="glow_ring.png")]),
                  face, spin_fx, hub, pointer])

    # The result card over the face: child 0 the picture, child 1 the caption.
    show = node("Show", rect((0.5, 0.5), (560, 440), (0, 110)),
                [image("#FFFFFFF8"), shape("rounded", 44, 6), grow_in(0.5, 0.35)],
                [node("Picture", rect((0.5, 0.5), (160, 160), (0, 40)), [image()]),
                 node("Caption", rect((0.5, 0), (500, 70), (0, 60)), [text("", 52, "#E2531C", best_fit=True)]),
                 node("Title", rect((0.5, 1), (500, 60), (0, -46)), [text("恭喜获得", 44, TEXT)])],
                active=False)

    turn = node("turn", rect((0.5, 0), (600, 170), (0, 250)),
                [image(ORANGE, raycast=True), shape("rounded", 85, 6), button(), pulse(1.04, 0.9, 0.4)],
                [node("Free", stretch(), [], [label("免费抽奖", 60, "#FFFFFF", outline="#B4410E99")]),
                 node("AD", stretch(), [],
                      [node("Video", rect((0, 0.5), (76, 76), (120, 0)), [image(sprite="video.png", preserveAspect=True)]),
                       node("Label", inset(170, 0, 40, 0), [text("看视频抽奖", 56, "#FFFFFF", outline="#B4410E99")])],
                      active=False),
                 # Today's spins are used up: shown before the press, on a greyed button.
                 node("Spent", stretch(), [],
                      [label("次数达到上限，明天再来", 48, "#FFFFFF", outline="#5A5A5A99")], active=False),
                 node("Press", rect((0.5, 0.5), (700, 270)),
                      [image("#FFD23FCC", sprite="glow_ring.png"),
                       {"type": "DoScale", "fields": {"time": 0.35, "itsLocation": False,
                                                      "startValue": [0.6, 0.6, 1], "endValue": [1.15, 1.15, 1],
                                                      "curveType": 1, "tweenCurve": 9}}],
                      active=False)])
    count = node("Count", rect((0.5, 0), (460, 72), (0, 90)), [image("#4A3B6B"), shape("rounded", 36, 0)],
                 [node("Label", rect((0, 0), (240, 0), (140, 0), anchor_max=(0, 1)), [text("今日次数", 36, "#FFFFFF")]),
                  node("Num", rect((1, 0), (160, 0), (-110, 0), anchor_max=(1, 1)), [text("0/3", 40, GOLD)])])
    panel = node("Panel", rect((0.5, 0.5), (1000, 1500), (0, 20)),
                 [image(WHITE_PANEL), shape("rounded", 48, 6), grow_in(0.6, 0.35)],
                 [ribbon("幸运转盘"),
                  node("Hint", rect((0.5, 1), (900, 56), (0, -120)), [text("每天3次，第一次免费", 36, TEXT)]),
                  wheel, show, turn, count, close_cross()])
    fields = {
        "M_CloseButton": "Panel/CloseBtn",
        "M_Buttons": ["Panel/turn"],
        "pan": "Panel/Wheel/pan",
        "awardImages": [f"Panel/Wheel/pan/Sector{k}/Icon" for k in range(6)],
        "awardTexts": [f"Panel/Wheel/pan/Sector{k}/Caption" for k in range(6)],
        "showTransform": "Panel/Show",
        "turnNum": "Panel/Count/Num",
        "showAD": "Panel/turn/AD",
        "showFree": "Panel/turn/Free",
        "showSpent": "Panel/turn/Spent",
        "anniuEffect": "Panel/turn/Press",
        "zhuanPanEffect": "Panel/Wheel/SpinFx",
    }
    return backdrop("UIDial", {"type": "UIDial", "fields": fields}, [panel_shadow(panel), panel])


# ------------------------------------------------------------------------------- the level screen

CELL = (310, 340)


def level_cell():
    base = "Panel/LevelCell/Card"
    ad = node("ADGet", rect((0.5, 0), (250, 76), (0, 48)),
              [image("#3FA9F5", raycast=True), shape("rounded", 38, 5), button()],
              [node("Video", rect((0, 0.5), (56, 56), (40, 0)), [image(sprite="video.png", preserveAspect=True)]),
               node("Label", inset(70, 0, 12, 0), [text("看视频", 34, "#FFFFFF", outline="#1F6FA899")])],
              active=False)
    card = node("Card", inset(5, 5, 5, 5), [image(sprite="level_cell.png")],
                [node("Icon", rect((0.5, 0.5), (128, 128), (0, 60)), [image(preserveAspect=True)]),
                 node("Lock", rect((0.5, 0), (280, 52), (0, 114)), [text("", 38, TEXT)]),
                 ad])
    card["children"][0]["transform"]["localScale"] = [1.2, 1.2, 1]
    fields = {"sprites": [UI + "level_cell.png", UI + "level_cell_locked.png"], "bg": base,
              "_icon": base + "/Icon", "_unLock": base + "/Lock", "ADGet": base + "/ADGet"}
    return node("LevelCell", rect((0, 1), CELL, (0, 0), pivot=(0, 1)),
                [{"type": "LevelItem", "fields": fields}], [card], active=False)


def level():
    rows_shown = 3
    view = (CELL[0] * 3, CELL[1] * rows_shown)
    content = node("Content", rect((0, 1), (view[0], CELL[1] * 5), (0, 0), pivot=(0, 1)),
                   [{"type": "CircularList", "fields": {"_cellSize": list(CELL), "_rankType": 0}}])
    scroll = node("Scroll", rect((0.5, 0.5), view, (0, -96)),
                  [image("#FFFFFF00", raycast=True), {"type": "RectMask2D"},
                   {"type": "ScrollRect", "fields": {"content": "Panel/Scroll/Content", "viewport": "Panel/Scroll",
                                                     "horizontal": False, "vertical": True, "inertia": True}}],
                  [content])
    gold = node("GoldPill", rect((1, 1), (300, 96), (-190, -168)), [image("#FFF4D6"), shape("rounded", 48, 5)],
                [node("Gold", inset(70, 0, 24, 0), [text("0", 48, "#7A4A00", best_fit=True)]),
                 node("Coin", rect((0, 0.5), (100, 100), (20, 0)), [image(sprite="coin.png")])])
    panel = node("Panel", rect((0.5, 0.5), (1000, 1560), (0, 0)),
                 [image(WHITE_PANEL), shape("rounded", 48, 6), grow_in(0.6, 0.35)],
                 [ribbon("砖块解锁"),
                  node("Hint", rect((0, 1), (560, 60), (320, -168)), [text("升级自动解锁新砖块", 38, TEXT, align=3)]),
                  gold,
                  node("Well", rect((0.5, 0.5), (view[0] + 30, view[1] + 30), (0, -96)),
                       [image("#F3EFFA"), shape("rounded", 36, 0)]),
                  scroll,
                  node("More", rect((0.5, 0), (600, 50), (0, 34)), [text("上下滑动查看全部砖块", 32, "#8E82AA")]),
                  level_cell(), close_cross()])
    fields = {"M_CloseButton": "Panel/CloseBtn", "gold": "Panel/GoldPill/Gold", "m_List": "Panel/Scroll/Content",
              "uI_aLevel": "Panel/LevelCell"}
    return backdrop("UILevel", {"type": "UILevel", "fields": fields}, [panel_shadow(panel), panel])


if __name__ == "__main__":
    write("UIChooseBox.prefab",
          "// The brick choice window, written by tools/prefabs/make_level_prefabs.py: three shape cards\n"
          "// side by side on a panel under a ribbon; the cards are made from the hidden template.\n", choose_box())
    write("UIShowBox.prefab",
          "// The two-choice confirmation, written by tools/prefabs/make_level_prefabs.py: gold or video.\n",
          show_box())
    write("UIDial.prefab",
          "// The lucky dial, written by tools/prefabs/make_level_prefabs.py: the six-sector face under its\n"
          "// pointer, the spin button with its free and video marks, today's count and the result card.\n", dial())
    write("UILevel.prefab",
          "// The level screen, written by tools/prefabs/make_level_prefabs.py: every shape in a recycling grid of\n"
          "// 3 x 4 cells in a scroll view, the gold, the close button; cells are made from the hidden template.\n",
          level())
