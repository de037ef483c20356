#!/usr/bin/env python3
"""Writes assets/maps/singleplayer_map_N.tmx from the level descriptions in levels.py.

Each level is a grid of characters, one per 40 x 40 tile, plus its bots, rules and clock:

  #  wall            G  gate (chip gate)     .  floor       ,  grass      ~  track marks
  P  player start    E  exit                 c  coin        a  AI chip    k  checkpoint
  R  trophy          h  health               f  freeze      s  shield     m  mystery box
  t  teleport        d  bullet damage        v  tank speed
  x  crate 40x40     X  crate 60x60 (top-left cell)
  w  wheel 80x80     q  small fan 60x60      F  big fan 120x120    H  big half wheel 160x80
  n  big half fan 160x80
  T  turret          J K L M N  patrolling bots; their routes name waypoint digits 1-9

Walls and gates are merged into as few rectangles as possible; the tile layer is drawn from the
grid (edge tiles on the rim, wall tiles under walls, floor with a few pebbles and cracks).
"""
import os
import random
import sys
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels  # noqa: E402

TILE = 40
GID = {"floor": 1, "pebbles": 2, "grass": 3, "wall": 4, "edge": 5, "track": 6, "bush": 7, "crack": 8}
PICKUPS = {"E": "exit1", "c": "coin", "a": "aichip", "R": "trophy", "h": "health", "f": "freeze",
           "s": "shield", "m": "mystrybox", "t": "teleport", "d": "bulletdamage", "v": "tankspeed"}
MACHINES = {"w": ("anim_wheel_1", 80, 80), "q": ("anim_small_square_fan_1", 60, 60),
            "F": ("anim_big_square_fan_1", 120, 120), "H": ("anim_big_half_wheel_1", 160, 80),
            "n": ("anim_big_half_fan_1", 160, 80)}
BOTS = "JKLMN"
BOT_SIZE = 60


def rectangles(grid, ch):
    """Greedy cover of the cells holding ch by rectangles: widest run first, grown downwards."""
    h, w = len(grid), len(grid[0])
    used = [[False] * w for _ in range(h)]
    rects = []
    for y in range(h):
        for x in range(w):
            if grid[y][x] != ch or used[y][x]:
                continue
            x2 = x
            while x2 + 1 < w and grid[y][x2 + 1] == ch and not used[y][x2 + 1]:
                x2 += 1
            y2 = y
            while y2 + 1 < h and all(grid[y2 + 1][i] == ch and not used[y2 + 1][i] for i in range(x, x2 + 1)):
                y2 += 1
            for yy in range(y, y2 + 1):
                for xx in range(x, x2 + 1):
                    used[yy][xx] = True
            rects.append((x * TILE, y * TILE, (x2 - x + 1) * TILE, (y2 - y + 1) * TILE))
    return rects


def segment_clear(grid, a, b):
    """True when the straight line between two cell centres crosses no wall, gate or machine cell."""
    (ax, ay), (bx, by) = a, b
    steps = max(abs(bx - ax), abs(by - ay)) * 4 + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = ax + (bx - ax) * t, ay + (by - ay) * t
        if grid[int(round(y))][int(round(x))] in "#G":
            return False
    return True


class Writer:
    def __init__(self):
        self.objects = []

    def add(self, type_, x, y, w, h, props=None):
        self.objects.append((type_, x, y, w, h, props or []))


def build(number, level):
    grid = [row for row in level["grid"]]
    h, w = len(grid), len(grid[0])
    for row in grid:
        if len(row) != w:
            raise SystemExit(f"level {number}: row {row!r} is not {w} wide")
    rnd = random.Random(number)
    out = Writer()
    find = {}
    for y, row in enumerate(grid):
        for x, ch in enumerate(row):
            find.setdefault(ch, []).append((x, y))

    (px, py), = find["P"]
    # The tank starts 40 px right of and 40 px above the object: centre it on the P cell.
    out.add("player1", px * TILE - 20, py * TILE + 60, 40, 40)
    for r in rectangles(grid, "#"):
        out.add("wall", *r)
    for r in rectangles(grid, "G"):
        out.add("gate", *r)
    for y, row in enumerate(grid):
        for x, ch in enumerate(row):
            if ch in PICKUPS:
                out.add(PICKUPS[ch], x * TILE, y * TILE, TILE, TILE)
            elif ch == "k":
                # The flag senses from its position plus half its size: centre the sensor on the cell.
                out.add("checkpoint", x * TILE - 60, y * TILE - 60, 80, 80)
            elif ch in "xX":
                size = 40 if ch == "x" else 60
                health = level.get("crateHealth", 20) * (1 if ch == "x" else 2)
                out.add("crate", x * TILE, y * TILE, size, size,
                        [("type", f"{size}x{size}"), ("health", health)])
            elif ch in MACHINES:
                name, mw, mh = MACHINES[ch]
                out.add(name, x * TILE, y * TILE, mw, mh)
    enemy_id = 1
    turret = level.get("turret", {})
    for (x, y) in find.get("T", []):
        props = [("enemyID", enemy_id)] + [(k, turret[k]) for k in
                                           ("damageRadius", "rateOfFire", "damageCapacity", "bulletSpeed", "health")]
        # A bot stands centred on the record's position, which is the object's top-left corner.
        out.add("enemy_0", x * TILE + 20, y * TILE + 20, BOT_SIZE, BOT_SIZE, props)
        enemy_id += 1
    patrol = level.get("patrol", {})
    for ch in BOTS:
        if ch not in find:
            continue
        (bx, by), = find[ch]
        route = level["routes"][ch]
        props = [("enemyID", enemy_id)] + [(k, patrol[k]) for k in
                                           ("damageRadius", "rateOfFire", "damageCapacity", "bulletSpeed", "health",
                                            "mass", "speedOfMovement")]
        out.add("enemy_1", bx * TILE + 20, by * TILE + 20, BOT_SIZE, BOT_SIZE, props)
        prev = (bx, by)
        points = []
        for d in route:
            (wx, wy), = find[d]
            points.append((wx, wy))
            # Later patrol points count by their centre.
            out.add("enemy_1", wx * TILE + 20 - BOT_SIZE // 2, wy * TILE + 20 - BOT_SIZE // 2, BOT_SIZE, BOT_SIZE,
                    [("enemyID", enemy_id), ("mass", patrol["mass"]), ("speedOfMovement", patrol["speedOfMovement"])])
        for a, b in zip([prev] + points, points):
            if not segment_clear(grid, a, b):
                raise SystemExit(f"level {number}: the route of {ch} runs through a wall between {a} and {b}")
        enemy_id += 1

    rules = level["rules"]
    props = [("levelcompletion", rules[0]), ("1starstring", rules[1]), ("2starstring", rules[2]),
             ("3starstring", rules[3]), ("gametime", level["gametime"]), ("primaryObjTime", level["primaryObjTime"])]
    ids = sorted(set("".join(rules)) - set("+*"))
    for i, oid in enumerate(ids, 1):
        props.append((f"obj_{i}", oid))
    props += [("label1star", level["labels"][0]), ("label2star", level["labels"][1]),
              ("label3star", level["labels"][2])]
    if "lives" in level:
        props.append(("playerLives", level["lives"]))
    out.add("rulebox", 0, 0, 20, 20, props)

    return tmx_text(grid, ground_tiles(grid, rnd), out.objects)


def ground_tiles(grid, rnd):
    """The ground layer's rows of tile ids: edge tiles on the rim, wall tiles under walls, grass and
    track marks where the grid has them, floor with a few pebbles and cracks elsewhere."""
    h, w = len(grid), len(grid[0])
    tiles = []
    for y, row in enumerate(grid):
        line = []
        for x, ch in enumerate(row):
            if x == 0 or y == 0 or x == w - 1 or y == h - 1:
                g = GID["edge"]
            elif ch == "#":
                g = GID["wall"]
            elif ch == ",":
                g = GID["grass"] if rnd.random() < 0.85 else GID["bush"]
            elif ch == "~":
                g = GID["track"]
            else:
                r = rnd.random()
                g = GID["pebbles"] if r < 0.08 else GID["crack"] if r < 0.12 else GID["floor"]
            line.append(str(g))
        tiles.append(",".join(line))
    return tiles


def tmx_text(grid, tiles, objects):
    """The TMX file of a map: the ground layer and the objects (type, x, y, w, h, properties)."""
    h, w = len(grid), len(grid[0])
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
             f'width="{w}" height="{h}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" nextlayerid="3" '
             f'nextobjectid="{len(objects) + 1}">',
             ' <tileset firstgid="1" source="map.tsx"/>',
             f' <layer id="1" name="ground" width="{w}" height="{h}">',
             '  <data encoding="csv">',
             ",\n".join(tiles),
             '</data>',
             ' </layer>',
             ' <objectgroup id="2" name="objects">']
    for i, (type_, x, y, ow, oh, props) in enumerate(objects, 1):
        head = f'  <object id="{i}" type="{type_}" x="{x}" y="{y}" width="{ow}" height="{oh}"'
        if not props:
            lines.append(head + "/>")
            continue
        lines.append(head + ">")
        lines.append("   <properties>")
        for name, value in props:
            lines.append(f'    <property name="{name}" value={quoteattr(str(value))}/>')
        lines.append("   </properties>")
        lines.append("  </object>")
    lines += [' </objectgroup>', '</map>', '']
    return "\n".join(lines)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "maps")
    for number, level in enumerate(levels.LEVELS, 1):
        path = os.path.join(out_dir, f"singleplayer_map_{number}.tmx")
        with open(path, "w", encoding="utf-8") as f:
            f.write(build(number, level))
    print(f"{len(levels.LEVELS)} levels written to {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
