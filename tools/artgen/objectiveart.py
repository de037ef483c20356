#!/usr/bin/env python3
"""Writes the pictures of the objective column and the objectives card (single-player store)."""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "art", "singleplayercontent")
INK, PAPER, LIGHT, WARN = "#2437AA", "#F5ECD7", "#FFF8E8", "#A90707"
OLIVE, OLIVE_D, SAND, SAND_D, STEEL, BRICK = "#7D8A3A", "#5E6A2A", "#E2C98F", "#C4A565", "#8E9CA8", "#B0533C"
LINE = f'stroke="{INK}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"'
SHADOW = ('<defs><radialGradient id="s" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#2437AA" '
          'stop-opacity="0.22"/><stop offset="1" stop-color="#2437AA" stop-opacity="0"/></radialGradient></defs>')


def svg(name, w, h, body):
    path = os.path.join(OUT, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="{w}" '
                f'height="{h}" viewBox="0 0 {w} {h}">\n{SHADOW}{body}\n</svg>\n')


def card(w, h, r, fill):
    return (f'<ellipse cx="{w/2+3}" cy="{h-6}" rx="{w/2-8}" ry="5" fill="url(#s)"/>'
            f'<path d="M{6+r} 5 Q{w/2} 3 {w-6-r} 5 Q{w-6} 5 {w-6} {5+r} L{w-7} {h-10-r} Q{w-6} {h-10} '
            f'{w-6-r} {h-10} Q{w/2} {h-8} {6+r} {h-10} Q6 {h-10} 6 {h-10-r} L7 {5+r} Q6 5 {6+r} 5 Z" '
            f'fill="{fill}" {LINE}/>'
            f'<path d="M{10+r} 9 Q{w/2} 7 {w-12-r} 9" fill="none" stroke="{INK}" stroke-width="1.1" '
            f'stroke-opacity="0.6"/>')


def star(cx, cy, ro, ri):
    import math
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = ro if i % 2 == 0 else ri
        pts.append(f"{cx + r*math.cos(a):.1f} {cy + r*math.sin(a):.1f}")
    return "M" + " L".join(pts) + " Z"


# The round badge behind every objective picture.
svg("tut/icon_bg", 84, 84,
    '<ellipse cx="45" cy="78" rx="30" ry="4" fill="url(#s)"/>'
    f'<circle cx="42" cy="40" r="34" fill="{PAPER}" {LINE}/>'
    f'<circle cx="42" cy="40" r="27" fill="none" stroke="{SAND_D}" stroke-width="2.2"/>'
    f'<path d="M18 24 Q30 10 48 10" fill="none" stroke="{LIGHT}" stroke-width="2.5" stroke-opacity="0.8"/>')
# The message back: a long paper note.
svg("tut/info_bg", 420, 84, card(420, 84, 14, PAPER))
# The check mark.
svg("tut/Tick", 44, 44,
    f'<circle cx="22" cy="22" r="18" fill="{OLIVE}" {LINE}/>'
    f'<path d="M13 22 L20 29 L32 15" fill="none" stroke="{LIGHT}" stroke-width="4.5" stroke-linecap="round" '
    'stroke-linejoin="round"/>')
# The two controller hints: a stick seen from above, the handle pushed to one side.
for name, dx in (("objectives/LeftHand_Controller_icon", -1), ("objectives/RightHand_Controller_icon", 1)):
    svg(name, 56, 56,
        f'<circle cx="28" cy="28" r="22" fill="{STEEL}" {LINE}/>'
        f'<circle cx="28" cy="28" r="14" fill="none" stroke="#66737E" stroke-width="2"/>'
        f'<circle cx="{28 + 7*dx}" cy="25" r="9" fill="{BRICK if dx < 0 else OLIVE}" {LINE}/>'
        f'<path d="M{28 + 7*dx - 4} 21 Q{28 + 7*dx} 18 {28 + 7*dx + 3} 20" fill="none" stroke="{LIGHT}" '
        'stroke-width="2" stroke-opacity="0.8"/>')
# The objectives card.
svg("RoundOverBg", 780, 540, card(780, 540, 30, PAPER) +
    f'<path d="M40 460 Q390 452 740 460" fill="none" stroke="{SAND_D}" stroke-width="2.2"/>')
svg("Ribbon", 520, 110,
    '<ellipse cx="263" cy="100" rx="220" ry="6" fill="url(#s)"/>'
    f'<path d="M10 30 L70 30 L70 90 L10 90 L32 60 Z" fill="#87392A" {LINE}/>'
    f'<path d="M510 30 L450 30 L450 90 L510 90 L488 60 Z" fill="#87392A" {LINE}/>'
    f'<path d="M50 16 Q260 8 470 16 L470 80 Q260 72 50 80 Z" fill="{BRICK}" {LINE}/>'
    f'<path d="M60 24 Q260 17 460 24" fill="none" stroke="{LIGHT}" stroke-width="2" stroke-opacity="0.7"/>')
svg("Infiltration", 150, 150,
    '<ellipse cx="78" cy="140" rx="56" ry="6" fill="url(#s)"/>'
    f'<path d="M75 8 L134 30 Q134 98 75 134 Q16 98 16 30 Z" fill="{OLIVE}" {LINE}/>'
    f'<path d="M75 22 L120 38 Q120 90 75 118 Q30 90 30 38 Z" fill="none" stroke="{OLIVE_D}" stroke-width="2.2"/>'
    f'<circle cx="75" cy="66" r="20" fill="{PAPER}" {LINE}/><circle cx="75" cy="66" r="8" fill="{WARN}" '
    f'stroke="{INK}" stroke-width="2"/><path d="M75 38 V50 M75 82 V94 M47 66 H59 M91 66 H103" '
    f'stroke="{INK}" stroke-width="2.5" stroke-linecap="round"/>')
svg("star", 72, 72,
    '<ellipse cx="38" cy="66" rx="24" ry="4" fill="url(#s)"/>'
    f'<path d="{star(36, 36, 30, 13)}" fill="{SAND}" {LINE}/>'
    f'<path d="M24 22 Q30 16 36 12" fill="none" stroke="{LIGHT}" stroke-width="2.5" stroke-opacity="0.8"/>')
# The stage buttons of the secondary weapon and the armour.
svg("Hud/SecondaryWeapon", 96, 96,
    '<ellipse cx="50" cy="90" rx="34" ry="4" fill="url(#s)"/>'
    f'<circle cx="48" cy="46" r="40" fill="{SAND}" {LINE}/>'
    f'<path d="M48 18 Q60 30 58 62 L38 62 Q36 30 48 18 Z" fill="{STEEL}" {LINE}/>'
    f'<path d="M38 62 L32 74 L42 68 M58 62 L64 74 L54 68" fill="{BRICK}" {LINE}/>')
svg("Hud/Armors", 96, 96,
    '<ellipse cx="50" cy="90" rx="34" ry="4" fill="url(#s)"/>'
    f'<circle cx="48" cy="46" r="40" fill="{SAND}" {LINE}/>'
    f'<path d="M48 18 L72 28 Q72 60 48 76 Q24 60 24 28 Z" fill="{STEEL}" {LINE}/>'
    f'<path d="M48 26 L64 33 Q64 56 48 67 Z" fill="#66737E"/>')
