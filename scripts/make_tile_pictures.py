#!/usr/bin/env python3
"""Draws the tile sheets of the sample level and of the tile tests as 24-bit
BMP files (one row of frames, magenta = transparent):

  data/level/sample/main_tiles.bmp   40x40 frames of the main (colliding) layer
  data/level/sample/back_tiles.bmp   40x40 frames of the parallax back layer
  tests/fixtures/tiles/tiles.bmp      16x16 frames for the tile loader tests

Flat colours with plain borders, so screenshots can be checked at known pixels.
Usage: make_tile_pictures.py [source tree]   (plain Python, no packages)
"""

import os
import struct
import sys

KEY = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y = 0 at the top."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


def bordered(fill, border, width):
    def draw(x, y, size):
        if x < width or y < width or x >= size - width or y >= size - width:
            return border
        return fill
    return draw


def flat(colour):
    return lambda x, y, size: colour


def grass_rock(x, y, size):
    if y < 8:
        return (40, 160, 40)
    return bordered((110, 110, 120), (80, 80, 90), 2)(x, y, size)


def rubble(x, y, size):
    return KEY if y < size // 2 else (90, 60, 40)


def light(colour):
    def draw(x, y, size):
        c = size // 2
        if abs(x - c) < 10 and abs(y - c) < 10:
            return colour
        return (50, 50, 60)
    return draw


def star(x, y, size):
    c = size // 2
    if abs(x - c) < 3 and abs(y - c) < 3:
        return (255, 255, 255)
    return (30, 40, 90)


MAIN = [
    bordered((110, 110, 120), (80, 80, 90), 2),  # 0 rock
    grass_rock,                                   # 1 rock with grass
    bordered((200, 120, 40), (120, 70, 20), 3),   # 2 crate, breaks into rubble
    rubble,                                       # 3 rubble, lower half
    light((240, 220, 60)),                        # 4 lamp, frame A
    light((250, 120, 40)),                        # 5 lamp, frame B
    bordered((60, 90, 140), (40, 60, 100), 2),    # 6 metal, cannot be broken
    flat(KEY),                                    # 7 nothing
]

BACK = [
    flat((30, 40, 90)),    # 0 sky
    flat((40, 70, 60)),    # 1 hill
    star,                  # 2 sky with a star
    flat((70, 60, 80)),    # 3 mountain
]

FIXTURE = [flat((255, 0, 0)), flat((0, 255, 0)), flat((0, 0, 255)), flat((255, 255, 0))]


def sheet(path, frames, size):
    write_bmp(path, size * len(frames), size, lambda x, y: frames[x // size](x % size, y, size))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..")
    sheet(os.path.join(root, "data", "level", "sample", "main_tiles.bmp"), MAIN, 40)
    sheet(os.path.join(root, "data", "level", "sample", "back_tiles.bmp"), BACK, 40)
    sheet(os.path.join(root, "tests", "fixtures", "tiles", "tiles.bmp"), FIXTURE, 16)


if __name__ == "__main__":
    main()
