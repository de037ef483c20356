#!/usr/bin/env python3
"""Writes the enemy-bot pictures and the onboarding pictures as small SVG files.

Run from the repository top:  python3 tools/artgen/botart.py
Bots go to art/singleplayercontent/bots/ (the battle store), the onboarding pictures to
art/permcontent/ (the shared store). Uses the drawing helpers of tankart.py. Frame sequences are
named <prefix><4-digit number> from 0001; a prefix ending in "000" holds at most nine frames.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tankart import (INK, WARN, PAPER, PAPER_LIGHT, OLIVE, OLIVE_L, OLIVE_D, SAND, SAND_D, STEEL, STEEL_D,  # noqa
                     BRICK, BRICK_D, svg, write, f, wobbly, shape, line, rect_pts, shadow, circle)

PLAY = "singleplayercontent"
PERM = "permcontent"
BASE_FRAMES = 8
DUMB_FRAMES = 4
SKULL_FRAMES = 2


def octagon(cx, cy, r):
    return [(cx + r * math.cos(math.pi / 8 + k * math.pi / 4), cy + r * math.sin(math.pi / 8 + k * math.pi / 4))
            for k in range(8)]


def sketch(x0, y0, x1, seed):
    return (f'<path d="{wobbly([(x0, y0), (x1, y0 + 1)], False, seed, 1.5)}" stroke="{INK}" '
            f'stroke-width="1.1" opacity="0.6" fill="none" stroke-linecap="round"/>\n')


# ---------------------------------------------------------------- turret bot: a brick bunker

def fixed_base(frame):
    W = H = 62 + 12  # room for the shadow; the pivot (31, 31) is the bunker's centre
    cx = cy = 31
    b = shadow(cx + 3, cy + 4, 31, 29)
    b += shape(octagon(cx, cy, 29), BRICK, seed=11)
    b += shape(octagon(cx, cy, 21), BRICK_D, seed=12, width=2.2)
    for k in range(8):  # rivets on the rim
        a = k * math.pi / 4
        b += circle(cx + 25 * math.cos(a), cy + 25 * math.sin(a), 1.5, INK, INK, 0)
    for k in range(4):  # hatching on the shade side
        hx = cx + 6 + k * 4
        b += line(hx + 6, cy + 12, hx, cy + 18, INK, 1.25, 0.55)
    # The radar sweep: a lit wedge that turns once in eight frames.
    a0 = frame * 2 * math.pi / BASE_FRAMES
    a1 = a0 + 0.7
    p0 = (cx + 19 * math.cos(a0), cy + 19 * math.sin(a0))
    p1 = (cx + 19 * math.cos(a1), cy + 19 * math.sin(a1))
    b += (f'<path d="M{f(cx)},{f(cy)} L{f(p0[0])},{f(p0[1])} A19,19 0 0,1 {f(p1[0])},{f(p1[1])} Z" '
          f'fill="{WARN}" opacity="0.45"/>\n')
    b += line(cx, cy, p1[0], p1[1], PAPER_LIGHT, 2, 0.8)
    b += line(cx - 18, cy - 22, cx + 10, cy - 25, PAPER_LIGHT, 2.2, 0.75)
    b += sketch(cx - 22, cy - 30, cx + 18, 13)
    return svg(W, H, b)


def fixed_gun():
    px, py = 20, 17
    W, H = 74, 34
    b = shadow(px + 16, py + 3, 30, 10)
    b += shape(rect_pts(px, py - 5, 46, 10), STEEL_D, seed=21)
    b += shape(rect_pts(px + 42, py - 7, 10, 14), STEEL, seed=22, width=2.5)
    b += line(px + 12, py - 2, px + 40, py - 2, PAPER_LIGHT, 2, 0.7)
    b += circle(px, py, 15, STEEL)
    b += circle(px - 3, py - 3, 6, "#A9B5BF", INK, 2)
    return svg(W, H, b)


# ---------------------------------------------------------------- patrolling bot: a small tracked car

def dumb_base(frame):
    W, H = 64, 62 + 4  # pivot (26, 31)
    cx, cy = 26, 31
    b = shadow(cx + 4, cy + 4, 28, 26)
    for side, ty in ((0, cy - 27), (1, cy + 15)):
        b += shape(rect_pts(cx - 24, ty, 50, 12), STEEL_D, seed=31 + side)
        x = cx - 22 + frame * 8 / DUMB_FRAMES
        while x < cx + 24:
            b += line(x, ty + 2, x, ty + 10, PAPER_LIGHT, 1.6, 0.7)
            x += 8
    b += shape([(cx - 20, cy - 16), (cx + 18, cy - 16), (cx + 28, cy), (cx + 18, cy + 16), (cx - 20, cy + 16)],
               BRICK, seed=33)
    b += line(cx - 16, cy - 12, cx + 14, cy - 12, "#C7735C", 2.5, 0.85)
    b += line(cx - 16, cy + 12, cx + 14, cy + 12, BRICK_D, 2.2)
    for k in range(3):  # enemy chevrons towards the nose
        sx = cx - 8 + k * 8
        b += (f'<path d="M{f(sx)},{f(cy - 8)} L{f(sx + 6)},{f(cy)} L{f(sx)},{f(cy + 8)}" stroke="{PAPER_LIGHT}" '
              f'stroke-width="2.2" fill="none" stroke-linecap="round" opacity="0.8"/>\n')
    b += circle(cx + 22, cy - 6, 2, PAPER_LIGHT, INK, 1.5)
    b += circle(cx + 22, cy + 6, 2, PAPER_LIGHT, INK, 1.5)
    b += sketch(cx - 24, cy - 30, cx + 24, 34)
    return svg(W, H, b)


def dumb_gun():
    px, py = 20, 7
    W, H = 62, 16
    b = shape(rect_pts(px, py - 3.5, 36, 7), STEEL_D, seed=41, width=2.2)
    b += shape(rect_pts(px + 32, py - 5, 8, 10), STEEL, seed=42, width=2)
    b += circle(px, py, 5.5, STEEL, INK, 2)
    return svg(W, H, b)


# ---------------------------------------------------------------- the skull badge on every bot

def skull(frame):
    W = H = 24
    c = 12
    b = shape([(c - 8, c - 2), (c - 6, c - 8), (c + 6, c - 8), (c + 8, c - 2), (c + 5, c + 4), (c + 4, c + 8),
               (c - 4, c + 8), (c - 5, c + 4)], PAPER_LIGHT, seed=51, width=2)
    eye = WARN if frame == 0 else INK
    b += circle(c - 3.5, c - 2, 2.2, eye, eye, 0)
    b += circle(c + 3.5, c - 2, 2.2, eye, eye, 0)
    b += line(c - 2, c + 5, c - 2, c + 8, INK, 1.2)
    b += line(c + 2, c + 5, c + 2, c + 8, INK, 1.2)
    return svg(W, H, b)


# ---------------------------------------------------------------- onboarding (shared store)

def panel_bg():
    W, H = 860, 500
    b = f'<rect x="14" y="18" width="{W - 22}" height="{H - 26}" rx="26" fill="{INK}" opacity="0.18"/>\n'
    b += shape([(8, 10), (W - 14, 8), (W - 10, H - 16), (10, H - 14)], PAPER, seed=61)
    b += shape([(26, 28), (W - 32, 26), (W - 28, H - 34), (28, H - 32)], "none", seed=62, width=2, extra='opacity="0.6"')
    for k in range(6):  # a corner of hatching
        x = W - 70 + k * 8
        b += line(x + 14, H - 60, x, H - 44, INK, 1.25, 0.45)
    b += line(40, 20, 300, 18, PAPER_LIGHT, 2.5, 0.8)
    b += sketch(30, 4, W - 60, 63)
    return svg(W, H, b)


def tutorial_img():
    W, H = 260, 260
    b = shadow(134, 230, 110, 16)
    # The single-player gate: two posts and a bar, with a flag.
    b += shape(rect_pts(40, 60, 22, 170), SAND_D, seed=71)
    b += shape(rect_pts(198, 60, 22, 170), SAND_D, seed=72)
    b += shape(rect_pts(40, 60, 180, 24), SAND, seed=73)
    b += line(48, 66, 210, 66, PAPER_LIGHT, 2, 0.8)
    b += line(130, 60, 130, 14, INK, 3)
    b += shape([(130, 14), (170, 24), (130, 36)], OLIVE_L, seed=74, width=2.5)
    # The player's tank rolling in, facing up.
    b += shape(rect_pts(96, 140, 14, 70), STEEL_D, seed=75)
    b += shape(rect_pts(150, 140, 14, 70), STEEL_D, seed=76)
    b += shape(rect_pts(106, 146, 48, 58), OLIVE, seed=77)
    b += circle(130, 176, 15, OLIVE_D)
    b += shape(rect_pts(126, 110, 8, 52), OLIVE_D, seed=78, width=2.5)
    b += line(112, 150, 146, 150, OLIVE_L, 2.5, 0.85)
    # Motion strokes and an arrow into the gate.
    for k in range(3):
        b += line(100 + k * 30, 232, 100 + k * 30, 250, INK, 1.5, 0.5)
    b += (f'<path d="M226,200 Q246,150 214,110" stroke="{WARN}" stroke-width="3" fill="none" '
          f'stroke-linecap="round"/>\n<path d="M206,120 L214,108 L224,120" stroke="{WARN}" stroke-width="3" '
          f'fill="none" stroke-linecap="round" stroke-linejoin="round"/>\n')
    return svg(W, H, b)


def character():
    W, H = 230, 310
    b = shadow(118, 296, 88, 12)
    # Body in an olive uniform with a sash.
    b += shape([(40, 300), (48, 200), (80, 176), (150, 176), (182, 200), (190, 300)], OLIVE, seed=81)
    b += shape([(84, 180), (100, 180), (160, 300), (144, 300)], SAND, seed=82, width=2)
    b += circle(96, 230, 4, SAND_D, INK, 2)
    b += circle(134, 230, 4, SAND_D, INK, 2)
    # Head, face and helmet.
    b += shape(rect_pts(102, 150, 26, 30), SAND, seed=83)
    b += circle(115, 118, 42, "#F0D3AE")
    b += circle(100, 118, 4, INK, INK, 0)
    b += circle(130, 118, 4, INK, INK, 0)
    b += (f'<path d="M100,140 Q115,152 132,140" stroke="{INK}" stroke-width="3" fill="none" '
          f'stroke-linecap="round"/>\n')
    b += shape([(66, 104), (76, 66), (115, 52), (156, 66), (166, 104), (140, 96), (90, 96)], OLIVE_D, seed=84)
    b += line(80, 78, 130, 62, OLIVE_L, 2.5, 0.8)
    b += shape([(104, 70), (115, 62), (126, 70), (115, 80)], WARN, seed=85, width=2)
    # A thumbs-up.
    b += shape([(182, 200), (206, 176), (214, 186), (196, 214)], OLIVE, seed=86)
    b += shape(rect_pts(198, 150, 16, 30), "#F0D3AE", seed=87, width=2.5)
    b += sketch(70, 48, 160, 88)
    return svg(W, H, b)


def button(W, H, fill, light, dark, icon, seed):
    b = f'<rect x="6" y="8" width="{W - 8}" height="{H - 10}" rx="16" fill="{INK}" opacity="0.2"/>\n'
    b += shape([(4, 4), (W - 8, 3), (W - 5, H - 10), (5, H - 9)], fill, seed=seed)
    b += line(14, 10, W - 24, 9, light, 2.5, 0.85)
    b += line(14, H - 14, W - 24, H - 15, dark, 2.2)
    b += icon
    return svg(W, H, b)


def message_btn():
    W, H = 210, 72
    icon = shape(rect_pts(16, 20, 42, 30), PAPER_LIGHT, seed=91, width=2.5)
    icon += (f'<path d="M17,21 L37,38 L57,21" stroke="{INK}" stroke-width="2.5" fill="none" '
             f'stroke-linejoin="round" stroke-linecap="round"/>\n')
    return button(W, H, OLIVE, OLIVE_L, OLIVE_D, icon, 92)


def fb_btn():
    W, H = 260, 86
    icon = circle(34, 34, 9, PAPER_LIGHT, INK, 2.5) + circle(56, 30, 8, PAPER_LIGHT, INK, 2.5)
    icon += shape([(18, 66), (22, 50), (46, 48), (50, 66)], PAPER_LIGHT, seed=93, width=2.5)
    icon += shape([(44, 62), (46, 46), (68, 44), (72, 62)], PAPER_LIGHT, seed=94, width=2.5)
    return button(W, H, "#5B6FC9", "#8596DE", INK, icon, 95)


def main():
    for i in range(BASE_FRAMES):
        write(PLAY, f"bots/fixed_base/fixed_base_{i + 1:04d}", fixed_base(i))
    for i in range(DUMB_FRAMES):
        write(PLAY, f"bots/Dumb_base/Dumb_base_{i + 1:04d}", dumb_base(i))
    for i in range(SKULL_FRAMES):
        write(PLAY, f"bots/skull/skull_{i + 1:04d}", skull(i))
    write(PLAY, "bots/fixed_gun", fixed_gun())
    write(PLAY, "bots/Dumb_gun", dumb_gun())
    write(PERM, "login_popup/Bg", panel_bg())
    write(PERM, "tutorial_img", tutorial_img())
    write(PERM, "character", character())
    write(PERM, "message_btn", message_btn())
    write(PERM, "Settings/Fb_btn", fb_btn())


if __name__ == "__main__":
    main()
