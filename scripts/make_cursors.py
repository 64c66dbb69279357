#!/usr/bin/env python3
"""Draws the two mouse-cursor sheets: data/gui/cursedit.bmp (the editor's
cursor, one frame) and data/gui/cursnorm.bmp (the menu's cursor, three frames
in one row: normal, pressed, busy). Magenta is the transparent colour key.

Usage: make_cursors.py [output data directory]   (needs python3-pil)
"""

import os
import sys

from PIL import Image, ImageDraw

KEY = (255, 0, 255)
SIZE = 24
ARROW = [(0, 0), (0, 17), (4, 13), (8, 21), (11, 20), (7, 12), (13, 12)]


def arrow(draw, ox, fill, outline):
    draw.polygon([(x + ox, y) for x, y in ARROW], fill=fill, outline=outline)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    os.makedirs(os.path.join(out, "gui"), exist_ok=True)

    edit = Image.new("RGB", (SIZE, SIZE), KEY)
    d = ImageDraw.Draw(edit)
    arrow(d, 0, (255, 255, 120), (0, 0, 0))
    edit.save(os.path.join(out, "gui", "cursedit.bmp"))

    norm = Image.new("RGB", (SIZE * 3, SIZE), KEY)
    d = ImageDraw.Draw(norm)
    for frame, fill in enumerate([(255, 255, 255), (120, 200, 255), (255, 160, 60)]):
        arrow(d, frame * SIZE, fill, (0, 0, 0))
    norm.save(os.path.join(out, "gui", "cursnorm.bmp"))


if __name__ == "__main__":
    main()
