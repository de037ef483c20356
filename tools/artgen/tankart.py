#!/usr/bin/env python3
"""Writes the tank, turret, effect and bullet pictures of the battle world as small SVG files.

Run from the repository top:  python3 tools/artgen/tankart.py
It rewrites art/singleplayercontent/... (everything a battle needs) and the subset the display
tanks of the menu, lobby and garage need under art/permcontent/.... The output is committed; run it
again after changing a recipe. Frame sequences are named <prefix><4-digit number>, from 0001.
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
ICE, ICE_D = "#9CC8E0", "#5E93B8"
GOLD, GOLD_D = "#E8B838", "#B98A1C"
GREEN, GREEN_D = "#6FA843", "#4C7A2A"

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art")
PLAY = "singleplayercontent"
PERM = "permcontent"

# The tank models of the garage data: turret pivot (from the data file), hull look.
MODELS = [
    # id, pivot, hull fill, light, dark, length, width, nose, plates
    dict(pivot=(24, 30), fill=OLIVE, light=OLIVE_L, dark=OLIVE_D, length=78, width=58, shape="box"),
    dict(pivot=(26, 32), fill=STEEL, light="#A9B5BF", dark=STEEL_D, length=86, width=70, shape="heavy"),
    dict(pivot=(22, 28), fill=SAND, light="#EEDDB0", dark=SAND_D, length=84, width=50, shape="arrow"),
    dict(pivot=(24, 30), fill=OLIVE_D, light=OLIVE, dark="#46501F", length=80, width=62, shape="skirt"),
    dict(pivot=(24, 30), fill=BRICK, light="#C7735C", dark=BRICK_D, length=80, width=58, shape="stripe"),
]

HULL_FRAMES = 4
FRAMES = dict(spawn=20, idle=10, shield=8, freeze=8, destroy=25, nitrous=6, coin=12, highdamage=6)


def svg(w, h, body):
    defs = ""
    if "url(#sh)" in body:
        defs = (f'<defs><radialGradient id="sh" cx="0.5" cy="0.5" r="0.5">'
                f'<stop offset="0" stop-color="{INK}" stop-opacity="0.22"/>'
                f'<stop offset="1" stop-color="{INK}" stop-opacity="0"/></radialGradient></defs>\n')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{defs}{body}</svg>\n')


def write(folder, name, text):
    path = os.path.join(ROOT, folder, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def f(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


def wobbly(points, closed=True, seed=0, amp=1.2):
    """A hand-drawn path through points: quadratic curves with small offsets."""
    rnd = random.Random(seed)
    d = f"M{f(points[0][0])},{f(points[0][1])}"
    pts = points + ([points[0]] if closed else [])
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx, my = (x0 + x1) / 2 + rnd.uniform(-amp, amp), (y0 + y1) / 2 + rnd.uniform(-amp, amp)
        d += f" Q{f(mx)},{f(my)} {f(x1)},{f(y1)}"
    return d + (" Z" if closed else "")


def shape(points, fill, seed=0, stroke=INK, width=3, extra=""):
    return (f'<path d="{wobbly(points, True, seed)}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linejoin="round" stroke-linecap="round" {extra}/>\n')


def line(x0, y0, x1, y1, stroke=INK, width=2, opacity=1.0):
    return (f'<path d="M{f(x0)},{f(y0)} L{f(x1)},{f(y1)}" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linecap="round" opacity="{opacity}" fill="none"/>\n')


def rect_pts(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def shadow(cx, cy, rx, ry):
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" fill="url(#sh)"/>\n'


def circle(cx, cy, r, fill, stroke=INK, width=3, opacity=1.0):
    return (f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}" stroke="{stroke}" '
            f'stroke-width="{width}" opacity="{opacity}"/>\n')


# ---------------------------------------------------------------- hulls (facing +x)

def hull(model, frame):
    m = MODELS[model]
    W, H = 104, 84
    cx, cy = W / 2, H / 2
    L, Wd = m["length"], m["width"]
    x0, y0 = cx - L / 2, cy - Wd / 2
    b = shadow(cx + 3, cy + 4, L / 2 + 4, Wd / 2 + 4)
    # Tracks: top and bottom, with tread marks that move with the frame.
    tw = 12 if m["shape"] != "heavy" else 15
    for side, ty in ((0, y0 - 2), (1, y0 + Wd - tw + 2)):
        b += shape(rect_pts(x0 - 3, ty, L + 6, tw), STEEL_D, seed=model * 10 + side)
        step = 8
        off = (frame * step / HULL_FRAMES)
        x = x0 + off
        while x < x0 + L + 2:
            b += line(x, ty + 2, x, ty + tw - 2, PAPER_LIGHT, 1.6, 0.7)
            x += step
    # The body by model.
    s = m["shape"]
    bx, by, bw, bh = x0 + 4, y0 + tw - 4, L - 8, Wd - 2 * tw + 8
    if s == "arrow":
        pts = [(bx, by), (bx + bw - 14, by), (bx + bw + 6, cy), (bx + bw - 14, by + bh), (bx, by + bh)]
    elif s == "heavy":
        pts = [(bx - 2, by - 2), (bx + bw + 2, by - 2), (bx + bw + 6, by + 6), (bx + bw + 6, by + bh - 6),
               (bx + bw + 2, by + bh + 2), (bx - 2, by + bh + 2)]
    else:
        pts = rect_pts(bx, by, bw, bh)
    b += shape(pts, m["fill"], seed=model + 3)
    # Lit top edge and a shade band.
    b += line(bx + 4, by + 4, bx + bw - 8, by + 4, m["light"], 2.5, 0.85)
    b += line(bx + 4, by + bh - 4, bx + bw - 8, by + bh - 4, m["dark"], 2.2)
    for k in range(4):
        hx = bx + bw - 20 + k * 4
        b += line(hx, by + bh - 10, hx - 5, by + bh - 4, INK, 1.25, 0.55)
    if s == "heavy":
        for k in range(3):  # bolted armour plates
            px = bx + 8 + k * (bw - 16) / 3
            b += shape(rect_pts(px, by + 4, (bw - 16) / 3 - 4, bh - 8), m["dark"], seed=40 + k, width=2)
            b += circle(px + 3, by + 8, 1.4, INK, INK, 0)
    elif s == "skirt":
        for ty in (by - 1, by + bh - 5):
            b += shape(rect_pts(bx - 4, ty, bw + 8, 6), m["light"], seed=int(ty), width=2)
    elif s == "stripe":
        for k in range(3):
            sx = bx + 10 + k * 14
            b += shape([(sx, by + 2), (sx + 6, by + 2), (sx + 14, by + bh - 2), (sx + 8, by + bh - 2)], GOLD,
                       seed=70 + k, width=1.5)
    elif s == "arrow":
        b += line(bx + 6, cy, bx + bw - 4, cy, m["dark"], 2.2)
    else:
        b += line(bx + bw - 12, by + 3, bx + bw - 12, by + bh - 3, m["dark"], 2)
    # Front lights and the sketch pass.
    b += circle(bx + bw - 4 + (8 if s == "arrow" else 0) - 6, by + 6, 2, PAPER_LIGHT, INK, 1.5)
    b += circle(bx + bw - 4 + (8 if s == "arrow" else 0) - 6, by + bh - 6, 2, PAPER_LIGHT, INK, 1.5)
    b += (f'<path d="{wobbly([(x0, y0 - 5), (x0 + L, y0 - 4)], False, 99 + model, 1.5)}" stroke="{INK}" '
          f'stroke-width="1.1" opacity="0.6" fill="none" stroke-linecap="round"/>\n')
    return svg(W, H, b)


# ---------------------------------------------------------------- turrets (barrel along +x)

def turret(model, weapon):
    m = MODELS[model]
    px, py = m["pivot"]
    W, H = px + 60, 2 * py
    b = shadow(px + 14, py + 3, 34, 14)
    ring = {0: 17, 1: 20, 2: 15, 3: 17, 4: 16}[model]
    end = px + 50
    if weapon == 0:
        b += shape(rect_pts(px, py - 4, end - px, 8), m["dark"], seed=model * 7)
        b += shape(rect_pts(end - 6, py - 5.5, 8, 11), STEEL, seed=model * 7 + 1, width=2.5)
    elif weapon == 1:
        b += shape(rect_pts(px, py - 6, end - px + 4, 12), STEEL_D, seed=model * 7 + 2)
        b += shape(rect_pts(end - 4, py - 7.5, 10, 15), STEEL, seed=model * 7 + 3, width=2.5)
        b += line(px + 22, py - 2, end - 8, py - 2, PAPER_LIGHT, 2, 0.7)
    elif weapon == 2:
        for k, dy in enumerate((-8, 0, 8)):
            b += shape(rect_pts(px, py + dy - 2.5, end - px - 2, 5), m["dark"], seed=model * 7 + 10 + k, width=2.2)
        b += shape(rect_pts(px + 18, py - 12, 8, 24), STEEL, seed=model * 7 + 14, width=2.2)
    else:
        b += shape([(px, py - 6), (end - 14, py - 6), (end + 2, py - 11), (end + 2, py + 11), (end - 14, py + 6),
                    (px, py + 6)], BRICK_D, seed=model * 7 + 20)
        b += line(end - 10, py - 5, end - 10, py + 5, PAPER_LIGHT, 1.6, 0.7)
    # The ring by model.
    if model == 1:
        pts = [(px - ring, py - ring + 4), (px + ring - 2, py - ring), (px + ring + 4, py), (px + ring - 2, py + ring),
               (px - ring, py + ring - 4)]
        b += shape(pts, m["fill"], seed=model + 30)
    elif model == 2:
        b += shape([(px - ring, py - ring + 2), (px + ring + 6, py), (px - ring, py + ring - 2)], m["fill"],
                   seed=model + 30)
    elif model == 3:
        b += shape(rect_pts(px - ring, py - ring, 2 * ring, 2 * ring), m["fill"], seed=model + 30)
    else:
        b += circle(px, py, ring, m["fill"])
    b += circle(px - 3, py - 3, ring * 0.45, m["light"], INK, 2)
    if model == 4:
        b += line(px - ring + 4, py + 5, px + ring - 4, py + 5, GOLD, 3)
    b += circle(px + 2, py + ring * 0.5, 1.5, INK, INK, 0)
    return svg(W, H, b)


# ---------------------------------------------------------------- glows, bars, arrows

def glow(colour):
    S = 140
    b = (f'<defs><radialGradient id="g" cx="0.5" cy="0.5" r="0.5"><stop offset="0.45" stop-color="{colour}" stop-opacity="0.55"/>'
         f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient></defs>'
         f'<circle cx="70" cy="70" r="68" fill="url(#g)"/>\n')
    return svg(S, S, b)


def health_base():
    return svg(74, 14, shape(rect_pts(2, 2, 70, 10), PAPER_LIGHT, seed=5, width=2.5))


def health_fill():
    b = f'<rect x="0" y="0" width="66" height="6" fill="{GREEN}"/>\n'
    b += line(1, 1.5, 64, 1.5, PAPER_LIGHT, 1.4, 0.6)
    return svg(66, 6, b)


def arrow(fill, ring=None):
    W, H = 32, 34
    b = ""
    if ring:
        b += f'<circle cx="16" cy="18" r="15" fill="{ring}" opacity="0.45"/>\n'
    b += shape([(16, 3), (29, 22), (20, 19), (20, 31), (12, 31), (12, 19), (3, 22)], fill, seed=sum(map(ord, fill)) % 97,
               width=2.5)
    return svg(W, H, b)


# ---------------------------------------------------------------- state clips

def spawn_frame(i, n):
    S = 150
    t = i / (n - 1)
    b = ""
    r = 10 + 58 * t
    b += circle(75, 75, r, ICE, INK, 3 * (1 - t) + 0.5, max(0.0, 0.85 - 0.85 * t))
    for k in range(8):
        a = k * math.pi / 4 + t * 2
        r0, r1 = 20 + 30 * t, 30 + 40 * t
        b += line(75 + r0 * math.cos(a), 75 + r0 * math.sin(a), 75 + r1 * math.cos(a), 75 + r1 * math.sin(a), INK,
                  2.2, max(0.05, 1 - t))
    b += circle(75, 75, 10 + 25 * math.sin(t * math.pi), PAPER_LIGHT, INK, 2, 0.8 * (1 - t) + 0.1)
    return svg(S, S, b)


def idle_frame(i, n):
    S = 120
    wob = 1.5 * math.sin(2 * math.pi * i / n)
    b = f'<ellipse cx="62" cy="63" rx="{f(50 + wob)}" ry="{f(42 + wob)}" fill="url(#sh)"/>\n'
    for k in range(3):
        x = 20 + ((i * 3 + k * 12) % 30)
        b += line(x, 30 + k * 28, x - 8, 32 + k * 28, SAND_D, 2, 0.5)
    return svg(S, S, b)


def shield_frame(i, n, armoured):
    S = 130
    a = 2 * math.pi * i / n
    fill, edge = (GOLD, GOLD_D) if armoured else (ICE, ICE_D)
    b = circle(65, 65, 58, fill, INK, 3, 0.35)
    b += circle(65, 65, 52, "none", edge, 2.5)
    for k in range(6):
        ang = a + k * math.pi / 3
        b += line(65 + 44 * math.cos(ang), 65 + 44 * math.sin(ang), 65 + 56 * math.cos(ang + 0.25),
                  65 + 56 * math.sin(ang + 0.25), PAPER_LIGHT, 2.5, 0.85)
    return svg(S, S, b)


def freeze_frame(i, n):
    S = 130
    b = shape([(20, 40), (50, 14), (95, 18), (116, 52), (108, 98), (70, 118), (28, 104), (12, 70)], ICE, seed=3)
    b = b.replace('fill="' + ICE + '"', f'fill="{ICE}" fill-opacity="0.55"')
    tw = (i % n) / n
    for k, (x, y) in enumerate([(40, 40), (88, 44), (62, 92), (30, 80), (96, 86)]):
        s = 4 + 3 * math.sin(2 * math.pi * (tw + k / 5))
        b += line(x - s, y, x + s, y, PAPER_LIGHT, 2.2)
        b += line(x, y - s, x, y + s, PAPER_LIGHT, 2.2)
    b += line(30, 60, 64, 36, PAPER_LIGHT, 2.5, 0.8)
    return svg(S, S, b)


def destroy_frame(i, n):
    S = 160
    t = i / (n - 1)
    rnd = random.Random(i)
    b = ""
    if t < 0.7:
        r = 14 + 60 * (t / 0.7)
        pts = []
        for k in range(12):
            a = k * math.pi / 6
            rr = r * (0.75 + 0.25 * ((k % 2) + rnd.random() * 0.3))
            pts.append((80 + rr * math.cos(a), 90 + rr * math.sin(a)))
        b += shape(pts, "#F0A040", seed=i, extra=f'opacity="{f(1 - t)}"')
        b += circle(80, 90, r * 0.5, "#F8D060", INK, 1.5, 1 - t)
    # Smoke rising and debris.
    for k in range(4):
        sy = 90 - 70 * t - k * 8
        b += circle(60 + k * 14, sy, 8 + 14 * t, STEEL, INK, 1.5, max(0.0, 0.8 - 0.8 * t))
    for k in range(6):
        a = k * math.pi / 3 + 0.4
        d = 10 + 60 * t
        x, y = 80 + d * math.cos(a), 90 + d * math.sin(a)
        b += shape(rect_pts(x - 3, y - 3, 6, 6), STEEL_D, seed=k, width=1.5)
    b += shadow(82, 120, 50 * (1 - 0.5 * t), 10)
    return svg(S, S, b)


def nitrous_frame(i, n):
    W, H = 30, 48
    ln = 30 + 10 * math.sin(2 * math.pi * i / n)
    b = shape([(8, 2), (22, 2), (15 + 3 * math.sin(i), ln)], "#F0A040", seed=i, width=2)
    b += shape([(11, 2), (19, 2), (15, ln * 0.6)], "#F8D060", seed=i + 9, width=1.2)
    return svg(W, H, b)


def coin_frame(i, n):
    S = 120
    t = i / (n - 1)
    b = ""
    for k in range(8):
        a = k * math.pi / 4
        r = 12 + 44 * t
        x, y = 60 + r * math.cos(a), 60 + r * math.sin(a)
        b += circle(x, y, 6 * (1 - t) + 1, SAND, INK, 2, 1 - t)
        b += line(x - 3, y, x + 3, y, PAPER_LIGHT, 1.5, 1 - t)
    b += circle(60, 60, 20 + 30 * t, "none", GOLD_D, 3 * (1 - t) + 0.5, 1 - t)
    return svg(S, S, b)


# ---------------------------------------------------------------- bullets (pointing along +y)

def gun_bullet(fill):
    b = shape([(5, 2), (11, 2), (11, 14), (8, 22), (5, 14)], fill, seed=2, width=2)
    b += line(7, 4, 7, 13, PAPER_LIGHT, 1.4, 0.8)
    return svg(16, 24, b)


def shotgun_bullet():
    b = ""
    for k, (x, y) in enumerate([(7, 7), (17, 7), (12, 15), (5, 18), (19, 18)]):
        b += circle(x, y, 4, "#5E93B8", INK, 2)
    return svg(24, 24, b)


def missile():
    # Drawn nose up; the bullet turns it by pi so that it flies nose first.
    b = shape([(9, 2), (14, 10), (14, 30), (9, 34), (4, 30), (4, 10)], STEEL, seed=4, width=2.5)
    b += shape([(4, 26), (0, 36), (6, 32)], BRICK, seed=5, width=2)
    b += shape([(14, 26), (18, 36), (12, 32)], BRICK, seed=6, width=2)
    b += shape([(7, 2.5), (11, 2.5), (9, 0.5)], WARN, seed=7, width=1.5)
    b += line(7, 12, 7, 26, PAPER_LIGHT, 1.5, 0.7)
    return svg(18, 38, b)


def high_damage(i, n, colour):
    S = 34
    r = 11 + 3 * math.sin(2 * math.pi * i / n)
    b = circle(17, 17, r, colour, INK, 1.5, 0.45)
    b += circle(17, 17, r * 0.55, PAPER_LIGHT, colour, 2, 0.7)
    return svg(S, S, b)


def seq(folder, prefix, count, make):
    for i in range(count):
        write(folder, f"{prefix}{i + 1:04d}", make(i, count))


def main():
    for folder in (PLAY, PERM):
        for m in range(len(MODELS)):
            for fr in range(HULL_FRAMES):
                write(folder, f"anims/vehicle/Tank{m}_{fr + 1:04d}", hull(m, fr))
            for w in range(4):
                write(folder, f"Turret/turret_{m}_{w}", turret(m, w))
        write(folder, "anims/vehicle/BlueGlow", glow("#4A7FE0"))
        write(folder, "anims/vehicle/RedGlow", glow("#E04A3A"))
        seq(folder, "anims/vehicle/Spawning/Sporning_000", FRAMES["spawn"], spawn_frame)
        seq(folder, "anims/vehicle/Idle/Idle_000", FRAMES["idle"], idle_frame)
    f_ = PLAY
    write(f_, "anims/LifeBar/Health_base", health_base())
    write(f_, "anims/LifeBar/Health_fill", health_fill())
    write(f_, "Red", arrow(BRICK))
    write(f_, "Golden", arrow(GOLD))
    write(f_, "Red_GoldenGlow", arrow(BRICK, GOLD))
    write(f_, "Green", arrow(GREEN))
    seq(f_, "anims/vehicle/Shield/Shield_000", FRAMES["shield"], lambda i, n: shield_frame(i, n, False))
    seq(f_, "Shield_01/Shield_01_000", FRAMES["shield"], lambda i, n: shield_frame(i, n, True))
    seq(f_, "anims/vehicle/Freeze/Freeze_000", FRAMES["freeze"], freeze_frame)
    seq(f_, "anims/vehicle/Destroy/Destroy_00", FRAMES["destroy"], destroy_frame)
    seq(f_, "Nitrous/Nitrous_000", FRAMES["nitrous"], nitrous_frame)
    seq(f_, "Collecting_effect_animation/Collecting_effect_00", FRAMES["coin"], coin_frame)
    write(f_, "GunBullet", gun_bullet(SAND_D))
    write(f_, "GunBullet_01", gun_bullet(BRICK))
    write(f_, "Shotgun_bullet_blue", shotgun_bullet())
    write(f_, "Missile", missile())
    seq(f_, "HighDamageBullet_Blue/HighDamageBullet_01_000", FRAMES["highdamage"],
        lambda i, n: high_damage(i, n, "#4A7FE0"))
    seq(f_, "HighDamageBullet_Red/HighDamageBullet_02_000", FRAMES["highdamage"],
        lambda i, n: high_damage(i, n, "#E04A3A"))


if __name__ == "__main__":
    main()
