"""Drawing helpers of the sketchbook style (docs/art.md) shared by the menu map's art scripts.

Every function returns SVG text. Coordinates are floats; outlines are hand-drawn paths (quadratic
curves with small seeded offsets), so the same script always writes the same files.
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
WATER, WATER_D = "#9CC8E0", "#5E93B8"
GOLD, GOLD_D = "#E8B838", "#B98A1C"
GREEN, GREEN_D = "#6FA843", "#4C7A2A"
# The ground washes of the map: a pale meadow on the paper, and a paler sand.
MEADOW, MEADOW_D = "#CFD39A", "#B9BF7E"
DUST = "#EADBB2"

_rng = random.Random(11)


def seed(value):
    _rng.seed(value)


def f(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def wobble(points, closed=True, amp=1.2):
    """A hand-drawn path through points."""
    pts = list(points) + ([points[0]] if closed else [])
    d = "M%s,%s" % (f(pts[0][0]), f(pts[0][1]))
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        length = math.hypot(x1 - x0, y1 - y0) or 1
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length
        off = _rng.uniform(-amp, amp)
        d += " Q%s,%s %s,%s" % (f(mx + nx * off), f(my + ny * off), f(x1), f(y1))
    return d + (" Z" if closed else "")


def smooth(points, closed=False):
    """A smooth path through points (Catmull-Rom as cubic Beziers), for roads and shores."""
    pts = list(points)
    n = len(pts)
    if n < 2:
        return ""
    d = "M%s,%s" % (f(pts[0][0]), f(pts[0][1]))
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if closed else pts[max(i - 1, 0)]
        p1 = pts[i]
        p2 = pts[(i + 1) % n] if closed else pts[i + 1]
        p3 = pts[(i + 2) % n] if closed else pts[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += " C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1]))
    return d + (" Z" if closed else "")


def shape(points, fill, width=3, stroke=INK, amp=1.2, opacity=None):
    op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"%s/>\n' % (
        wobble(points, True, amp), fill, stroke, f(width), op)


def blob(points, fill, width=3, stroke=INK, opacity=None):
    """A smooth closed shape (lakes, bushes, washes)."""
    op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
    st = 'stroke="%s" stroke-width="%s"' % (stroke, f(width)) if stroke else 'stroke="none"'
    return '<path d="%s" fill="%s" %s stroke-linejoin="round"%s/>\n' % (smooth(points, True), fill, st, op)


def line(points, stroke=INK, width=2, opacity=1.0, amp=0.8):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round" stroke-opacity="%s"/>\n' % (wobble(points, False, amp), stroke, f(width), f(opacity)))


def curve(points, stroke=INK, width=2, opacity=1.0, dash=None):
    da = ' stroke-dasharray="%s"' % dash if dash else ""
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round" stroke-opacity="%s"%s/>\n' % (smooth(points), stroke, f(width), f(opacity), da))


def circle(cx, cy, r, fill, stroke=INK, width=3, opacity=None):
    op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
    st = 'stroke="%s" stroke-width="%s"' % (stroke, f(width)) if stroke else 'stroke="none"'
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" %s%s/>\n' % (f(cx), f(cy), f(r), fill, st, op)


def circle_pts(cx, cy, r, n=16, jitter=0.0, ry=None):
    ry = r if ry is None else ry
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        k = 1 + _rng.uniform(-jitter, jitter)
        out.append((cx + r * k * math.cos(a), cy + ry * k * math.sin(a)))
    return out


def rounded(x, y, w, h, r, steps=4):
    pts = []
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)]
    for cx, cy, start in corners:
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rect_pts(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def star_pts(cx, cy, r, inner=0.45, n=5):
    pts = []
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def rotate(points, angle, cx, cy):
    c, s = math.cos(angle), math.sin(angle)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


SHADOW_DEFS = ('<defs><radialGradient id="sh" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="%s" stop-opacity="0.22"/>'
               '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient></defs>\n' % (INK, INK))


def shadow(cx, cy, rx, ry):
    """A soft ground shadow; needs SHADOW_DEFS in the file."""
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#sh)"/>\n' % (f(cx), f(cy), f(rx), f(ry))


def hatch(x0, y0, x1, y1, step=7, length=8):
    """Short parallel strokes from top right to bottom left over a band."""
    out = ""
    x = x0
    while x < x1:
        out += line([(x + length * 0.7, y0), (x, y0 + length)], INK, 1.25, 0.55, 0.3)
        x += step
    return out


def sketch_top(x, y, w):
    return line([(x + 6, y + 2), (x + w / 2, y + 1), (x + w - 8, y + 3)], INK, 1.1, 0.6, 1.5)


def svg(w, h, body, view=None):
    vb = view or (0, 0, w, h)
    defs = SHADOW_DEFS if "url(#sh)" in body else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="%s %s %s %s">\n%s%s</svg>\n' % (w, h, f(vb[0]), f(vb[1]), f(vb[2]), f(vb[3]), defs, body))


def write_svg(root, name, text):
    """Writes root/<name>.svg, making its folders."""
    path = os.path.join(root, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as fh:
        fh.write(text)


# ------------------------------------------------------------------ lettering drawn as strokes

# Capital letters on a grid 4 wide and 6 high, each a list of strokes.
_O = [(0.8, 0), (3.2, 0), (4, 0.8), (4, 5.2), (3.2, 6), (0.8, 6), (0, 5.2), (0, 0.8), (0.8, 0)]
_P = [(0, 6), (0, 0), (3, 0), (4, 0.8), (4, 2.4), (3, 3.2), (0, 3.2)]
GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "B": [[(0, 6), (0, 0), (2.8, 0), (3.6, 0.8), (3.6, 2.2), (2.8, 3), (0, 3)],
          [(2.8, 3), (4, 3.8), (4, 5.2), (3.2, 6), (0, 6)]],
    "C": [[(4, 0.8), (3.2, 0), (0.8, 0), (0, 0.8), (0, 5.2), (0.8, 6), (3.2, 6), (4, 5.2)]],
    "D": [[(0, 0), (0, 6), (2.6, 6), (4, 4.6), (4, 1.4), (2.6, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 0.8), (3.2, 0), (0.8, 0), (0, 0.8), (0, 5.2), (0.8, 6), (3.2, 6), (4, 5.2), (4, 3.4), (2.2, 3.4)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(0.8, 0), (3.2, 0)], [(0.8, 6), (3.2, 6)]],
    "J": [[(4, 0), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.6)], [(1.3, 2.7), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3.5), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [_O],
    "P": [_P],
    "Q": [_O, [(2.6, 4.6), (4.2, 6.4)]],
    "R": [_P, [(2, 3.2), (4, 6)]],
    "S": [[(4, 0.8), (3.2, 0), (0.8, 0), (0, 0.8), (0, 2.2), (0.8, 3), (3.2, 3), (4, 3.8), (4, 5.2), (3.2, 6),
           (0.8, 6), (0, 5.2)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5.2), (0.8, 6), (3.2, 6), (4, 5.2), (4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2.5), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "Z": [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    "!": [[(2, 0), (2, 4.2)], [(2, 5.6), (2, 6)]],
}


def text_width(text, height):
    u = height / 6.0
    return sum((2.5 if ch == " " else 5.4) * u for ch in text) - 1.4 * u


def lettering(text, x, y, height, color=INK, width=None, pen=False, angle=0.0):
    """Capitals as strokes, the top-left corner of the first letter at (x, y). With `pen`, an ink pass
    under a paper-light pass (pen-white lettering); otherwise painted in `color`."""
    u = height / 6.0
    width = width or max(1.6, height * 0.16)
    out = ""
    cx = x
    strokes = []
    for ch in text.upper():
        if ch == " ":
            cx += 2.5 * u
            continue
        for stroke in GLYPHS.get(ch, []):
            strokes.append([(cx + px * u, y + py * u) for px, py in stroke])
        cx += 5.4 * u
    if angle:
        strokes = [rotate(s, angle, x, y) for s in strokes]
    for s in strokes:
        d = wobble(s, False, height * 0.012)
        if pen:
            out += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
                    'stroke-linejoin="round"/>\n' % (d, INK, f(width * 1.8)))
            out += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
                    'stroke-linejoin="round"/>\n' % (d, PAPER_LIGHT, f(width)))
        else:
            out += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
                    'stroke-linejoin="round"/>\n' % (d, color, f(width)))
    return out


def centred_lettering(text, cx, cy, height, **kw):
    w = text_width(text, height)
    return lettering(text, cx - w / 2, cy - height / 2, height, **kw)


# ------------------------------------------------------------------ the road curve of the engine

def _knot(a, b):
    return max(math.sqrt(math.hypot(b[0] - a[0], b[1] - a[1])), 1e-9)


def _lerp(a, b, ta, tb, t):
    return ((a[0] * (tb - t) + b[0] * (t - ta)) / (tb - ta), (a[1] * (tb - t) + b[1] * (t - ta)) / (tb - ta))


def drive_curve(points, samples=24):
    """The centripetal Catmull-Rom curve the engine drives the tank along (kf::CurvePath), sampled."""
    pts = []
    for p in points:
        if not pts or math.hypot(p[0] - pts[-1][0], p[1] - pts[-1][1]) > 1e-6:
            pts.append(p)
    n = len(pts)
    if n < 2:
        return pts

    def control(i):
        if i < 0:
            return (2 * pts[0][0] - pts[1][0], 2 * pts[0][1] - pts[1][1])
        if i >= n:
            return (2 * pts[-1][0] - pts[-2][0], 2 * pts[-1][1] - pts[-2][1])
        return pts[i]

    out = [pts[0]]
    for s in range(n - 1):
        p0, p1, p2, p3 = control(s - 1), control(s), control(s + 1), control(s + 2)
        t0 = 0.0
        t1 = t0 + _knot(p0, p1)
        t2 = t1 + _knot(p1, p2)
        t3 = t2 + _knot(p2, p3)
        for k in range(1, samples + 1):
            u = k / samples
            t = t1 + u * (t2 - t1)
            a1, a2, a3 = _lerp(p0, p1, t0, t1, t), _lerp(p1, p2, t1, t2, t), _lerp(p2, p3, t2, t3, t)
            b1, b2 = _lerp(a1, a2, t0, t2, t), _lerp(a2, a3, t1, t3, t)
            out.append(_lerp(b1, b2, t1, t2, t))
    return out


def polyline(points):
    d = "M%s,%s" % (f(points[0][0]), f(points[0][1]))
    for x, y in points[1:]:
        d += " L%s,%s" % (f(x), f(y))
    return d
