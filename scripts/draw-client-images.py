#!/usr/bin/env python3
"""Draws the client's PNG pictures (module buttons, home-page buttons, file kinds, edit
buttons) into client/core/images. The pictures are committed; run this again after changing a
shape. Uses the PNG writer and stroke helpers of draw-kit-images.py."""
import importlib.util
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
spec = importlib.util.spec_from_file_location("kitimages", os.path.join(ROOT, "scripts/draw-kit-images.py"))
kit = importlib.util.module_from_spec(spec)
spec.loader.exec_module(kit)
OUT = os.path.join(ROOT, "client/core/images")


def shape(segments=(), rings=(), boxes=(), colour=(255, 255, 255), half=2.0):
    r, g, b = colour

    def pixel(x, y):
        a = 0.0
        for s in segments:
            a = max(a, kit.coverage(kit.seg_dist(x, y, *s), half))
        for cx, cy, rad in rings:
            a = max(a, kit.coverage(abs(math.hypot(x - cx, y - cy) - rad), half))
        for x0, y0, x1, y1 in boxes:
            if x0 <= x <= x1 and y0 <= y <= y1:
                a = 1.0
        return (r, g, b, int(round(a * 255)))
    return pixel


def rect(x0, y0, x1, y1):
    return [(x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)]


MODULES = {
    "Module_logo": shape(segments=[(8, 24, 24, 8), (24, 8, 40, 24), (12, 22, 12, 40), (36, 22, 36, 40),
                                   (12, 40, 36, 40), (21, 40, 21, 30), (21, 30, 27, 30), (27, 30, 27, 40)]),
    "Module_database": shape(segments=rect(10, 8, 38, 40) + [(16, 18, 32, 18), (16, 25, 32, 25), (16, 32, 26, 32)]),
    "Module_Archive": shape(segments=rect(6, 14, 42, 38) + [(6, 14, 6, 10), (6, 10, 20, 10), (20, 10, 24, 14),
                                                          (18, 24, 30, 24)]),
    "Module_user": shape(segments=[(28, 28, 40, 40)], rings=[(20, 20, 11)]),
    "Module_get": shape(segments=rect(8, 10, 30, 40) + [(34, 14, 34, 36), (34, 36, 28, 30), (34, 36, 40, 30)]),
    "Module_chart": shape(segments=[(8, 40, 40, 40), (8, 8, 8, 40)], boxes=[(13, 26, 19, 38), (23, 16, 29, 38),
                                                                          (33, 22, 38, 38)]),
    "Module_store": shape(segments=rect(8, 8, 40, 40) + [(8, 19, 40, 19), (8, 30, 40, 30), (24, 8, 24, 40)]),
    "Module_config": shape(rings=[(24, 24, 14), (24, 24, 5)], segments=[(24, 4, 24, 10), (24, 38, 24, 44),
                                                                       (4, 24, 10, 24), (38, 24, 44, 24)]),
}

BROWN = (120, 80, 40)
HOME = {
    "home_prepare": shape(segments=rect(18, 10, 62, 70) + [(26, 24, 54, 24), (26, 36, 54, 36), (26, 48, 44, 48)],
                          colour=BROWN, half=2.5),
    "home_archive": shape(segments=rect(10, 22, 70, 64) + [(10, 22, 10, 14), (10, 14, 32, 14), (32, 14, 38, 22)],
                          colour=BROWN, half=2.5),
    "home_logo": shape(segments=[(10, 40, 40, 12), (40, 12, 70, 40), (18, 36, 18, 70), (62, 36, 62, 70),
                                 (18, 70, 62, 70), (34, 70, 34, 52), (34, 52, 46, 52), (46, 52, 46, 70)],
                       colour=(200, 160, 90), half=2.0),
    "home_search": shape(segments=[(46, 46, 66, 66)], rings=[(34, 34, 18)], colour=BROWN, half=2.5),
}

GREY = (90, 90, 90)
FILES = {
    "file": shape(segments=rect(4, 2, 12, 14), colour=GREY, half=0.7),
    "folder": shape(segments=rect(2, 5, 14, 13) + [(2, 5, 2, 3), (2, 3, 7, 3)], colour=GREY, half=0.7),
    "photo": shape(segments=rect(2, 3, 14, 13) + [(3, 12, 7, 7), (7, 7, 13, 12)], colour=GREY, half=0.7),
    "video": shape(segments=rect(2, 4, 11, 12) + [(11, 8, 14, 5), (14, 5, 14, 11), (14, 11, 11, 8)],
                   colour=GREY, half=0.7),
    "personal": shape(rings=[(8, 5, 3)], segments=[(3, 14, 5, 10), (5, 10, 11, 10), (11, 10, 13, 14)],
                      colour=GREY, half=0.7),
    "draft": shape(segments=rect(3, 2, 11, 14) + [(6, 11, 13, 4)], colour=GREY, half=0.7),
}

EDIT = {
    "drop": shape(segments=[(5, 7, 10, 12), (10, 12, 15, 7)], colour=GREY, half=1.0),
    "clear": shape(segments=[(6, 6, 14, 14), (14, 6, 6, 14)], colour=GREY, half=1.0),
    "close": shape(segments=[(6, 6, 14, 14), (14, 6, 6, 14)], colour=(200, 40, 40), half=1.2),
}


def main():
    for name, fn in MODULES.items():
        kit.write_png(os.path.join(OUT, name + ".png"), 48, 48, fn)
    for name, fn in HOME.items():
        kit.write_png(os.path.join(OUT, name + ".png"), 80, 80, fn)
    for name, fn in FILES.items():
        kit.write_png(os.path.join(OUT, name + ".png"), 16, 16, fn)
    for name, fn in EDIT.items():
        kit.write_png(os.path.join(OUT, name + ".png"), 20, 20, fn)


if __name__ == "__main__":
    main()
