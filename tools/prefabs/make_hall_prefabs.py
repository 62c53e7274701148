#!/usr/bin/env python3
"""Writes the hall (UIHall.prefab) and the new-skin award window (UIgetAward.prefab).

The two screens are laid out here, for the 1080 x 1920 reference canvas, so that
the many repeated pieces (round buttons, prop cards, pills) stay alike:

    python3 tools/prefabs/make_hall_prefabs.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Resources", "Game", "UI")
UI = "Assets/Resources/Game/Textures/UI/"
TEXT = "#4A3B6B"
ORANGE = "#FF7A33"
GOLD = "#FFD23F"
OUT_BACK, OUT_CUBIC = 27, 9


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), anchor_max=None, pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "sizeDelta": list(size), "anchoredPosition": list(pos)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch(inset=(0, 0)):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": list(inset)}


def inset(left, bottom, right, top):
    """Stretched over the parent, with these margins."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [-(left + right), -(bottom + top)],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2]}


def node(name, transform, components=(), children=(), active=True):
    flat = []
    for c in components:
        flat.extend(c if isinstance(c, list) else [c])
    n = {"name": name, "layer": 5, "transform": transform, "components": flat}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(color="#FFFFFF", sprite=None, raycast=False, **extra):
    fields = {"color": color, "raycastTarget": raycast}
    fields.update(extra)
    img = {"type": "Image", "fields": fields}
    if not sprite:
        return img
    # Two components: the image, and the picture it shows.
    return [img, {"type": "UITextureSprite", "fields": {"texture": UI + sprite if "/" not in sprite else sprite}}]


def shape(kind="rounded", radius=36, rim=0, shade=None):
    fields = {"shape": kind, "radius": radius}
    if rim:
        fields["rimWidth"] = rim
    if shade is not None:
        fields["rimShade"] = shade
    return {"type": "UIShapeSprite", "fields": fields}


def shadow(radius, blur=12, alpha=0.25):
    return {"type": "UIShapeSprite", "fields": {"shape": "shadow", "radius": radius, "blur": blur, "alpha": alpha}}


def text(value, size=44, color=TEXT, align=4, outline=None, best_fit=False, **extra):
    fields = {"text": value, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if outline:
        fields["outlineWidth"] = 4
        fields["outlineColor"] = outline
    if best_fit:
        fields.update({"resizeTextForBestFit": True, "resizeTextMinSize": max(20, size - 16),
                       "resizeTextMaxSize": size})
    fields.update(extra)
    return {"type": "Text", "fields": fields}


def button(**fields):
    return {"type": "Button", "fields": fields} if fields else {"type": "Button"}


def grow_in(start=0.6, time=0.35, delay=0.0, ease=OUT_BACK):
    """Scales the object in from `start` whenever it is shown."""
    return {"type": "DoScale", "fields": {"time": time, "delay": delay, "itsLocation": False,
                                          "startValue": [start, start, 1], "endValue": [1, 1, 1],
                                          "curveType": 1, "tweenCurve": ease}}


def pulse(scale=1.05, time=0.8, delay=0.6):
    return {"type": "DoScale", "fields": {"time": time, "delay": delay, "loop": True, "loopCount": -1,
                                          "loopType": 1, "endValue": [scale, scale, 1],
                                          "curveType": 1, "tweenCurve": 4}}


def label(value, size=44, color=TEXT, inset=(0, 0), outline=None, name="Label", **extra):
    return node(name, stretch(inset), [text(value, size, color, outline=outline, **extra)])


def pill_button(name, anchor, size, pos, caption, caption_size=52, color=ORANGE, extra_children=(),
                caption_inset=(0, 0), components=(), clickable=True):
    radius = size[1] // 2
    press = [button()] if clickable else []
    return node(name, rect(anchor, size, pos),
                [image(color, raycast=clickable), shape("rounded", radius, 6), *press, *components],
                [*extra_children,
                 label(caption, caption_size, "#FFFFFF", caption_inset, "#B4410E99")])


def round_button(name, pos, icon, caption, delay, anchor=(0, 1)):
    """A white round side button with a picture and a pill caption under it."""
    return node(name, rect(anchor, (176, 176), pos),
                [image("#FFFFFFF0", raycast=True), shape("disc", 88, 6), button(), grow_in(delay=delay)],
                [node("Icon", rect((0.5, 0.5), (120, 120), (0, 8)), [image(sprite=icon, preserveAspect=True)]),
                 node("Caption", rect((0.5, 0), (132, 52), (0, 4)),
                      [image(ORANGE), shape("rounded", 26, 4)],
                      [label(caption, 32, "#FFFFFF", outline="#B4410E99")])])


def video_mark(size=56, pos=(0, 0)):
    return node("Video", rect((0, 0.5), (size, size), pos), [image(sprite="video.png", preserveAspect=True)])


# ---------------------------------------------------------------------------------------- the hall

def top_bar():
    badge = node("grade", rect((0, 1), (190, 190), (135, -135)),
                 [image("#FFFFFF", raycast=True), shape("disc", 95, 6), button()],
                 [node("Inner", rect((0.5, 0.5), (138, 138), (0, 10)),
                       [image(ORANGE), shape("disc", 69, 5, 0.75)],
                       [node("Grade", stretch(), [text("0", 72, "#FFFFFF", outline="#B4410E99")])]),
                  node("Caption", rect((0.5, 0), (120, 50), (0, -6)),
                       [image("#4A3B6B"), shape("rounded", 25, 0)],
                       [label("等级", 30, "#FFFFFF")])])
    exp = node("Exp", rect((0, 1), (360, 132), (430, -135)), [],
               [node("Title", rect((0, 1), (360, 50), (180, -22)), [text("经验", 34, TEXT, align=3)]),
                node("Bar", rect((0, 0), (360, 46), (180, 40)),
                     [image("#4A3B6B59"), shape("rounded", 23, 0),
                      {"type": "Slider", "fields": {"fillRect": "TopBar/Exp/Bar/FillArea/Fill",
                                                    "transition": 0, "minValue": 0, "maxValue": 1,
                                                    "interactable": True}}],
                     [node("FillArea", stretch((-12, -12)), [],
                           [node("Fill", stretch(), [image("#4CC36A"), shape("rounded", 17, 3, 0.8)])])])])
    gold = node("GoldPill", rect((1, 1), (330, 104), (-210, -135)),
                [image("#FFFFFFEB"), shape("rounded", 52, 6)],
                [node("Gold", inset(70, 0, 24, 0),
                      [text("0", 52, "#7A4A00", best_fit=True)],
                      [node("Coin", rect((0, 0.5), (112, 112), (-62, 0)), [image(sprite="coin.png")])])])
    return node("TopBar", rect((0, 1), (0, 270), (0, -135), anchor_max=(1, 1)), [grow_in(0.85, 0.3, ease=OUT_CUBIC)],
                [node("Shade", stretch(), [image("#FFFFFF40"), shape("rounded", 36, 0)]), badge, exp, gold])


def double_gold():
    return node("buff", rect((0.5, 1), (470, 96), (0, -318)),
                [image(GOLD, raycast=True), shape("rounded", 48, 6, 0.7), button()],
                [node("Coin", rect((0, 0.5), (84, 84), (52, 0)), [image(sprite="coin.png")]),
                 node("Label", rect((0, 0), (200, 0), (190, 0), anchor_max=(0, 1)),
                      [text("双倍收益", 36, "#7A4A00")]),
                 node("CountDown", rect((1, 0), (150, 0), (-92, 0), anchor_max=(1, 1)),
                      [text("10:00", 44, "#FFFFFF", outline="#B46A0099")])],
                active=False)


def side_buttons():
    return [round_button("skin", (130, -440), "Assets/Resources/Game/Textures/Skins/p1001.png", "皮肤", 0.1),
            round_button("dial", (130, -650), "dial.png", "转盘", 0.18),
            # The level screen; the grade badge opens it too.
            round_button("grade", (-130, -650), "Assets/Resources/Game/Textures/Icons/polygon_1.png", "砖块", 0.22,
                         anchor=(1, 1))]


def cross_promotion():
    # Each promoted game's icon is drawn by tools/gen.
    games = [("Game1", "game_blocks.png", "com.quickgame.blockparty"),
             ("Game2", "game_ball.png", "com.quickgame.ballrush"),
             ("Game3", "game_hopper.png", "com.quickgame.hopper")]

    def icon(name, picture, pkg, size=120):
        return node(name, rect((0.5, 0.5), (size, size), (0, 0)),
                    [image(sprite=picture, raycast=True, preserveAspect=True), button(),
                     {"type": "GameJumpIcon", "fields": {"pkgname": pkg}}])
    more = node("MoreGame", rect((1, 1), (130, 130), (-130, -440)), [], [icon(*g) for g in games], active=False)
    shown = node("ShowOtherGame", rect((1, 1), (176, 210), (-130, -457)), [grow_in(delay=0.14)],
                 [node("Back", rect((0.5, 1), (176, 176), (0, -88)), [image("#FFFFFFF0"), shape("disc", 88, 6)]),
                  node("Holder", rect((0.5, 1), (120, 120), (0, -88)), [],
                       [icon("Icon", *games[0][1:])]),
                  node("Caption", rect((0.5, 0), (150, 52), (0, 26)), [image("#4A3B6B"), shape("rounded", 26, 0)],
                       [label("更多游戏", 28, "#FFFFFF")])])
    return [more, shown]


def stage():
    return node("Stage", rect((0.5, 0.285), (300, 118), (0, 0)), [image(sprite="stage.png"), grow_in(0.7, 0.4)])


def next_box():
    card = node("NextBox", rect((1, 0.477), (270, 330), (-170, 0)),
                [image("#FFFFFFEB"), shape("rounded", 36, 6), grow_in(delay=0.2)],
                [node("Title", rect((0.5, 1), (250, 60), (0, -42)), [text("升级解锁", 36, TEXT)]),
                 node("Glow", rect((0.5, 0.5), (200, 200), (0, -16)), [image("#FFD23F99", sprite="glow_ring.png")]),
                 node("Brick", rect((0.5, 0.5), (150, 150), (0, -16)), [image(preserveAspect=True)]),
                 node("Hint", rect((0.5, 0), (200, 44), (0, 30)), [image("#4A3B6B"), shape("rounded", 22, 0)],
                      [label("下一个砖块", 26, "#FFFFFF")])])
    return card


def unlock_panel():
    marks = []
    for i in range(3):
        x = (i - 1) * 64
        marks.append(node(f"Slot{i + 1}", rect((0.5, 0), (48, 48), (x, 124)),
                          [image("#4A3B6B33"), shape("disc", 24, 0)],
                          [node("Mark", stretch((-10, -10)), [image("#FF8A3D"), shape("disc", 19, 4, 0.75)],
                                active=False)]))
    panel = node("Panel", stretch(), [image("#FFFFFFEB"), shape("rounded", 36, 6), grow_in(delay=0.2)],
                 [node("Title", rect((0.5, 1), (270, 60), (0, -42)), [text("连胜得皮肤", 36, TEXT)]),
                  node("show", rect((0.5, 1), (140, 140), (0, -150)),
                       [image("#FFFFFF00", raycast=True), button()],
                       [node("Glow", stretch((40, 40)), [image("#FFD23F99", sprite="glow_ring.png")]),
                        node("Skin", rect((0.5, 0.5), (128, 128)), [image()])]),
                  *marks,
                  node("Count", rect((0.5, 0), (200, 50), (0, 180)), [text("0/3", 36, TEXT)]),
                  # A touch target taller than the pill it shows.
                  node("Video", rect((0.5, 0), (280, 140), (0, 62)), [image("#FFFFFF00", raycast=True), button()],
                       [pill_button("Pill", (0.5, 0.5), (236, 80), (0, 0), "直接领取", 32,
                                    extra_children=[video_mark(52, (36, 0))], clickable=False)])])
    # The caption sits right of the video mark.
    panel["children"][-1]["children"][0]["children"][-1]["transform"] = inset(62, 0, 10, 0)
    return node("UnlockSlot", rect((0, 0.469), (280, 420), (170, 0)),
                [{"type": "GetNewBox", "fields": {
                    "Obj": "UnlockSlot/Panel", "info": "UnlockSlot/Panel/show/Skin",
                    "jinDu": [f"UnlockSlot/Panel/Slot{i + 1}/Mark" for i in range(3)],
                    "jinDuText": "UnlockSlot/Panel/Count", "adBtn": "UnlockSlot/Panel/Video"}}],
                [dict(panel, active=False)])


PROPS = [("prop1Btn", "prop_delete.png", "消除", -340), ("prop2Btn", "prop_change.png", "更换", 0),
         ("prop3Btn", "prop_choose.png", "三选一", 340)]


def prop_cards():
    cards = []
    for i, (btn, icon, name, x) in enumerate(PROPS):
        # The whole card is the button: a large target, the "+3" pill shows what it does.
        cards.append(node(btn, rect((0.5, 0), (310, 180), (x, 140)),
                          [image("#FFFFFFEB", raycast=True), shape("rounded", 36, 6), button(),
                           grow_in(0.7, 0.35, 0.1 + 0.06 * i)],
                          [node("Icon", rect((0, 0.5), (120, 120), (82, 4)), [image(sprite=icon)]),
                           node("Badge", rect((0, 0.5), (64, 64), (130, 52)),
                                [image(GOLD), shape("disc", 32, 5, 0.7)],
                                [node("Count", stretch(), [text("0", 34, "#7A4A00")])]),
                           node("Name", rect((1, 0.5), (150, 50), (-82, 44)), [text(name, 34, TEXT)]),
                           pill_button("Watch", (1, 0.5), (150, 74), (-84, -30), "+3", 36,
                                       extra_children=[video_mark(48, (30, 0))], clickable=False)]))
        # Caption right of the mark.
        pill = cards[-1]["children"][-1]
        pill["children"][-1]["transform"] = inset(54, 0, 8, 0)
    return node("Props", stretch(), [], cards)


def start_button():
    return node("StartWrap", rect((0.5, 0), (620, 180), (0, 400)), [grow_in(0.6, 0.4, 0.15)],
                [node("Shadow", stretch((40, 40)), [image("#FFFFFF"), shadow(90)]),
                 node("StartBtn", stretch(), [image(ORANGE, raycast=True), shape("rounded", 90, 6), button(),
                                              pulse()],
                      [label("开始游戏", 64, "#FFFFFF", outline="#B4410E99")])])


def upgrade_fx():
    return node("UpgradeFx", rect((0, 1), (10, 10), (135, -135)), [],
                [node("Rays", rect((0.5, 0.5), (620, 620)),
                      [image("#FFD23F", sprite="light_ray.png"),
                       {"type": "DoScale", "fields": {"time": 0.6, "itsLocation": False,
                                                      "startValue": [0.2, 0.2, 1], "endValue": [1, 1, 1],
                                                      "curveType": 1, "tweenCurve": OUT_CUBIC}},
                       {"type": "DoRotation", "fields": {"time": 1.5, "endValue": [0, 0, 90]}}]),
                 node("Ring", rect((0.5, 0.5), (320, 320)),
                      [image("#FFFFFF", sprite="glow_ring.png"),
                       {"type": "DoScale", "fields": {"time": 0.7, "itsLocation": False,
                                                      "startValue": [0.3, 0.3, 1], "endValue": [1.4, 1.4, 1],
                                                      "curveType": 1, "tweenCurve": OUT_CUBIC}}]),
                 node("Text", rect((0.5, 0.5), (360, 80), (300, -20)),
                      [text("等级提升！", 52, "#FFFFFF", outline="#B4410E99"),
                       {"type": "DoScale", "fields": {"time": 0.4, "itsLocation": False,
                                                      "startValue": [0.3, 0.3, 1], "endValue": [1, 1, 1],
                                                      "curveType": 1, "tweenCurve": OUT_BACK}}])],
                active=False)


def coins():
    # Coins appear low in the middle and rise to this object's height before flying.
    return node("MoveGold", rect((0.5, 0.427), (520, 10), (0, 0)),
                [{"type": "MoveGold", "fields": {"curve": {"keys": [
                    {"time": 0, "value": 0, "inTangent": 0, "outTangent": 2.6},
                    {"time": 0.65, "value": 1.12, "inTangent": 0, "outTangent": 0},
                    {"time": 1, "value": 1, "inTangent": -0.4, "outTangent": 0}]}}}],
                [node("Coin", rect((0.5, 0.5), (92, 92), (0, -240)), [image(sprite="coin.png")], active=False)])


def hall():
    props_num = [f"Props/prop{i}Btn/Badge/Count" for i in (1, 2, 3)]
    fields = {
        "M_Buttons": ["StartWrap/StartBtn", "Props/prop1Btn", "Props/prop2Btn", "Props/prop3Btn",
                      "skin", "dial", "grade", "TopBar/grade", "buff", "UnlockSlot/Panel/show"],
        "grade": "TopBar/grade/Inner/Grade",
        "progress": "TopBar/Exp/Bar",
        "gold": "TopBar/GoldPill/Gold",
        "nextUnLockBrick": "NextBox/Brick",
        "propsNum": props_num,
        "countDownShow": "buff/CountDown",
        "propImage": "Fly/PropImage",
        "propIcon": [UI + "prop_delete.png", UI + "prop_change.png", UI + "prop_choose.png"],
        "moveTarget": [f"Props/prop{i}Btn/Icon" for i in (1, 2, 3)],
        "moveAnimCurve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": -0.8},
                                   {"time": 0.35, "value": -0.12, "inTangent": 0, "outTangent": 0},
                                   {"time": 1, "value": 1, "inTangent": 2.4, "outTangent": 0}]},
        "GetBox": "UnlockSlot",
        "showUpgrade": "UpgradeFx",
        "moveGold": "MoveGold",
        "moregame": "MoreGame",
        "showOtherGame": "ShowOtherGame",
        "nextBoxPanel": "NextBox",
    }
    children = [top_bar(), double_gold(), *side_buttons(), *cross_promotion(), stage(), next_box(),
                unlock_panel(), prop_cards(), start_button(), upgrade_fx(), coins(),
                node("Fly", stretch(), [], [node("PropImage", rect((0.5, 0.5), (44, 44), (0, 0)), [image()],
                                                 active=False)])]
    return node("UIHall", stretch(), [{"type": "UIHall", "fields": fields}, {"type": "CanvasGroup"}], children)


# ------------------------------------------------------------------------------- the award window

def award():
    panel = node("Panel", rect((0.5, 0.5), (920, 1100), (0, 60)),
                 [image("#FFFFFFF5"), shape("rounded", 48, 6), grow_in(0.6, 0.35)],
                 [node("Light", rect((0.5, 0.5), (940, 940), (0, 90)), [image("#FFD23FCC", sprite="light_ray.png")]),
                  node("Ribbon", rect((0.5, 1), (640, 150), (0, 10)), [image(ORANGE), shape("rounded", 75, 6)],
                       [node("Title", stretch(), [text("新皮肤", 72, "#FFFFFF", outline="#B4410E99")])]),
                  node("Congrats", rect((0.5, 1), (700, 60), (0, -150)), [text("恭喜获得", 44, TEXT)]),
                  node("Pedestal", rect((0.5, 0.5), (460, 180), (0, -135)), [image(sprite="stage.png")],
                       [node("Picture", rect((0.5, 0.5), (256, 256), (0, 240)), [image()])]),
                  pill_button("CloseBtn", (0.5, 0), (540, 150), (0, -10), "开心收下", 56,
                              components=[pulse(1.04, 0.9, 0.5)])])
    fields = {"M_CloseButton": "Panel/CloseBtn", "topType": "Panel/Ribbon/Title", "Info": "Panel/Pedestal/Picture",
              "taizi": "Panel/Pedestal", "guang": "Panel/Light"}
    return node("UIgetAward", stretch(),
                [image("#1E143CB3", raycast=True), {"type": "UIgetAward", "fields": fields}], [panel])


def write(name, header, tree):
    path = os.path.join(ROOT, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(header)
        json.dump(tree, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("UIHall.prefab",
          "// The hall, written by tools/prefabs/make_hall_prefabs.py: top bar with grade badge, experience bar and\n"
          "// gold, side buttons, the next box and the win-unlock panel beside the player's figure, the start\n"
          "// button low in the centre over the three prop cards.\n", hall())
    write("UIgetAward.prefab",
          "// The new-skin award window, written by tools/prefabs/make_hall_prefabs.py: the picture on a pedestal\n"
          "// under a turning light, a title ribbon and the close button.\n", award())
