#!/usr/bin/env python3
"""Draws the programs' own window and tray icons: the archive client's (a white archive box on
the skin green) into client/core/images and the database server's (a white database drum on
blue) into server/images. The pictures are committed; run this again after changing a shape.
Uses the PNG writer and stroke helpers of draw-kit-images.py."""
import importlib.util
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
spec = importlib.util.spec_from_file_location("kitimages", os.path.join(ROOT, "scripts/draw-kit-images.py"))
kit = importlib.util.module_from_spec(spec)
spec.loader.exec_module(kit)

SIZE = 48


def rounded_square_coverage(x, y, size, radius):
    """Coverage of a square with rounded corners filling the picture, one pixel in."""
    lo, hi = 1.0 + radius, size - 1.0 - radius
    dx = max(lo - x, 0.0, x - hi)
    dy = max(lo - y, 0.0, y - hi)
    return max(0.0, min(1.0, radius + 0.5 - math.hypot(dx, dy)))


def icon(ground, glyph):
    gr, gg, gb = ground

    def pixel(x, y):
        a = rounded_square_coverage(x, y, SIZE, 8.0)
        if a <= 0.0:
            return (0, 0, 0, 0)
        w = glyph(x, y)
        r = gr + (255 - gr) * w
        g = gg + (255 - gg) * w
        b = gb + (255 - gb) * w
        return (int(round(r)), int(round(g)), int(round(b)), int(round(a * 255)))
    return pixel


def archive_box(x, y):
    """A box with a lid and a label slot."""
    segments = [
        (11, 14, 37, 14), (11, 14, 11, 20), (37, 14, 37, 20), (11, 20, 37, 20),  # lid
        (13, 20, 13, 36), (35, 20, 35, 36), (13, 36, 35, 36),                    # body
        (20, 26, 28, 26),                                                        # label
    ]
    return max(kit.coverage(kit.seg_dist(x, y, *s), 1.6) for s in segments)


def database_drum(x, y):
    """A drum: an ellipse on top, straight sides and two rims below."""
    cx, rx, ry = 24.0, 12.0, 4.0
    a = 0.0
    for cy, full in ((14.0, True), (24.0, False), (34.0, False)):
        # distance to the ellipse, scaled to the minor axis; lower rims show their front half
        t = math.atan2((y - cy) / ry, (x - cx) / rx)
        if full or math.sin(t) >= 0:
            ex, ey = cx + rx * math.cos(t), cy + ry * math.sin(t)
            a = max(a, kit.coverage(math.hypot(x - ex, y - ey), 1.5))
    for sx in (cx - rx, cx + rx):
        a = max(a, kit.coverage(kit.seg_dist(x, y, sx, 14, sx, 34), 1.5))
    return a


def main():
    kit.write_png(os.path.join(ROOT, "client/core/images/app_folioman.png"), SIZE, SIZE,
                  icon((0x6F, 0xA8, 0x2C), archive_box))
    kit.write_png(os.path.join(ROOT, "server/images/vaultkeeper.png"), SIZE, SIZE,
                  icon((0x2E, 0x6F, 0xB5), database_drum))


if __name__ == "__main__":
    main()
