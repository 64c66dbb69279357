#!/usr/bin/env python3
"""Makes the pictures of the effects demo scene under data/effects_demo/:
spark and smoke particle sheets, a shot sheet and a three-tile sheet (rock,
crate, empty). Plain 24-bit BMPs; magenta (255, 0, 255) is the colour key."""
import os
import struct
import sys

KEY = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    row_pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * row_pad
        rows.append(bytes(row))
    data = b"".join(rows)
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def round_dot(size, colour, radius):
    centre = (size - 1) / 2.0

    def pixel(x, y):
        if (x - centre) ** 2 + (y - centre) ** 2 <= radius * radius:
            return colour
        return KEY
    return pixel


def sheet(frames, size, make):
    def pixel(x, y):
        return make(x // size)(x % size, y)
    return pixel


def main(out):
    os.makedirs(out, exist_ok=True)
    sparks = [(255, 200, 40), (255, 160, 30), (240, 110, 20), (200, 60, 10)]
    write_bmp(os.path.join(out, "spark.bmp"), 8 * 4, 8,
              sheet(4, 8, lambda f: round_dot(8, sparks[f], 3.6 - 0.5 * f)))
    write_bmp(os.path.join(out, "smoke.bmp"), 16 * 2, 16,
              sheet(2, 16, lambda f: round_dot(16, (150 - 30 * f,) * 3, 7.5 - f)))
    write_bmp(os.path.join(out, "shot.bmp"), 16, 8,
              lambda x, y: (0, 255, 255) if 1 <= y <= 6 else KEY)

    def tile(x, y):
        kind, tx = divmod(x, 32)
        if kind == 0:  # rock
            return (120, 120, 130) if (tx + y) % 8 else (90, 90, 100)
        if kind == 1:  # crate
            edge = tx in (0, 31) or y in (0, 31) or tx == y or tx == 31 - y
            return (90, 50, 20) if edge else (160, 100, 40)
        return KEY
    write_bmp(os.path.join(out, "tiles.bmp"), 96, 32, tile)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "effects_demo"))
