#!/usr/bin/env python3
"""Writes the windows of a party on one phone and of the replay, for the 1080 x 1920 reference canvas,
with the small windows' building blocks:

    python3 tools/prefabs/make_party_prefabs.py

UIParty.prefab       the setup: 2, 3 or 4 people, bots in the empty seats, start
PartyButton.prefab   the hall's round button that opens it
UIPartyOver.prefab   the party's result: the winner, everyone's place, again / replay / hall
UIReplay.prefab      the bar that stands in for the HUD while a match plays again
ReplayButton.prefab  the hall's pill that offers the last match again
ResultReplayButton.prefab  the result window's 回放
TurnBanner.prefab    the HUD's banner while a person's turn waits for "准备好了"
SeatName.prefab      a person's name over the seat, in the seat's colour
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_hall_prefabs import (ORANGE, TEXT, button, image, label, node, pill_button, rect, shape,  # noqa: E402
                               stretch, text, write)
from make_settings_prefabs import WIDTH, choice, close_cross, small_window, switch_row, title_strip  # noqa: E402

RIM_TEXT = "#B4410E99"
SEATS = ["#FF6B5A", "#3FA9F5", "#4CC36A", "#FFC531"]
MUTED = "#8A7FA3"


def count_pill(people, x):
    """One of the three people choices; the window colours the chosen one orange."""
    return node(f"People{people}", rect((0.5, 1), (230, 150), (x, -330)),
                [image("#F4F0FA", raycast=True), shape("rounded", 75, 6), button()],
                [label(f"{people}人", 56, TEXT)])


def party_window():
    children = [title_strip("好友同玩"), close_cross(),
                node("Note", rect((0.5, 1), (WIDTH - 120, 60), (0, -200)),
                     [text("几个人一起玩? 轮到谁就把手机交给谁", 38, MUTED)]),
                count_pill(2, -250), count_pill(3, 0), count_pill(4, 250),
                switch_row("BotsSwitch", "电脑补位", -500),
                node("BotsNote", rect((0.5, 1), (WIDTH - 120, 50), (0, -600)),
                     [text("空座位由电脑补上", 34, MUTED)]),
                choice("GoBtn", "开始", -740, primary=True)]
    fields = {"M_CloseButton": "Panel/CloseBtn",
              "M_Buttons": ["Panel/People2", "Panel/People3", "Panel/People4", "Panel/BotsSwitch", "Panel/GoBtn"]}
    return small_window("UIParty", {"type": "UIParty", "fields": fields}, 900, children)


def party_button():
    """The hall's party button: two small figures on a white disc, "好友同玩" on a pill under it."""
    heads = [node(f"Friend{i}", rect((0.5, 0.5), (52, 52), (x, 12)), [image(c), shape("disc", 26, 4, 0.75)])
             for i, (x, c) in enumerate(((-24, SEATS[0]), (24, SEATS[1])))]
    bodies = [node(f"Body{i}", rect((0.5, 0.5), (60, 34), (x, -30)), [image(c), shape("rounded", 17, 4, 0.75)])
              for i, (x, c) in enumerate(((-24, SEATS[0]), (24, SEATS[1])))]
    # Low in the right column, between the next box's panel and the start button.
    return node("PartyBtn", rect((1, 1), (176, 176), (-130, -1260)),
                [image("#FFFFFFF0", raycast=True), shape("disc", 88, 6), button()],
                [node("Icon", rect((0.5, 0.5), (120, 120), (0, 12)), [], [*bodies, *heads]),
                 node("Caption", rect((0.5, 0), (160, 52), (0, 4)), [image(ORANGE), shape("rounded", 26, 4)],
                      [label("好友同玩", 30, "#FFFFFF", outline=RIM_TEXT)])])


def place_row(i):
    """One line of the places: the medal number, the name in its seat colour."""
    y = -250 - i * 110
    return node(f"Place{i + 1}", rect((0.5, 1), (WIDTH - 160, 96), (0, y)),
                [image("#F4F0FA"), shape("rounded", 48, 0)],
                [node("Medal", rect((0, 0.5), (76, 76), (60, 0)), [image("#FFD23F"), shape("disc", 38, 5, 0.7)],
                      [label(str(i + 1), 40, "#7A4A00")]),
                 node("Swatch", rect((0, 0.5), (44, 44), (140, 0)), [image(SEATS[i]), shape("disc", 22, 4, 0.75)]),
                 node("Name", rect((0, 0.5), (420, 80), (380, 0)), [text("玩家1", 46, TEXT, align=3)])])


def party_result():
    children = [title_strip("玩家1 获胜"), *[place_row(i) for i in range(4)],
                choice("ReplayBtn", "回放", -760),
                choice("BackBtn", "返回大厅", -930),
                choice("AgainBtn", "再来一局", -1100, primary=True)]
    fields = {"M_Buttons": ["Panel/ReplayBtn", "Panel/BackBtn", "Panel/AgainBtn"]}
    return small_window("UIPartyOver", {"type": "UIPartyOver", "fields": fields}, 1200, children)


def replay_bar():
    """A white strip under the seats' band: what plays, the speed, the way out."""
    bar = node("Bar", rect((0.5, 1), (1000, 150), (0, -110)),
               [image("#FFFFFFEB"), shape("rounded", 60, 6)],
               [node("Dot", rect((0, 0.5), (40, 40), (60, 0)), [image("#FF3B4E"), shape("disc", 20, 0)]),
                node("Caption", rect((0, 0.5), (300, 100), (250, 0)), [text("回放中", 48, TEXT, align=3)]),
                pill_button("SpeedBtn", (0.5, 0.5), (170, 110), (90, 0), "2×", 48, color="#8A7FA3"),
                pill_button("ExitBtn", (1, 0.5), (280, 110), (-165, 0), "退出回放", 44)])
    ended = node("Ended", rect((0.5, 1), (640, 110), (0, -250)), [image("#000000B3"), shape("rounded", 55, 0)],
                 [label("回放结束", 46, "#FFFFFF")], active=False)
    fields = {"M_Buttons": ["Bar/SpeedBtn", "Bar/ExitBtn"]}
    return node("UIReplay", stretch(), [{"type": "UIReplay", "fields": fields}], [bar, ended])


def replay_button(anchor, pos, caption):
    """The hall's: low on the left, across from the party button; the result's: at its foot."""
    return pill_button("ReplayBtn", anchor, (320, 110), pos, caption, 40, color="#8A7FA3")


def turn_banner():
    """Stays while the turn waits: who is next, and the button that hands it over."""
    return node("TurnBanner", rect((0.5, 0.5), (860, 420), (0, -80)),
                [image("#FFFFFFF2", raycast=True), shape("rounded", 36, 6)],
                [node("Who", rect((0.5, 1), (780, 110), (0, -90)), [text("轮到玩家1", 72, SEATS[0],
                                                                            outline="#FFFFFF")]),
                 node("Note", rect((0.5, 1), (780, 60), (0, -180)), [text("把手机交给TA, 准备好了就点下面", 36, MUTED)]),
                 pill_button("ReadyBtn", (0.5, 0), (560, 150), (0, 40), "准备好了", 56)])


def seat_name():
    return node("SeatName", rect((0.5, 0.5), (200, 64), (0, 0)), [image("#FFFFFFE6"), shape("rounded", 32, 5)],
                [label("玩家1", 36, SEATS[0])])


if __name__ == "__main__":
    head = "written by tools/prefabs/make_party_prefabs.py"
    write("UIParty.prefab", f"// The party setup window, {head}: 2人, 3人 or 4人, 电脑补位, 开始.\n", party_window())
    write("PartyButton.prefab", f"// The hall's 好友同玩 button, {head}; the hall puts it in when it wakes.\n",
          party_button())
    write("UIPartyOver.prefab", f"// The party's result, {head}: the winner and the places of all.\n",
          party_result())
    write("UIReplay.prefab", f"// The bar over a replay, {head}: 2× and 退出回放.\n", replay_bar())
    write("ReplayButton.prefab", f"// The hall's 上一局回放, {head}; the hall puts it in.\n",
          replay_button((0, 1), (190, -1290), "上一局回放"))
    write("ResultReplayButton.prefab", f"// The result's 回放, {head}; the result window puts it in.\n",
          replay_button((0.5, 0), (0, 150), "回放"))
    write("TurnBanner.prefab", f"// A party's turn waiting for 准备好了, {head}; the HUD puts it in.\n", turn_banner())
    write("SeatName.prefab", f"// A person's name over the seat, {head}; the HUD copies it per person.\n", seat_name())
