#!/usr/bin/env python3
"""Draws the match-type chooser's pictures to the art style sheet: the title bar, the card and,
per match type, a round icon and a small preview of the battlefield.

Writes art/permcontent/Select match type/... and art/permcontent/one on one/... (the names of the
match types' pictures in assets/data/MatchData.xml). Run from the repository top:
    python3 tools/artgen/chooserart.py
"""
import math
import os

from sketch import *  # noqa: F401,F403

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art", "permcontent")

PREVIEW_W, PREVIEW_H = 280, 150
ICON = 90


def write(name, text):
    write_svg(ROOT, name, text)


def title_bar():
    w, h = 632, 110
    seed(3)
    body = shadow(w / 2 + 4, h - 8, w / 2 - 40, 8)
    fold = 34
    body += shape([(0, fold), (54, fold), (54, h - 14), (0, h - 14), (20, (fold + h - 14) / 2)], BRICK_D, 3)
    body += shape([(w, fold), (w - 54, fold), (w - 54, h - 14), (w, h - 14), (w - 20, (fold + h - 14) / 2)], BRICK_D, 3)
    body += shape([(30, 0), (w - 30, 0), (w - 30, h - 22), (30, h - 22)], BRICK, 3)
    body += line([(40, 8), (w - 40, 8)], PAPER_LIGHT, 2.5, 0.75)
    body += shape(rounded(96, 24, w - 192, h - 54, 12), PAPER_LIGHT, 2.5)
    body += sketch_top(100, 26, w - 200)
    body += hatch(w - 170, h - 40, w - 104, h - 32)
    return svg(w, h, body)


def info_box():
    w, h = 336, 420
    seed(5)
    body = shadow(w / 2 + 4, h - 8, w / 2 - 14, 10)
    body += shape(rounded(4, 4, w - 8, h - 16, 22, 5), PAPER, 3)
    body += shape(rounded(16, 26, w - 34, 170, 12, 4), SAND_L, 2.2, SAND_D)
    # The description's box runs from 33 to 323 (the card's -135 to 155): the panel holds it.
    body += shape(rounded(14, 210, w - 24, h - 236, 14, 4), PAPER_LIGHT, 2, SAND_D)
    body += sketch_top(8, 6, w - 16)
    body += hatch(w - 86, h - 36, w - 26, h - 26)
    return svg(w, h, body)


def icon(fill, light, dark, glyph):
    c = ICON / 2
    r = c - 7
    seed(int(len(fill) * 7 + ord(fill[1])))
    body = shadow(c + 3, c + r - 1, r * 0.85, 6)
    body += shape(circle_pts(c, c - 2, r, 22), fill, 3)
    body += shape(circle_pts(c, c - 2, r - 8, 22), light, 2, dark)
    body += line([(c - r * 0.6, c - r * 0.45), (c - r * 0.2, c - r * 0.78), (c + r * 0.25, c - r * 0.78)], PAPER_LIGHT,
                 2.5, 0.85)
    body += glyph(c, c - 2, r - 8)
    return svg(ICON, ICON, body)


def g_target(c, cy, r):
    return (circle(c, cy, r * 0.75, PAPER_LIGHT, INK, 2.5) + circle(c, cy, r * 0.48, BRICK, INK, 2.2) +
            circle(c, cy, r * 0.2, PAPER_LIGHT, INK, 2) + line([(c - r, cy), (c + r, cy)], INK, 2) +
            line([(c, cy - r), (c, cy + r)], INK, 2))


def g_eye(c, cy, r):
    return (shape([(c - r * 0.9, cy), (c - r * 0.4, cy - r * 0.45), (c + r * 0.4, cy - r * 0.45), (c + r * 0.9, cy),
                   (c + r * 0.4, cy + r * 0.45), (c - r * 0.4, cy + r * 0.45)], PAPER_LIGHT, 2.5) +
            circle(c, cy, r * 0.3, STEEL_D, INK, 2) + circle(c - r * 0.08, cy - r * 0.08, r * 0.09, PAPER_LIGHT, None, 0) +
            line([(c - r * 0.7, cy - r * 0.7), (c + r * 0.7, cy + r * 0.7)], INK, 2.6, 0.85))


def g_shield(c, cy, r):
    return (shape([(c - r * 0.7, cy - r * 0.7), (c + r * 0.7, cy - r * 0.7), (c + r * 0.65, cy + r * 0.1), (c, cy + r * 0.85),
                   (c - r * 0.65, cy + r * 0.1)], STEEL, 2.5) +
            line([(c, cy - r * 0.6), (c, cy + r * 0.7)], STEEL_D, 2.2) +
            line([(c - r * 0.55, cy - r * 0.15), (c + r * 0.55, cy - r * 0.15)], STEEL_D, 2.2))


def g_trophy(c, cy, r):
    return (shape([(c - r * 0.6, cy - r * 0.7), (c + r * 0.6, cy - r * 0.7), (c + r * 0.45, cy + r * 0.05), (c, cy + r * 0.25),
                   (c - r * 0.45, cy + r * 0.05)], GOLD, 2.5) +
            line([(c - r * 0.6, cy - r * 0.5), (c - r * 0.9, cy - r * 0.45), (c - r * 0.75, cy - r * 0.1), (c - r * 0.5, cy)],
                 INK, 2.2) +
            line([(c + r * 0.6, cy - r * 0.5), (c + r * 0.9, cy - r * 0.45), (c + r * 0.75, cy - r * 0.1), (c + r * 0.5, cy)],
                 INK, 2.2) +
            shape(rect_pts(c - r * 0.12, cy + r * 0.25, r * 0.24, r * 0.35), GOLD_D, 2) +
            shape(rect_pts(c - r * 0.45, cy + r * 0.6, r * 0.9, r * 0.22), GOLD_D, 2.2))


def g_coin(c, cy, r):
    out = ""
    for k, dy in enumerate((r * 0.45, r * 0.2, -r * 0.05)):
        out += shape(circle_pts(c - r * 0.15, cy + dy, r * 0.55, 14, 0, r * 0.2), GOLD_D if k < 2 else GOLD, 2.2)
    out += shape(circle_pts(c + r * 0.25, cy - r * 0.25, r * 0.5, 16), GOLD, 2.5)
    out += shape(star_pts(c + r * 0.25, cy - r * 0.25, r * 0.25, 0.45), GOLD_D, 1.6)
    return out


def g_versus(c, cy, r):
    out = line([(c - r * 0.75, cy + r * 0.75), (c + r * 0.55, cy - r * 0.55)], INK, 7)
    out += line([(c - r * 0.75, cy + r * 0.75), (c + r * 0.55, cy - r * 0.55)], STEEL, 4)
    out += line([(c + r * 0.75, cy + r * 0.75), (c - r * 0.55, cy - r * 0.55)], INK, 7)
    out += line([(c + r * 0.75, cy + r * 0.75), (c - r * 0.55, cy - r * 0.55)], BRICK, 4)
    out += circle(c, cy, r * 0.22, GOLD, INK, 2)
    return out


# ------------------------------------------------------------------ previews

def mini_tank(cx, cy, angle, fill, dark, s=1.0):
    """A small top-down tank facing `angle` (radians, 0 along +x)."""
    L, W = 34 * s, 26 * s
    body = shape(rect_pts(cx - L / 2, cy - W / 2 - 3 * s, L, 7 * s), STEEL_D, 2)
    body += shape(rect_pts(cx - L / 2, cy + W / 2 - 4 * s, L, 7 * s), STEEL_D, 2)
    body += shape(rect_pts(cx - L / 2 + 3 * s, cy - W / 2 + 3 * s, L - 6 * s, W - 6 * s), fill, 2.2)
    body += shape(rect_pts(cx + 2 * s, cy - 2.5 * s, 22 * s, 5 * s), dark, 2)
    body += circle(cx, cy, 7 * s, dark, INK, 2)
    return '<g transform="rotate(%s %s %s)">%s</g>\n' % (f(math.degrees(angle)), f(cx), f(cy), body)


def mini_coin(cx, cy, r=7):
    return circle(cx, cy, r, GOLD, INK, 1.8) + circle(cx - r * 0.3, cy - r * 0.3, r * 0.25, PAPER_LIGHT, None, 0)


def mini_wall(x, y, w, h):
    out = shape(rect_pts(x, y, w, h), BRICK, 2)
    step = 12
    xx = x + step
    while xx < x + w - 2:
        out += line([(xx, y + 1), (xx, y + h - 1)], BRICK_D, 1.4)
        xx += step
    return out


def mini_turret(cx, cy, angle):
    out = shape(circle_pts(cx, cy, 12, 8), STEEL, 2.2)
    out += '<g transform="rotate(%s %s %s)">%s</g>' % (f(math.degrees(angle)), f(cx), f(cy),
                                                        shape(rect_pts(cx, cy - 2.5, 18, 5), STEEL_D, 1.8))
    out += circle(cx, cy, 5, BRICK, INK, 1.6)
    return out


def shot(x0, y0, x1, y1):
    return line([(x0, y0), (x1, y1)], WARN, 1.8, 0.8) + circle(x1, y1, 3, GOLD, INK, 1.2)


def preview(content, ground=MEADOW):
    w, h = PREVIEW_W, PREVIEW_H
    seed(len(content))
    body = shape(rounded(3, 3, w - 7, h - 7, 10), ground, 3)
    body += content
    body += line([(14, 8), (w / 2, 7), (w - 20, 9)], PAPER_LIGHT, 2, 0.7)
    return svg(w, h, body)


def p_practice():
    c = ""
    c += blob(circle_pts(150, 80, 90, 12, 0.08, 48), DUST, 2, SAND_D)
    for x, y in ((214, 40), (238, 96), (60, 110)):
        c += line([(x, y + 8), (x, y + 16)], INK, 2.5) + circle(x, y, 12, PAPER_LIGHT, INK, 2) + circle(x, y, 6, BRICK, INK, 1.6)
    c += mini_tank(120, 80, -0.3, OLIVE, OLIVE_D)
    c += shot(142, 72, 205, 44)
    c += mini_coin(70, 40) + mini_coin(88, 30)
    return preview(c)


def p_infiltration():
    c = mini_wall(90, 20, 14, 80) + mini_wall(180, 60, 14, 80)
    c += mini_turret(140, 40, 2.4) + mini_turret(230, 112, 3.6)
    c += curve([(30, 120), (60, 118), (80, 110), (130, 120), (160, 110), (170, 40), (215, 40), (250, 30)], INK, 1.6, 0.6,
               "5 6")
    c += mini_tank(52, 118, -0.1, OLIVE, OLIVE_D, 0.9)
    c += line([(252, 40), (252, 14)], INK, 2.4) + shape([(252, 14), (270, 20), (252, 26)], GREEN, 1.8)
    return preview(c)


def p_defence():
    c = shape(rect_pts(26, 50, 60, 50), SAND, 2.4) + shape([(20, 52), (56, 30), (92, 52)], BRICK, 2.4)
    c += mini_wall(100, 30, 12, 90)
    c += mini_tank(70, 120, -0.2, OLIVE, OLIVE_D, 0.8)
    c += mini_tank(200, 50, math.pi, BRICK, BRICK_D, 0.85) + mini_tank(240, 110, math.pi + 0.3, BRICK, BRICK_D, 0.85)
    c += shot(180, 52, 118, 60)
    return preview(c, DUST)


def p_trophy():
    c = circle(140, 75, 22, SAND_L, SAND_D, 2) + g_trophy(140, 75, 20)
    c += shape(rect_pts(12, 58, 26, 34), OLIVE_L, 2) + shape(rect_pts(242, 58, 26, 34), "#D9A08E", 2)
    c += mini_tank(70, 75, 0.0, OLIVE, OLIVE_D) + mini_tank(210, 75, math.pi, BRICK, BRICK_D)
    return preview(c)


def p_coin():
    c = ""
    for k, (x, y) in enumerate(((70, 30), (110, 50), (150, 34), (196, 58), (230, 30), (90, 112), (160, 118), (210, 106),
                                (130, 84), (50, 78))):
        c += mini_coin(x, y, 7 + (k % 2))
    c += mini_tank(44, 120, -0.6, OLIVE, OLIVE_D, 0.9) + mini_tank(246, 80, math.pi + 0.4, BRICK, BRICK_D, 0.9)
    return preview(c)


def p_oneonone():
    c = mini_wall(132, 20, 16, 40) + mini_wall(132, 92, 16, 40)
    c += mini_tank(64, 76, 0.0, OLIVE, OLIVE_D) + mini_tank(216, 76, math.pi, BRICK, BRICK_D)
    c += shot(88, 76, 150, 76) + shot(192, 72, 166, 70)
    for k in range(8):
        a = k * math.pi / 4
        c += line([(158 + 6 * math.cos(a), 73 + 6 * math.sin(a)), (158 + 14 * math.cos(a), 73 + 14 * math.sin(a))], GOLD_D,
                  2)
    return preview(c)


def main():
    write("Select match type/TitleBar", title_bar())
    write("Select match type/InfoBox", info_box())
    write("Select match type/Practice_Icon", icon(OLIVE, OLIVE_L, OLIVE_D, g_target))
    write("Select match type/Infiltration", icon(STEEL, "#A9B5BF", STEEL_D, g_eye))
    write("Select match type/Defence", icon(SAND_D, SAND, SAND_D, g_shield))
    write("Select match type/Trophy", icon(BRICK, "#C7735C", BRICK_D, g_trophy))
    write("Select match type/Coin", icon(OLIVE_D, OLIVE, OLIVE_D, g_coin))
    write("one on one/OneOnOne_Icon", icon(INK, "#5B6BC4", INK, g_versus))
    write("Select match type/PracticeTutorial_pic", p_practice())
    write("Select match type/Infiltration_Tutorial_Pic", p_infiltration())
    write("Select match type/DefenceTutorial_Pic", p_defence())
    write("Select match type/TrophyTutorial_Pic", p_trophy())
    write("Select match type/CoinTutorial_Pic", p_coin())
    write("one on one/OneOnOneTutorial_pic", p_oneonone())


if __name__ == "__main__":
    main()
