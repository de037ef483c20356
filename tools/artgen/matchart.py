#!/usr/bin/env python3
"""Draws the pictures of a networked match to the art style sheet: the countdown (start panel,
back light, match-type icons, the digits), the round-over ribbon and score-card tanks, the
multiplayer result (background, speech bubble, ribbon, buttons), the paused pop-up's panel and OK
button, and the result's comic pictures with their list.

Writes SVGs under art/multiplaycontent/ (the match store's own folder) and the comic pictures as
loose files under art/gameoverpics/ (served from the result pictures' folder with
assets/gameoverpics/GameOverPicsData.xml). Run from the repository top:
    python3 tools/artgen/matchart.py
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import resultart as R  # noqa: E402
import tankart as T  # noqa: E402

INK, PAPER, PAPER_LIGHT, WARN = R.INK, R.PAPER, R.PAPER_LIGHT, R.WARN
OLIVE, OLIVE_L, OLIVE_D = R.OLIVE, R.OLIVE_L, R.OLIVE_D
SAND, SAND_L, SAND_D = R.SAND, R.SAND_L, R.SAND_D
STEEL, STEEL_D, BRICK, BRICK_D = R.STEEL, R.STEEL_D, R.BRICK, R.BRICK_D
GOLD, GOLD_D = R.GOLD, R.GOLD_D

MP = "art/multiplaycontent"
PICS = "art/gameoverpics"


def body_of(svg_text):
    """The drawing of an SVG without its root element and its gradient definitions."""
    inner = re.sub(r"^.*?<svg[^>]*>", "", svg_text, count=1, flags=re.S)
    inner = re.sub(r"</svg>\s*$", "", inner)
    return re.sub(r"<defs>.*?</defs>", "", inner, flags=re.S)


SHADOW_DEFS = ('<defs><radialGradient id="sh" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="%s" '
               'stop-opacity="0.22"/><stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient></defs>'
               % (INK, INK))


def tank(model, x, y, angle=0.0, scale=1.0, weapon=0):
    """A whole tank seen from above (hull and turret of the battle pictures), its centre at (x, y),
    facing `angle` degrees clockwise from +x."""
    m = T.MODELS[model]
    px, py = m["pivot"]
    hull = body_of(T.hull(model, 0))
    turret = body_of(T.turret(model, weapon))
    return ('<g transform="translate(%.1f %.1f) rotate(%.1f) scale(%.2f)">'
            '<g transform="translate(-52 -42)">%s</g><g transform="translate(%d %d)">%s</g></g>'
            % (x, y, angle, scale, hull, -px, -py, turret))


def svg(w, h, body):
    return R.svg(w, h, SHADOW_DEFS + body)


# ---------------------------------------------------------------- the countdown

def back_light(size):
    c = size / 2
    rays = ""
    for i in range(12):
        a0 = math.radians(i * 30 - 7)
        a1 = math.radians(i * 30 + 7)
        rays += ('<path d="M%.1f %.1f L%.1f %.1f L%.1f %.1f Z" fill="%s" opacity="0.35"/>'
                 % (c, c, c + c * math.cos(a0), c + c * math.sin(a0), c + c * math.cos(a1), c + c * math.sin(a1), GOLD))
    glow = ('<defs><radialGradient id="bl"><stop offset="0" stop-color="#FFF3B0" stop-opacity="0.9"/>'
            '<stop offset="0.5" stop-color="%s" stop-opacity="0.3"/><stop offset="1" stop-color="%s" stop-opacity="0"/>'
            '</radialGradient></defs><circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#bl)"/>' % (GOLD, GOLD, c, c, c * 0.8))
    return R.svg(size, size, rays + glow)


def trophy_cup(cx, top, s):
    """A golden cup about 120 * s high with its top at `top`."""
    b = R.shape([(cx - 40 * s, top), (cx + 40 * s, top), (cx + 34 * s, top + 48 * s), (cx + 14 * s, top + 66 * s),
                 (cx - 14 * s, top + 66 * s), (cx - 34 * s, top + 48 * s)], GOLD, 3)
    for side in (-1, 1):
        hx = cx + side * 40 * s
        b += R.line([(hx, top + 10 * s), (hx + side * 18 * s, top + 16 * s), (hx + side * 14 * s, top + 36 * s),
                     (hx - side * 4 * s, top + 44 * s)], INK, 4, 1.0, 0.6)
    b += R.shape([(cx - 8 * s, top + 66 * s), (cx + 8 * s, top + 66 * s), (cx + 10 * s, top + 88 * s),
                  (cx - 10 * s, top + 88 * s)], GOLD_D, 3)
    b += R.shape(R.rounded(cx - 30 * s, top + 88 * s, 60 * s, 18 * s, 4), SAND_D, 3)
    b += R.line([(cx - 28 * s, top + 8 * s), (cx - 20 * s, top + 36 * s)], PAPER_LIGHT, 3, 0.85)
    b += R.shape(R.star_pts(cx, top + 28 * s, 12 * s), "#F7DC85", 2)
    return b


def icon_trophy(size):
    c = size / 2
    return svg(size, size, R.shadow(c + 3, size - 12, c * 0.55, 8) + trophy_cup(c, 14, 1.2))


def icon_coin(size):
    c = size / 2
    b = R.shadow(c + 3, size - 10, c * 0.6, 8)
    b += R.shape(R.circle_pts(c, c - 4, c - 14, 24), SAND, 3.5)
    b += R.shape(R.circle_pts(c, c - 4, c - 28, 24), SAND_L, 2.5, SAND_D)
    b += R.shape(R.star_pts(c, c - 4, c * 0.38), SAND_D, 2.5)
    b += R.line([(c - c * 0.5, c - c * 0.5), (c - c * 0.1, c - c * 0.72)], PAPER_LIGHT, 3, 0.85)
    return svg(size, size, b)


def icon_one_on_one(size):
    c = size / 2
    b = R.shadow(c + 3, size - 10, c * 0.6, 8)
    # Two barrels crossed, with a spark where they meet.
    for sx in (-1, 1):
        b += R.shape([(c - sx * 56, c + 44), (c - sx * 46, c + 54), (c + sx * 50, c - 42), (c + sx * 40, c - 52)],
                     STEEL if sx < 0 else STEEL_D, 3)
        b += R.shape(R.rounded(c - sx * 60 - 10, c + 38, 22, 22, 5), OLIVE if sx < 0 else BRICK, 3)
    b += R.shape(R.star_pts(c, c - 4, 26, 0.4), GOLD, 2.5)
    b += R.shape(R.star_pts(c, c - 4, 12, 0.4), "#FFF3B0", 0, "none")
    return svg(size, size, b)


def digit(n, w=120, h=150):
    ink, light = 22, 12
    pts = {
        1: [[(w * 0.35, h * 0.3), (w * 0.56, h * 0.16), (w * 0.56, h * 0.84)], [(w * 0.34, h * 0.84), (w * 0.78, h * 0.84)]],
        2: [[(w * 0.26, h * 0.32), (w * 0.4, h * 0.17), (w * 0.62, h * 0.16), (w * 0.74, h * 0.3), (w * 0.7, h * 0.46),
             (w * 0.26, h * 0.84), (w * 0.78, h * 0.84)]],
        3: [[(w * 0.26, h * 0.24), (w * 0.46, h * 0.15), (w * 0.7, h * 0.22), (w * 0.7, h * 0.38), (w * 0.46, h * 0.48),
             (w * 0.72, h * 0.58), (w * 0.72, h * 0.76), (w * 0.48, h * 0.86), (w * 0.24, h * 0.78)]],
    }[n]
    b = ""
    for stroke in pts:
        d = R.wobble(stroke, 0.6, False)
        b += ('<path d="%s" fill="none" stroke="%s" stroke-width="%d" stroke-linecap="round" stroke-linejoin="round"/>'
              % (d, INK, ink))
        b += ('<path d="%s" fill="none" stroke="%s" stroke-width="%d" stroke-linecap="round" stroke-linejoin="round"/>'
              % (d, GOLD, light))
    return R.svg(w, h, b)


def start_panel(w, h):
    b = R.shadow(w / 2 + 3, h - 10, w / 2 - 20, 10)
    b += R.shape(R.rounded(6, 6, w - 14, h - 22, 26, 5), PAPER, 3)
    b += R.shape(R.rounded(20, 20, w - 42, h - 50, 16, 5), PAPER_LIGHT, 2, SAND_D)
    b += R.sketch_top(10, 8, w - 20)
    b += R.hatch(w - 90, h - 38, w - 26, h - 28)
    return svg(w, h, b)


# ---------------------------------------------------------------- round over, result

def corner_ribbon(w, h):
    b = R.shadow(w / 2 + 3, h - 6, w / 2 - 20, 5)
    b += R.shape([(0, h * 0.55), (w * 0.62, 0), (w, 0), (w * 0.2, h * 0.9), (0, h)], BRICK, 3)
    b += R.shape([(0, h), (w * 0.2, h * 0.9), (w * 0.12, h)], BRICK_D, 2.5)
    b += R.line([(w * 0.08, h * 0.6), (w * 0.62, h * 0.08)], PAPER_LIGHT, 2.5, 0.8)
    b += R.line([(w * 0.22, h * 0.78), (w * 0.8, h * 0.14)], BRICK_D, 2.2)
    for k in range(3):
        cx, cy = w * (0.3 + k * 0.15), h * (0.55 - k * 0.13)
        b += R.shape(R.star_pts(cx, cy, 8), GOLD, 1.5)
    return svg(w, h, b)


def score_tank(model, w=140, h=110):
    return svg(w, h, tank(model, w / 2, h / 2, 0, 1.2))


def speech_bubble(w, h):
    b = R.shadow(w / 2 + 3, h - 4, w / 2 - 30, 6)
    outline = R.rounded(6, 6, w - 14, h - 40, 34, 5)
    # The tail points down towards the player's card on the left.
    tail = [(110, h - 36), (60, h - 6), (160, h - 36)]
    b += R.shape(outline, INK, 3)
    b += R.shape(tail, INK, 3)
    b += R.line([(40, 18), (w / 2, 14), (w - 60, 19)], "#4A5CC4", 2.5, 0.9)
    b += R.line([(30, h - 50), (w - 40, h - 52)], "#17247A", 2.2)
    return svg(w, h, b)


def save_glyph(c, cy):
    s = c * 0.36
    return R.pen([(c, cy - s), (c, cy + s * 0.5)]) + R.pen([(c - s * 0.55, cy), (c, cy + s * 0.55), (c + s * 0.55, cy)]) + \
        R.pen([(c - s, cy + s * 0.6), (c - s, cy + s), (c + s, cy + s), (c + s, cy + s * 0.6)])


def text_button(w, h, fill, light, dark):
    b = R.shadow(w / 2 + 3, h - 4, w / 2 - 12, 4)
    b += R.shape(R.rounded(4, 4, w - 10, h - 12, 16), fill, 3)
    b += R.line([(18, 11), (w / 2, 10), (w - 22, 12)], light, 2.5, 0.85)
    b += R.line([(16, h - 15), (w - 18, h - 15)], dark, 2.2)
    return svg(w, h, b)


# ---------------------------------------------------------------- the comic pictures

PIC_W, PIC_H = 760, 330


def frame(content):
    b = R.shape(R.rounded(6, 6, PIC_W - 12, PIC_H - 12, 20, 5), PAPER, 4)
    b += R.shape([(20, PIC_H * 0.7), (PIC_W - 20, PIC_H * 0.72), (PIC_W - 20, PIC_H - 20), (20, PIC_H - 20)], SAND_L, 0,
                 "none")
    b += R.line([(20, PIC_H * 0.7), (PIC_W / 2, PIC_H * 0.69), (PIC_W - 20, PIC_H * 0.72)], SAND_D, 2.5)
    b += content
    b += R.sketch_top(12, 8, PIC_W - 24)
    return svg(PIC_W, PIC_H, b)


def puff(cx, cy, r, fill=STEEL):
    b = ""
    for dx, dy, rr in ((0, 0, 1), (-0.8, 0.3, 0.7), (0.8, 0.25, 0.75), (0.2, -0.6, 0.6)):
        b += R.shape(R.circle_pts(cx + dx * r, cy + dy * r, rr * r, 10), fill, 2.5)
    return b


def blast(cx, cy, r):
    return R.shape(R.star_pts(cx, cy, r, 0.5), GOLD, 3) + R.shape(R.star_pts(cx, cy, r * 0.5, 0.5), "#FFF3B0", 2)


def coin_at(cx, cy, r=16):
    return R.shape(R.circle_pts(cx, cy, r, 14), SAND, 2.5) + R.shape(R.star_pts(cx, cy, r * 0.45), SAND_D, 1.5)


def motion(x, y, n=3, length=60):
    return "".join(R.line([(x - length, y + k * 14), (x - 8, y + k * 14)], INK, 2, 0.55) for k in range(n))


def coin_pic(n):
    if n == 1:
        b = "".join(coin_at(150 + (k % 7) * 24, 232 - (k // 7) * 20 - (k % 2) * 6) for k in range(21))
        b += tank(0, 230, 138, -20, 1.5)
        b += tank(3, 560, 210, 160, 1.3) + puff(600, 150, 22)
        b += R.line([(480, 120), (520, 96)], INK, 3, 0.8) + R.line([(500, 134), (540, 118)], INK, 3, 0.8)
    else:
        b = "".join(coin_at(90 + k * 58, 60 + (k * 37) % 90) for k in range(11))
        b += tank(2, 380, 210, -10, 1.6) + motion(300, 190)
        b += tank(4, 640, 230, 200, 1.1) + "".join(coin_at(560 + k * 30, 280, 12) for k in range(3))
    return frame(b)


def trophy_pic(n):
    if n == 1:
        b = tank(1, 300, 210, -90, 1.5) + trophy_cup(300, 46, 0.9)
        b += "".join(R.shape(R.star_pts(220 + k * 160, 70 + (k % 2) * 30, 12), GOLD, 2) for k in range(2))
        b += tank(4, 600, 230, 170, 1.2) + puff(640, 170, 20)
    else:
        b = tank(0, 420, 200, 0, 1.5) + trophy_cup(420, 60, 0.55) + motion(330, 180)
        b += R.shape([(650, 250), (650, 80), (720, 100), (650, 120)], BRICK, 3)
        b += tank(2, 160, 230, -15, 1.1) + puff(120, 180, 18)
    return frame(b)


def one_on_one_pic(n):
    if n == 1:
        b = tank(3, 220, 205, 0, 1.6, 1) + blast(330, 200, 24)
        b += "".join(R.line([(350 + k * 40, 200), (380 + k * 40, 200)], INK, 4) for k in range(3))
        b += blast(590, 200, 58) + tank(1, 600, 215, 200, 1.3) + puff(620, 130, 30)
    else:
        b = tank(0, 210, 215, 0, 1.5, 2) + tank(4, 560, 215, 180, 1.5, 3)
        b += blast(385, 170, 44)
        b += "".join(R.shape(R.circle_pts(520 + k * 40, 90 + k * 12, 5, 8), INK, 0, "none") for k in range(3))
    return frame(b)


def draw_pic():
    b = tank(0, 260, 210, -30, 1.4) + tank(2, 500, 210, 210, 1.4)
    for y in (150, 176):
        b += R.shape(R.rounded(355, y, 50, 12, 4), INK, 0, "none")
    b += R.shape(R.star_pts(380, 96, 16), GOLD, 2)
    return frame(b)


def main():
    R.write(f"{MP}/Start_Mode/BackLight_Effect.svg", back_light(340))
    R.write(f"{MP}/Start_Mode/Trophy.svg", icon_trophy(170))
    R.write(f"{MP}/Start_Mode/Coin.svg", icon_coin(170))
    R.write(f"{MP}/Start_Mode/OneOnOne_Icon.svg", icon_one_on_one(170))
    R.write(f"{MP}/Start_Mode/Bg.svg", start_panel(640, 240))
    for n in (1, 2, 3):
        R.write(f"{MP}/Start_Mode/{n}.svg", digit(n))
    R.write(f"{MP}/Ribbon_01.svg", corner_ribbon(190, 120))
    for model in range(len(T.MODELS)):
        R.write(f"{MP}/vehicle_0{model + 1}.svg", score_tank(model))
    R.write(f"{MP}/GameoverBg.svg", R.panel(1220, 700, 34))
    R.write(f"{MP}/gameover/SpeechBubble.svg", speech_bubble(692, 170))
    R.write(f"{MP}/gameover/Ribbon_01.svg", R.ribbon(300, 80))
    R.write(f"{MP}/gameover/save.svg", R.round_button(72, STEEL, "#B4C0CA", STEEL_D, save_glyph))
    R.write(f"{MP}/Btn.svg", text_button(320, 86, SAND, SAND_L, SAND_D))
    R.write(f"{MP}/Popup_Bg.svg", R.panel(640, 300, 28))
    R.write(f"{MP}/YesNoOK_btn.svg", text_button(160, 70, SAND, SAND_L, SAND_D))
    for n in (1, 2):
        R.write(f"{PICS}/coin_pic_{n}.png.svg", coin_pic(n))
        R.write(f"{PICS}/trophy_pic_{n}.png.svg", trophy_pic(n))
        R.write(f"{PICS}/one_on_one_pic_{n}.png.svg", one_on_one_pic(n))
    R.write(f"{PICS}/match_draw_pic.png.svg", draw_pic())


if __name__ == "__main__":
    main()
