#!/usr/bin/env python3
"""Draws the garage's pictures to the art style sheet (docs/art.md).

Writes art/garagecontent/... (the garage's own store, "assets/garagecontent"): the panel, the tank
card's coming-soon stamp and lock, the carousel arrow, the stat boxes, the counters' badge, the
five slot buttons, the upgrade cards with their parts, the list panel and its title bar, and the
24 upgrade pictures named by GarageData.xml; and the two balance icons "profile/Coin" and
"profile/Chips" of the shared store (art/permcontent/profile/). The display tanks of the carousel
are the shared store's tanks (tools/artgen/tankart.py). Run from the repository top:
    python3 tools/artgen/garageart.py
"""
import math
import os

from sketch import *  # noqa: F401,F403

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art")
GARAGE = os.path.join(ART, "garagecontent")
PERM = os.path.join(ART, "permcontent")
ICONS = "Tank Upgrade slots _icons/"
SLOTS = "Upgrade slots/"

# The panel's size; its parts are placed by the garage panel's code (GarageTanks.cpp).
PANEL_W, PANEL_H = 720, 520
CARD_W, CARD_H = 300, 310
UPGRADE_W, UPGRADE_H = 170, 110
# Where the requirement band's paper stub begins (UpgradeItem places the star and number there).
STUB_X = 166


def g(name, text):
    write_svg(GARAGE, name, text)


# ------------------------------------------------------------------ small shared shapes

def coin_body(cx, cy, r):
    out = shape(circle_pts(cx, cy, r, 18), GOLD, 2.5)
    out += shape(circle_pts(cx, cy, r * 0.68, 16), SAND, 1.8, GOLD_D)
    out += shape(star_pts(cx, cy, r * 0.42, 0.45), GOLD, 1.5, GOLD_D)
    out += line([(cx - r * 0.6, cy - r * 0.35), (cx - r * 0.2, cy - r * 0.7)], PAPER_LIGHT, 2, 0.85)
    return out


def chip_body(cx, cy, r):
    """A small circuit chip: a square die with legs."""
    out = ""
    s = r * 0.72
    for k in range(3):
        t = -s * 0.55 + k * s * 0.55
        for (x0, y0, x1, y1) in ((cx - s, cy + t, cx - r, cy + t), (cx + s, cy + t, cx + r, cy + t),
                                 (cx + t, cy - s, cx + t, cy - r), (cx + t, cy + s, cx + t, cy + r)):
            out += line([(x0, y0), (x1, y1)], INK, 2.2, 1, 0.1)
    out += shape(rect_pts(cx - s, cy - s, 2 * s, 2 * s), GREEN, 2.5)
    out += shape(rect_pts(cx - s * 0.5, cy - s * 0.5, s, s), GREEN_D, 1.6, INK)
    out += circle(cx - s * 0.62, cy - s * 0.62, r * 0.09, GOLD, None, 0)
    out += line([(cx - s + 3, cy - s + 3), (cx + s * 0.3, cy - s + 3)], PAPER_LIGHT, 1.6, 0.8)
    return out


def plate(w, h, fill, light, dark, r=14, seed_value=1):
    seed(seed_value)
    out = shadow(w / 2 + 3, h - 6, w / 2 - 10, 7)
    out += shape(rounded(3, 3, w - 8, h - 12, r, 4), fill, 3)
    out += shape(rounded(10, 9, w - 22, h - 26, max(4, r - 6), 4), light, 2, dark)
    out += sketch_top(6, 5, w - 14)
    out += line([(16, 14), (w * 0.45, 12)], PAPER_LIGHT, 2.2, 0.8)
    return out


def stamp(w, h, text, color, seed_value):
    """A rubber stamp, a little askew: a rounded frame and pen lettering."""
    seed(seed_value)
    body = shape(rounded(4, 4, w - 8, h - 8, 10, 3), PAPER_LIGHT, 3, color, opacity=0.92)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="2" stroke-dasharray="7 5"/>\n' % (
        wobble(rounded(11, 11, w - 22, h - 22, 6, 3), True, 0.5), color)
    height = min(h * 0.34, (w - 36) / max(1, len(text)) * 1.05)
    body += centred_lettering(text, w / 2, h / 2, height, color=color, width=max(2.4, height * 0.17))
    return '<g transform="rotate(-4 %s %s)">%s</g>' % (f(w / 2), f(h / 2), body)


# ------------------------------------------------------------------ the panel and its parts

def panel():
    w, h = PANEL_W, PANEL_H
    seed(101)
    body = shadow(w / 2 + 6, h - 8, w / 2 - 20, 12)
    body += shape(rounded(4, 4, w - 12, h - 18, 24, 5), PAPER, 3)
    body += sketch_top(10, 6, w - 24)
    # The tank card on the left, the stats on the right, the slots along the bottom.
    # The carousel's window is 210 x 130 at (63, 76); the arrows stand at x 36 and 300.
    body += shape(rounded(18, 18, 312, 290, 16, 4), SAND_L, 2.2, SAND_D)
    body += shape(rounded(56, 70, 224, 142, 10, 4), PAPER_LIGHT, 2.2, SAND_D)
    body += shape(rounded(344, 18, 356, 232, 16, 4), PAPER_LIGHT, 2, SAND_D)
    body += shape(rounded(18, 318, w - 44, h - 348, 16, 4), SAND_L, 2.2, SAND_D)
    # Pins at the corners, hatching on the shaded side.
    for x, y in ((30, 30), (w - 36, 30), (30, h - 40), (w - 36, h - 40)):
        body += circle(x, y, 4, STEEL_D, INK, 1.5)
    body += hatch(w - 180, h - 40, w - 40, h - 30)
    body += line([(30, 14), (w * 0.4, 12)], PAPER_LIGHT, 2.5, 0.8)
    return svg(w, h, body)


def buy_coins_bg():
    w, h = 200, 54
    seed(7)
    body = shadow(w / 2 + 3, h - 4, w / 2 - 8, 5)
    body += shape(rounded(3, 3, w - 8, h - 10, 18, 4), PAPER_LIGHT, 3)
    body += shape(rounded(8, 8, 44, h - 20, 12, 3), SAND_L, 1.8, SAND_D)
    body += sketch_top(8, 4, w - 18)
    body += hatch(w - 60, h - 14, w - 20, h - 10, 6, 6)
    return svg(w, h, body)


def box(filled):
    w, h = 42, 20
    seed(9 if filled else 8)
    if filled:
        body = shape(rounded(2, 2, w - 4, h - 4, 4, 2), OLIVE, 2.2)
        body += line([(6, 6), (w - 10, 5)], PAPER_LIGHT, 2, 0.8)
    else:
        body = shape(rounded(2, 2, w - 4, h - 4, 4, 2), PAPER_LIGHT, 2, STEEL_D)
        body += hatch(6, 6, w - 8, h - 8, 6, 6)
    return svg(w, h, body)


def lock_icon():
    w, h = 60, 72
    seed(21)
    body = shadow(w / 2 + 3, h - 4, 22, 4)
    body += '<path d="M16,34 L16,22 Q16,6 30,6 Q44,6 44,22 L44,34" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>\n' % INK
    body += '<path d="M16,34 L16,22 Q16,6 30,6 Q44,6 44,22 L44,34" fill="none" stroke="%s" stroke-width="4.5" stroke-linecap="round"/>\n' % STEEL
    body += shape(rounded(6, 30, 48, 34, 6, 3), GOLD, 3)
    body += shape([(30 - 4, 52), (30, 40), (30 + 4, 52)], INK, 1.5)
    body += circle(30, 42, 4.5, INK, None, 0)
    body += line([(12, 36), (30, 35)], PAPER_LIGHT, 2, 0.85)
    return svg(w, h, body)


def arrow_button():
    """The next-tank arrow, pointing right (the previous one is the same turned half a turn)."""
    w, h = 56, 70
    seed(23)
    body = shadow(w / 2 + 3, h - 5, 20, 4)
    body += shape([(8, 8), (48, h / 2 - 2), (8, h - 12), (18, h / 2 - 2)], OLIVE, 3)
    body += line([(14, 16), (38, h / 2 - 4)], PAPER_LIGHT, 2.2, 0.85)
    return svg(w, h, body)


def coming_soon_card():
    return svg(210, 84, stamp(210, 84, "COMING SOON", BRICK_D, 31))


# ------------------------------------------------------------------ the slot buttons

def slot_button(glyph, seed_value):
    w, h = 120, 150
    body = plate(w, h, STEEL, "#B9C4CC", STEEL_D, 16, seed_value)
    # The picture in the upper part; the two-line label is written over the lower part by the game.
    body += shape(rounded(18, 16, w - 42, 78, 10, 3), PAPER_LIGHT, 2, STEEL_D)
    body += glyph(w / 2 - 3, 55, 30)
    return svg(w, h, body)


def g_bullets(cx, cy, r, n=3, spread=0.0):
    out = ""
    for k in range(n):
        dx = (k - (n - 1) / 2) * r * 0.62
        ang = (k - (n - 1) / 2) * spread
        pts = [(cx + dx - r * 0.2, cy + r * 0.75), (cx + dx - r * 0.2, cy - r * 0.2), (cx + dx, cy - r * 0.7),
               (cx + dx + r * 0.2, cy - r * 0.2), (cx + dx + r * 0.2, cy + r * 0.75)]
        pts = rotate(pts, ang, cx + dx, cy + r * 0.75)
        out += shape(pts, GOLD, 2.2)
        out += line(rotate([(cx + dx - r * 0.2, cy + r * 0.35), (cx + dx + r * 0.2, cy + r * 0.35)], ang, cx + dx,
                           cy + r * 0.75), GOLD_D, 1.8)
    return out


def g_missile(cx, cy, r, angle=-math.pi / 4):
    body = [(cx - r * 0.18, cy + r * 0.7), (cx - r * 0.18, cy - r * 0.35), (cx, cy - r * 0.8),
            (cx + r * 0.18, cy - r * 0.35), (cx + r * 0.18, cy + r * 0.7)]
    fins_l = [(cx - r * 0.18, cy + r * 0.3), (cx - r * 0.45, cy + r * 0.78), (cx - r * 0.18, cy + r * 0.7)]
    fins_r = [(cx + r * 0.18, cy + r * 0.3), (cx + r * 0.45, cy + r * 0.78), (cx + r * 0.18, cy + r * 0.7)]
    flame = [(cx - r * 0.12, cy + r * 0.72), (cx, cy + r * 1.1), (cx + r * 0.12, cy + r * 0.72)]
    out = shape(rotate(flame, angle, cx, cy), GOLD, 1.6, BRICK)
    out += shape(rotate(fins_l, angle, cx, cy), BRICK, 2)
    out += shape(rotate(fins_r, angle, cx, cy), BRICK, 2)
    out += shape(rotate(body, angle, cx, cy), STEEL, 2.2)
    out += line(rotate([(cx - r * 0.18, cy - r * 0.3), (cx + r * 0.18, cy - r * 0.3)], angle, cx, cy), BRICK_D, 2)
    return out


def g_shield(cx, cy, r, fill=STEEL, light="#B9C4CC"):
    pts = [(cx - r * 0.75, cy - r * 0.7), (cx, cy - r * 0.9), (cx + r * 0.75, cy - r * 0.7), (cx + r * 0.7, cy + r * 0.1),
           (cx, cy + r * 0.9), (cx - r * 0.7, cy + r * 0.1)]
    out = shape(pts, fill, 2.5)
    out += shape([(x * 0.62 + cx * 0.38, y * 0.62 + cy * 0.38) for x, y in pts], light, 1.8, STEEL_D)
    out += line([(cx - r * 0.55, cy - r * 0.5), (cx - r * 0.1, cy - r * 0.68)], PAPER_LIGHT, 2, 0.85)
    return out


def g_grenade(cx, cy, r, fill=OLIVE, light=OLIVE_L):
    out = shape(circle_pts(cx, cy + r * 0.15, r * 0.62, 16), fill, 2.5)
    for k in (-1, 0, 1):
        out += line([(cx + k * r * 0.28, cy - r * 0.3), (cx + k * r * 0.3, cy + r * 0.62)], OLIVE_D, 1.6)
    out += line([(cx - r * 0.55, cy + r * 0.12), (cx + r * 0.6, cy + r * 0.12)], OLIVE_D, 1.6)
    out += shape(rect_pts(cx - r * 0.2, cy - r * 0.7, r * 0.4, r * 0.28), STEEL, 2)
    out += line([(cx + r * 0.2, cy - r * 0.62), (cx + r * 0.55, cy - r * 0.85), (cx + r * 0.62, cy - r * 0.5)], INK, 2)
    out += circle(cx + r * 0.66, cy - r * 0.9, r * 0.12, PAPER_LIGHT, INK, 1.6)
    out += line([(cx - r * 0.35, cy - r * 0.15), (cx - r * 0.1, cy - r * 0.3)], light, 2, 0.9)
    return out


def g_bot(cx, cy, r, fill=STEEL, eye=BRICK):
    """A small wheeled robot."""
    out = shape(rounded(cx - r * 0.7, cy - r * 0.45, r * 1.4, r * 0.95, r * 0.2, 3), fill, 2.5)
    out += line([(cx, cy - r * 0.45), (cx, cy - r * 0.8)], INK, 2)
    out += circle(cx, cy - r * 0.85, r * 0.1, BRICK, INK, 1.5)
    out += circle(cx - r * 0.3, cy - r * 0.05, r * 0.15, PAPER_LIGHT, INK, 1.6)
    out += circle(cx + r * 0.3, cy - r * 0.05, r * 0.15, PAPER_LIGHT, INK, 1.6)
    out += circle(cx - r * 0.3, cy - r * 0.05, r * 0.06, eye, None, 0)
    out += circle(cx + r * 0.3, cy - r * 0.05, r * 0.06, eye, None, 0)
    for dx in (-0.45, 0.45):
        out += circle(cx + r * dx, cy + r * 0.6, r * 0.17, STEEL_D, INK, 2)
    return out


def g_wave(cx, cy, r, fill=BRICK):
    """Three bands of a wave, for heat or a jammer's noise."""
    out = ""
    for k in range(3):
        y = cy - r * 0.5 + k * r * 0.5
        out += curve([(cx - r * 0.8, y), (cx - r * 0.4, y - r * 0.18), (cx, y), (cx + r * 0.4, y + r * 0.18),
                      (cx + r * 0.8, y)], fill, 2.6)
    return out


def g_bolt(cx, cy, r):
    return shape([(cx + r * 0.1, cy - r), (cx - r * 0.45, cy + r * 0.1), (cx - r * 0.02, cy + r * 0.1),
                  (cx - r * 0.2, cy + r), (cx + r * 0.45, cy - r * 0.15), (cx + r * 0.05, cy - r * 0.15)], GOLD, 2)


def slot_primary(cx, cy, r):
    return g_bullets(cx, cy, r, 3)


def slot_secondary(cx, cy, r):
    return g_missile(cx, cy, r * 1.05)


def slot_armors(cx, cy, r):
    return g_shield(cx, cy, r)


def slot_explosives(cx, cy, r):
    return g_grenade(cx, cy + 2, r)


def slot_bots(cx, cy, r):
    return g_bot(cx, cy + 2, r)


# ------------------------------------------------------------------ the upgrade cards and the list

def level_star():
    w = h = 50
    seed(41)
    body = shadow(w / 2 + 2, h - 4, 16, 3)
    body += shape(star_pts(w / 2, h / 2 - 1, 22, 0.46), GOLD, 2.5)
    body += shape(star_pts(w / 2, h / 2, 10, 0.46), "#F3D06A", 1.4, GOLD_D)
    body += line([(w / 2 - 8, h / 2 - 8), (w / 2 - 2, h / 2 - 16)], PAPER_LIGHT, 2, 0.85)
    return svg(w, h, body)


def card_bg():
    w, h = CARD_W, CARD_H
    seed(43)
    body = shadow(w / 2 + 3, h - 5, w / 2 - 12, 7)
    body += shape(rounded(3, 3, w - 8, h - 10, 18, 4), PAPER, 3)
    body += shape(rounded(14, 42, w - 30, 118, 12, 4), PAPER_LIGHT, 2, SAND_D)
    body += sketch_top(8, 4, w - 18)
    body += line([(16, 12), (w * 0.4, 10)], PAPER_LIGHT, 2.2, 0.8)
    body += hatch(w - 70, h - 16, w - 22, h - 10, 6, 6)
    return svg(w, h, body)


def upgrade_coming_soon():
    return svg(190, 50, stamp(190, 50, "COMING SOON", BRICK_D, 45))


def required_text_bg():
    """A brick band for the white label, ending in a paper stub for the star and the number."""
    w, h = 240, 40
    seed(47)
    body = shape(rounded(2, 2, w - 5, h - 5, 12, 3), PAPER_LIGHT, 2.5)
    body += shape(rounded(2, 2, STUB_X - 2, h - 5, 12, 3), BRICK, 2.5)
    body += '<path d="M%s,6 L%s,%s" stroke="%s" stroke-width="1.6" stroke-dasharray="4 4"/>\n' % (
        f(STUB_X + 3), f(STUB_X + 3), f(h - 6), SAND_D)
    body += line([(12, 8), (STUB_X * 0.6, 7)], "#C7735C", 2, 0.9)
    return svg(w, h, body)


def buy_button():
    w, h = 280, 87
    seed(49)
    body = shadow(w / 2 + 3, h - 5, w / 2 - 12, 6)
    body += shape(rounded(3, 3, w - 8, h - 12, 20, 4), OLIVE, 3)
    body += shape(rounded(11, 10, w / 2 - 18, h - 28, 12, 3), OLIVE_L, 1.8, OLIVE_D)
    body += shape(rounded(w / 2 + 4, 10, w / 2 - 18, h - 28, 12, 3), OLIVE_L, 1.8, OLIVE_D)
    body += line([(18, 8), (w * 0.4, 7)], PAPER_LIGHT, 2.4, 0.8)
    return svg(w, h, body)


def small_coin():
    w = h = 36
    seed(51)
    return svg(w, h, coin_body(w / 2, h / 2, 15))


def list_panel():
    w, h = 380, 720
    seed(53)
    body = shape(rounded(4, 4, w - 10, h - 8, 24, 5), SAND_L, 3)
    body += shape(rounded(16, 70, w - 34, h - 86, 16, 4), PAPER, 2.2, SAND_D)
    body += sketch_top(10, 6, w - 22)
    for y in (24, h - 28):
        for x in (26, w - 32):
            body += circle(x, y, 4, STEEL_D, INK, 1.5)
    body += hatch(w - 110, h - 22, w - 40, h - 14)
    return svg(w, h, body)


def title_bg():
    w, h = 380, 74
    seed(55)
    body = shadow(w / 2 + 4, h - 6, w / 2 - 30, 6)
    body += shape([(0, 22), (40, 22), (40, h - 12), (0, h - 12), (14, (22 + h - 12) / 2)], BRICK_D, 3)
    body += shape([(w, 22), (w - 40, 22), (w - 40, h - 12), (w, h - 12), (w - 14, (22 + h - 12) / 2)], BRICK_D, 3)
    body += shape([(22, 4), (w - 22, 4), (w - 22, h - 18), (22, h - 18)], BRICK, 3)
    body += line([(32, 11), (w - 32, 11)], PAPER_LIGHT, 2.4, 0.75)
    body += shape(rounded(48, 16, w - 96, h - 42, 8, 3), PAPER_LIGHT, 2.2)
    return svg(w, h, body)


# ------------------------------------------------------------------ the 24 upgrade pictures

def upgrade(draw, seed_value):
    w, h = UPGRADE_W, UPGRADE_H
    seed(seed_value)
    body = shadow(w / 2 + 3, h - 10, w * 0.36, 7)
    body += draw(w / 2, h / 2 - 4, 40)
    return svg(w, h, body)


def u_normal(cx, cy, r):
    return g_bullets(cx, cy, r, 3)


def u_one_shot(cx, cy, r):
    out = curve([(cx - r * 1.6, cy + r * 0.6), (cx - r * 0.9, cy - r * 0.5), (cx - r * 0.4, cy + r * 0.5)], INK, 1.8,
                0.7, "5 5")
    out += line([(cx - r * 1.7, cy + r * 0.65), (cx - r * 1.45, cy + r * 0.65)], STEEL_D, 4)
    big = [(cx - r * 0.3, cy + r * 0.85), (cx - r * 0.3, cy - r * 0.1), (cx + r * 0.05, cy - r * 0.9),
           (cx + r * 0.4, cy - r * 0.1), (cx + r * 0.4, cy + r * 0.85)]
    out += shape(big, GOLD, 2.6)
    out += line([(cx - r * 0.3, cy + r * 0.4), (cx + r * 0.4, cy + r * 0.4)], GOLD_D, 2)
    out += line([(cx - r * 0.15, cy), (cx, cy - r * 0.55)], PAPER_LIGHT, 2, 0.85)
    return out


def u_three_shot(cx, cy, r):
    return g_bullets(cx, cy, r, 3, 0.32)


def u_shotgun(cx, cy, r):
    out = shape([(cx - r * 1.6, cy - r * 0.18), (cx + r * 0.1, cy - r * 0.18), (cx + r * 0.55, cy - r * 0.45),
                 (cx + r * 0.55, cy + r * 0.45), (cx + r * 0.1, cy + r * 0.18), (cx - r * 1.6, cy + r * 0.18)],
                STEEL, 2.5)
    for dx, dy in ((1.0, -0.5), (1.25, 0.0), (1.0, 0.5), (1.5, -0.3), (1.5, 0.32)):
        out += circle(cx + r * dx, cy + r * dy, r * 0.1, GOLD, INK, 1.5)
    return out


def u_missiles(cx, cy, r):
    return g_missile(cx, cy, r, math.pi / 2 - 0.2)


def u_burst(cx, cy, r):
    out = ""
    for dy in (-0.55, 0, 0.55):
        out += g_missile(cx - abs(dy) * r * 0.5, cy + dy * r, r * 0.55, math.pi / 2)
    return out


def u_homing(cx, cy, r):
    out = curve([(cx - r * 1.6, cy + r * 0.7), (cx - r * 0.9, cy + r * 0.1), (cx - r * 0.6, cy - r * 0.6),
                 (cx - r * 0.1, cy - r * 0.3)], INK, 1.8, 0.7, "5 5")
    out += g_missile(cx, cy - r * 0.15, r * 0.7, 1.9)
    out += circle(cx + r * 1.2, cy + r * 0.2, r * 0.4, PAPER_LIGHT, BRICK, 2.2)
    out += circle(cx + r * 1.2, cy + r * 0.2, r * 0.15, BRICK, None, 0)
    return out


def u_basic(cx, cy, r):
    return g_shield(cx, cy, r)


def u_healing(cx, cy, r):
    out = g_shield(cx - r * 0.5, cy, r * 0.85, OLIVE, OLIVE_L)
    out += circle(cx + r * 0.75, cy - r * 0.4, r * 0.42, PAPER_LIGHT, INK, 2.2)
    out += shape([(cx + r * 0.65, cy - r * 0.7), (cx + r * 0.85, cy - r * 0.7), (cx + r * 0.85, cy - r * 0.5),
                  (cx + r * 1.05, cy - r * 0.5), (cx + r * 1.05, cy - r * 0.3), (cx + r * 0.85, cy - r * 0.3),
                  (cx + r * 0.85, cy - r * 0.1), (cx + r * 0.65, cy - r * 0.1), (cx + r * 0.65, cy - r * 0.3),
                  (cx + r * 0.45, cy - r * 0.3), (cx + r * 0.45, cy - r * 0.5), (cx + r * 0.65, cy - r * 0.5)],
                 BRICK, 1.2, INK, 0.3)
    return out


def u_grenades(cx, cy, r):
    return g_grenade(cx - r * 0.4, cy, r * 0.9) + g_grenade(cx + r * 0.6, cy + r * 0.2, r * 0.75)


def u_stun(cx, cy, r):
    return g_grenade(cx - r * 0.3, cy, r) + g_bolt(cx + r * 0.8, cy - r * 0.1, r * 0.6)


def u_sticky(cx, cy, r):
    out = shape(circle_pts(cx, cy, r * 0.6, 18), INK, 2.5, INK)
    out += circle(cx - r * 0.2, cy - r * 0.25, r * 0.12, PAPER_LIGHT, None, 0)
    out += line([(cx + r * 0.35, cy - r * 0.45), (cx + r * 0.6, cy - r * 0.8)], SAND_D, 3)
    out += circle(cx + r * 0.65, cy - r * 0.88, r * 0.12, GOLD, BRICK, 1.6)
    for dx, ln in ((-0.35, 0.5), (0.0, 0.75), (0.3, 0.45)):
        out += blob([(cx + r * (dx - 0.09), cy + r * 0.45), (cx + r * (dx + 0.09), cy + r * 0.45),
                     (cx + r * (dx + 0.06), cy + r * (0.5 + ln)), (cx + r * dx, cy + r * (0.56 + ln)),
                     (cx + r * (dx - 0.06), cy + r * (0.5 + ln))], GREEN, 1.4)
    return out


def u_mines(cx, cy, r):
    out = ""
    for k in range(8):
        a = k * math.pi / 4
        out += line([(cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.35),
                     (cx + math.cos(a) * r * 0.9, cy + math.sin(a) * r * 0.55)], INK, 2.4)
    out += shape(circle_pts(cx, cy, r * 0.72, 20, 0, r * 0.42), STEEL_D, 2.5)
    out += shape(circle_pts(cx, cy - r * 0.1, r * 0.32, 14, 0, r * 0.18), BRICK, 2)
    out += line([(cx - r * 0.5, cy - r * 0.2), (cx - r * 0.15, cy - r * 0.34)], PAPER_LIGHT, 2, 0.8)
    return out


def u_anti_missile(cx, cy, r):
    out = g_missile(cx - r * 0.8, cy + r * 0.2, r * 0.6, 0.8)
    out += line([(cx - r * 1.3, cy - r * 0.4), (cx - r * 0.3, cy + r * 0.8)], BRICK, 3.5)
    out += line([(cx - r * 0.3, cy - r * 0.4), (cx - r * 1.3, cy + r * 0.8)], BRICK, 3.5)
    # The drone: a body with two rotors.
    out += line([(cx + r * 0.2, cy - r * 0.5), (cx + r * 1.4, cy - r * 0.5)], INK, 2.5)
    out += shape(circle_pts(cx + r * 0.2, cy - r * 0.62, r * 0.3, 12, 0, r * 0.08), STEEL, 1.6)
    out += shape(circle_pts(cx + r * 1.4, cy - r * 0.62, r * 0.3, 12, 0, r * 0.08), STEEL, 1.6)
    out += shape(rounded(cx + r * 0.45, cy - r * 0.45, r * 0.7, r * 0.55, r * 0.12, 2), STEEL, 2.5)
    out += circle(cx + r * 0.8, cy - r * 0.15, r * 0.12, BRICK, INK, 1.5)
    return out


def u_twister(cx, cy, r):
    out = ""
    for k in range(5):
        w = r * (1.1 - k * 0.2)
        y = cy - r * 0.8 + k * r * 0.4
        out += curve([(cx - w, y), (cx - w * 0.3, y + r * 0.12), (cx + w * 0.4, y - r * 0.05), (cx + w, y + r * 0.08)],
                     STEEL_D if k % 2 else INK, 3 - k * 0.3)
    return out


def u_oil(cx, cy, r):
    out = blob([(cx - r * 1.3, cy + r * 0.55), (cx - r * 0.4, cy + r * 0.35), (cx + r * 0.7, cy + r * 0.45),
                (cx + r * 1.3, cy + r * 0.7), (cx + r * 0.3, cy + r * 0.95), (cx - r * 0.8, cy + r * 0.9)], INK, 2.2,
               INK, 0.85)
    out += blob([(cx, cy - r * 0.95), (cx + r * 0.42, cy - r * 0.1), (cx + r * 0.3, cy + r * 0.3),
                 (cx - r * 0.3, cy + r * 0.3), (cx - r * 0.42, cy - r * 0.1)], INK, 2.5)
    out += line([(cx - r * 0.2, cy - r * 0.1), (cx - r * 0.05, cy - r * 0.45)], PAPER_LIGHT, 2.2, 0.85)
    return out


def u_jammer(cx, cy, r):
    out = line([(cx - r * 0.2, cy + r * 0.9), (cx - r * 0.2, cy - r * 0.3)], INK, 3)
    out += shape([(cx - r * 0.55, cy + r * 0.9), (cx - r * 0.2, cy + r * 0.1), (cx + r * 0.15, cy + r * 0.9)], STEEL, 2.2)
    for k in range(1, 4):
        out += curve([(cx - r * 0.2 + k * r * 0.3, cy - r * 0.3 - k * r * 0.25), (cx - r * 0.2 + k * r * 0.42, cy - r * 0.3),
                      (cx - r * 0.2 + k * r * 0.3, cy - r * 0.3 + k * r * 0.25)], INK, 2.2, 0.8)
    out += line([(cx + r * 0.2, cy - r * 0.9), (cx + r * 1.3, cy + r * 0.3)], BRICK, 3.5)
    return out


def u_heat(cx, cy, r):
    return g_bot(cx - r * 0.45, cy + r * 0.15, r * 0.85) + g_wave(cx + r * 0.95, cy - r * 0.1, r * 0.45)


def u_clone(cx, cy, r):
    out = g_bot(cx - r * 0.55, cy + r * 0.1, r * 0.75, STEEL)
    out += '<g opacity="0.55">' + g_bot(cx + r * 0.65, cy + r * 0.1, r * 0.75, STEEL) + '</g>'
    out += curve([(cx - r * 0.05, cy - r * 0.75), (cx + r * 0.3, cy - r * 0.95), (cx + r * 0.6, cy - r * 0.75)], INK, 2,
                 0.8, "4 4")
    return out


def u_destroyer(cx, cy, r):
    out = g_bot(cx - r * 0.2, cy + r * 0.1, r, BRICK, GOLD)
    out += shape(rect_pts(cx + r * 0.45, cy - r * 0.12, r * 0.9, r * 0.22), STEEL_D, 2)
    return out


def u_invisible(cx, cy, r):
    out = '<g opacity="0.35">' + g_bot(cx, cy + r * 0.1, r) + '</g>'
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="2.2" stroke-dasharray="6 5"/>\n' % (
        wobble(rounded(cx - r * 0.85, cy - r * 0.55, r * 1.7, r * 1.3, r * 0.25, 3), True, 0.6), INK)
    return out


def u_coins(cx, cy, r):
    out = g_bot(cx - r * 0.55, cy + r * 0.15, r * 0.8, OLIVE)
    out += coin_body(cx + r * 0.75, cy - r * 0.25, r * 0.35)
    out += coin_body(cx + r * 1.1, cy + r * 0.35, r * 0.3)
    return out


def u_sweeper(cx, cy, r):
    out = u_mines(cx + r * 0.55, cy + r * 0.45, r * 0.55)
    out += line([(cx - r * 1.2, cy - r * 0.9), (cx + r * 0.1, cy + r * 0.15)], INK, 3)
    out += shape(circle_pts(cx + r * 0.2, cy + r * 0.25, r * 0.35, 14, 0, r * 0.14), STEEL, 2.2)
    for k in range(2):
        out += curve([(cx - r * 0.3 - k * r * 0.2, cy + r * 0.6), (cx + r * 0.2, cy + r * 0.75 + k * r * 0.15),
                      (cx + r * 0.7 + k * r * 0.2, cy + r * 0.6)], GREEN_D, 2, 0.8)
    return out


def u_trophy(cx, cy, r):
    out = shape([(cx - r * 0.55, cy - r * 0.7), (cx + r * 0.25, cy - r * 0.7), (cx + r * 0.15, cy - r * 0.1),
                 (cx - r * 0.15, cy + r * 0.1), (cx - r * 0.45, cy - r * 0.1)], GOLD, 2.5)
    out += shape(rect_pts(cx - r * 0.3, cy + r * 0.1, r * 0.3, r * 0.35), GOLD_D, 2)
    out += shape(rect_pts(cx - r * 0.5, cy + r * 0.45, r * 0.7, r * 0.2), STEEL_D, 2)
    # A claw closing on it from the right.
    out += line([(cx + r * 1.5, cy - r * 1.0), (cx + r * 0.7, cy - r * 0.4)], INK, 3)
    out += curve([(cx + r * 0.7, cy - r * 0.4), (cx + r * 0.35, cy - r * 0.45), (cx + r * 0.25, cy - r * 0.15)],
                 STEEL_D, 3.5)
    out += curve([(cx + r * 0.7, cy - r * 0.4), (cx + r * 0.6, cy - r * 0.05), (cx + r * 0.35, cy + r * 0.05)],
                 STEEL_D, 3.5)
    return out


UPGRADES = [
    ("NormalBullets", u_normal), ("ONESHOT", u_one_shot), ("3SHOT", u_three_shot), ("SHOTGUN", u_shotgun),
    ("Missiles", u_missiles), ("3xBurstMissiles", u_burst), ("HomingMissiles", u_homing),
    ("Basic", u_basic), ("HealingBots", u_healing),
    ("Grenades", u_grenades), ("StunGrenade", u_stun), ("StickyBombs", u_sticky), ("Mines", u_mines),
    ("AntiMissileDrones", u_anti_missile), ("Twister", u_twister), ("OilSpillingBombs", u_oil),
    ("UAVJammer", u_jammer), ("HeatEmittingBot", u_heat), ("CloneBot", u_clone), ("DestroyerBot", u_destroyer),
    ("InvisibilityBot", u_invisible), ("CoinsCollector", u_coins), ("MineSweeper", u_sweeper),
    ("TrophySnatcher", u_trophy),
]


# ------------------------------------------------------------------ the shared store's balance icons

def profile_coin():
    w = h = 40
    seed(61)
    return svg(w, h, shadow(w / 2 + 2, h - 4, 14, 3) + coin_body(w / 2, h / 2 - 1, 16))


def profile_chips():
    w = h = 40
    seed(63)
    return svg(w, h, shadow(w / 2 + 2, h - 4, 14, 3) + chip_body(w / 2, h / 2 - 1, 16))


def main():
    g("Panel_bg", panel())
    g("buyCoins_bg", buy_coins_bg())
    g("Box_01", box(False))
    g("Box_02", box(True))
    g("Lock_icon", lock_icon())
    g("NextPrevious_btn", arrow_button())
    g("ComingSoon", coming_soon_card())
    for i, (name, glyph) in enumerate([("PrimaryWeapon", slot_primary), ("SecondaryWeapon", slot_secondary),
                                       ("Armors", slot_armors), ("Explosives", slot_explosives),
                                       ("AiBots", slot_bots)]):
        g(SLOTS + name, slot_button(glyph, 71 + i))
    g(ICONS + "LevelStar", level_star())
    g(ICONS + "Bg", card_bg())
    g(ICONS + "ComingSoon", upgrade_coming_soon())
    g(ICONS + "RequiredText_Bg", required_text_bg())
    g(ICONS + "Buy_btn", buy_button())
    g(ICONS + "Coin", small_coin())
    g(ICONS + "Bg_01", list_panel())
    g(ICONS + "Tittle_Bg", title_bg())
    for i, (name, draw) in enumerate(UPGRADES):
        g("upgrades/" + name, upgrade(draw, 200 + i))
    write_svg(PERM, "profile/Coin", profile_coin())
    write_svg(PERM, "profile/Chips", profile_chips())


if __name__ == "__main__":
    main()
