#!/usr/bin/env python3
"""Draws the pictures of the lobby to the art style sheet: the lobby store (received challenges,
the waiting screen, the online-users list) and the few pictures of the root store they use (the
challenge button and its badge, the one-on-one notice icon, the achievement icons of the notice
line). The match bar's pictures are the profile's, from the community's script.

Writes SVGs under art/lobbycontent/ and art/permcontent/. Run from the repository top:
    python3 tools/artgen/lobbyart.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from resultart import (BRICK, BRICK_D, GOLD, GOLD_D, INK, OLIVE, OLIVE_D, OLIVE_L, PAPER, PAPER_LIGHT,  # noqa: E402
                       SAND, SAND_D, SAND_L, STEEL, STEEL_D, WARN, circle_pts, close_button, coin, hatch, line,
                       panel, pen, profile_pic, round_button, rounded, shadow, shape, sketch_top, star_pts, svg,
                       write)

STEEL_L = "#B4C0CA"


def plate(w, h, fill, dark, light=PAPER_LIGHT, r=14):
    """A button plate without lettering (the game writes the label)."""
    body = shadow(w / 2 + 3, h - 4, w / 2 - 12, 4)
    body += shape(rounded(4, 4, w - 10, h - 12, r), fill, 3)
    body += line([(16, 10), (w / 2, 9), (w - 20, 11)], light, 2.5, 0.8)
    body += line([(14, h - 14), (w - 16, h - 14)], dark, 2.2)
    return body


def plate_svg(w, h, fill, dark, light=PAPER_LIGHT, r=14):
    return svg(w, h, plate(w, h, fill, dark, light, r))


def tab(w, h, active, glyph=None):
    """A tab: rounded at the top, open at the bottom where it meets the panel."""
    fill, dark = (PAPER_LIGHT, SAND_D) if active else (SAND_L, SAND_D)
    r = 16
    pts = [(4, h - 2), (4, 4 + r)]
    pts += [(4 + r - r * math.cos(math.radians(a)), 4 + r - r * math.sin(math.radians(a))) for a in range(15, 90, 15)]
    pts += [(w - 4 - r + r * math.cos(math.radians(a)), 4 + r - r * math.sin(math.radians(a))) for a in range(90, 0, -15)]
    pts += [(w - 4, 4 + r), (w - 4, h - 2)]
    body = shape(pts, fill, 3 if active else 2.5)
    body += line([(18, 11), (w / 2, 10), (w - 22, 12)], PAPER_LIGHT if not active else SAND_L, 2.5, 0.8)
    if not active:
        body += hatch(w - 60, h - 18, w - 14, h - 10, 6, 6)
    if glyph:
        body += glyph(active)
    return svg(w, h, body)


def friends_glyph(x, y, s, active):
    fill = OLIVE if active else STEEL
    body = shape(circle_pts(x - s * 0.35, y - s * 0.25, s * 0.28, 12), fill, 2)
    body += shape([(x - s * 0.85, y + s * 0.6), (x - s * 0.7, y + s * 0.1), (x, y + s * 0.1), (x + s * 0.15, y + s * 0.6)], fill, 2)
    body += shape(circle_pts(x + s * 0.4, y - s * 0.35, s * 0.24, 12), fill, 2)
    body += shape([(x + s * 0.05, y + s * 0.45), (x + s * 0.15, y), (x + s * 0.7, y), (x + s * 0.85, y + s * 0.45)], fill, 2)
    return body


def check_glyph(c, cy):
    s = c * 0.4
    return pen([(c - s, cy), (c - s * 0.25, cy + s * 0.75), (c + s, cy - s * 0.7)])


def cross_glyph(c, cy):
    s = c * 0.33
    return pen([(c - s, cy - s), (c + s, cy + s)]) + pen([(c + s, cy - s), (c - s, cy + s)])


def refresh_glyph(c, cy):
    r = c * 0.42
    arc = [(c + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in range(-40, 260, 25)]
    tip = arc[-1]
    return pen(arc) + pen([(tip[0] - 10, tip[1] + 2), tip, (tip[0] + 2, tip[1] - 11)])


def bell_glyph(c, cy):
    s = c * 0.42
    body = pen([(c - s, cy + s * 0.6), (c - s * 0.7, cy - s * 0.3), (c, cy - s), (c + s * 0.7, cy - s * 0.3),
                (c + s, cy + s * 0.6)], closed=True)
    body += pen([(c - s * 0.2, cy + s * 0.95), (c + s * 0.2, cy + s * 0.95)])
    return body


def envelope(w, h):
    """The share-message symbol: a letter with a pen line."""
    body = shadow(w / 2 + 3, h - 4, w / 2 - 8, 3)
    body += shape(rounded(4, 6, w - 10, h - 16, 5), PAPER_LIGHT, 3)
    body += line([(6, 9), (w / 2, h / 2), (w - 8, 9)], INK, 2.5)
    body += line([(8, h - 14), (w / 2 - 6, h / 2 + 2)], INK, 1.8, 0.7)
    body += line([(w - 10, h - 14), (w / 2 + 6, h / 2 + 2)], INK, 1.8, 0.7)
    return svg(w, h, body)


def trophy(size, plate_fill=None):
    c = size / 2
    body = shadow(c + 3, size - 5, c - 12, 4)
    if plate_fill:
        body += shape(circle_pts(c, c - 2, c - 5, 18), plate_fill, 3)
    s = size / 64
    body += shape([(c - 14 * s, 14 * s), (c + 14 * s, 14 * s), (c + 11 * s, 34 * s), (c - 11 * s, 34 * s)], GOLD, 3)
    body += line([(c - 14 * s, 18 * s), (c - 22 * s, 20 * s), (c - 14 * s, 30 * s)], INK, 2.5)
    body += line([(c + 14 * s, 18 * s), (c + 22 * s, 20 * s), (c + 14 * s, 30 * s)], INK, 2.5)
    body += shape([(c - 4 * s, 34 * s), (c + 4 * s, 34 * s), (c + 6 * s, 44 * s), (c - 6 * s, 44 * s)], GOLD_D, 2.5)
    body += shape(rounded(c - 13 * s, 44 * s, 26 * s, 7 * s, 3), SAND_D, 2.5)
    body += line([(c - 8 * s, 18 * s), (c - 4 * s, 16 * s)], PAPER_LIGHT, 2.2, 0.85)
    return svg(size, size, body)


def duel_icon(size):
    """One on one: two crossed barrels on a round brick plate."""
    c = size / 2
    body = shadow(c + 3, size - 5, c - 10, 4)
    body += shape(circle_pts(c, c - 2, c - 5, 18), BRICK, 3)
    body += line([(c - c * 0.4, c - c * 0.65), (c - c * 0.05, c - c * 0.85)], PAPER_LIGHT, 2.2, 0.8)
    s = c * 0.45
    for sx in (-1, 1):
        body += shape([(c - sx * s, c - 2 - s - 4), (c - sx * s + sx * 7, c - 2 - s + 3), (c + sx * s + sx * 3, c - 2 + s + 6),
                       (c + sx * s - sx * 4, c - 2 + s + 7)], STEEL, 2.5)
    body += shape(circle_pts(c, c - 2, c * 0.2, 10), STEEL_D, 2.5)
    return svg(size, size, body)


def badge(size):
    c = size / 2
    body = shape(circle_pts(c, c, c - 3, 16), WARN, 3, INK, 0.6)
    body += line([(c - c * 0.5, c - c * 0.45), (c - c * 0.1, c - c * 0.68)], PAPER_LIGHT, 2, 0.75)
    return svg(size, size, body)


def timer_fill(w, h):
    body = '<rect x="0" y="1" width="%d" height="%d" rx="4" fill="%s" stroke="%s" stroke-width="1.5"/>' % (w, h - 2, WARN, BRICK_D)
    body += line([(4, 3.5), (w - 4, 3.5)], "#D9584A", 2, 0.9, 0.3)
    return svg(w, h, body)


def timer_glow(w, h):
    c = w / 2
    return svg(w, h, '<defs><radialGradient id="rg"><stop offset="0" stop-color="#FFE2C0" stop-opacity="0.95"/>'
               '<stop offset="0.5" stop-color="%s" stop-opacity="0.6"/><stop offset="1" stop-color="%s" stop-opacity="0"/>'
               '</radialGradient></defs><ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="url(#rg)"/>'
               % (WARN, WARN, c, h / 2, c, h / 2))


def challenge_row(w, h):
    """The row of a received challenge: a card with a groove for the answer bar at its foot."""
    body = shadow(w / 2 + 3, h - 20, w / 2 - 14, 6)
    body += shape(rounded(3, 3, w - 8, h - 20, 16), PAPER, 3)
    body += sketch_top(8, 5, w - 16)
    body += line([(164, 16), (164, h - 34)], SAND_D, 2.2)
    body += hatch(w - 120, h - 36, w - 20, h - 28)
    # The groove the red bar fills, from x 6 at y 134.
    body += '<rect x="6" y="%d" width="%d" height="12" rx="4" fill="%s" stroke="%s" stroke-width="2"/>' % (h - 16, w - 12, SAND_L, INK)
    return svg(w, h, body)


def callout_bg(w, h):
    body = shape(rounded(4, 4, w - 10, h - 10, 26, 5), PAPER, 3)
    body += shape(rounded(16, 16, w - 34, h - 34, 18, 5), PAPER_LIGHT, 2, SAND_D)
    body += sketch_top(10, 6, w - 20)
    body += hatch(w - 100, h - 34, w - 24, h - 26)
    return svg(w, h, body)


def stat_card(w, h):
    body = shape(rounded(3, 3, w - 8, h - 8, 12), SAND_L, 2.5)
    body += shape(rounded(12, 10, w - 26, h - 22, 8), PAPER_LIGHT, 2, SAND_D)
    body += line([(220, 18), (220, h - 18)], SAND_D, 2)
    return svg(w, h, body)


# --- the ten achievement icons of the notice line (the achievements list uses them too)

def ach_frame(size, fill, dark):
    c = size / 2
    body = shadow(c + 3, size - 5, c - 10, 4)
    body += shape(circle_pts(c, c - 2, c - 5, 18), fill, 3)
    body += shape(circle_pts(c, c - 2, c - 13, 18), PAPER_LIGHT, 2, dark)
    return body


def ach_icon(kind, size=64):
    c = size / 2
    cy = c - 2
    if kind == "trophies":
        body = ach_frame(size, SAND, SAND_D)
        body += shape([(c - 12, 18), (c + 12, 18), (c + 9, 34), (c - 9, 34)], GOLD, 2.5)
        body += shape(rounded(c - 10, 38, 20, 6, 2), SAND_D, 2)
        body += line([(c - 4, 34), (c - 4, 38)], INK, 2) + line([(c + 4, 34), (c + 4, 38)], INK, 2)
    elif kind == "first":
        body = ach_frame(size, BRICK, BRICK_D)
        body += pen([(c - 3, cy - 10), (c + 3, cy - 14), (c + 3, cy + 12)])
        body += pen([(c - 7, cy + 12), (c + 11, cy + 12)])
    elif kind == "invite":
        body = ach_frame(size, OLIVE, OLIVE_D)
        body += friends_glyph(c - 2, cy + 2, 20, True)
        body += pen([(c + 13, cy - 10), (c + 13, cy)]) + pen([(c + 8, cy - 5), (c + 18, cy - 5)])
    elif kind == "streak":
        body = ach_frame(size, GOLD, GOLD_D)
        for i, dx in enumerate((-12, 0, 12)):
            body += shape(star_pts(c + dx, cy + (4 if i != 1 else -3), 6.5), GOLD if i != 1 else WARN, 1.8)
    elif kind == "challenger":
        body = ach_frame(size, STEEL, STEEL_D)
        s = 12
        body += line([(c - s, cy - s), (c + s, cy + s)], INK, 4) + line([(c + s, cy - s), (c - s, cy + s)], INK, 4)
        body += shape(circle_pts(c, cy, 5, 10), GOLD, 2)
    elif kind == "boast":
        body = ach_frame(size, "#5A74B8", INK)
        body += pen([(c + 4, cy - 14), (c - 2, cy - 14), (c - 4, cy - 10), (c - 4, cy + 14)])
        body += pen([(c - 10, cy - 2), (c + 4, cy - 2)])
    elif kind == "shout":
        body = ach_frame(size, "#6FA8D8", STEEL_D)
        body += shape([(c - 14, cy - 4), (c - 4, cy - 4), (c + 10, cy - 14), (c + 10, cy + 12), (c - 4, cy + 4), (c - 14, cy + 4)], PAPER_LIGHT, 2.2)
        body += line([(c + 15, cy - 6), (c + 18, cy - 8)], INK, 2) + line([(c + 15, cy + 4), (c + 18, cy + 6)], INK, 2)
    elif kind == "ratio":
        body = ach_frame(size, OLIVE_L, OLIVE_D)
        body += pen([(c - 12, cy + 12), (c + 12, cy - 12)])
        body += shape(circle_pts(c - 10, cy - 8, 4, 8), INK, 1) + shape(circle_pts(c + 10, cy + 8, 4, 8), INK, 1)
    elif kind == "coins":
        body = ach_frame(size, SAND, SAND_D)
        for dx, dy in ((-7, 6), (7, 6), (0, -6)):
            body += shape(circle_pts(c + dx, cy + dy, 8, 12), GOLD, 2)
            body += line([(c + dx - 3, cy + dy - 3), (c + dx, cy + dy - 5)], PAPER_LIGHT, 1.6, 0.85)
    else:  # kills
        body = ach_frame(size, BRICK_D, INK)
        body += shape(circle_pts(c, cy - 3, 11, 12), PAPER, 2.5)
        body += shape(rounded(c - 7, cy + 4, 14, 9, 2), PAPER, 2.5)
        body += shape(circle_pts(c - 4.5, cy - 3, 3, 8), INK, 1) + shape(circle_pts(c + 4.5, cy - 3, 3, 8), INK, 1)
    return svg(size, size, body)


ACHIEVEMENT_ICONS = [
    ("MaxTrophySnatcher", "trophies"), ("1stWinOfMultiplayerMode", "first"), ("Invite5Friends", "invite"),
    ("FiveConsecutiveWinsInMultiplayer", "streak"), ("Accept10 ChallengesRequestToPlay", "challenger"),
    ("ScoreShareItOnFbPage", "boast"), ("ScoreShareOnTwitter", "shout"), ("KillDeathRatio", "ratio"),
    ("MaxCoinsCollector", "coins"), ("Maxkills", "kills"),
]


def main():
    lc = "art/lobbycontent"
    pc = "art/permcontent"
    # Received challenges.
    write(f"{lc}/ListBox.svg", challenge_row(800, 150))
    write(f"{lc}/Profile_pic.svg", profile_pic(80))
    write(f"{lc}/CoinMode.svg", coin(64))
    write(f"{lc}/TrophyMode.svg", trophy(64, SAND_L))
    write(f"{lc}/Accept_btn.svg", round_button(80, OLIVE, OLIVE_L, OLIVE_D, check_glyph))
    write(f"{lc}/Decline_btn.svg", round_button(80, BRICK, "#D07A62", BRICK_D, cross_glyph))
    write(f"{lc}/anims/Notification_Timer/FillRed.svg", timer_fill(788, 12))
    write(f"{lc}/anims/Notification_Timer/RedbarEdge_Glow.svg", timer_glow(16, 14))
    write(f"{lc}/Bg_3.svg", callout_bg(870, 500))
    # The waiting screen.
    write(f"{lc}/Popup_Bg.svg", panel(640, 360))
    write(f"{lc}/YesNoOK_btn.svg", plate_svg(106, 60, OLIVE_L, OLIVE_D))
    # The online-users list.
    write(f"{lc}/Bg.svg", panel(700, 520))
    write(f"{lc}/Online_Active_btn.svg", tab(210, 64, True))
    write(f"{lc}/Online_Inactive_btn.svg", tab(210, 64, False))
    write(f"{lc}/FbFriends_Active_btn.svg", tab(210, 64, True, lambda a: friends_glyph(36, 34, 20, a)))
    write(f"{lc}/FbFriends_Inactive_btn.svg", tab(210, 64, False, lambda a: friends_glyph(36, 34, 20, a)))
    write(f"{lc}/Close_btn.svg", close_button(64))
    write(f"{lc}/MessageIcon.svg", envelope(60, 48))
    write(f"{lc}/Mode_Bg.svg", svg(96, 110, shape(rounded(4, 4, 88, 100, 18), SAND, 3)
                                  + shape(rounded(14, 14, 68, 80, 12), SAND_L, 2, SAND_D) + sketch_top(8, 6, 80)))
    write(f"{lc}/SidePopup_Bg.svg", svg(700, 80, shape(rounded(4, 4, 690, 70, 20), SAND_L, 3)
                                        + sketch_top(10, 6, 680) + hatch(600, 50, 680, 58)))
    write(f"{lc}/Loading_icon.svg", round_button(60, STEEL, STEEL_L, STEEL_D, refresh_glyph))
    write(f"{lc}/Fb_btn.svg", plate_svg(220, 58, "#9DB1E2", "#5A74B8"))
    write(f"{lc}/PlayWithMe_btn.svg", plate_svg(176, 54, OLIVE_L, OLIVE_D))
    write(f"{lc}/OpponentList_Bg.svg", svg(620, 92, shadow(313, 84, 296, 5) + shape(rounded(3, 3, 612, 80, 14), PAPER, 2.5)
                                           + sketch_top(8, 5, 600) + hatch(560, 62, 600, 70, 6, 6)))
    write(f"{lc}/ProfilePic.svg", profile_pic(66))
    write(f"{lc}/Opp_stats/Stats_btn_01.svg", plate_svg(96, 46, SAND, SAND_D, r=12))
    write(f"{lc}/Opp_stats/Stats_Bg.svg", stat_card(600, 112))
    # Root store: the challenge button and its badge, the one-on-one notice icon and the achievement
    # icons.
    write(f"{pc}/Notification_btn.svg", round_button(76, SAND, SAND_L, SAND_D, bell_glyph))
    write(f"{pc}/Notification_Mark.svg", badge(40))
    write(f"{pc}/one on one/OneOnOne_Icon_Notification.svg", duel_icon(64))
    for name, kind in ACHIEVEMENT_ICONS:
        write(f"{pc}/Achievements/icons/{name}.svg", ach_icon(kind))


if __name__ == "__main__":
    main()
