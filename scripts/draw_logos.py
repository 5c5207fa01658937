#!/usr/bin/env python3
"""Draws the window's two logo pictures (a gold vault shield with a keyhole) as 8-bit RGBA PNGs.

    python3 scripts/draw_logos.py            # writes ui/assets/gate_logo.png and header_logo.png

Plain Python only: the shapes are tested per sub-sample (4 x 4 per pixel) and the PNG is written
with zlib, so the pictures can be redrawn anywhere the repository builds.
"""

import math
import os
import struct
import zlib

GOLD_TOP = (0xF0, 0xD0, 0x78)
GOLD_BOTTOM = (0xA8, 0x84, 0x2C)
DEEP = (0x14, 0x18, 0x20)
DEEP_EDGE = (0x1E, 0x26, 0x34)


def shield_half_width(v, top, shoulder, bottom, half):
    """Half width of the shield at height v (all in units of the picture height), or -1 outside."""
    if v < top or v > bottom:
        return -1.0
    if v <= shoulder:
        return half
    t = (v - shoulder) / (bottom - shoulder)
    return half * math.cos(t * math.pi / 2) ** 0.75


def inside_shield(x, y, w, h, inset):
    """x, y in pixels; inset in pixels shrinks the shield on every side."""
    top = 0.03 * h + inset
    shoulder = 0.56 * h
    bottom = 0.975 * h - inset * 1.6
    half = 0.47 * w - inset
    hw = shield_half_width(y, top, shoulder, bottom, half)
    if hw < 0:
        return False
    dx = abs(x - w / 2)
    if dx > hw:
        return False
    # Rounded top corners.
    r = 0.12 * w
    cy = top + r
    cx = w / 2 + half - r
    if y < cy and dx > cx - w / 2:
        return (dx - (cx - w / 2)) ** 2 + (y - cy) ** 2 <= r * r
    return True


def inside_keyhole(x, y, w, h):
    cx = w / 2
    cy = 0.43 * h
    r = 0.13 * w
    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
        return True
    # Tapered slot below the round head.
    y0 = cy + 0.4 * r
    y1 = 0.70 * h
    if y0 <= y <= y1:
        t = (y - y0) / (y1 - y0)
        half = r * (0.45 + 0.35 * t)
        return abs(x - cx) <= half
    return False


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def sample(x, y, w, h):
    """Colour (r, g, b, a) of one sub-sample."""
    if not inside_shield(x, y, w, h, 0):
        return (0, 0, 0, 0)
    rim = max(3.0, 0.075 * w)
    gold = mix(GOLD_TOP, GOLD_BOTTOM, y / h)
    if not inside_shield(x, y, w, h, rim):
        return gold + (255,)
    if inside_keyhole(x, y, w, h):
        return mix(GOLD_TOP, GOLD_BOTTOM, 0.3 + 0.5 * y / h) + (255,)
    # Inner field: dark, a little lighter towards the rim.
    return mix(DEEP, DEEP_EDGE, min(1.0, abs(x - w / 2) / (w / 2))) + (255,)


def render(w, h, n=4):
    rows = []
    for py in range(h):
        row = bytearray()
        for px in range(w):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample(px + (sx + 0.5) / n, py + (sy + 0.5) / n, w, h)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            if acc[3] == 0:
                row += b"\x00\x00\x00\x00"
            else:
                row += bytes((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] // (n * n)))
        rows.append(bytes(row))
    return rows


def write_png(path, w, h, rows):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "ui", "assets")
    os.makedirs(out, exist_ok=True)
    for name, w, h in (("gate_logo.png", 199, 288), ("header_logo.png", 208, 309)):
        write_png(os.path.join(out, name), w, h, render(w, h))
        print("wrote", os.path.join("ui", "assets", name), w, "x", h)


if __name__ == "__main__":
    main()
