#!/usr/bin/env python3
"""Writes the small windows of the pause, the settings and the quit question (UIPause.prefab,
UISettings.prefab, UIQuit.prefab) and the two buttons that open them, which the play HUD and
the hall put in at run time (PauseButton.prefab, SettingsButton.prefab), for the 1080 x 1920
reference canvas, with the hall's building blocks:

    python3 tools/prefabs/make_settings_prefabs.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_hall_prefabs import (ORANGE, TEXT, button, image, label, node, pill_button, rect, shadow, shape,  # noqa: E402
                               stretch, text, write)

VEIL = "#00000080"
PANEL = "#FFFFFF"  # opaque: the settings stand over the pause window
RIM_TEXT = "#B4410E99"
OFF_GREY = "#B9B4C7"
WIDTH = 860


def panel_shadow(size, pos):
    return node("PanelShadow", rect((0.5, 0.5), (size[0] + 48, size[1] + 48), (pos[0], pos[1] - 12)),
                [image("#FFFFFF"), shadow(60, 24)])


def title_strip(caption):
    """The panel's top strip with the window's title."""
    return node("Title", rect((0.5, 1), (WIDTH, 150), (0, -75)), [],
                [node("Strip", stretch(), [image("#FFE9DC"), shape("rounded", 36, 0)]),
                 node("Caption", stretch(), [text(caption, 72, TEXT)])])


def close_cross():
    return node("CloseBtn", rect((1, 1), (140, 140), (-60, -75)), [image("#FFFFFF00", raycast=True), button()],
                [node("Disc", rect((0.5, 0.5), (96, 96)), [image("#4A3B6B"), shape("disc", 48, 5, 0.7)],
                      [label("×", 68, "#FFFFFF")])])


def choice(name, caption, y, primary=False):
    """A full-width pill: orange for the primary choice, white with a rim for the others."""
    if primary:
        return pill_button(name, (0.5, 1), (WIDTH - 120, 150), (0, y), caption, 52)
    return node(name, rect((0.5, 1), (WIDTH - 120, 150), (0, y)),
                [image("#F4F0FA", raycast=True), shape("rounded", 75, 6), button()],
                [label(caption, 52, TEXT)])


def small_window(name, component, height, children):
    """A white panel centred on a dark veil over the whole screen."""
    size, pos = (WIDTH, height), (0, 40)
    panel = node("Panel", rect((0.5, 0.5), size, pos), [image(PANEL), shape("rounded", 36, 6)], children)
    return node(name, stretch(), [image(VEIL, raycast=True), component], [panel_shadow(size, pos), panel])


def pause():
    children = [title_strip("游戏已暂停"), close_cross(),
                node("Note", rect((0.5, 1), (WIDTH - 120, 60), (0, -200)), [text("时间已停止", 40, "#8A7FA3")]),
                choice("SettingsBtn", "设置", -330),
                choice("LeaveBtn", "返回大厅", -500),
                node("LeaveNote", rect((0.5, 1), (WIDTH - 120, 50), (0, -600)),
                     [text("离开本局算作失败", 34, "#FF3B4E")]),
                choice("ResumeBtn", "继续", -720, primary=True)]
    fields = {"M_CloseButton": "Panel/CloseBtn", "M_Buttons": ["Panel/ResumeBtn", "Panel/SettingsBtn", "Panel/LeaveBtn"]}
    return small_window("UIPause", {"type": "UIPause", "fields": fields}, 880, children)


def switch_row(name, word, y):
    """A toggle: the word on the left, a sliding pill on the right (orange on, grey off)."""
    track = node("Track", rect((1, 0.5), (200, 96), (-140, 0)), [image(ORANGE), shape("rounded", 48, 0)],
                 [node("State", rect((0.5, 0.5), (100, 96), (-42, 0)), [text("开", 38, "#FFFFFF")]),
                  node("Knob", rect((0.5, 0.5), (80, 80), (50, 0)),
                       [image("#FFFFFF"), shape("disc", 40, 3, 0.85)])])
    return node(name, rect((0.5, 1), (WIDTH - 120, 150), (0, y)),
                [image("#FFFFFF00", raycast=True), button()],
                [node("Word", rect((0, 0.5), (400, 100), (220, 0)), [text(word, 52, TEXT, align=3)]),
                 track,
                 node("Line", rect((0.5, 0), (WIDTH - 120, 3), (0, 0)), [image("#EDE8F4")])])


def settings():
    children = [title_strip("设置"), close_cross(),
                switch_row("SoundSwitch", "音效", -250),
                switch_row("MusicSwitch", "音乐", -410),
                switch_row("ShakeSwitch", "振动", -570),
                choice("DoneBtn", "完成", -770, primary=True)]
    fields = {"M_CloseButton": "Panel/CloseBtn", "M_Buttons": [
        "Panel/SoundSwitch", "Panel/MusicSwitch", "Panel/ShakeSwitch", "Panel/DoneBtn"]}
    return small_window("UISettings", {"type": "UISettings", "fields": fields}, 920, children)


def quit_question():
    children = [title_strip("退出游戏?"), close_cross(),
                node("Note", rect((0.5, 1), (WIDTH - 120, 60), (0, -210)), [text("进度已自动保存", 40, "#8A7FA3")]),
                choice("CancelBtn", "取消", -340),
                choice("OkBtn", "确定", -510, primary=True)]
    fields = {"M_CloseButton": "Panel/CloseBtn", "M_Buttons": ["Panel/OkBtn", "Panel/CancelBtn"]}
    return small_window("UIQuit", {"type": "UIQuit", "fields": fields}, 680, children)


def pause_button():
    """The match's pause button: two bars on a white disc, "暂停" on a pill under it."""
    bars = [node(f"Bar{i}", rect((0.5, 0.5), (20, 56), (x, 0)), [image(TEXT), shape("rounded", 10, 0)])
            for i, x in ((1, -16), (2, 16))]
    return node("PauseBtn", rect((1, 1), (150, 150), (-110, -470)),
                [image("#FFFFFFF0", raycast=True), shape("disc", 75, 6), button()],
                [node("Icon", rect((0.5, 0.5), (80, 80), (0, 14)), [], bars),
                 node("Caption", rect((0.5, 0), (112, 46), (0, 2)), [image(ORANGE), shape("rounded", 23, 4)],
                      [label("暂停", 30, "#FFFFFF", outline=RIM_TEXT)])])


def settings_button():
    """The hall's settings button: a gear drawn from shapes, "设置" on a pill under it."""
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        t = node(f"Tooth{k}", rect((0.5, 0.5), (26, 30), (round(40 * math.sin(a), 1), round(40 * math.cos(a), 1))),
                 [image(TEXT), shape("rounded", 6, 0)])
        t["transform"]["localRotation"] = [0, 0, -k * 45]
        teeth.append(t)
    gear = node("Icon", rect((0.5, 0.5), (120, 120), (0, 8)), [],
                [*teeth, node("Body", rect((0.5, 0.5), (84, 84)), [image(TEXT), shape("disc", 42, 0)]),
                 node("Hole", rect((0.5, 0.5), (34, 34)), [image("#FFFFFF"), shape("disc", 17, 0)])])
    return node("SettingsBtn", rect((0, 1), (176, 176), (130, -860)),
                [image("#FFFFFFF0", raycast=True), shape("disc", 88, 6), button()],
                [gear, node("Caption", rect((0.5, 0), (132, 52), (0, 4)), [image(ORANGE), shape("rounded", 26, 4)],
                            [label("设置", 32, "#FFFFFF", outline=RIM_TEXT)])])


if __name__ == "__main__":
    write("UIPause.prefab",
          "// The pause window, written by tools/prefabs/make_settings_prefabs.py: 继续, 设置 and 返回大厅\n"
          "// (a loss) on a white panel over a dark veil.\n", pause())
    write("UISettings.prefab",
          "// The settings window, written by tools/prefabs/make_settings_prefabs.py: the sound, music and\n"
          "// vibration switches.\n", settings())
    write("UIQuit.prefab",
          "// The quit question, written by tools/prefabs/make_settings_prefabs.py: 确定 leaves the game.\n",
          quit_question())
    write("PauseButton.prefab",
          "// The play HUD's pause button, written by tools/prefabs/make_settings_prefabs.py; the HUD puts it\n"
          "// in when it wakes.\n", pause_button())
    write("SettingsButton.prefab",
          "// The hall's settings button, written by tools/prefabs/make_settings_prefabs.py; the hall puts it\n"
          "// in when it wakes.\n", settings_button())
