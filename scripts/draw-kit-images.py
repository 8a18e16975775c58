#!/usr/bin/env python3
"""Draws the kit's small PNG pictures (toast close glyph, demo toolbar pictures).

The pictures are committed; run this again after changing a shape. Only the standard library
is used: each picture is a function from pixel to RGBA, written as an 8-bit RGBA PNG.
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def coverage(distance, half_width):
    """Antialiased coverage of a stroke of the given half width at a distance from its axis."""
    return max(0.0, min(1.0, half_width + 0.5 - distance))


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def strokes(segments, half, colour):
    r, g, b = colour

    def pixel(x, y):
        a = max(coverage(seg_dist(x, y, *s), half) for s in segments)
        return (r, g, b, int(round(a * 255)))
    return pixel


def toast_close():
    s = [(4, 4, 12, 12), (12, 4, 4, 12)]
    write_png(os.path.join(ROOT, "kit/frames/images/tips-close.png"), 16, 16,
              strokes(s, 1.0, (255, 255, 225)))


def home(x, y):
    roof = [(8, 24, 24, 8), (24, 8, 40, 24)]
    walls = [(12, 22, 12, 40), (36, 22, 36, 40), (12, 40, 36, 40), (21, 40, 21, 30),
             (21, 30, 27, 30), (27, 30, 27, 40)]
    a = max(coverage(seg_dist(x, y, *s), 2.0) for s in roof + walls)
    return (255, 255, 255, int(round(a * 255)))


def search(x, y):
    ring = coverage(abs(math.hypot(x - 20, y - 20) - 11), 2.0)
    handle = coverage(seg_dist(x, y, 28, 28, 40, 40), 3.0)
    a = max(ring, handle)
    return (255, 255, 255, int(round(a * 255)))


def folder(x, y):
    body = 6 <= x <= 42 and 14 <= y <= 38
    tab = 6 <= x <= 20 and 10 <= y <= 14
    inside = 9 <= x <= 39 and 17 <= y <= 35
    a = 255 if (body or tab) else 0
    if inside:
        return (255, 255, 255, 110)
    return (255, 255, 255, a)


def gear(x, y):
    angle = math.atan2(y - 24, x - 24)
    radius = 15 + 3 * (1 if math.cos(angle * 8) > 0 else -1)
    d = math.hypot(x - 24, y - 24)
    a = coverage(d - radius, 0.0) if d > radius - 0.5 else 1.0
    if d < 6:
        a = 0.0
    return (255, 255, 255, int(round(max(0.0, min(1.0, a)) * 255)))


def main():
    toast_close()
    for name, fn in (("home", home), ("search", search), ("folder", folder), ("gear", gear)):
        write_png(os.path.join(ROOT, "tests/kit/skin/images/%s.png" % name), 48, 48, fn)


if __name__ == "__main__":
    main()
