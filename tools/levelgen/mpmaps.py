#!/usr/bin/env python3
"""Writes the six multiplayer battlefields of assets/maps: coins_map_1/_2, trophy_map_1/_2 and
one_on_one_map_1/_2 (two maps of each match type, GameData.totalMaps).

Each map is drawn as its top half, one character per 40 x 40 tile between the border walls; the
bottom half is the top half turned by half a turn, so both players find the same field: player 1
starts top left, player 2 bottom right. Legend (see levelgen.py for the rest):

  1  player 1 start        2  player 2 start (the turned 1)
  y  player 1 respawn      z  player 2 respawn (the turned y)
  A  exit of player 1      B  exit of player 2 (the turned A)
  S  trophy drop point (an 80 x 80 trophy centred on the cell)
  c  coin   s  shield   f  freeze   h  health   d  bullet damage   v  tank speed
  x  crate 40x40   X  crate 60x60   #  wall   ,  grass   ~  track marks   .  floor

A trophy map also gets its first trophy, 80 x 80, in the very middle of the field. Corridors are
three tiles wide at least: a tank is 80 px across.
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levelgen import TILE, PICKUPS, Writer, ground_tiles, rectangles, tmx_text  # noqa: E402

WIDTH = 48
HALF = 15
TURN = {"1": "2", "2": "1", "y": "z", "z": "y", "A": "B", "B": "A"}
MP_PICKUPS = {k: v for k, v in PICKUPS.items() if k in "chfsdv"}

MAPS = {
    "coins_map_1": [
        "",
        "",
        "......y..........c........c.................",
        "...........................................c",
        ".....####.......######.......####...........",
        ".....####..c....######...c...####.....s.....",
        ".....####.......######.......####...........",
        "..c.........................................",
        "...........,,,,,,........,,,,,,.........c...",
        "..y........,,,,,,...h....,,,,,,.............",
        ".....1.c...,,,,,,........,,,,,,.....####....",
        "....................c...............####....",
        "....####......................x.........d...",
        "....####.........~~~~~~~~~~.................",
        ".......c.......f.........c..................",
    ],
    "coins_map_2": [
        "",
        "",
        ".....y.......c..............c.........c.....",
        "............................................",
        "..........###########....###########........",
        "...c......#...............c........#...v....",
        "..........#..c.....................#........",
        "..........#.......######...........#........",
        "....s.....#.......######......c....#........",
        ".y........#...........h............#....c...",
        "..........###....###.....###....####........",
        "...c...1..........................,,,,,,....",
        "..................c.......f.......,,,,,,....",
        "........~~~~~~~~.......................c....",
        ".......x.............c......................",
    ],
    "trophy_map_1": [
        "",
        "",
        "........y.............................S.....",
        "............................................",
        "...AA.......####.........####...............",
        "............####....h....####......,,,,,,...",
        "............####.........####......,,,,,,...",
        "..........................................v.",
        "....####...........s..............####......",
        "....####..........................####......",
        "............,,,,,,......................S...",
        ".y..........,,,,,,.........d................",
        ".......1..........####..........f...........",
        "..................####......................",
        "............................................",
    ],
    "trophy_map_2": [
        "",
        "",
        "....y.......................................",
        "....................S.................h.....",
        "..AA......#####..........#####..............",
        "..........#.................#........S......",
        "..........#.......s.........#...............",
        "......................,,,,,,................",
        "....######............,,,,,,.....######.....",
        "..................v..............#..........",
        "....y........................f...#....d.....",
        ".......1...####..........~~~~~~~~~..........",
        "...........####.........................S...",
        "............................................",
        "............................................",
    ],
    "one_on_one_map_1": [
        "",
        "",
        "......y.....................................",
        "............................................",
        ".......###........######........###.........",
        ".......###.....h..######........###...s.....",
        "..............................,,,,,,........",
        "....d.........................,,,,,,........",
        "...........####........................v....",
        "...........####.....f.......####............",
        "..y.........................####............",
        "......1.X...........................h.......",
        "..............~~~~~~~~~.....................",
        ".......####.........................####....",
        ".......####.........................####....",
    ],
    "one_on_one_map_2": [
        "",
        "",
        ".......y....................................",
        "..........................h.................",
        "....#########.......................########",
        "....#..........................s............",
        "....#.........,,,,,,........................",
        "..............,,,,,,.........####...........",
        "...v..........................####......d...",
        "...............####..........####...........",
        "..y............####.........................",
        ".......1.................f..........##......",
        "..........h.........................##......",
        ".......~~~~~~~~.............................",
        "...................X........................",
    ],
}


def full_grid(half):
    """The whole grid: the border, the top half's rows and the turned bottom half."""
    inner = WIDTH - 2
    rows = []
    for text in half:
        if len(text) > inner:
            raise SystemExit(f"row {text!r} is wider than {inner} tiles")
        rows.append("#" + text.ljust(inner, ".") + "#")
    rows[0] = "#" * WIDTH
    while len(rows) < HALF:
        rows.append("#" + "." * inner + "#")
    bottom = ["".join(TURN.get(ch, ch) for ch in reversed(row)) for row in reversed(rows)]
    return rows + bottom


def build(name, half):
    grid = full_grid(half)
    rnd = random.Random(name)
    h, w = len(grid), len(grid[0])
    out = Writer()
    cells = {}
    for y, row in enumerate(grid):
        for x, ch in enumerate(row):
            cells.setdefault(ch, []).append((x, y))
    # A tank is two tiles across: it stands on the corner its four tiles share. The marks of the
    # top half name the tile right below that corner; the turned marks of the bottom half the tile
    # above it, so that the two halves match point for point.
    def corner(ch, x, y):
        cx, cy = (x + 1, y + 1) if ch in "2z" else (x, y)
        for tx, ty in ((cx - 1, cy - 1), (cx, cy - 1), (cx - 1, cy), (cx, cy)):
            if grid[ty][tx] in "#":
                raise SystemExit(f"{name}: the tank of {ch!r} at tile ({x}, {y}) stands on a wall")
        return cx * TILE, cy * TILE

    (p1x, p1y), = (corner("1", *c) for c in cells["1"])
    (p2x, p2y), = (corner("2", *c) for c in cells["2"])
    # Player 1's tank stands 40 px right of and 40 px above its object, player 2's at its object.
    out.add("player1", p1x - 40, p1y + 40, 40, 40)
    out.add("player2", p2x, p2y, 40, 40)
    for ch, kind in (("y", "spawn_1"), ("z", "spawn_2")):
        for x, y in cells.get(ch, []):
            sx, sy = corner(ch, x, y)
            out.add(kind, sx, sy, 20, 20)
    for r in rectangles(grid, "#"):
        out.add("wall", *r)
    trophy = name.startswith("trophy_map_")
    if trophy:
        # The exits are 80 x 80, centred on their pair of cells; the drop points' trophies on their cell.
        for ch, kind in (("A", "exit1"), ("B", "exit2")):
            xs = [x for x, _ in cells[ch]]
            ys = [y for _, y in cells[ch]]
            cx, cy = (min(xs) + 1) * TILE, min(ys) * TILE + TILE / 2
            out.add(kind, cx - 40, cy - 40, 80, 80)
        for x, y in cells.get("S", []):
            out.add("trophy_spawn", x * TILE - 20, y * TILE - 20, 80, 80)
        out.add("trophy", w * TILE / 2 - 40, h * TILE / 2 - 40, 80, 80)
    for y, row in enumerate(grid):
        for x, ch in enumerate(row):
            if ch in MP_PICKUPS:
                out.add(MP_PICKUPS[ch], x * TILE, y * TILE, TILE, TILE)
            elif ch in "xX":
                size = 40 if ch == "x" else 60
                out.add("crate", x * TILE, y * TILE, size, size, [("type", f"{size}x{size}"), ("health", 20 * size // 40)])
    # The tile layer reads the letters as floor.
    floor = [row.translate(str.maketrans("12yzABS", ".......")) for row in grid]
    return tmx_text(floor, ground_tiles(floor, rnd), out.objects)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "maps")
    for name, half in MAPS.items():
        with open(os.path.join(out_dir, name + ".tmx"), "w", encoding="utf-8") as f:
            f.write(build(name, half))
    print(f"{len(MAPS)} multiplayer maps written to {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
