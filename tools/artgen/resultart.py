#!/usr/bin/env python3
"""Draws the pictures of the single-player result and the level selection to the art style sheet.

Writes SVGs under art/singleplayercontent/ and art/permcontent/. Run from the repository top:
    python3 tools/artgen/resultart.py
"""
import math
import os
import random

INK = "#2437AA"
WARN = "#A90707"
PAPER = "#F5ECD7"
PAPER_LIGHT = "#FFF8E8"
OLIVE, OLIVE_L, OLIVE_D = "#7D8A3A", "#98A552", "#5E6A2A"
SAND, SAND_L, SAND_D = "#E2C98F", "#D4B777", "#C4A565"
STEEL, STEEL_D = "#8E9CA8", "#66737E"
BRICK, BRICK_D = "#B0533C", "#87392A"
GOLD, GOLD_D = "#F0C850", "#C99A2E"

rng = random.Random(7)


def wobble(points, amp=1.2, closed=True):
    """A hand-drawn path through points: quadratic curves with small offsets."""
    pts = points + ([points[0]] if closed else [])
    d = "M%.1f %.1f" % pts[0]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        length = math.hypot(x1 - x0, y1 - y0) or 1
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length
        off = rng.uniform(-amp, amp)
        d += " Q%.1f %.1f %.1f %.1f" % (mx + nx * off, my + ny * off, x1, y1)
    return d + (" Z" if closed else "")


def rounded(x, y, w, h, r, steps=4):
    pts = []
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)]
    for cx, cy, start in corners:
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def circle_pts(cx, cy, r, n=16):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def star_pts(cx, cy, r, inner=0.45):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def shadow(cx, cy, rx, ry, gid="sh"):
    return ('<defs><radialGradient id="%s"><stop offset="0" stop-color="%s" stop-opacity="0.22"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient></defs>'
            '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="url(#%s)"/>' % (gid, INK, INK, cx, cy, rx, ry, gid))


def shape(points, fill, width=3, stroke=INK, amp=1.2):
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (
        wobble(points, amp), fill, stroke, width)


def line(points, stroke=INK, width=2, opacity=1.0, amp=0.8):
    return '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-opacity="%s"/>' % (
        wobble(points, amp, closed=False), stroke, width, opacity)


def sketch_top(x, y, w):
    return line([(x + 6, y + 2), (x + w / 2, y + 1), (x + w - 8, y + 3)], INK, 1.1, 0.6, 1.5)


def hatch(x0, y0, x1, y1, step=7, length=8):
    out = []
    x = x0
    while x < x1:
        out.append(line([(x + length * 0.7, y0), (x, y0 + length)], INK, 1.25, 0.55, 0.3))
        x += step
    return "".join(out)


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
            % (w, h, w, h, body))


def panel(w, h, r=28):
    body = shadow(w / 2 + 3, h - 12, w / 2 - 10, 12)
    body += shape(rounded(6, 6, w - 14, h - 22, r, 5), PAPER, 3)
    body += shape(rounded(22, 22, w - 46, h - 54, r - 10, 5), PAPER_LIGHT, 2, SAND_D)
    body += sketch_top(10, 8, w - 20)
    body += hatch(w - 80, h - 40, w - 24, h - 30)
    return svg(w, h, body)


def ribbon(w, h):
    body = shadow(w / 2 + 3, h - 6, w / 2 - 30, 6)
    fold = h * 0.25
    body += shape([(0, fold), (40, fold), (40, h - 12), (0, h - 12), (16, (fold + h - 12) / 2)], BRICK_D, 3)
    body += shape([(w, fold), (w - 40, fold), (w - 40, h - 12), (w, h - 12), (w - 16, (fold + h - 12) / 2)], BRICK_D, 3)
    body += shape([(24, 4), (w - 24, 4), (w - 24, h - 22), (24, h - 22)], BRICK, 3)
    body += line([(32, 10), (w - 32, 10)], PAPER_LIGHT, 2.5, 0.75)
    body += line([(30, h - 30), (w - 30, h - 30)], BRICK_D, 2.2)
    # A paper label across the ribbon for the heading text.
    body += shape(rounded(60, 14, w - 120, h - 46, 10), PAPER_LIGHT, 2)
    return svg(w, h, body)


def round_button(size, fill, light, dark, glyph):
    c = size / 2
    body = shadow(c + 3, size - 6, c - 8, 5)
    body += shape(circle_pts(c, c - 3, c - 6, 20), fill, 3)
    body += line([(c - c * 0.55, c - c * 0.55), (c - c * 0.1, c - c * 0.78), (c + c * 0.3, c - c * 0.75)], light, 2.5, 0.8)
    body += line([(c - c * 0.5, c + c * 0.55), (c, c + c * 0.72), (c + c * 0.5, c + c * 0.55)], dark, 2.2)
    body += glyph(c, c - 3)
    return svg(size, size, body)


def pen(points, closed=False):
    """Lettering as strokes: a wide ink pass, then paper light on top."""
    d = wobble(points, 0.5, closed)
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
            % (d, INK, d, PAPER_LIGHT))


def home_glyph(c, cy):
    s = c * 0.42
    return pen([(c - s, cy + s), (c - s, cy - s * 0.1), (c, cy - s), (c + s, cy - s * 0.1), (c + s, cy + s), (c - s, cy + s)])


def retry_glyph(c, cy):
    r = c * 0.38
    arc = [(c + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in range(-60, 240, 25)]
    tip = arc[0]
    return pen(arc) + pen([(tip[0] - 12, tip[1] - 4), tip, (tip[0] - 2, tip[1] + 12)])


def next_glyph(c, cy):
    s = c * 0.36
    return pen([(c - s, cy), (c + s, cy)]) + pen([(c + s * 0.1, cy - s * 0.8), (c + s, cy), (c + s * 0.1, cy + s * 0.8)])


def share_glyph(c, cy):
    s = c * 0.35
    a, b, d = (c - s, cy), (c + s, cy - s), (c + s, cy + s)
    dots = "".join('<circle cx="%.1f" cy="%.1f" r="5" fill="%s" stroke="%s" stroke-width="2"/>' % (x, y, PAPER_LIGHT, INK)
                   for x, y in (a, b, d))
    return pen([b, a, d]) + dots


def bubble_glyph(c, cy):
    s = c * 0.4
    return pen([(c - s, cy - s * 0.6), (c + s, cy - s * 0.6), (c + s, cy + s * 0.4), (c - s * 0.1, cy + s * 0.4),
                (c - s * 0.5, cy + s * 0.9), (c - s * 0.45, cy + s * 0.4), (c - s, cy + s * 0.4)], closed=True)


def star_picture(size, fill, dark, gid):
    c = size / 2
    body = shadow(c + 3, size - 7, c * 0.7, 5, gid)
    body += shape(star_pts(c, c - 2, c - 6), fill, 3)
    body += shape(star_pts(c, c - 2, (c - 6) * 0.55), dark if fill != GOLD else "#F7DC85", 0, "none")
    body += line([(c - c * 0.25, c - c * 0.55), (c, c - c * 0.85)], PAPER_LIGHT, 2.2, 0.8)
    return svg(size, size, body)


def coin(size):
    c = size / 2
    body = shadow(c + 3, size - 5, c - 8, 4)
    body += shape(circle_pts(c, c - 2, c - 5), SAND, 3)
    body += shape(circle_pts(c, c - 2, c - 12), SAND_L, 2, SAND_D)
    body += shape(star_pts(c, c - 2, c * 0.38), SAND_D, 2)
    body += line([(c - c * 0.5, c - c * 0.45), (c - c * 0.1, c - c * 0.7)], PAPER_LIGHT, 2.5, 0.85)
    return svg(size, size, body)


def chips(size):
    c = size / 2
    body = shadow(c + 3, size - 5, c - 8, 4)
    body += shape(rounded(10, 10, size - 20, size - 22, 6), OLIVE, 3)
    body += shape(rounded(20, 20, size - 40, size - 42, 3), OLIVE_D, 2)
    for i in range(4):
        x = 16 + i * (size - 32) / 3
        body += line([(x, 4), (x, 10)], INK, 2.5)
        body += line([(x, size - 12), (x, size - 6)], INK, 2.5)
    body += line([(16, 14), (size / 2, 13)], PAPER_LIGHT, 2.2, 0.8)
    return svg(size, size, body)


def kills(size):
    c = size / 2
    body = shadow(c + 3, size - 5, c - 8, 4)
    body += shape(circle_pts(c, c - 2, c - 8), STEEL, 3)
    body += shape(circle_pts(c, c - 2, c * 0.32), BRICK, 2.5)
    for (x0, y0, x1, y1) in ((c, 2, c, 16), (c, size - 20, c, size - 6), (2, c - 2, 16, c - 2), (size - 16, c - 2, size - 2, c - 2)):
        body += line([(x0, y0), (x1, y1)], INK, 3)
    return svg(size, size, body)


def glow(size):
    c = size / 2
    return svg(size, size, '<defs><radialGradient id="g"><stop offset="0" stop-color="#FFF3B0" stop-opacity="0.95"/>'
               '<stop offset="0.6" stop-color="%s" stop-opacity="0.35"/><stop offset="1" stop-color="%s" stop-opacity="0"/>'
               '</radialGradient></defs><circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#g)"/>' % (GOLD, GOLD, c, c, c))


def star_plate(w, h):
    body = shadow(w / 2 + 3, h - 8, w / 2 - 20, 7)
    body += shape(rounded(8, 8, w - 16, h - 24, 24), SAND, 3)
    body += shape(rounded(18, 18, w - 36, h - 44, 16), SAND_L, 2, SAND_D)
    body += sketch_top(12, 10, w - 24)
    for cx, cy, r in star_slots(w, h):
        body += shape(star_pts(cx, cy, r), STEEL, 2.5)
        body += shape(star_pts(cx, cy, r * 0.55), STEEL_D, 0, "none")
    return svg(w, h, body)


def star_slots(w, h):
    return [(w * 0.22, h * 0.52, 44), (w * 0.5, h * 0.42, 54), (w * 0.78, h * 0.52, 44)]


def level_button(size, locked):
    body = shadow(size / 2 + 3, size - 6, size / 2 - 12, 6)
    fill, light, dark = (STEEL, "#B4C0CA", STEEL_D) if locked else (OLIVE, OLIVE_L, OLIVE_D)
    body += shape(rounded(6, 6, size - 14, size - 20, 22), fill, 3)
    body += shape(rounded(16, 16, size - 34, size - 40, 14), light if not locked else fill, 2, dark)
    body += line([(22, 12), (size / 2, 11), (size - 28, 13)], PAPER_LIGHT, 2.5, 0.8)
    body += hatch(size - 46, size - 34, size - 18, size - 26, 6, 6)
    if locked:
        c = size / 2
        body += '<path d="M%.1f %.1f V%.1f A16 16 0 0 1 %.1f %.1f V%.1f" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
            c - 16, c - 4, c - 16, c + 16, c - 16, c - 4, INK)
        body += shape(rounded(c - 26, c - 6, 52, 40, 6), SAND, 3)
        body += '<circle cx="%.1f" cy="%.1f" r="5" fill="%s"/>' % (c, c + 12, INK)
    return svg(size, size, body)


def small_star(size, lit):
    c = size / 2
    fill = GOLD if lit else STEEL
    body = shape(star_pts(c, c, c - 3), fill, 2.5 if lit else 2, INK if lit else STEEL_D)
    if lit:
        body += line([(c - 4, c - 8), (c, c - 12)], PAPER_LIGHT, 1.8, 0.8)
    return svg(size, size, body)


def dot(size, fill, stroke):
    c = size / 2
    return svg(size, size, shape(circle_pts(c, c, c - 3, 12), fill, 2.5, stroke, 0.5))


def close_button(size):
    c = size / 2
    body = shadow(c + 3, size - 5, c - 8, 4)
    body += shape(circle_pts(c, c - 2, c - 6, 16), BRICK, 3)
    body += line([(c - 10, c - 16), (c + 4, c - 19)], PAPER_LIGHT, 2.2, 0.8)
    s = c * 0.35
    body += pen([(c - s, c - 2 - s), (c + s, c - 2 + s)]) + pen([(c + s, c - 2 - s), (c - s, c - 2 + s)])
    return svg(size, size, body)


def wide_button(w, h, fill, dark):
    body = shadow(w / 2 + 3, h - 4, w / 2 - 12, 4)
    body += shape(rounded(4, 4, w - 10, h - 12, 14), fill, 3)
    body += line([(16, 10), (w / 2, 9), (w - 20, 11)], PAPER_LIGHT, 2.5, 0.8)
    body += line([(14, h - 14), (w - 16, h - 14)], dark, 2.2)
    # The share symbol at the left, before the label.
    body += share_glyph(34, (h - 8) / 2).replace('stroke-width="9"', 'stroke-width="7"').replace('stroke-width="5"', 'stroke-width="3"')
    return svg(w, h, body)


def profile_pic(size):
    c = size / 2
    body = shape(rounded(4, 4, size - 8, size - 8, 10), PAPER_LIGHT, 3)
    body += shape(circle_pts(c, c - 8, size * 0.18, 12), STEEL, 2.5)
    body += shape([(c - size * 0.3, size - 10), (c - size * 0.22, c + 10), (c + size * 0.22, c + 10), (c + size * 0.3, size - 10)], STEEL, 2.5)
    return svg(size, size, body)


def friends_icon(size):
    c = size / 2
    body = shadow(c + 3, size - 4, c - 8, 3)
    body += shape([(c - 18, 12), (c + 18, 12), (c + 14, 34), (c - 14, 34)], SAND, 3)
    body += shape([(c - 6, 34), (c + 6, 34), (c + 8, 44), (c - 8, 44)], SAND_D, 2.5)
    body += shape(rounded(c - 16, 44, 32, 8, 3), SAND_D, 2.5)
    body += shape(star_pts(c, 22, 7), GOLD, 1.5)
    return svg(size, size, body)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    sp = "art/singleplayercontent"
    pc = "art/permcontent"
    write(f"{sp}/BG_2.svg", panel(820, 660))
    write(f"{sp}/Ribbon.svg", ribbon(600, 120))
    write(f"{sp}/ListBox.svg", panel(860, 300, 22))
    write(f"{sp}/FriendsHighscore.svg", friends_icon(60))
    write(f"{sp}/Fb_btn.svg", wide_button(220, 60, OLIVE, OLIVE_D))
    write(f"{sp}/ProfilePic.svg", profile_pic(90))
    write(f"{sp}/gameover/star_gray.svg", star_plate(420, 170))
    for i, size in ((1, 96), (2, 116), (3, 96)):
        write(f"{sp}/gameover/star_{i}.svg", star_picture(size, GOLD, GOLD_D, "s%d" % i))
    write(f"{sp}/gameover/BackLight_Effect.svg", glow(110))
    write(f"{sp}/gameover/Chips.svg", chips(64))
    write(f"{sp}/gameover/coin_icon.svg", coin(64))
    write(f"{sp}/gameover/Kills_icon.svg", kills(64))
    write(f"{sp}/gameover/Home_btn.svg", round_button(110, SAND, SAND_L, SAND_D, home_glyph))
    write(f"{sp}/gameover/Retry_btn.svg", round_button(110, SAND, SAND_L, SAND_D, retry_glyph))
    write(f"{sp}/gameover/Next_btn.svg", round_button(110, OLIVE, OLIVE_L, OLIVE_D, next_glyph))
    write(f"{sp}/gameover/Fb.svg", round_button(72, STEEL, "#B4C0CA", STEEL_D, share_glyph))
    write(f"{sp}/gameover/twitter.svg", round_button(72, STEEL, "#B4C0CA", STEEL_D, bubble_glyph))
    write(f"{pc}/Leaderboard/Bg.svg", panel(860, 620))
    write(f"{pc}/Leaderboard/HeadingRibbon.svg", ribbon(520, 100))
    write(f"{pc}/Settings/Close_btn.svg", close_button(64))
    write(f"{pc}/levelselection/Level_Normal.svg", level_button(130, False))
    write(f"{pc}/levelselection/Level_Lock.svg", level_button(130, True))
    write(f"{pc}/levelselection/star_gray.svg", small_star(36, False))
    write(f"{pc}/levelselection/star.svg", small_star(36, True))
    write(f"{pc}/levelselection/pagination_1.svg", dot(20, STEEL, STEEL_D))
    write(f"{pc}/levelselection/pagination_2.svg", dot(26, INK, INK))


if __name__ == "__main__":
    main()
