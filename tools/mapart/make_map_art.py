#!/usr/bin/env python3
"""Writes the battlefield's SVG pictures (pickups, crates, gates, machines, flags, glow, blast,
and the "map" tiles) to the art sheet's palette. Run from the repository top after a change."""
import math, os

INK, PAPER, PAPERL, WARN = "#2437AA", "#F5ECD7", "#FFF8E8", "#A90707"
OLIVE, OLIVEL, OLIVED = "#7D8A3A", "#98A552", "#5E6A2A"
SAND, SANDL, SANDD = "#E2C98F", "#D4B777", "#C4A565"
STEEL, STEELD, BRICK, BRICKD = "#8E9CA8", "#66737E", "#B0533C", "#87392A"
OUT = "art/singleplayercontent"
TILES = "art/tiles/map"

def svg(path, w, h, body):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')

def shadow(cx, cy, rx, ry, gid="s"):
    return (f'<defs><radialGradient id="{gid}" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="{INK}" stop-opacity="0.22"/>'
            f'<stop offset="1" stop-color="{INK}" stop-opacity="0"/></radialGradient></defs>'
            f'<ellipse cx="{cx+3}" cy="{cy}" rx="{rx}" ry="{ry}" fill="url(#{gid})"/>')

def o(extra=""):
    return f'stroke="{INK}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round" {extra}'

def pickup(name, fill, glyph):
    body = shadow(30, 52, 22, 5) + f'<circle cx="30" cy="29" r="21" fill="{fill}" {o()}/>' \
        f'<path d="M16 20 Q22 12 32 11" fill="none" stroke="{PAPERL}" stroke-width="2.5" opacity="0.8"/>' + glyph
    svg(f"{OUT}/PowerUps/{name}.svg", 60, 60, body)

def star(cx, cy, r):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{cx + rr*math.cos(a):.1f},{cy + rr*math.sin(a):.1f}")
    return " ".join(pts)

def main():
    ink2 = f'stroke="{INK}" stroke-width="2.2" stroke-linecap="round"'
    inkn = ink2 + ' fill="none"'
    pickup("collectible_Powerups/Coin", SAND, f'<polygon points="{star(30,29,10)}" fill="{SANDD}" {ink2}/>')
    pickup("collectible_Powerups/MysteryBox", SANDL, f'<path d="M24 23 Q24 16 30 16 Q37 16 36 23 Q35 28 30 30 L30 34" {inkn}/><circle cx="30" cy="40" r="2" fill="{INK}"/>')
    pickup("collectible_Powerups/HealthCapsule", PAPERL, f'<path d="M30 18 L30 40 M19 29 L41 29" stroke="{WARN}" stroke-width="6" stroke-linecap="round"/>')
    pickup("collectible_Powerups/AIChips", OLIVEL, f'<rect x="21" y="20" width="18" height="18" fill="{OLIVED}" {ink2}/><path d="M25 16 V20 M30 16 V20 M35 16 V20 M25 38 V42 M30 38 V42 M35 38 V42" {inkn}/>')
    pickup("TimeLimited_Powerups/Freeze", "#CFE3EE", f'<path d="M30 16 V42 M19 22 L41 36 M41 22 L19 36" {inkn}/>')
    pickup("TimeLimited_Powerups/Shield", STEEL, f'<path d="M30 16 L41 20 Q41 34 30 42 Q19 34 19 20 Z" fill="{OLIVE}" {ink2}/>')
    pickup("TimeLimited_Powerups/HighSpeedBullet", BRICK, f'<path d="M18 29 L34 29 M34 23 L44 29 L34 35 Z M18 23 L26 23 M18 35 L26 35" {inkn}/>')
    pickup("TimeLimited_Powerups/SpeedUp", OLIVE, f'<path d="M20 20 L30 29 L20 38 M30 20 L40 29 L30 38" stroke="{PAPERL}" stroke-width="4" fill="none" stroke-linecap="round"/>')
    pickup("TimeLimited_Powerups/Teleportation", "#C9B6D9", f'<circle cx="30" cy="29" r="10" {inkn}/><circle cx="30" cy="29" r="4" {inkn}/>')
    # The glow behind every pickup: soft rays on a light disc.
    rays = "".join(f'<path d="M40 40 L{40+38*math.cos(a):.1f} {40+38*math.sin(a):.1f}" stroke="{SANDL}" stroke-width="6" opacity="0.5" stroke-linecap="round"/>' for a in [i*math.pi/4 for i in range(8)])
    svg(f"{OUT}/PowerUps/BackLight_Effect.svg", 80, 80, rays + f'<circle cx="40" cy="40" r="24" fill="{PAPERL}" opacity="0.6"/>')
    # Trophy and exit door.
    svg(f"{OUT}/Trophy_2.svg", 60, 60, shadow(30, 54, 18, 4) +
        f'<path d="M18 10 H42 Q42 34 30 36 Q18 34 18 10 Z" fill="{SAND}" {o()}/><path d="M26 36 L24 48 H36 L34 36" fill="{SANDD}" {o()}/>'
        f'<path d="M18 14 Q8 14 12 24 Q15 28 20 28 M42 14 Q52 14 48 24 Q45 28 40 28" fill="none" {o()}/>')
    svg(f"{OUT}/ExitDoor.svg", 60, 70, shadow(30, 64, 24, 4) +
        f'<path d="M10 64 V14 Q30 2 50 14 V64 Z" fill="{OLIVE}" {o()}/><path d="M18 64 V20 Q30 12 42 20 V64" fill="{OLIVED}" {ink2}/>'
        f'<path d="M24 40 H38 M32 34 L38 40 L32 46" stroke="{PAPERL}" stroke-width="3" fill="none" stroke-linecap="round"/>')
    # Crates: three looks per size, worn by cracks.
    for size in (40, 60):
        for look in (1, 2, 3):
            s = size
            cracks = ""
            if look >= 2:
                cracks += f'<path d="M{s*0.3} {s*0.2} L{s*0.45} {s*0.45} L{s*0.35} {s*0.6}" stroke="{WARN}" stroke-width="2" fill="none"/>'
            if look == 3:
                cracks += f'<path d="M{s*0.7} {s*0.15} L{s*0.6} {s*0.5} L{s*0.8} {s*0.8}" stroke="{WARN}" stroke-width="2" fill="none"/>'
            svg(f"{OUT}/crates/{s}x{s}_0{look}.svg", s, s,
                f'<rect x="2" y="2" width="{s-4}" height="{s-4}" fill="{SAND if look==1 else SANDL}" {o()}/>'
                f'<path d="M4 4 L{s-4} {s-4} M{s-4} 4 L4 {s-4}" stroke="{SANDD}" stroke-width="2.2"/>'
                f'<rect x="6" y="6" width="{s-12}" height="{s-12}" fill="none" stroke="{INK}" stroke-width="2"/>' + cracks)
    for i in range(1, 9):
        r = 6 + i * 5
        parts = "".join(f'<rect x="{40+r*math.cos(a):.1f}" y="{40+r*math.sin(a):.1f}" width="7" height="7" fill="{SANDD}" stroke="{INK}" stroke-width="1.5" opacity="{1-i/9:.2f}"/>' for a in [k*math.pi/3 + i*0.2 for k in range(6)])
        svg(f"{OUT}/crates/anims/WallDestroyAnimation_{i:04d}.svg", 80, 80, parts)
    # Gate leaves: a vertical leaf (01) and a horizontal leaf (02).
    svg(f"{OUT}/gate/gate_01.svg", 40, 40, f'<rect x="1.5" y="1.5" width="37" height="37" fill="{STEEL}" {o()}/><path d="M8 4 V36 M20 4 V36 M32 4 V36" stroke="{STEELD}" stroke-width="2"/>')
    svg(f"{OUT}/gate/gate_02.svg", 100, 40, f'<rect x="1.5" y="1.5" width="97" height="37" fill="{STEEL}" {o()}/><path d="M4 8 L96 32 M4 32 L96 8" stroke="{BRICK}" stroke-width="3"/><circle cx="92" cy="20" r="2" fill="{INK}"/>')
    # Machines: 8 frames each of a turning wheel or fan.
    machines = {"Machine_05": (80, 80, "wheel"), "Machine_01": (160, 80, "halfwheel"), "Machine_03": (160, 80, "halffan"),
                "Machine_02": (120, 120, "fan"), "Machine_04": (60, 60, "fan")}
    for name, (w, h, kind) in machines.items():
        for f in range(1, 9):
            a0 = f * math.pi / 16
            cx, cy = w / 2, (h if kind.startswith("half") else h / 2)
            r = min(w / 2, h if kind.startswith("half") else h / 2) - 6
            base = f'<rect x="2" y="2" width="{w-4}" height="{h-4}" fill="{STEELD}" {o()}/>'
            spokes = ""
            n = 6 if kind.endswith("wheel") else 4
            for k in range(n):
                a = a0 + k * 2 * math.pi / n
                if kind.endswith("wheel"):
                    spokes += f'<path d="M{cx} {cy} L{cx + r*math.cos(a):.1f} {cy + r*math.sin(a):.1f}" stroke="{INK}" stroke-width="3"/>'
                else:
                    spokes += f'<path d="M{cx} {cy} Q{cx + r*math.cos(a-0.4):.1f} {cy + r*math.sin(a-0.4):.1f} {cx + r*math.cos(a+0.3):.1f} {cy + r*math.sin(a+0.3):.1f} Z" fill="{STEEL}" stroke="{INK}" stroke-width="2"/>'
            ring = f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{STEEL if kind.endswith("wheel") else "none"}" {o()}/>' if kind.endswith("wheel") else ""
            svg(f"{OUT}/anims/Machine_animation/{name}/{name}_{f:04d}.svg", w, h,
                base + ring + spokes + f'<circle cx="{cx}" cy="{cy}" r="5" fill="{BRICK}" {o()}/>')
    # Checkpoint flag, waving.
    for f in range(1, 9):
        d = 6 * math.sin(f * math.pi / 4)
        svg(f"{OUT}/Flag_animation/Flag_{f:04d}.svg", 80, 80, shadow(22, 74, 14, 3) +
            f'<path d="M20 74 V8" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
            f'<path d="M22 10 Q40 {10+d:.1f} 60 12 Q56 24 60 34 Q40 {34+d:.1f} 22 32 Z" fill="{OLIVE}" {o()}/>')
    # Missile blast frames.
    for f in range(1, 11):
        r = 8 + f * 4
        op = max(0.1, 1 - f / 11)
        svg(f"{OUT}/anims/vehicle/Destroy/Destroy_{f:04d}.svg", 100, 100,
            f'<circle cx="50" cy="{95-r}" r="{r}" fill="{BRICK}" opacity="{op:.2f}" {o()}/><circle cx="50" cy="{95-r}" r="{r*0.5:.1f}" fill="{SAND}" opacity="{op:.2f}"/>')
    # The "map" tiles, 40 x 40, in tile-id order.
    def tile(i, name, body):
        svg(f"{TILES}/{i:02d}_{name}.svg", 40, 40, body)
    tile(0, "floor", f'<rect width="40" height="40" fill="{SANDL}"/>')
    tile(1, "floor_pebbles", f'<rect width="40" height="40" fill="{SANDL}"/><circle cx="10" cy="12" r="2" fill="{SANDD}"/><circle cx="28" cy="30" r="2.5" fill="{SANDD}"/>')
    tile(2, "grass", f'<rect width="40" height="40" fill="{OLIVEL}"/><path d="M8 30 L10 24 M12 30 L12 23 M30 14 L32 8" stroke="{OLIVED}" stroke-width="2"/>')
    tile(3, "wall", f'<rect width="40" height="40" fill="{BRICK}"/><path d="M0 13 H40 M0 27 H40 M20 0 V13 M10 13 V27 M30 13 V27 M20 27 V40" stroke="{BRICKD}" stroke-width="2.2"/>')
    tile(4, "edge", f'<rect width="40" height="40" fill="{STEELD}"/><path d="M0 0 L40 40 M20 0 L40 20 M0 20 L20 40" stroke="{STEEL}" stroke-width="3"/>')
    tile(5, "track_marks", f'<rect width="40" height="40" fill="{SANDL}"/><path d="M6 0 V40 M14 0 V40" stroke="{SANDD}" stroke-width="2" stroke-dasharray="4 3"/>')
    tile(6, "bush", f'<rect width="40" height="40" fill="{SANDL}"/><circle cx="20" cy="21" r="12" fill="{OLIVE}" stroke="{INK}" stroke-width="2.5"/>')
    tile(7, "crack", f'<rect width="40" height="40" fill="{SANDL}"/><path d="M6 8 L16 18 L14 28 L26 34" stroke="{INK}" stroke-width="1.25" opacity="0.55" fill="none"/>')

main()
