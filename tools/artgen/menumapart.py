#!/usr/bin/env python3
"""Draws the menu map and its buttons to the art style sheet.

Writes art/mapcontent/: the five map tiles (loose pictures read by file name: "Multiplayer.png"
2560 x 700 at (0, 0), "UserDetails.png" 1280 x 780 below it, "Menu.png" 1280 x 720 below that,
"extra1.png" 1280 x 780 right of "UserDetails" and "Garage.png" 1280 x 720 right of "Menu"), and
the gates, lamps, barrier and buttons that the buttons layer places on the map (the social-login
button "Fb_Login" is the shared one of art/permcontent). Run from the
repository top:
    python3 tools/artgen/menumapart.py

The whole map is drawn once as one scene in map coordinates; each tile is a window (viewBox) onto
it, so roads and scenery run across the seams. The roads follow the tank's paths exactly: they are
the same curve through the same points as the game drives along (game/data/UIData.h).
"""
import math
import os
import random

from sketch import *  # noqa: F401,F403

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art", "mapcontent")

MAP_W, MAP_H = 2560, 2200
TILES = [
    ("Multiplayer", 0, 0, 2560, 700),
    ("UserDetails", 0, 700, 1280, 780),
    ("extra1", 1280, 700, 1280, 780),
    ("Menu", 0, 1480, 1280, 720),
    ("Garage", 1280, 1480, 1280, 720),
]

# The places and paths of the menu map (game/data/UIData.h).
START = (645, 2057)
FIRST_GATE = (240, 1750)
SECOND_GATE = (492.7, 1313)
LOBBY_SPOT = (452.85, 313.2)
OPP_SPOT = (796, 313)
SP_GATE = (716, 1471)
GARAGE_SPOT = (1936, 1769)
PATHS = {
    "toLoginSectionGate": [(570, 1916), (383.4, 1838.05), (249.55, 1774.8), (240, 1750)],
    "firstGateToSecond": [(139.1, 1454.05), (269.25, 1365.2), (492.7, 1313)],
    "loginToLobbyByA": [(684.85, 1262.95), (957.7, 1205.35), (1073.45, 1071.65), (917.85, 913.95),
                        (532.55, 846.35), (139.1, 826.35), (111.6, 646.15), (93.3, 430.85), (151.45, 335.75),
                        (343.55, 313.2), (452.85, 343.3), (452.85, 313.2)],
    "loginToLobbyByB": [(139.1, 1454.05), (90, 1060), (111.6, 646.15), (93.3, 430.85), (151.45, 335.75),
                        (343.55, 313.2), (452.85, 343.3), (452.85, 313.2)],
    "loginSectionGateToStart": [(223.55, 1724.45), (249.55, 1774.8), (383.4, 1838.05), (570, 1916), (645, 2057)],
    "secondGateToStart": [(492.7, 1313), (269.25, 1365.2), (139.1, 1454), (223, 1724), (383.4, 1838), (570, 1916),
                          (645, 2057)],
    "startToSinglePlayer": [(630, 1946), (676, 1793), (707, 1615), (716, 1471)],
    "startToGarage": [(756.35, 2012.5), (1033.6, 1925.85), (1113.3, 1779.9), (1314.15, 1690.9), (1593.2, 1724.45),
                      (1740, 1750), (1936, 1769)],
    "garageToStart": [(1936, 1769), (1740, 1750), (1314.15, 1690.9), (1113.3, 1779.9), (1033.6, 1925.85),
                      (756.35, 2012.5), (645, 2057)],
    "lobbyToStart": [(442, 313), (343, 313), (151, 335), (93, 430), (111, 646), (90, 1060), (139, 1454), (249, 1774),
                     (570, 1916), (645, 2057)],
    "practiceToStart": [(707, 1615), (676, 1793), (630, 1946), (645, 2057)],
    "dummyStartToPos": [(1167, 46), (1171, 233), (1067, 313), (906, 313), (796, 357), (796, 313)],
    "dummyPosToStart": [(796, 313), (1067, 313), (1171, 233), (1167, 46), (1167, -110)],
}
# Where each drive starts: the place the tank stands on when it sets off.
STARTS = {
    "toLoginSectionGate": START, "firstGateToSecond": FIRST_GATE, "loginToLobbyByA": SECOND_GATE,
    "loginToLobbyByB": FIRST_GATE, "loginSectionGateToStart": FIRST_GATE, "secondGateToStart": SECOND_GATE,
    "startToSinglePlayer": START, "startToGarage": START, "garageToStart": GARAGE_SPOT,
    "lobbyToStart": LOBBY_SPOT, "practiceToStart": SP_GATE, "dummyStartToPos": (1144, -50),
    "dummyPosToStart": OPP_SPOT,
}
# The roads drawn: the outbound drives (the way back runs on the same roads).
ROADS = ["toLoginSectionGate", "firstGateToSecond", "loginToLobbyByA", "loginToLobbyByB", "startToSinglePlayer",
         "startToGarage", "dummyStartToPos"]
ROAD_W = 64

# Places the buttons layer covers, kept free of scenery (map rectangles).
KEEP_CLEAR = [
    (40, 1560, 350, 1860),     # multiplayer gate and its road
    (560, 1470, 880, 1690),    # single-player gate
    (940, 1740, 1230, 1990),   # garage gate
    (300, 1570, 520, 1720),    # connection board
    (780, 1680, 980, 1830),    # feedback stand
    (200, 960, 560, 1230),     # login plaza
    (430, 1120, 580, 1380),    # barrier and the second gate
    (330, 200, 930, 420),      # lobby plaza
    (420, 20, 860, 215),       # lobby hall
    (1840, 1520, 2500, 1920),  # garage yard and building
    (1320, 1620, 1420, 1740),  # garage back buttons
    (520, 1960, 780, 2200),    # start pad
    (0, 2040, 260, 2200), (1120, 2030, 1280, 2200), (1280, 2030, 1540, 2200), (2400, 2030, 2560, 2200),
    (960, 570, 1180, 700), (40, 590, 170, 710), (0, 100, 120, 220), (200, 600, 330, 720),
    (1060, 0, 1280, 110),      # challenge list of the lobby
]

rng = random.Random(2024)


# ------------------------------------------------------------------ scene bookkeeping

class Scene:
    def __init__(self):
        self.items = []  # (layer, bbox, svg)

    def add(self, layer, bbox, text):
        self.items.append((layer, bbox, text))

    def tile(self, x, y, w, h, margin=80):
        out = []
        for layer, (x0, y0, x1, y1), text in sorted(self.items, key=lambda it: it[0]):
            if x1 < x - margin or x0 > x + w + margin or y1 < y - margin or y0 > y + h + margin:
                continue
            out.append(text)
        return "".join(out)


def bbox_of(points, pad=0):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def dist_to_polyline(p, pts):
    best = 1e9
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        dx, dy = x1 - x0, y1 - y0
        l2 = dx * dx + dy * dy or 1e-9
        t = max(0.0, min(1.0, ((p[0] - x0) * dx + (p[1] - y0) * dy) / l2))
        best = min(best, math.hypot(p[0] - (x0 + t * dx), p[1] - (y0 + t * dy)))
    return best


ROAD_CURVES = {name: drive_curve([STARTS[name]] + PATHS[name], 20) for name in ROADS}
ALL_ROAD_PTS = list(ROAD_CURVES.values())


def road_distance(p):
    return min(dist_to_polyline(p, c) for c in ALL_ROAD_PTS)


def clear_of_buttons(p, pad=0):
    for x0, y0, x1, y1 in KEEP_CLEAR:
        if x0 - pad <= p[0] <= x1 + pad and y0 - pad <= p[1] <= y1 + pad:
            return False
    return True


def free(p, road_margin, pad=0):
    return road_distance(p) > road_margin and clear_of_buttons(p, pad)


# ------------------------------------------------------------------ scenery pieces

def tree(cx, cy, r, kind=0):
    seed(int(cx * 7 + cy * 13))
    out = shadow(cx + 4, cy + r * 0.75, r * 1.05, r * 0.45)
    if kind == 1:  # a fir
        pts = [(cx, cy - r * 1.5), (cx + r * 0.9, cy + r * 0.55), (cx - r * 0.9, cy + r * 0.55)]
        out += shape(pts, OLIVE_D, 2.5)
        out += shape([(cx, cy - r * 1.05), (cx + r * 0.6, cy + r * 0.05), (cx - r * 0.6, cy + r * 0.05)], OLIVE, 2)
        out += line([(cx - r * 0.2, cy - r * 0.8), (cx - r * 0.45, cy - r * 0.2)], PAPER_LIGHT, 2, 0.7)
        out += line([(cx, cy + r * 0.55), (cx, cy + r * 0.8)], INK, 3)
        return out
    pts = circle_pts(cx, cy, r, 11, 0.12)
    out += shape(pts, OLIVE if kind == 0 else OLIVE_L, 2.5)
    out += blob(circle_pts(cx + r * 0.25, cy + r * 0.3, r * 0.55, 9, 0.1), OLIVE_D if kind == 0 else OLIVE,
                stroke=None, opacity=0.8)
    out += line([(cx - r * 0.55, cy - r * 0.2), (cx - r * 0.3, cy - r * 0.55), (cx + r * 0.05, cy - r * 0.65)],
                PAPER_LIGHT, 2.2, 0.75)
    for k in range(3):
        hx = cx + r * 0.15 + k * 6
        out += line([(hx + 5, cy + r * 0.2), (hx, cy + r * 0.55)], INK, 1.25, 0.55, 0.3)
    return out


def rock(cx, cy, r):
    seed(int(cx * 3 + cy * 5))
    out = shadow(cx + 3, cy + r * 0.6, r * 1.1, r * 0.4)
    out += shape(circle_pts(cx, cy, r, 7, 0.22, r * 0.7), STEEL, 2.5)
    out += line([(cx - r * 0.5, cy - r * 0.25), (cx, cy - r * 0.55)], PAPER_LIGHT, 2, 0.75)
    out += line([(cx + r * 0.1, cy + r * 0.1), (cx + r * 0.5, cy + r * 0.4)], STEEL_D, 2)
    return out


def tuft(cx, cy, s=7):
    return line([(cx - s, cy), (cx - s * 0.3, cy - s * 1.2), (cx, cy), (cx + s * 0.4, cy - s * 1.4),
                 (cx + s * 0.9, cy)], OLIVE_D, 1.6, 0.8, 0.4)


def flower(cx, cy):
    return circle(cx, cy, 3.2, GOLD, INK, 1.2) + circle(cx + 7, cy + 3, 2.6, PAPER_LIGHT, INK, 1.1)


def bush(cx, cy, r):
    seed(int(cx + cy * 3))
    out = shadow(cx + 3, cy + r * 0.6, r * 1.2, r * 0.4)
    for dx, dy, k in ((-r * 0.6, 0.1 * r, 0.7), (r * 0.5, 0.15 * r, 0.65), (0, -0.2 * r, 0.8)):
        out += shape(circle_pts(cx + dx, cy + dy, r * k, 9, 0.12), OLIVE_L, 2.2)
    out += line([(cx - r * 0.4, cy - r * 0.5), (cx - r * 0.05, cy - r * 0.75)], PAPER_LIGHT, 2, 0.7)
    return out


def fence(points, posts_every=34):
    out = ""
    pts = drive_curve(points, 8)
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % (polyline(pts), SAND_D)
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="1.2" stroke-opacity="0.7"/>\n' % (
        polyline([(x, y - 6) for x, y in pts]), INK)
    acc = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        acc += math.hypot(x1 - x0, y1 - y0)
        if acc >= posts_every:
            acc = 0
            out += line([(x1, y1 + 4), (x1, y1 - 12)], INK, 3)
    return out


def mountain(cx, base, w, h):
    seed(int(cx + base))
    pts = [(cx - w / 2, base), (cx - w * 0.12, base - h * 0.85), (cx, base - h), (cx + w * 0.18, base - h * 0.8),
           (cx + w / 2, base)]
    out = shape(pts, STEEL, 3)
    out += shape([(cx - w * 0.12, base - h * 0.85), (cx, base - h), (cx + w * 0.18, base - h * 0.8),
                  (cx + w * 0.08, base - h * 0.68), (cx - w * 0.02, base - h * 0.76)], PAPER_LIGHT, 2)
    y = base - h * 0.5
    while y < base - 8:
        frac = (base - y) / h
        x0 = cx + w * 0.05 + (1 - frac) * w * 0.1
        out += line([(x0 + 10, y), (x0, y + 10)], INK, 1.25, 0.55, 0.3)
        out += line([(x0 + 30, y + 4), (x0 + 20, y + 14)], INK, 1.25, 0.55, 0.3)
        y += 18
    return out


def sign_board(cx, cy, text, height=20, fill=SAND, post=True):
    w = text_width(text, height) + 34
    h = height + 22
    out = ""
    if post:
        out += shadow(cx + 4, cy + h / 2 + 30, w * 0.35, 7)
        out += shape(rect_pts(cx - 5, cy, 10, h / 2 + 30), SAND_D, 2.5)
    out += shape(rounded(cx - w / 2, cy - h / 2, w, h, 6), fill, 3)
    out += line([(cx - w / 2 + 8, cy - h / 2 + 4), (cx + w / 2 - 10, cy - h / 2 + 5)], PAPER_LIGHT, 2, 0.8)
    out += centred_lettering(text, cx, cy + 1, height, color=INK, width=max(2.2, height * 0.15))
    return out


# ------------------------------------------------------------------ the scene

def build_scene():
    S = Scene()
    # Ground washes: meadows on the paper, leaving sandy clearings.
    seed(5)
    meadows = [
        (300, 560, 360, 200), (1000, 420, 330, 260), (1900, 300, 700, 320), (2350, 620, 300, 260),
        (700, 1080, 420, 220), (240, 1380, 260, 140), (1060, 1380, 260, 130), (1700, 1050, 600, 300),
        (2350, 1300, 260, 240), (380, 1960, 320, 160), (950, 2080, 340, 150), (1600, 1950, 380, 200),
        (2250, 2050, 330, 150), (1550, 1530, 260, 120), (60, 1100, 120, 260), (1200, 820, 200, 160),
    ]
    for cx, cy, rx, ry in meadows:
        S.add(0, (cx - rx * 1.2, cy - ry * 1.2, cx + rx * 1.2, cy + ry * 1.2),
              blob(circle_pts(cx, cy, rx, 14, 0.14, ry), MEADOW, 2, MEADOW_D))
    # Dusty ground around the places where tanks stand and turn.
    for cx, cy, rx, ry in ((645, 2040, 210, 130), (620, 310, 340, 150), (2080, 1740, 360, 230), (440, 1280, 150, 90),
                           (760, 1380, 170, 100), (240, 1730, 140, 90)):
        S.add(1, (cx - rx * 1.2, cy - ry * 1.2, cx + rx * 1.2, cy + ry * 1.2),
              blob(circle_pts(cx, cy, rx, 12, 0.1, ry), DUST, 2, SAND_D))

    # Water: a river from the hills in the top right down to a lake, and on to the right edge.
    river = [(2330, -20), (2290, 160), (2210, 330), (2240, 520), (2150, 700), (2060, 860)]
    S.add(2, bbox_of(river, 60), '<path d="%s" fill="none" stroke="%s" stroke-width="62" stroke-linecap="round"/>\n'
          % (smooth(river), INK))
    S.add(2, bbox_of(river, 60), '<path d="%s" fill="none" stroke="%s" stroke-width="56" stroke-linecap="round"/>\n'
          % (smooth(river), WATER))
    lake = circle_pts(1960, 1090, 330, 16, 0.1, 190)
    seed(9)
    S.add(2, bbox_of(lake, 10), blob(lake, WATER, 3))
    outlet = [(2250, 1120), (2400, 1160), (2600, 1150)]
    S.add(2, bbox_of(outlet, 60), '<path d="%s" fill="none" stroke="%s" stroke-width="48" stroke-linecap="round"/>\n'
          % (smooth(outlet), INK))
    S.add(2, bbox_of(outlet, 60), '<path d="%s" fill="none" stroke="%s" stroke-width="42" stroke-linecap="round"/>\n'
          % (smooth(outlet), WATER))
    S.add(2, (1600, 880, 2300, 1300), blob(circle_pts(1960, 1090, 330, 16, 0.0, 190), WATER, 0, None))
    for k in range(14):
        x = 1720 + rng.uniform(0, 480)
        y = 980 + rng.uniform(0, 220)
        if ((x - 1960) / 300) ** 2 + ((y - 1090) / 170) ** 2 < 0.8:
            S.add(3, (x - 30, y - 10, x + 30, y + 10), line([(x - 18, y), (x - 6, y - 4), (x + 6, y), (x + 18, y - 4)],
                                                          WATER_D, 2, 0.9))
    island = circle_pts(2040, 1060, 70, 10, 0.15, 45)
    S.add(3, bbox_of(island, 10), blob(island, MEADOW, 2.5))
    S.add(6, (1990, 990, 2090, 1100), tree(2030, 1050, 26, 0))
    # A little wooden jetty.
    S.add(4, (1780, 1240, 1850, 1330), shape(rect_pts(1795, 1230, 26, 90), SAND, 2.5) +
          line([(1795, 1252), (1821, 1252)], SAND_D, 2) + line([(1795, 1278), (1821, 1278)], SAND_D, 2) +
          line([(1795, 1304), (1821, 1304)], SAND_D, 2))

    # Mountains in the top right.
    for cx, base, w, h in ((1560, 210, 420, 190), (1820, 180, 380, 160), (2060, 240, 360, 150), (2450, 250, 400, 210),
                           (1380, 320, 260, 120), (2620, 420, 300, 160)):
        S.add(4, (cx - w / 2, base - h, cx + w / 2, base), mountain(cx, base, w, h))

    # Roads: all outlines first, then all fills, so that crossings merge.
    for name in ROADS:
        pts = ROAD_CURVES[name]
        if name == "dummyStartToPos":
            pts = drive_curve([(1167, -140)] + PATHS["dummyPosToStart"][::-1][1:], 20)
        S.add(5, bbox_of(pts, ROAD_W), '<path d="%s" fill="none" stroke="%s" stroke-width="%d" stroke-linecap="round" '
              'stroke-linejoin="round"/>\n' % (polyline(pts), INK, ROAD_W + 6))
    for name in ROADS:
        pts = ROAD_CURVES[name]
        if name == "dummyStartToPos":
            pts = drive_curve([(1167, -140)] + PATHS["dummyPosToStart"][::-1][1:], 20)
        S.add(6, bbox_of(pts, ROAD_W), '<path d="%s" fill="none" stroke="%s" stroke-width="%d" stroke-linecap="round" '
              'stroke-linejoin="round"/>\n' % (polyline(pts), SAND, ROAD_W))
    for name in ROADS:
        pts = ROAD_CURVES[name]
        S.add(7, bbox_of(pts, 10), '<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" '
              'stroke-dasharray="16 18" stroke-opacity="0.9"/>\n' % (polyline(pts), SAND_D))
        # Track marks along the sides.
        S.add(7, bbox_of(pts, 30), '<path d="%s" fill="none" stroke="%s" stroke-width="1.4" stroke-opacity="0.45" '
              'stroke-dasharray="3 9" transform="translate(0,-19)"/>\n' % (polyline(pts), INK))
    # A bridge where the river would meet nothing: none. A ford of stones where the dummy road
    # comes in from the top is not needed either: the road leaves the map.

    # Pads where tanks stand.
    S.add(8, (540, 1950, 760, 2170), start_pad())
    S.add(8, (370, 230, 540, 400), hex_pad(LOBBY_SPOT[0], LOBBY_SPOT[1], 58, OLIVE_L, OLIVE_D))
    S.add(8, (710, 230, 880, 400), hex_pad(OPP_SPOT[0], OPP_SPOT[1], 58, "#D9A08E", BRICK))
    S.add(8, (1840, 1670, 2040, 1870), hex_pad(GARAGE_SPOT[0], GARAGE_SPOT[1], 72, "#C9D1D8", STEEL_D))
    S.add(9, (560, 280, 700, 350), centred_lettering("VS", 624, 313, 26, color=BRICK_D, width=4))

    S.add(10, (400, 10, 880, 220), lobby_hall())
    S.add(10, (1950, 1500, 2520, 1930), garage_building())
    S.add(10, (300, 1560, 520, 1720), connection_board())
    S.add(10, (780, 1690, 980, 1840), feedback_stand())
    S.add(10, (190, 950, 570, 1230), login_plaza())
    S.add(10, (380, 1180, 500, 1300), guard_hut(420, 1240))
    S.add(10, (620, 1290, 920, 1460), training_yard())
    S.add(11, (540, 2110, 760, 2190), centred_lettering("START", 645, 2150, 26, color=INK, width=3.6))
    S.add(11, (1050, 1160, 1270, 1260), sign_board(1170, 1200, "LOBBY", 18))
    S.add(11, (1150, 1810, 1330, 1900), sign_board(1230, 1830, "GARAGE", 16))
    S.add(11, (160, 1440, 340, 1530), sign_board(260, 1480, "LOGIN", 16))
    # Fences along the training yard and the garage yard.
    S.add(9, (600, 1280, 940, 1470), fence([(630, 1440), (625, 1330), (660, 1300), (880, 1300), (905, 1330),
                                            (900, 1440)]))
    S.add(9, (2000, 1880, 2500, 1960), fence([(2010, 1905), (2200, 1915), (2480, 1905)]))

    scatter(S)
    return S


def start_pad():
    cx, cy = START
    seed(31)
    out = shadow(cx + 4, cy + 58, 80, 16)
    out += shape(circle_pts(cx, cy, 78, 20, 0.02), SAND_L, 3)
    out += '<circle cx="%s" cy="%s" r="56" fill="none" stroke="%s" stroke-width="2.2" stroke-dasharray="10 8"/>\n' % (
        f(cx), f(cy), SAND_D)
    out += shape(star_pts(cx, cy, 30, 0.45), GOLD, 2.5)
    out += line([(cx - 60, cy - 40), (cx - 30, cy - 66), (cx + 10, cy - 74)], PAPER_LIGHT, 2.5, 0.8)
    return out


def hex_pad(cx, cy, r, fill, dark):
    seed(int(cx))
    pts = [(cx + r * math.cos(math.pi / 6 + k * math.pi / 3), cy + r * math.sin(math.pi / 6 + k * math.pi / 3))
           for k in range(6)]
    out = shadow(cx + 4, cy + r * 0.8, r * 1.05, r * 0.25)
    out += shape(pts, fill, 3)
    inner = [(cx + (x - cx) * 0.72, cy + (y - cy) * 0.72) for x, y in pts]
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="2.2" stroke-dasharray="9 7"/>\n' % (
        wobble(inner, True, 0.6), dark)
    out += line([(pts[3][0] + 8, pts[3][1] - 4), (pts[4][0] + 4, pts[4][1] + 6)], PAPER_LIGHT, 2.5, 0.8)
    return out


def lobby_hall():
    seed(41)
    x0, y0, w, h = 470, 60, 320, 120
    out = shadow(x0 + w / 2 + 5, y0 + h + 8, w * 0.55, 14)
    out += shape(rect_pts(x0, y0 + 30, w, h - 30), SAND, 3)
    # A curved hangar roof.
    roof = [(x0 - 14, y0 + 40), (x0 + 20, y0 + 8), (x0 + w / 2, y0 - 14), (x0 + w - 20, y0 + 8), (x0 + w + 14, y0 + 40)]
    out += shape(roof, BRICK, 3)
    for k in range(1, 8):
        xx = x0 - 14 + k * (w + 28) / 8
        out += line([(xx, y0 + 40 - 2), (xx + (xx - (x0 + w / 2)) * 0.05, y0 - 4 + abs(xx - (x0 + w / 2)) * 0.12)],
                    BRICK_D, 2)
    out += line([(x0 + 10, y0 + 24), (x0 + w / 2, y0 - 4), (x0 + w - 40, y0 + 12)], PAPER_LIGHT, 2.5, 0.7)
    # The big door and two windows.
    out += shape(rect_pts(x0 + w / 2 - 50, y0 + 74, 100, 46), STEEL_D, 2.5)
    for k in range(1, 4):
        out += line([(x0 + w / 2 - 50 + k * 25, y0 + 76), (x0 + w / 2 - 50 + k * 25, y0 + 118)], STEEL, 2)
    for wx in (x0 + 34, x0 + w - 74):
        out += shape(rect_pts(wx, y0 + 70, 40, 28), WATER, 2.5)
        out += line([(wx + 20, y0 + 71), (wx + 20, y0 + 97)], INK, 1.6)
    out += hatch(x0 + w - 90, y0 + 104, x0 + w - 10, y0 + 118)
    # The name board over the door.
    out += shape(rounded(x0 + w / 2 - 80, y0 + 36, 160, 34, 6), PAPER_LIGHT, 2.5)
    out += centred_lettering("LOBBY", x0 + w / 2, y0 + 53, 20, color=INK, width=3)
    # Flags on poles beside it.
    for fx, col in ((x0 - 40, OLIVE), (x0 + w + 40, BRICK)):
        out += line([(fx, y0 + h), (fx, y0 - 20)], INK, 3)
        out += shape([(fx, y0 - 20), (fx + 42, y0 - 10), (fx, y0 + 2)], col, 2.2)
        out += shadow(fx + 3, y0 + h + 2, 10, 3)
    return out


def garage_building():
    seed(51)
    x0, y0, w, h = 2070, 1580, 400, 280
    out = shadow(x0 + w / 2 + 6, y0 + h + 10, w * 0.55, 18)
    out += shape(rect_pts(x0, y0 + 40, w, h - 40), STEEL, 3)
    out += shape([(x0 - 16, y0 + 48), (x0 + w * 0.5, y0 - 6), (x0 + w + 16, y0 + 48)], BRICK, 3)
    out += line([(x0 + 20, y0 + 36), (x0 + w * 0.45, y0 + 6)], PAPER_LIGHT, 2.5, 0.75)
    for k in range(1, 9):
        xx = x0 + k * w / 9
        out += line([(xx, y0 + 50), (xx, y0 + h - 4)], STEEL_D, 2)
    # The open door on the left, facing the pad.
    out += shape(rect_pts(x0 - 2, y0 + 110, 60, 150), "#3C4752", 2.5)
    out += line([(x0 + 4, y0 + 116), (x0 + 52, y0 + 116)], STEEL_D, 2)
    out += shape(rounded(x0 + 110, y0 + 70, 190, 44, 6), PAPER_LIGHT, 2.5)
    out += centred_lettering("GARAGE", x0 + 205, y0 + 92, 24, color=INK, width=3.4)
    out += hatch(x0 + w - 120, y0 + h - 30, x0 + w - 10, y0 + h - 18)
    # A crane arm over the yard, crates and oil drums.
    out += line([(x0 + 330, y0 + 40), (x0 + 330, y0 - 80), (x0 + 180, y0 - 80)], INK, 4)
    out += line([(x0 + 200, y0 - 80), (x0 + 200, y0 - 30)], INK, 1.6)
    out += shape(rect_pts(x0 + 188, y0 - 30, 24, 18), GOLD, 2)
    for cx, cy in ((x0 + 30, y0 + 300), (x0 + 70, y0 + 308)):
        out += shadow(cx + 3, cy + 16, 18, 5)
        out += shape(rect_pts(cx - 16, cy - 14, 32, 30), SAND, 2.5)
        out += line([(cx - 16, cy - 14), (cx + 16, cy + 16)], SAND_D, 2)
    for cx, cy in ((x0 + w - 30, y0 + 300), (x0 + w - 62, y0 + 306)):
        out += shadow(cx + 3, cy + 16, 14, 4)
        out += shape(rect_pts(cx - 12, cy - 16, 24, 32), BRICK, 2.5)
        out += line([(cx - 12, cy - 4), (cx + 12, cy - 4)], BRICK_D, 2)
    return out


def connection_board():
    # A signboard turned by 10 degrees, with the lamp socket under the lamps (397..403, 1621) and a
    # plate under the label "CONNECTED" centred at (411, 1653).
    seed(61)
    a = math.radians(10)
    cx, cy = 408, 1640
    out = shadow(cx + 6, cy + 74, 70, 10)
    for lx in (cx - 50, cx + 50):
        out += shape(rotate(rect_pts(lx - 5, cy + 20, 10, 56), a, cx, cy), SAND_D, 2.5)
    out += shape(rotate(rounded(cx - 84, cy - 44, 168, 90, 10), a, cx, cy), SAND, 3)
    out += line(rotate([(cx - 74, cy - 38), (cx + 70, cy - 37)], a, cx, cy), PAPER_LIGHT, 2.2, 0.8)
    out += shape(rotate(rounded(cx - 70, cy - 2, 140, 38, 6), a, 411, 1653), PAPER_LIGHT, 2.2)
    out += circle(400, 1621, 17, STEEL_D, INK, 2.5)
    out += circle(400, 1621, 12, "#3C4752", None, 0)
    # Two wires off to the gate.
    out += curve([(cx - 84, cy - 20), (cx - 120, cy + 10), (cx - 150, cy + 30)], INK, 1.6, 0.7)
    return out


def feedback_stand():
    seed(71)
    cx, cy = 876, 1756
    out = shadow(cx + 5, cy + 66, 64, 9)
    out += shape(rect_pts(cx - 6, cy + 30, 12, 40), SAND_D, 2.5)
    out += shape(rounded(cx - 78, cy - 48, 156, 96, 12), SAND, 3)
    out += shape(rounded(cx - 66, cy + 16, 132, 30, 6), PAPER_LIGHT, 2.2)
    out += line([(cx - 68, cy - 42), (cx + 64, cy - 41)], PAPER_LIGHT, 2.2, 0.8)
    return out


def login_plaza():
    seed(81)
    out = shape(rounded(210, 985, 340, 225, 26), SAND_L, 3)
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="2" stroke-dasharray="12 9"/>\n' % (
        wobble(rounded(226, 1001, 308, 193, 18), True, 0.5), SAND_D)
    for k in range(5):
        out += line([(230 + k * 70, 1200), (260 + k * 70, 1206)], SAND_D, 1.8, 0.7)
    out += line([(222, 998), (400, 992), (530, 1000)], PAPER_LIGHT, 2.5, 0.8)
    return out


def guard_hut(cx, cy):
    seed(91)
    out = shadow(cx + 4, cy + 34, 42, 8)
    out += shape(rect_pts(cx - 32, cy - 20, 64, 50), PAPER_LIGHT, 3)
    out += shape([(cx - 40, cy - 16), (cx, cy - 46), (cx + 40, cy - 16)], OLIVE, 3)
    out += shape(rect_pts(cx - 20, cy - 8, 24, 18), WATER, 2)
    out += shape(rect_pts(cx + 10, cy + 2, 14, 28), SAND_D, 2)
    out += line([(cx - 30, cy + 26), (cx + 30, cy + 26)], SAND_D, 2)
    return out


def training_yard():
    seed(101)
    out = ""
    # Targets on stands and a wall of sandbags.
    for tx, ty in ((668, 1345), (860, 1350)):
        out += shadow(tx + 4, ty + 30, 24, 5)
        out += line([(tx, ty + 10), (tx, ty + 30)], INK, 3)
        out += circle(tx, ty, 22, PAPER_LIGHT, INK, 2.5)
        out += circle(tx, ty, 14, BRICK, INK, 2)
        out += circle(tx, ty, 6, PAPER_LIGHT, INK, 1.6)
    for k in range(5):
        bx = 770 + k * 22
        out += shape(circle_pts(bx, 1398, 13, 8, 0.05, 8), SAND_L, 2)
    for k in range(4):
        bx = 781 + k * 22
        out += shape(circle_pts(bx, 1384, 13, 8, 0.05, 8), SAND_L, 2)
    return out


def scatter(S):
    """Trees, bushes, rocks and tufts wherever the roads and the places leave room."""
    placed = []

    def room(p, r):
        return all(math.hypot(p[0] - q[0], p[1] - q[1]) > r + qr + 6 for q, qr in placed)

    # Woods: clusters of trees.
    woods = [(260, 500, 150), (1050, 470, 180), (790, 560, 90), (1220, 820, 120), (700, 1120, 150), (1000, 1000, 90),
             (330, 1390, 70), (1110, 1400, 110), (1500, 900, 200), (2400, 860, 170), (1560, 1330, 150),
             (2420, 1420, 110), (930, 2100, 140), (360, 2000, 110), (1600, 2010, 160), (2250, 2060, 140),
             (1900, 440, 220), (2250, 480, 150), (1400, 560, 120), (60, 1250, 60), (40, 900, 50), (1600, 1560, 90)]
    for wx, wy, wr in woods:
        for _ in range(int(wr / 9)):
            a = rng.uniform(0, 2 * math.pi)
            d = wr * math.sqrt(rng.random())
            p = (wx + d * math.cos(a), wy + d * 0.7 * math.sin(a))
            r = rng.uniform(18, 30)
            if not (0 < p[0] < MAP_W and 0 < p[1] < MAP_H):
                continue
            if not free(p, ROAD_W / 2 + r + 10, r) or not room(p, r):
                continue
            if ((p[0] - 1960) / 350) ** 2 + ((p[1] - 1090) / 210) ** 2 < 1.05:
                continue
            placed.append((p, r))
    placed.sort(key=lambda it: it[0][1])
    for (x, y), r in placed:
        kind = 1 if (x > 1300 and y < 700 and rng.random() < 0.7) or rng.random() < 0.2 else (0 if rng.random() < 0.7 else 2)
        S.add(20 + int(y / 50), (x - r * 1.2, y - r * 1.6, x + r * 1.2, y + r * 1.2), tree(x, y, r, kind))
    # Bushes and rocks, loose.
    for _ in range(120):
        p = (rng.uniform(20, MAP_W - 20), rng.uniform(20, MAP_H - 20))
        r = rng.uniform(12, 20)
        if not free(p, ROAD_W / 2 + r + 8, r) or not room(p, r):
            continue
        if ((p[0] - 1960) / 350) ** 2 + ((p[1] - 1090) / 210) ** 2 < 1.05 or dist_to_polyline(p, RIVER_PTS) < 45:
            continue
        placed.append((p, r))
        piece = bush(p[0], p[1], r) if rng.random() < 0.6 else rock(p[0], p[1], r * 0.8)
        S.add(20 + int(p[1] / 50), (p[0] - r * 1.6, p[1] - r * 1.3, p[0] + r * 1.6, p[1] + r * 1.2), piece)
    # Grass tufts and flowers.
    for _ in range(520):
        p = (rng.uniform(10, MAP_W - 10), rng.uniform(10, MAP_H - 10))
        if not free(p, ROAD_W / 2 + 10, 4) or not room(p, 4):
            continue
        if ((p[0] - 1960) / 340) ** 2 + ((p[1] - 1090) / 200) ** 2 < 1.05 or dist_to_polyline(p, RIVER_PTS) < 40:
            continue
        piece = tuft(p[0], p[1]) if rng.random() < 0.8 else flower(p[0], p[1])
        S.add(12, (p[0] - 12, p[1] - 12, p[0] + 12, p[1] + 6), piece)


RIVER_PTS = drive_curve([(2330, -20), (2290, 160), (2210, 330), (2240, 520), (2150, 700), (2060, 860)], 10) + \
    drive_curve([(2250, 1120), (2400, 1160), (2600, 1150)], 10)


# ------------------------------------------------------------------ the buttons layer's pictures

def boom(x0, y0, x1, y1, width=10):
    """A striped barrier arm from (x0, y0) to (x1, y1)."""
    out = '<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>\n' % (
        f(x0), f(y0), f(x1), f(y1), INK, f(width + 5))
    out += '<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>\n' % (
        f(x0), f(y0), f(x1), f(y1), PAPER_LIGHT, f(width))
    out += '<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="%s" stroke-dasharray="14 14"/>\n' % (
        f(x0), f(y0), f(x1), f(y1), BRICK, f(width))
    return out


def pillar(cx, base, w, h, fill=STEEL):
    out = shadow(cx + 4, base + 2, w * 0.9, 6)
    out += shape(rect_pts(cx - w / 2, base - h, w, h), fill, 3)
    out += shape(rect_pts(cx - w / 2 - 4, base - h - 10, w + 8, 12), STEEL_D, 2.5)
    out += line([(cx - w / 2 + 4, base - h + 6), (cx - w / 2 + 4, base - 8)], PAPER_LIGHT, 2, 0.8)
    return out


def lamp_post(cx, base, lit):
    out = line([(cx, base), (cx, base - 40)], INK, 3)
    out += circle(cx, base - 46, 7, GOLD if lit else STEEL_D, INK, 2)
    return out


def gate(w, h, road_x, boom_y, half, title, opened, angle=0.0, title_h=16):
    """A gate over a road: two pillars `half` either side of the road at (road_x, boom_y), a name
    plank across their tops and a barrier arm at boom_y that lies across the road (closed) or
    stands up beside the right pillar (open). `angle` turns it to stand across a slanted road."""
    seed(len(title) * 17 + (1 if opened else 0))
    left, right = road_x - half, road_x + half
    body = ""
    pil_h = 70
    base = boom_y + 20
    body += pillar(left, base, 24, pil_h)
    body += pillar(right, base, 24, pil_h)
    tw = text_width(title, title_h) + 30
    pw = max(tw, 2 * half + 40)
    ph = title_h + 18
    top = base - pil_h - ph + 4
    body += shape(rounded(road_x - pw / 2, top, pw, ph, 7), SAND, 3)
    body += line([(road_x - pw / 2 + 8, top + 4), (road_x + pw / 2 - 10, top + 5)], PAPER_LIGHT, 2.2, 0.8)
    body += centred_lettering(title, road_x, top + ph / 2 + 1, title_h, color=INK, width=max(2.4, title_h * 0.16))
    body += lamp_post(left - 24, base + 4, opened)
    if opened:
        body += boom(right - 2, boom_y, right - 10, boom_y - 96)
    else:
        body += boom(right - 2, boom_y, left + 6, boom_y)
        body += shape(rect_pts(road_x - 15, boom_y - 11, 30, 22), BRICK, 2)
        body += line([(road_x - 7, boom_y - 5), (road_x + 7, boom_y + 5)], PAPER_LIGHT, 2.5)
        body += line([(road_x + 7, boom_y - 5), (road_x - 7, boom_y + 5)], PAPER_LIGHT, 2.5)
    body += circle(right - 2, boom_y, 7, STEEL_D, INK, 2)
    if angle:
        body = '<g transform="rotate(%s %s %s)">\n%s</g>\n' % (f(math.degrees(angle)), f(road_x), f(boom_y), body)
    return svg(w, h, body)


def lamp(color, dark):
    body = circle(12.5, 12.5, 10.5, color, INK, 2.2)
    body += circle(9, 9, 3.2, PAPER_LIGHT, None, 0, 0.85)
    body += '<circle cx="12.5" cy="12.5" r="7" fill="none" stroke="%s" stroke-width="1.6"/>\n' % dark
    return svg(25, 25, body)


def wide_button(w, h, fill, light, dark, badge=None):
    seed(w + h + len(fill))
    body = shadow(w / 2 + 3, h - 5, w / 2 - 12, 5)
    body += shape(rounded(4, 3, w - 9, h - 10, (h - 10) / 2, 5), fill, 3)
    body += line([(16, 9), (w / 2, 7), (w - 24, 9)], light, 2.5, 0.85)
    body += line([(18, h - 12), (w - 18, h - 12)], dark, 2.2)
    if badge == "guest":
        body += circle(25, 20, 7, PAPER_LIGHT, INK, 2)
        body += shape([(13, 38), (15, 30), (25, 27), (35, 30), (37, 38)], PAPER_LIGHT, 2)
    return svg(w, h, body)


def round_button(w, h, fill, light, dark, glyph):
    seed(w * 3 + len(fill))
    c = w / 2
    r = min(w, h) / 2 - 5
    cy = h / 2 - 2
    body = shadow(c + 3, cy + r + 2, r * 0.9, 5)
    body += shape(circle_pts(c, cy, r, 20), fill, 3)
    body += line([(c - r * 0.6, cy - r * 0.45), (c - r * 0.15, cy - r * 0.78), (c + r * 0.3, cy - r * 0.75)], light, 2.5,
                 0.85)
    body += line([(c - r * 0.5, cy + r * 0.6), (c, cy + r * 0.76), (c + r * 0.5, cy + r * 0.6)], dark, 2.2)
    body += glyph(c, cy, r)
    return svg(w, h, body)


def pen(points, closed=False, width=5):
    d = wobble(points, closed, 0.4)
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>\n'
            '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>\n'
            % (d, INK, f(width * 1.8), d, PAPER_LIGHT, f(width)))


def home_glyph(c, cy, r):
    s = r * 0.45
    return pen([(c - s, cy + s), (c - s, cy - s * 0.1), (c, cy - s), (c + s, cy - s * 0.1), (c + s, cy + s),
                (c - s, cy + s)])


def back_glyph(c, cy, r):
    s = r * 0.45
    return pen([(c + s, cy), (c - s, cy)]) + pen([(c - s * 0.1, cy - s * 0.8), (c - s, cy), (c - s * 0.1, cy + s * 0.8)])


def wrench_glyph(c, cy, r):
    s = r * 0.5
    return pen([(c - s, cy + s), (c + s * 0.35, cy - s * 0.35)]) + pen(
        [(c + s * 0.05, cy - s * 0.75), (c + s * 0.35, cy - s * 0.35), (c + s * 0.75, cy - s * 0.05)])


def trophy_glyph(c, cy, r):
    s = r * 0.45
    return pen([(c - s, cy - s), (c + s, cy - s), (c + s * 0.7, cy + s * 0.1), (c, cy + s * 0.35), (c - s * 0.7, cy + s * 0.1),
                (c - s, cy - s)]) + pen([(c, cy + s * 0.35), (c, cy + s)]) + pen([(c - s * 0.5, cy + s), (c + s * 0.5, cy + s)])


def add_opponent():
    w, h = 123, 84
    seed(123)
    body = shadow(w / 2 + 3, h - 4, w / 2 - 8, 5)
    body += shape(rounded(4, 4, w - 9, h - 11, 14), PAPER_LIGHT, 3)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="2" stroke-dasharray="8 6"/>\n' % (
        wobble(rounded(11, 11, w - 23, h - 25, 9), True, 0.4), OLIVE)
    body += circle(w - 14, 14, 11, OLIVE, INK, 2.2)
    body += line([(w - 19, 14), (w - 9, 14)], PAPER_LIGHT, 2.6) + line([(w - 14, 9), (w - 14, 19)], PAPER_LIGHT, 2.6)
    return svg(w, h, body)


def barrier(opened):
    # The hinge is the picture's point (48, 91), 48 right of the place (512, 1231.35), clear of the
    # tank that waits at the second gate: the arm hangs down across the road when closed and stands
    # up when open.
    w, h = 64, 236
    seed(7 if opened else 8)
    body = shadow(50, 100, 14, 4)
    body += shape(rect_pts(40, 84, 16, 22), STEEL, 2.5)
    if opened:
        body += boom(48, 91, 50, 8, 9)
    else:
        body += boom(48, 91, 50, 226, 9)
    body += circle(48, 91, 6, STEEL_D, INK, 2)
    return svg(w, h, body)


def write(name, text):
    write_svg(ROOT, name, text)


def check_roads():
    """Every drive of the game runs on a road: no point of any path's curve lies far off the roads."""
    worst = 0.0
    for name, pts in PATHS.items():
        if name.startswith("dummy"):
            continue
        for p in drive_curve([STARTS[name]] + pts, 12):
            worst = max(worst, road_distance(p))
    return worst


def main():
    import sys
    S = build_scene()
    if len(sys.argv) > 2 and sys.argv[1] == "--preview":
        # The whole map as one picture, for looking at it (not shipped).
        body = '<rect x="0" y="0" width="%d" height="%d" fill="%s"/>\n' % (MAP_W, MAP_H, PAPER) + S.tile(0, 0, MAP_W, MAP_H)
        os.makedirs(sys.argv[2], exist_ok=True)
        with open(os.path.join(sys.argv[2], "map.png.svg"), "w") as fh:
            fh.write(svg(MAP_W, MAP_H, body))
        # The views of the game's places at full size, with the buttons layer's pictures placed
        # as the game places them (top-left corner, or centre for the pivoted ones).
        import re
        placed = [("multiplayer_btn/01", 68.7, 1595), ("practice_btn/01", 595, 1495), ("garage_btn/01", 965.7, 1769.65),
                  ("first_bar_01", 512, 1231.35 - 91), ("NotConnected", 397 - 12.5, 1621 - 12.5),
                  ("EnterGuest", 360.7 - 145, 1170 - 28),
                  ("Home_btn", 105 - 32, 650 - 39), ("Garage_btn", 1110 - 32, 625 - 39),
                  ("Achievements/Achievement_btn", 58 - 32, 161 - 39), ("AddOpponent_btn", 808 - 61.5, 312 - 42),
                  ("Home_btn", 1366.05 - 32.5, 1675.45 - 39)]
        over = ""
        for name, x, y in placed:
            text = open(os.path.join(ROOT, name + ".svg")).read()
            inner = re.sub(r"^<svg[^>]*>", "", text.strip())[:-len("</svg>")]
            inner = inner.replace('id="sh"', 'id="sh%d"' % len(over)).replace("url(#sh)", "url(#sh%d)" % len(over))
            over += '<g transform="translate(%s,%s)">%s</g>\n' % (f(x), f(y), inner)
        for view, (vx, vy) in {"start": (0, 1480), "firstgate": (0, 1390), "secondgate": (0, 950), "lobby": (0, 0),
                               "garage": (1280, 1480), "spgate": (76, 1111)}.items():
            with open(os.path.join(sys.argv[2], "view_%s.png.svg" % view), "w") as fh:
                fh.write(svg(1280, 720, body + over, (vx, vy, 1280, 720)))
    for name, x, y, w, h in TILES:
        body = '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>\n' % (x - 2, y - 2, w + 4, h + 4, PAPER)
        body += S.tile(x, y, w, h)
        write(name + ".png", svg(w, h, body, (x, y, w, h)))
    # Gates: the closed one is the button, the open one the picture shown while the tank passes.
    for opened, suffix in ((False, "01"), (True, "02")):
        # Multiplayer gate at (68.7, 1595): the tank waits at (240, 1750), the road runs up-left.
        write("multiplayer_btn/" + suffix, gate(260, 200, 150.5, 95, 72, "MULTIPLAYER", opened, 0.0, 15))
        # Single-player gate at (595, 1495): the road runs straight up through (716, 1471).
        write("practice_btn/" + suffix, gate(250, 190, 116, 100, 70, "SINGLE PLAYER", opened, 0.0, 14))
        # Garage gate at (965.7, 1769.65): the road runs up and to the right through (1033.6, 1925.85).
        write("garage_btn/" + suffix, gate(240, 230, 77, 140, 62, "GARAGE", opened, math.radians(28.7), 15))
        write("first_bar_" + suffix, barrier(opened))
    write("Connected", lamp(GREEN, GREEN_D))
    write("NotConnected", lamp(BRICK, BRICK_D))
    # "Fb_Login" is the shared social-login button of art/permcontent.
    write("EnterGuest", wide_button(290, 56, SAND, PAPER_LIGHT, SAND_D, "guest"))
    write("Home_btn", round_button(65, 78, OLIVE, OLIVE_L, OLIVE_D, home_glyph))
    write("Back_btn", round_button(65, 78, OLIVE, OLIVE_L, OLIVE_D, back_glyph))
    write("Garage_btn", round_button(64, 78, STEEL, "#A9B5BF", STEEL_D, wrench_glyph))
    write("Achievements/Achievement_btn", round_button(64, 78, GOLD, PAPER_LIGHT, GOLD_D, trophy_glyph))
    write("AddOpponent_btn", add_opponent())
    print("farthest any drive strays from a road centre: %.1f px (road half width %d)" % (check_roads(), ROAD_W / 2))


if __name__ == "__main__":
    main()
