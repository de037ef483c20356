#!/usr/bin/env python3
"""Draws the pictures of the options fan, the share screen, the profile badge and panel, the
leaderboard, the settings, the credits and the shareable result picture to the art style sheet.

Writes SVGs under art/permcontent/, art/credits_list/ and art/sharablecontent/ (loose pictures).
Uses the drawing helpers of resultart.py. Run from the repository top:
    python3 tools/artgen/communityart.py
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from resultart import (INK, WARN, PAPER, PAPER_LIGHT, OLIVE, OLIVE_L, OLIVE_D, SAND, SAND_L, SAND_D,  # noqa: E402
                       STEEL, STEEL_D, BRICK, BRICK_D, GOLD, GOLD_D, wobble, rounded, circle_pts, star_pts,
                       shadow, shape, line, sketch_top, hatch, svg, panel, pen, profile_pic,
                       share_glyph, write)

SILVER, SILVER_D = "#C9D1D8", "#8E9CA8"
COPPER, COPPER_D = "#C98A55", "#96603A"
STEEL_L = "#B4C0CA"


def thin_pen(points, closed=False, outer=7, inner=3):
    d = wobble(points, 0.5, closed)
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>'
            % (d, INK, outer, d, PAPER_LIGHT, inner))


def ink(points, width=3, closed=False, fill="none"):
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>' % (
        wobble(points, 0.4, closed), fill, INK, width)


def arc_pts(cx, cy, r, a0, a1, n=12):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def dot(x, y, r, fill=INK):
    return '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (x, y, r, fill)


# ---- round buttons with glyphs ---------------------------------------------------------------

def disc_button(size, fill, light, dark, glyph):
    c = size / 2
    body = shadow(c + 3, size - 6, c - 8, 5)
    body += shape(circle_pts(c, c - 3, c - 6, 20), fill, 3)
    body += shape(circle_pts(c, c - 3, c - 14, 20), light, 2, dark)
    body += line([(c - c * 0.55, c - c * 0.6), (c - c * 0.1, c - c * 0.82), (c + c * 0.3, c - c * 0.78)], PAPER_LIGHT,
                 2.5, 0.8)
    body += glyph(c, c - 3, c)
    return svg(size, size, body)


def gear_glyph(c, cy, r):
    s = r * 0.42
    pts = []
    for i in range(16):
        a = math.radians(i * 22.5)
        rr = s if i % 2 == 0 else s * 0.72
        pts.append((c + rr * math.cos(a), cy + rr * math.sin(a)))
    return thin_pen(pts, True, 8, 4) + shape(circle_pts(c, cy, s * 0.32, 10), PAPER_LIGHT, 3)


def dots_glyph(c, cy, r):
    return "".join(shape(circle_pts(c + dx * r * 0.3, cy, r * 0.1, 8), PAPER_LIGHT, 3) for dx in (-1, 0, 1))


def podium_glyph(c, cy, r):
    s = r * 0.42
    body = thin_pen([(c - s, cy + s * 0.8), (c - s, cy + s * 0.1), (c - s * 0.34, cy + s * 0.1),
                     (c - s * 0.34, cy - s * 0.5), (c + s * 0.34, cy - s * 0.5), (c + s * 0.34, cy - s * 0.1),
                     (c + s, cy - s * 0.1), (c + s, cy + s * 0.8)], True, 7, 3)
    body += shape(star_pts(c, cy - s * 0.95, s * 0.32), GOLD, 2)
    return body


def scroll_glyph(c, cy, r):
    s = r * 0.38
    body = thin_pen([(c - s, cy - s), (c + s * 0.8, cy - s), (c + s * 0.8, cy + s), (c - s, cy + s)], True, 7, 3)
    for i in range(3):
        y = cy - s * 0.45 + i * s * 0.45
        body += line([(c - s * 0.6, y), (c + s * 0.45, y)], INK, 2.5)
    return body


def person(cx, cy, s, fill=PAPER_LIGHT):
    body = shape(circle_pts(cx, cy - s * 0.5, s * 0.32, 10), fill, 2.5)
    body += shape([(cx - s * 0.55, cy + s * 0.7), (cx - s * 0.42, cy + s * 0.02), (cx + s * 0.42, cy + s * 0.02),
                   (cx + s * 0.55, cy + s * 0.7)], fill, 2.5)
    return body


def invite_glyph(c, cy, r):
    s = r * 0.5
    body = person(c - s * 0.25, cy + s * 0.05, s)
    body += thin_pen([(c + s * 0.45, cy - s * 0.2), (c + s * 0.95, cy - s * 0.2)], False, 7, 3)
    body += thin_pen([(c + s * 0.7, cy - s * 0.45), (c + s * 0.7, cy + s * 0.05)], False, 7, 3)
    return body


def friends_glyph(c, cy, r):
    s = r * 0.42
    return person(c + s * 0.45, cy + s * 0.05, s * 0.85, STEEL_L) + person(c - s * 0.3, cy + s * 0.12, s)


def bird_glyph(c, cy, r):
    s = r * 0.42
    body = shape([(c - s, cy + s * 0.1), (c - s * 0.2, cy - s * 0.4), (c + s * 0.5, cy - s * 0.55),
                  (c + s * 0.95, cy - s * 0.8), (c + s * 0.75, cy - s * 0.3), (c + s * 0.4, cy + s * 0.45),
                  (c - s * 0.3, cy + s * 0.6)], PAPER_LIGHT, 2.5)
    body += dot(c + s * 0.45, cy - s * 0.35, 2.5)
    body += ink([(c - s * 0.5, cy + s * 0.1), (c + s * 0.05, cy + s * 0.2)], 2)
    return body


def gamepad_glyph(c, cy, r):
    s = r * 0.48
    body = shape(rounded(c - s, cy - s * 0.45, 2 * s, s * 0.95, s * 0.4), PAPER_LIGHT, 2.5)
    body += ink([(c - s * 0.62, cy), (c - s * 0.22, cy)], 3) + ink([(c - s * 0.42, cy - s * 0.2), (c - s * 0.42, cy + s * 0.2)], 3)
    body += dot(c + s * 0.35, cy - s * 0.1, 3.5, BRICK) + dot(c + s * 0.6, cy + s * 0.12, 3.5, OLIVE)
    return body


def share_button_glyph(c, cy, r):
    return share_glyph(c, cy)


# ---- profile -------------------------------------------------------------------------------

def name_strip(w, h):
    body = shadow(w / 2 + 3, h - 5, w / 2 - 12, 4)
    body += shape(rounded(4, 6, w - 10, h - 16, 16), PAPER_LIGHT, 3)
    body += line([(16, 12), (w / 2, 11), (w - 24, 13)], PAPER_LIGHT, 2.5, 0.8)
    body += line([(36, h - 18), (w - 66, h - 19)], SAND_D, 1.6, 0.7)
    return svg(w, h, body)


def pencil(size):
    c = size / 2
    body = shadow(c + 2, size - 4, c - 6, 3)
    body += shape([(6, size - 10), (10, size - 18), (size - 14, 6), (size - 6, 14), (14, size - 6)], SAND, 2.5)
    body += shape([(size - 14, 6), (size - 6, 14), (size - 10, 18), (size - 18, 10)], BRICK, 2)
    body += shape([(6, size - 10), (10, size - 18), (14, size - 6)], PAPER_LIGHT, 2)
    return svg(size, size, body)


def pic_frame(size):
    c = size / 2
    body = shadow(c + 3, size - 5, c - 10, 5)
    body += shape(circle_pts(c, c - 3, c - 5, 24), SAND, 3)
    body += shape(circle_pts(c, c - 3, c - 13, 24), PAPER_LIGHT, 2, SAND_D)
    body += line([(c - c * 0.6, c - c * 0.55), (c - c * 0.1, c - c * 0.85)], PAPER_LIGHT, 2.5, 0.85)
    return svg(size, size, body)


def plate(w, h, fill, dark):
    body = shadow(w / 2 + 3, h - 4, w / 2 - 12, 4)
    body += shape(rounded(4, 4, w - 10, h - 12, 12), fill, 3)
    body += line([(16, 10), (w / 2, 9), (w - 20, 11)], PAPER_LIGHT, 2.5, 0.7)
    body += line([(14, h - 14), (w - 16, h - 14)], dark, 2.2)
    return svg(w, h, body)


def big_star(size):
    c = size / 2
    body = shadow(c + 3, size - 6, c * 0.7, 5)
    body += shape(star_pts(c, c - 2, c - 6), GOLD, 3)
    body += shape(star_pts(c, c - 2, (c - 6) * 0.5), "#F7DC85", 0, "none")
    body += line([(c - c * 0.25, c - c * 0.55), (c, c - c * 0.85)], PAPER_LIGHT, 2.2, 0.8)
    return svg(size, size, body)


def trophy_button(size):
    def cup(c, cy, r):
        s = r * 0.42
        body = shape([(c - s, cy - s * 0.8), (c + s, cy - s * 0.8), (c + s * 0.7, cy + s * 0.1), (c - s * 0.7, cy + s * 0.1)],
                     GOLD, 2.5)
        body += shape([(c - s * 0.2, cy + s * 0.1), (c + s * 0.2, cy + s * 0.1), (c + s * 0.25, cy + s * 0.5),
                       (c - s * 0.25, cy + s * 0.5)], GOLD_D, 2)
        body += shape(rounded(c - s * 0.55, cy + s * 0.5, s * 1.1, s * 0.3, 3), GOLD_D, 2)
        return body
    return disc_button(size, OLIVE, OLIVE_L, OLIVE_D, cup)


def bar(w, h, fill, dark, empty=False):
    body = shape(rounded(2, 3, w - 4, h - 6, h / 2 - 3), fill, 2.5 if empty else 2, INK if empty else dark)
    if not empty:
        body += line([(10, 7), (w - 12, 7)], PAPER_LIGHT, 2, 0.6)
    return svg(w, h, body)


def profile_bg(w, h, top):
    """The panel under the badge; its top `top` points stay clear for the badge's picture."""
    body = shadow(w / 2 + 3, h - 10, w / 2 - 14, 10)
    body += shape(rounded(6, top, w - 14, h - top - 14, 26, 5), PAPER, 3)
    body += line([(30, top + 180), (w - 34, top + 179)], SAND_D, 1.6, 0.8)
    body += line([(30, top + 374), (w - 34, top + 375)], SAND_D, 1.6, 0.8)
    body += sketch_top(10, top + 2, w - 20)
    body += hatch(w - 76, h - 36, w - 26, h - 28)
    return svg(w, h, body)


# ---- leaderboard ---------------------------------------------------------------------------

def dropdown_button(w, h):
    body = shadow(w / 2 + 3, h - 4, w / 2 - 10, 4)
    body += shape(rounded(4, 4, w - 10, h - 12, 12), SAND, 3)
    body += line([(14, 10), (w / 2, 9), (w - 50, 11)], PAPER_LIGHT, 2.5, 0.8)
    body += shape(rounded(w - 46, 10, 32, h - 24, 8), SAND_L, 2, SAND_D)
    cx, cy = w - 30, (h - 8) / 2
    body += shape([(cx - 8, cy - 4), (cx + 8, cy - 4), (cx, cy + 6)], INK, 2)
    return svg(w, h, body)


def callout(w, h):
    body = shape(rounded(4, 14, w - 8, h - 18, 14), PAPER_LIGHT, 3)
    body += shape([(w / 2 - 14, 16), (w / 2, 3), (w / 2 + 14, 16)], PAPER_LIGHT, 3)
    body += line([(w / 2 - 12, 17), (w / 2 + 12, 17)], PAPER_LIGHT, 5)
    return svg(w, h, body)


def list_box(w, h, highlighted):
    fill, inner, dark = (SAND, SAND_L, SAND_D) if highlighted else (PAPER_LIGHT, PAPER, SAND_D)
    body = shadow(w / 2 + 3, h - 4, w / 2 - 14, 4)
    body += shape(rounded(4, 4, w - 10, h - 10, 14), fill, 3 if highlighted else 2.5)
    body += line([(16, 10), (w / 2, 9), (w - 24, 11)], PAPER_LIGHT, 2.2, 0.8)
    body += line([(160, 12), (161, h - 14)], dark, 1.6, 0.7)
    body += line([(470, 12), (469, h - 14)], dark, 1.6, 0.7)
    if highlighted:
        body += hatch(w - 70, h - 24, w - 24, h - 16, 6, 6)
    return svg(w, h, body)


def medal(size, fill, dark, ribbon_fill):
    c = size / 2
    body = shadow(c + 3, size - 4, c * 0.6, 4)
    body += shape([(c - 14, 2), (c - 4, 2), (c + 2, c - 6), (c - 8, c - 6)], ribbon_fill, 2)
    body += shape([(c + 14, 2), (c + 4, 2), (c - 2, c - 6), (c + 8, c - 6)], BRICK_D, 2)
    body += shape(circle_pts(c, c + 6, c - 8, 18), fill, 3)
    body += shape(circle_pts(c, c + 6, c - 15, 18), dark, 2, dark)
    body += line([(c - 10, c - 4), (c - 2, c - 9)], PAPER_LIGHT, 2.2, 0.85)
    return svg(size, size + 8, body)


def ten_medal(size):
    c = size / 2
    body = shadow(c + 3, size - 4, c * 0.6, 4)
    body += shape(star_pts(c, c, c - 4, 0.62), STEEL, 2.5)
    body += shape(circle_pts(c, c, c * 0.42, 14), STEEL_D, 2, STEEL_D)
    return svg(size, size, body)


# ---- settings ------------------------------------------------------------------------------

def speaker_glyph(on):
    def glyph(c, cy, r):
        s = r * 0.4
        body = shape([(c - s, cy - s * 0.35), (c - s * 0.45, cy - s * 0.35), (c + s * 0.15, cy - s * 0.85),
                      (c + s * 0.15, cy + s * 0.85), (c - s * 0.45, cy + s * 0.35), (c - s, cy + s * 0.35)], PAPER_LIGHT, 2.5)
        if on:
            body += ink(arc_pts(c + s * 0.2, cy, s * 0.55, -45, 45, 6), 3)
            body += ink(arc_pts(c + s * 0.2, cy, s * 0.95, -45, 45, 6), 3)
        else:
            body += cross(c + s * 0.7, cy, s * 0.35)
        return body
    return glyph


def note_glyph(on):
    def glyph(c, cy, r):
        s = r * 0.4
        body = shape(circle_pts(c - s * 0.45, cy + s * 0.55, s * 0.28, 10), PAPER_LIGHT, 2.5)
        body += shape(circle_pts(c + s * 0.55, cy + s * 0.35, s * 0.28, 10), PAPER_LIGHT, 2.5)
        body += ink([(c - s * 0.2, cy + s * 0.5), (c - s * 0.2, cy - s * 0.7), (c + s * 0.8, cy - s * 0.95),
                     (c + s * 0.8, cy + s * 0.3)], 3.5)
        if not on:
            body += cross(c + s * 0.75, cy - s * 0.6, s * 0.35)
        return body
    return glyph


def cross(cx, cy, s):
    return ('<path d="M%.1f %.1f L%.1f %.1f M%.1f %.1f L%.1f %.1f" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
            % (cx - s, cy - s, cx + s, cy + s, cx + s, cy - s, cx - s, cy + s, WARN))


def toggle_button(size, on, glyph):
    fill, light, dark = (OLIVE, OLIVE_L, OLIVE_D) if on else (STEEL, STEEL_L, STEEL_D)
    return disc_button(size, fill, light, dark, glyph(on))


def card(w, h, pressed):
    fill, inner, dark = (OLIVE_L, "#B3BE72", OLIVE_D) if pressed else (SAND, SAND_L, SAND_D)
    body = "" if pressed else shadow(w / 2 + 3, h - 5, w / 2 - 14, 6)
    top = 4
    body += shape(rounded(4, top, w - 10, h - 14, 20, 5), fill, 3)
    body += shape(rounded(16, top + 12, w - 34, h - 40, 12, 5), inner, 2, dark)
    if not pressed:
        body += line([(20, top + 6), (w / 2, top + 5), (w - 28, top + 7)], PAPER_LIGHT, 2.5, 0.8)
    body += line([(22, h - 64), (w - 28, h - 65)], dark, 1.8, 0.8)
    body += hatch(w - 70, h - 34, w - 26, h - 26, 6, 6)
    return svg(w, h, body)


def arrows_icon(size):
    c = size / 2
    body = shape(circle_pts(c, c, c - 6, 16), PAPER_LIGHT, 2.5)
    s = c * 0.55
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        tip = (c + dx * s, c + dy * s)
        base = (c + dx * s * 0.45, c + dy * s * 0.45)
        px, py = -dy * s * 0.3, dx * s * 0.3
        body += shape([tip, (base[0] + px, base[1] + py), (base[0] - px, base[1] - py)], INK, 1.5)
    body += dot(c, c, 4)
    return svg(size, size, body)


def tap_icon(size):
    c = size / 2
    body = ink(arc_pts(c - 6, c - 10, 14, 200, 340, 6), 2.5) + ink(arc_pts(c - 6, c - 10, 22, 205, 335, 6), 2)
    body += shape([(c - 12, c - 10), (c - 2, c - 10), (c - 2, c + 4), (c + 14, c + 8), (c + 12, size - 8),
                   (c - 8, size - 8), (c - 18, c + 6), (c - 12, c + 2)], SAND_L, 2.5)
    return svg(size, size, body)


def crosshair_icon(size):
    c = size / 2
    body = shape(circle_pts(c, c, c - 10, 18), PAPER_LIGHT, 3)
    body += shape(circle_pts(c, c, c * 0.25, 10), BRICK, 2.5)
    for x0, y0, x1, y1 in ((c, 3, c, 16), (c, size - 16, c, size - 3), (3, c, 16, c), (size - 16, c, size - 3, c)):
        body += line([(x0, y0), (x1, y1)], INK, 3)
    return svg(size, size, body)


def slide_thumb(size):
    c = size / 2
    body = shadow(c + 2, size - 4, c - 8, 3)
    body += shape(circle_pts(c, c - 2, c - 5, 16), PAPER_LIGHT, 3)
    body += shape(circle_pts(c, c - 2, c - 13, 12), SAND, 2, SAND_D)
    return svg(size, size, body)


def slide_track(w, h):
    body = shape(rounded(3, 4, w - 6, h - 8, h / 2 - 4), STEEL_D, 2.5)
    body += shape(rounded(10, h / 2 - 4, w - 20, 8, 4), STEEL, 1.5, INK)
    # The two sides: L at the left, R at the right.
    body += line([(18, h / 2 - 6), (18, h / 2 + 6), (24, h / 2 + 6)], PAPER_LIGHT, 2.5)
    body += line([(w - 24, h / 2 + 6), (w - 24, h / 2 - 6), (w - 18, h / 2 - 6), (w - 18, h / 2), (w - 24, h / 2),
                   (w - 18, h / 2 + 6)], PAPER_LIGHT, 2.5)
    return svg(w, h, body)


# ---- credits -------------------------------------------------------------------------------

def logo(w, h):
    c = w / 2
    body = shadow(c + 3, h - 10, c - 40, 10)
    body += shape(circle_pts(c, h * 0.42, h * 0.36, 28), PAPER_LIGHT, 3)
    body += shape(circle_pts(c, h * 0.42, h * 0.3, 28), SAND_L, 2, SAND_D)
    # A kestrel in flight: wings, body and tail.
    cy = h * 0.42
    body += shape([(c - 86, cy - 18), (c - 40, cy - 8), (c - 10, cy - 4), (c, cy - 14), (c + 10, cy - 4),
                   (c + 40, cy - 8), (c + 86, cy - 18), (c + 50, cy + 10), (c + 14, cy + 10), (c + 8, cy + 44),
                   (c, cy + 52), (c - 8, cy + 44), (c - 14, cy + 10), (c - 50, cy + 10)], BRICK, 3)
    body += line([(c - 70, cy - 12), (c - 30, cy)], BRICK_D, 2.2)
    body += line([(c + 70, cy - 12), (c + 30, cy)], BRICK_D, 2.2)
    body += dot(c - 4, cy - 6, 2.5) + dot(c + 4, cy - 6, 2.5)
    body += shape(rounded(c - 110, h - 58, 220, 34, 10), OLIVE, 3)
    body += line([(c - 96, h - 52), (c + 90, h - 53)], PAPER_LIGHT, 2.2, 0.8)
    return svg(w, h, body)


def badge(size, fill, light, dark, glyph):
    c = size / 2
    body = shadow(c + 4, size - 8, c - 18, 8)
    body += shape(circle_pts(c, c - 4, c - 10, 24), fill, 3)
    body += shape(circle_pts(c, c - 4, c - 22, 24), light, 2, dark)
    body += line([(c - c * 0.6, c - c * 0.55), (c - c * 0.1, c - c * 0.82)], PAPER_LIGHT, 2.5, 0.85)
    body += glyph(c, c - 4, c)
    return svg(size, size, body)


def g_pencil(c, cy, r):
    s = r * 0.5
    body = shape([(c - s, cy + s * 0.8), (c - s * 0.8, cy + s * 0.4), (c + s * 0.6, cy - s), (c + s, cy - s * 0.6),
                  (c - s * 0.4, cy + s)], SAND, 3)
    body += shape([(c + s * 0.6, cy - s), (c + s, cy - s * 0.6), (c + s * 0.8, cy - s * 0.4), (c + s * 0.4, cy - s * 0.8)],
                  BRICK, 2.5)
    body += ink([(c - s * 1.1, cy + s * 1.1), (c - s * 0.2, cy + s * 1.1)], 2.5)
    return body


def g_keyboard(c, cy, r):
    s = r * 0.55
    body = shape(rounded(c - s, cy - s * 0.5, 2 * s, s, 8), STEEL, 3)
    for row in range(3):
        for col in range(5 - (row == 2) * 2):
            x = c - s * 0.8 + col * s * 0.33 + (row == 2) * s * 0.33
            y = cy - s * 0.32 + row * s * 0.3
            body += shape(rounded(x, y, s * 0.24, s * 0.2, 2), PAPER_LIGHT, 1.5)
    return body


def g_brush(c, cy, r):
    s = r * 0.5
    body = shape([(c + s * 0.9, cy - s), (c + s, cy - s * 0.9), (c - s * 0.1, cy + s * 0.3), (c - s * 0.3, cy + s * 0.1)],
                 SAND_D, 2.5)
    body += shape([(c - s * 0.3, cy + s * 0.1), (c - s * 0.1, cy + s * 0.3), (c - s * 0.5, cy + s * 0.9),
                   (c - s * 1.0, cy + s), (c - s * 0.8, cy + s * 0.5)], BRICK, 2.5)
    body += dot(c + s * 0.5, cy + s * 0.6, 5, OLIVE) + dot(c + s * 0.85, cy + s * 0.2, 4, GOLD)
    return body


def g_note(c, cy, r):
    return note_glyph(True)(c, cy, r * 1.3)


def g_map(c, cy, r):
    s = r * 0.55
    body = shape([(c - s, cy - s * 0.7), (c - s * 0.35, cy - s * 0.9), (c + s * 0.35, cy - s * 0.7), (c + s, cy - s * 0.9),
                  (c + s, cy + s * 0.7), (c + s * 0.35, cy + s * 0.9), (c - s * 0.35, cy + s * 0.7), (c - s, cy + s * 0.9)],
                 "#CFD39A", 3)
    body += line([(c - s * 0.35, cy - s * 0.9), (c - s * 0.35, cy + s * 0.7)], OLIVE_D, 2)
    body += line([(c + s * 0.35, cy - s * 0.7), (c + s * 0.35, cy + s * 0.9)], OLIVE_D, 2)
    body += '<path d="M%.1f %.1f Q%.1f %.1f %.1f %.1f" fill="none" stroke="%s" stroke-width="2.5" stroke-dasharray="6 5"/>' % (
        c - s * 0.7, cy + s * 0.4, c, cy - s * 0.6, c + s * 0.6, cy - s * 0.2, WARN)
    body += cross(c + s * 0.6, cy - s * 0.2, 6).replace('stroke-width="6"', 'stroke-width="4"')
    return body


def g_server(c, cy, r):
    s = r * 0.5
    body = ""
    for i in range(3):
        y = cy - s + i * s * 0.7
        body += shape(rounded(c - s * 0.8, y, s * 1.6, s * 0.58, 5), STEEL, 2.5)
        body += dot(c + s * 0.5, y + s * 0.29, 3.5, OLIVE_L if i != 1 else GOLD)
        body += line([(c - s * 0.6, y + s * 0.29), (c + s * 0.1, y + s * 0.29)], STEEL_D, 2.5)
    return body


def g_magnifier(c, cy, r):
    s = r * 0.5
    body = ink([(c + s * 0.3, cy + s * 0.3), (c + s, cy + s)], 9) + line([(c + s * 0.35, cy + s * 0.35), (c + s * 0.95, cy + s * 0.95)], SAND_D, 5)
    body += shape(circle_pts(c - s * 0.15, cy - s * 0.15, s * 0.6, 18), "#D9E7EE", 3)
    body += line([(c - s * 0.45, cy - s * 0.35), (c - s * 0.2, cy - s * 0.55)], PAPER_LIGHT, 2.5, 0.9)
    return body


def g_letters(c, cy, r):
    s = r * 0.5
    body = thin_pen([(c - s, cy + s * 0.7), (c - s * 0.5, cy - s * 0.7), (c, cy + s * 0.7)], False, 9, 5)
    body += thin_pen([(c - s * 0.78, cy + s * 0.15), (c - s * 0.22, cy + s * 0.15)], False, 9, 5)
    body += thin_pen(arc_pts(c + s * 0.55, cy + s * 0.35, s * 0.35, 0, 360, 14), True, 7, 3)
    body += thin_pen([(c + s * 0.9, cy), (c + s * 0.9, cy + s * 0.7)], False, 7, 3)
    return body


def g_books(c, cy, r):
    s = r * 0.55
    body = ""
    for i, (fill, hgt) in enumerate(((OLIVE, 1.6), (BRICK, 1.4), (STEEL, 1.7), (SAND, 1.5))):
        x = c - s * 0.85 + i * s * 0.42
        body += shape(rounded(x, cy + s * 0.8 - s * hgt, s * 0.38, s * hgt, 3), fill, 2.5)
        body += line([(x + 5, cy + s * 0.8 - s * hgt + 10), (x + s * 0.38 - 5, cy + s * 0.8 - s * hgt + 10)], PAPER_LIGHT, 2, 0.8)
    body += line([(c - s, cy + s * 0.85), (c + s, cy + s * 0.85)], INK, 3)
    return body


def g_database(c, cy, r):
    s = r * 0.45
    body = shape([(c - s, cy - s * 0.8), (c + s, cy - s * 0.8), (c + s, cy + s * 0.8), (c - s, cy + s * 0.8)], STEEL, 3)
    for y in (cy - s * 0.8, cy - s * 0.25, cy + s * 0.3):
        body += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>' % (
            c, y, s, s * 0.28, STEEL_L if y == cy - s * 0.8 else STEEL, INK)
    body += '<path d="M%.1f %.1f A%.1f %.1f 0 0 0 %.1f %.1f" fill="none" stroke="%s" stroke-width="2.5"/>' % (
        c - s, cy + s * 0.8, s, s * 0.28, c + s, cy + s * 0.8, INK)
    return body


def g_clapper(c, cy, r):
    s = r * 0.55
    body = shape(rounded(c - s, cy - s * 0.3, 2 * s, s * 1.2, 5), INK, 3)
    body += shape([(c - s, cy - s * 0.35), (c + s * 0.95, cy - s * 0.85), (c + s, cy - s * 0.55), (c - s * 0.95, cy - s * 0.05)],
                  PAPER_LIGHT, 2.5)
    for i in range(3):
        x = c - s * 0.6 + i * s * 0.55
        body += line([(x, cy - s * 0.2), (x + s * 0.2, cy - s * 0.62)], INK, 4)
    body += line([(c - s * 0.7, cy + s * 0.35), (c + s * 0.5, cy + s * 0.35)], PAPER_LIGHT, 2.5, 0.8)
    return body


# ---- shareable picture ---------------------------------------------------------------------

def share_background(w, h):
    body = '<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (w, h, PAPER)
    body += shape(rounded(10, 10, w - 20, h - 20, 26, 5), PAPER, 3)
    body += shape(rounded(20, 20, w - 40, h - 40, 18, 5), PAPER, 1.6, SAND_D)
    # The winner's plate at the left, the loser's at the right.
    body += shape(rounded(26, 128, 214, 210, 18), "#E3E6B8", 2.5, OLIVE_D)
    body += shape(rounded(732, 128, 240, 210, 18), "#DCE1E6", 2.5, STEEL_D)
    for x in (46, 752):
        body += shape(star_pts(x, 126, 14), GOLD if x < 100 else STEEL_L, 2)
    body += hatch(w - 96, h - 44, w - 34, h - 34)
    body += sketch_top(20, 14, w - 40)
    return svg(w, h, body)


def speech_bubble(w, h):
    body = shape([(40, 84), (106, 84), (96, 6), (160, 84), (w - 40, 84), (w - 10, 110), (w - 10, h - 36), (w - 40, h - 8),
                  (40, h - 8), (10, h - 36), (10, 110)], INK, 3, INK)
    body += shape([(46, 94), (w - 46, 94), (w - 22, 114), (w - 22, h - 40), (w - 46, h - 20), (46, h - 20), (22, h - 40),
                   (22, 114)], "#2E43B8", 1.5, "#5C6FD0")
    body += line([(52, 100), (w / 2, 99), (w - 60, 101)], PAPER_LIGHT, 2.5, 0.6)
    return svg(w, h, body)


def inline_body(path):
    """The drawing of an SVG without its outer element, for composing pictures."""
    text = open(path).read()
    text = re.sub(r"^<svg[^>]*>", "", text.strip())
    return re.sub(r"</svg>$", "", text).strip()


def turret_pivots():
    """The turret pivots of the garage data, by tank model."""
    text = open("assets/data/GarageData.xml").read()
    pivots = re.findall(r'<pivotX value="([\d.]+)"/>\s*<pivotY value="([\d.]+)"/>', text)
    return [(float(x), float(y)) for x, y in pivots]


def vehicle(n, w, h, pivot):
    hull = inline_body("art/permcontent/anims/vehicle/Tank%d_0001.svg" % n)
    turret = inline_body("art/permcontent/Turret/turret_%d_0.svg" % n)
    # Each picture keeps its own gradient id apart from the other's.
    hull = hull.replace('id="sh"', 'id="hs"').replace("url(#sh)", "url(#hs)")
    turret = turret.replace('id="sh"', 'id="ts"').replace("url(#sh)", "url(#ts)")
    scale = 1.1
    hx, hy = (w - 104 * scale) / 2, (h - 84 * scale) / 2
    body = '<g transform="translate(%.1f %.1f) scale(%.2f)">%s</g>' % (hx, hy, scale, hull)
    # The turret's pivot over the hull's middle.
    tx, ty = hx + (52 - pivot[0]) * scale, hy + (42 - pivot[1]) * scale
    body += '<g transform="translate(%.1f %.1f) scale(%.2f)">%s</g>' % (tx, ty, scale, turret)
    return svg(w, h, body)


def main():
    pc = "art/permcontent"
    ob = pc + "/OptionNShare_btn"
    write(f"{ob}/Option_btn.svg", disc_button(92, SAND, SAND_L, SAND_D, dots_glyph))
    write(f"{ob}/Setting_btn.svg", disc_button(78, STEEL, STEEL_L, STEEL_D, gear_glyph))
    write(f"{ob}/Achievement_btn.svg", disc_button(78, OLIVE, OLIVE_L, OLIVE_D, podium_glyph))
    write(f"{ob}/Credit_btn.svg", disc_button(78, BRICK, "#C97761", BRICK_D, scroll_glyph))
    write(f"{ob}/Share_btn.svg", disc_button(84, OLIVE, OLIVE_L, OLIVE_D, share_button_glyph))
    write(f"{ob}/InviteFriends_btn.svg", disc_button(84, SAND, SAND_L, SAND_D, invite_glyph))
    write(f"{ob}/Fb_btn.svg", disc_button(84, INK, "#4F62C6", "#1A2A86", friends_glyph))
    write(f"{ob}/Twitter_btn.svg", disc_button(84, STEEL, STEEL_L, STEEL_D, bird_glyph))
    write(f"{ob}/MoreGames_btn.svg", disc_button(84, BRICK, "#C97761", BRICK_D, gamepad_glyph))

    pr = pc + "/profile"
    write(f"{pr}/ProfileName_bg.svg", name_strip(330, 70))
    write(f"{pr}/Edit_btn.svg", pencil(36))
    write(f"{pr}/ProfilePic_bg.svg", pic_frame(110))
    write(f"{pr}/BG.svg", profile_bg(420, 616, 44))
    write(f"{pr}/RankName_bg.svg", plate(320, 58, BRICK, BRICK_D))
    write(f"{pr}/star.svg", big_star(60))
    # profile/Coin and profile/Chips, shared with the garage, come from the garage's art.
    write(f"{pr}/Achievement.svg", trophy_button(54))
    write(f"{pr}/TotalMatchBar.svg", bar(276, 26, PAPER_LIGHT, SAND_D, True))
    write(f"{pr}/Lost_RedBar.svg", bar(276, 26, BRICK, BRICK_D))
    write(f"{pr}/Win_GreenBar.svg", bar(276, 26, OLIVE, OLIVE_D))

    lb = pc + "/Leaderboard"
    write(f"{lb}/DropdownSelection_btn.svg", dropdown_button(230, 54))
    write(f"{lb}/DropdownSelection_Bg_01.svg", callout(240, 112))
    write(f"{lb}/ListBox_01.svg", list_box(700, 74, False))
    write(f"{lb}/ListBox_02.svg", list_box(700, 74, True))
    write(f"{lb}/GoldMedal.svg", medal(56, GOLD, GOLD_D, BRICK))
    write(f"{lb}/SilverMedal.svg", medal(56, SILVER, SILVER_D, STEEL))
    write(f"{lb}/CopperMedal.svg", medal(56, COPPER, COPPER_D, OLIVE))
    write(f"{lb}/TopTenCommenMedal.svg", ten_medal(54))
    write(f"{lb}/Profile_pic.svg", profile_pic(60))

    st = pc + "/Settings"
    write(f"{st}/Sound_btn.svg", toggle_button(100, True, speaker_glyph))
    write(f"{st}/Sound_btn_02.svg", toggle_button(100, False, speaker_glyph))
    write(f"{st}/Music_btn.svg", toggle_button(100, True, note_glyph))
    write(f"{st}/Music_btn_02.svg", toggle_button(100, False, note_glyph))
    write(f"{st}/Normal_btn.svg", card(350, 230, False))
    write(f"{st}/Pressed_btn.svg", card(350, 230, True))
    write(f"{st}/Navigation_Icon.svg", arrows_icon(64))
    write(f"{st}/Tap_Icon.svg", tap_icon(64))
    write(f"{st}/Shooting_Icon.svg", crosshair_icon(64))
    write(f"{st}/Slide_btn.svg", slide_thumb(44))
    write(f"{st}/SlideBar.svg", slide_track(120, 36))

    cl = "art/credits_list"
    write(f"{cl}/KorvelLogo.svg", logo(300, 260))
    people = [
        ("design", SAND, SAND_L, SAND_D, g_pencil),
        ("programming", STEEL, STEEL_L, STEEL_D, g_keyboard),
        ("art", OLIVE, OLIVE_L, OLIVE_D, g_brush),
        ("sound", BRICK, "#C97761", BRICK_D, g_note),
        ("levels", SAND, SAND_L, SAND_D, g_map),
        ("server", STEEL, STEEL_L, STEEL_D, g_server),
        ("testing", OLIVE, OLIVE_L, OLIVE_D, g_magnifier),
        ("fonts", BRICK, "#C97761", BRICK_D, g_letters),
        ("libraries", SAND, SAND_L, SAND_D, g_books),
        ("databases", STEEL, STEEL_L, STEEL_D, g_database),
        ("production", OLIVE, OLIVE_L, OLIVE_D, g_clapper),
    ]
    for name, fill, light, dark, glyph in people:
        write(f"{cl}/{name}.svg", badge(170, fill, light, dark, glyph))

    sh = "art/sharablecontent"
    write(f"{sh}/share_image_bg.png.svg", share_background(1000, 520))
    write(f"{sh}/SpeechBubble.png.svg", speech_bubble(680, 210))
    for n, pivot in enumerate(turret_pivots()[:5]):
        write(f"{sh}/vehicle_0{n + 1}.png.svg", vehicle(n, 120, 104, pivot))


if __name__ == "__main__":
    main()
