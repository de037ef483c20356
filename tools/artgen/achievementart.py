#!/usr/bin/env python3
"""Writes the pictures of the achievements list that belong to it alone, as SVG files.

Run from the repository top:  python3 tools/artgen/achievementart.py
Into art/permcontent/Achievements/: the title bar of a row (HeadingBar_Inactive), the milestone
star lit (Star_01) and unlit (Star_02), and the grey icons (icons_gray/), which are the coloured
icons of icons/ washed to greys: every colour of a coloured icon becomes the grey of its lightness,
lifted a little towards the paper, so a locked achievement reads as a faded sketch of itself.
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sketch import (INK, PAPER, PAPER_LIGHT, GOLD, GOLD_D, STEEL, seed, f, shape, line, rounded, star_pts,  # noqa
                    sketch_top, svg, write_svg, shadow)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art", "permcontent")
ACH = "Achievements"


def heading_bar(w, h):
    """A pale paper label with an ink outline, for a row's title."""
    seed(301)
    body = shape(rounded(2, 2, w - 4, h - 4, 8), PAPER_LIGHT, 2.5)
    body += line([(10, h - 6), (w / 2, h - 5), (w - 12, h - 6)], STEEL, 2, 0.8)
    body += sketch_top(2, 3, w - 4)
    return svg(w, h, body)


def milestone_star(size, lit):
    """A five-point star: gold with a shine when lit, a faded paper star when not."""
    seed(311 if lit else 313)
    c = size / 2
    body = shadow(c + 2, size - 5, c - 6, 3)
    pts = star_pts(c, c - 1, c - 4, 0.47)
    if lit:
        body += shape(pts, GOLD, 2.5)
        body += shape(star_pts(c, c + 1, c - 12, 0.47), GOLD_D, 0.01, stroke=GOLD_D, opacity=0.35)
        body += line([(c - 7, c - 5), (c - 2, c - 11)], PAPER_LIGHT, 2, 0.85)
    else:
        body += shape(pts, PAPER, 2.2, stroke="#8F93A8")
        body += line([(c - 7, c - 5), (c - 2, c - 11)], PAPER_LIGHT, 1.6, 0.7)
    return svg(size, size, body)


HEX = re.compile(r"#([0-9A-Fa-f]{6})\b")


def washed(match):
    r, g, b = (int(match.group(1)[i:i + 2], 16) for i in (0, 2, 4))
    lum = 0.299 * r + 0.587 * g + 0.114 * b
    v = int(round(lum * 0.7 + 236 * 0.3))  # towards the paper's lightness
    v = max(0, min(255, v))
    return "#%02X%02X%02X" % (v, v, min(255, v + 6))


def grey_icons():
    src = os.path.join(ROOT, ACH, "icons")
    if not os.path.isdir(src):
        print("no coloured icons in %s: no grey ones written" % src)
        return
    for name in sorted(os.listdir(src)):
        if not name.endswith(".svg"):
            continue
        with open(os.path.join(src, name)) as fh:
            text = fh.read()
        write_svg(os.path.join(ROOT, ACH, "icons_gray"), name[:-4], HEX.sub(washed, text))


def main():
    write_svg(os.path.join(ROOT, ACH), "HeadingBar_Inactive", heading_bar(250, 30))
    write_svg(os.path.join(ROOT, ACH), "Star_01", milestone_star(36, True))
    write_svg(os.path.join(ROOT, ACH), "Star_02", milestone_star(36, False))
    grey_icons()


if __name__ == "__main__":
    main()
