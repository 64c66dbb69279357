#!/usr/bin/python3
"""Draws the big ship pictures of the hangar under data/hero/ships: for every
ship model and every level of the devices that choose them, the body, the
engine and the nose, placed as data/defs/hero_model.txt places them
(the engine is drawn first, the body over it, the nose last; the ship faces
right). Magenta (255, 0, 255) is the colour key.
  Hawk    vortex_big_0_W.bmp      288 x 144, W = wings (device 4) 0..2
          vortex_engine_big_E.bmp  96 x 48, E = engine (device 3) 0..2, at (40, 60)
          vortex_nose_big_N.bmp    48 x 24, N = heat sink (device 2) 0..4, at (200, 70)
  Falcon  gnat_big_0_W.bmp        240 x 120, W = 0..1 (its engine is drawn into the body)
          gnat_nose_big_N.bmp      40 x 24, N = 0..2, at (176, 50)
The first number of a body is the paint (device 20), which both models have at
one level only. Each picture is drawn at twice the size and halved, then the
transparent pixels are keyed.
The flight sheets are the same parts at a third of the size, five frames each
(nose up in frame 0, level in frame 2), tilted about the engine's nozzle:
  Hawk    vortex_0_W.bmp, vortex_engine_E.bmp, vortex_nose_N.bmp  5 x 96 x 48
          vortex_fire_E.bmp 32 x 16 (right edge on the nozzle), vortex_flare_E.bmp 32 x 32
  Falcon  gnat_0_W.bmp  5 x 80 x 40

Run from anywhere: /usr/bin/python3 scripts/make_ship_pictures.py
"""
from PIL import Image, ImageDraw

import art_common as A

KEY = A.KEY
OUT = (10, 12, 18)
K = 2  # drawing scale


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * K, h * K), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def P(self, pts):
        return [(x * K, y * K) for x, y in pts]

    def poly(self, pts, top, bottom=None, outline=OUT):
        """A polygon filled with a vertical gradient from top to bottom colour."""
        bottom = bottom or A.mix(top, (0, 0, 0), 0.55)
        pp = self.P(pts)
        mask = Image.new("L", self.img.size, 0)
        ImageDraw.Draw(mask).polygon(pp, fill=255)
        y0 = int(min(p[1] for p in pp))
        y1 = int(max(p[1] for p in pp)) + 1
        grad = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        gd = ImageDraw.Draw(grad)
        for y in range(y0, y1):
            gd.line([(0, y), (self.img.size[0], y)], fill=A.mix(top, bottom, (y - y0) / max(1, y1 - y0)) + (255,))
        self.img.paste(grad, (0, 0), mask)
        if outline:
            self.d.line(pp + pp[:1], fill=outline + (255,), width=K)

    def line(self, pts, colour, width=1):
        self.d.line(self.P(pts), fill=colour + (255,), width=width * K)

    def ellipse(self, box, colour, outline=OUT):
        x0, y0, x1, y1 = box
        self.d.ellipse([x0 * K, y0 * K, x1 * K, y1 * K], fill=colour + (255,),
                       outline=outline + (255,) if outline else None, width=K)

    def rivets(self, pts):
        for x, y in pts:
            self.d.ellipse([x * K - 1, y * K - 1, x * K + 2, y * K + 2], fill=(200, 210, 220, 255))

    def save(self, name):
        keyed(self.img.resize((self.w, self.h), Image.LANCZOS)).save(
            A.data_path("hero", "ships", name), "BMP")
        return self


def keyed(small):
    """An RGB picture of the opaque pixels of an RGBA one on the colour key."""
    out = Image.new("RGB", small.size, KEY)
    px, po = small.load(), out.load()
    for y in range(small.size[1]):
        for x in range(small.size[0]):
            r, g, b, a = px[x, y]
            if a >= 128:
                po[x, y] = (r, g, b)
    return out


def canopy(c, pts, hi):
    c.poly(pts, (150, 230, 255), (30, 90, 140))
    c.line(hi, (240, 252, 255), 1)


# ---------------------------------------------------------------- Hawk

HAWK = (150, 170, 200)
HAWK_TRIM = (240, 200, 60)


def hawk_body(wings):
    c = Canvas(288, 144)
    # far wing, behind the fuselage
    c.poly([(120, 68), (165, 68), (110 - 6 * wings, 44 - 5 * wings), (92 - 8 * wings, 44 - 5 * wings)],
           A.mix(HAWK, (0, 0, 0), 0.45))
    # tail fin
    c.poly([(66, 72), (98, 68), (84, 30), (66, 30)], HAWK)
    c.line([(70, 34), (80, 34)], HAWK_TRIM, 2)
    # fuselage; its rear end at x 64 leaves the engine's nozzle in view
    body = [(64, 70), (100, 63), (150, 60), (196, 64), (224, 72), (226, 92), (196, 99), (150, 102),
            (100, 101), (64, 96)]
    c.poly(body, A.mix(HAWK, (255, 255, 255), 0.35), A.mix(HAWK, (0, 0, 0), 0.5))
    # panel lines and rivets
    for x in (100, 136, 172):
        c.line([(x, 64), (x, 100)], A.mix(HAWK, (0, 0, 0), 0.4))
    c.rivets([(x, y) for x in (104, 140, 176) for y in (70, 94)])
    # intake under the canopy
    c.poly([(150, 84), (190, 84), (196, 92), (150, 94)], (50, 56, 66), (20, 22, 28))
    canopy(c, [(140, 62), (166, 46), (196, 50), (212, 64), (176, 66)], [(156, 56), (176, 50), (192, 52)])
    # trim stripe and number
    c.line([(70, 80), (214, 80)], HAWK_TRIM, 2)
    c.d.text((112 * K, 86 * K), "07", font=A.font(9 * K), fill=(30, 40, 60, 255))
    # near wing: it grows with the wing level
    span = 22 + 9 * wings
    c.poly([(116, 92), (176, 92), (146 - 6 * wings, 92 + span), (112 - 10 * wings, 92 + span)],
           A.mix(HAWK, (255, 255, 255), 0.15), A.mix(HAWK, (0, 0, 0), 0.55))
    c.line([(120, 98), (170 - 2 * wings, 98)], HAWK_TRIM, 1)
    if wings >= 1:
        c.poly([(150 - 6 * wings, 92 + span - 6), (172 - 6 * wings, 92 + span - 6), (168 - 6 * wings, 92 + span + 4),
                (146 - 6 * wings, 92 + span + 4)], (200, 60, 50))  # wing tip pod
    if wings >= 2:
        c.poly([(96, 100), (118, 100), (110, 124), (92, 124)], A.mix(HAWK, (0, 0, 0), 0.2))  # ventral fin
    return c.save("vortex_big_0_%i.bmp" % wings)


def hawk_engine(level):
    c = Canvas(96, 48)
    # nozzle rings at the left, the casing under the body to the right
    c.poly([(22, 10), (96, 8), (96, 40), (22, 38)], (120, 124, 132), (50, 52, 60))
    n = 14 + 3 * level
    c.poly([(0, 24 - n), (26, 24 - n + 4), (26, 24 + n - 4), (0, 24 + n)], (110, 110, 118), (40, 40, 46))
    for k in range(level + 2):
        x = 4 + k * 6
        c.line([(x, 24 - n + 2), (x, 24 + n - 2)], (60, 60, 66))
    c.ellipse((1, 24 - n + 4, 7, 24 + n - 4), (255, 150 + 30 * level, 60))
    return c.save("vortex_engine_big_%i.bmp" % level)


def hawk_nose(level):
    c = Canvas(48, 24)
    c.poly([(0, 2), (30, 4), (47, 12), (30, 20), (0, 22)], A.mix(HAWK, (255, 255, 255), 0.3),
           A.mix(HAWK, (0, 0, 0), 0.5))
    c.line([(0, 12), (44, 12)], A.mix(HAWK, (0, 0, 0), 0.35))
    # cooling vents, one more per heat sink level
    for k in range(level + 1):
        x = 4 + k * 5
        c.poly([(x, 14), (x + 3, 14), (x + 3, 19), (x, 19)], (60, 170, 255), (20, 60, 110), outline=None)
    c.line([(32, 6), (44, 11)], (240, 245, 255))
    return c.save("vortex_nose_big_%i.bmp" % level)


# ---------------------------------------------------------------- Falcon

FALCON = (200, 80, 60)
FALCON_TRIM = (240, 240, 235)


def falcon_body(wings):
    c = Canvas(240, 120)
    c.poly([(96, 50), (140, 50), (100 - 8 * wings, 26 - 6 * wings), (84 - 8 * wings, 26 - 6 * wings)],
           A.mix(FALCON, (0, 0, 0), 0.45))
    c.poly([(30, 54), (60, 50), (52, 22), (38, 22)], FALCON)
    # its own engine: twin nozzles at the back
    for y in (54, 66):
        c.poly([(10, y - 6), (34, y - 5), (34, y + 5), (10, y + 6)], (110, 110, 118), (40, 40, 46))
        c.ellipse((8, y - 5, 14, y + 5), (255, 170, 70))
    body = [(30, 50), (70, 44), (130, 42), (170, 48), (182, 58), (180, 68), (150, 76), (80, 80), (30, 74)]
    c.poly(body, A.mix(FALCON, (255, 255, 255), 0.3), A.mix(FALCON, (0, 0, 0), 0.55))
    for x in (70, 110, 146):
        c.line([(x, 46), (x, 76)], A.mix(FALCON, (0, 0, 0), 0.4))
    c.rivets([(x, y) for x in (74, 114) for y in (52, 70)])
    canopy(c, [(112, 44), (132, 32), (158, 36), (170, 48), (140, 48)], [(124, 40), (140, 35), (154, 38)])
    c.line([(36, 62), (170, 62)], FALCON_TRIM, 2)
    span = 20 + 10 * wings
    c.poly([(90, 70), (144, 70), (116 - 6 * wings, 70 + span), (84 - 10 * wings, 70 + span)],
           A.mix(FALCON, (255, 255, 255), 0.1), A.mix(FALCON, (0, 0, 0), 0.55))
    c.line([(94, 76), (138, 76)], FALCON_TRIM, 1)
    if wings >= 1:
        c.poly([(60, 76), (84, 76), (78, 98), (58, 98)], A.mix(FALCON, (0, 0, 0), 0.2))
    return c.save("gnat_big_0_%i.bmp" % wings)


def falcon_nose(level):
    c = Canvas(40, 24)
    c.poly([(0, 3), (24, 5), (39, 12), (24, 19), (0, 21)], A.mix(FALCON, (255, 255, 255), 0.3),
           A.mix(FALCON, (0, 0, 0), 0.5))
    for k in range(level + 1):
        x = 3 + k * 6
        c.poly([(x, 14), (x + 4, 14), (x + 4, 18), (x, 18)], (60, 170, 255), (20, 60, 110), outline=None)
    c.line([(26, 7), (36, 11)], (255, 240, 230))
    return c.save("gnat_nose_big_%i.bmp" % level)


# ---------------------------------------------------------------- flight sheets

TILTS = (7.0, 3.5, 0.0, -3.5, -7.0)  # degrees, nose up in frame 0, level in frame 2
SMALL = 3  # the flight sheets are the hangar pictures at a third of their size


def flight_sheet(name, canvas, at, pivot, frame):
    """A five-frame flight sheet of one part: the part's hangar picture placed
    at `at` inside a body-sized frame, tilted about `pivot` (the engine's
    nozzle, so the glow stays on it) and shrunk to the flight size."""
    fw, fh = frame
    big = Image.new("RGBA", (fw * K, fh * K), (0, 0, 0, 0))
    big.paste(canvas.img, (at[0] * K, at[1] * K), canvas.img)
    w, h = fw // SMALL, fh // SMALL
    sheet = Image.new("RGB", (5 * w, h), KEY)
    for i, angle in enumerate(TILTS):
        tilted = big.rotate(angle, Image.BICUBIC, center=(pivot[0] * K, pivot[1] * K))
        sheet.paste(keyed(tilted.resize((w, h), Image.LANCZOS)), (i * w, 0))
    sheet.save(A.data_path("hero", "ships", name), "BMP")


def engine_fire(level):
    """The engine's flame (drawn additively, right edge on the nozzle) and its
    round flare."""
    fire = Image.new("RGBA", (32 * K, 16 * K), (0, 0, 0, 0))
    d = ImageDraw.Draw(fire)
    length = 18 + 5 * level
    for k in range(8, 0, -1):
        t = k / 8.0
        c = A.mix((255, 250, 220), (255, 110, 20), t)
        y0, y1 = 8 - 6 * t, 8 + 6 * t
        d.polygon([(32 * K, y0 * K), (32 * K, y1 * K), ((32 - length * t) * K, 8 * K)], fill=c + (255,))
    keyed(fire.resize((32, 16), Image.LANCZOS)).save(A.data_path("hero", "ships", "vortex_fire_%i.bmp" % level), "BMP")
    flare = Image.new("RGB", (32, 32), KEY)
    fd = ImageDraw.Draw(flare)
    r = 6 + 3 * level
    for k in range(r, 0, -1):
        fd.ellipse([16 - k, 16 - k, 16 + k, 16 + k], fill=A.mix((255, 240, 200), (120, 60, 20), k / r))
    flare.save(A.data_path("hero", "ships", "vortex_flare_%i.bmp" % level), "BMP")


# The nozzle of each body in its hangar picture; hero_model.txt's
# engine_fire_pos is this point at the flight size.
HAWK_NOZZLE = (44, 84)
FALCON_NOZZLE = (12, 60)


def main():
    for w in range(3):
        flight_sheet("vortex_0_%i.bmp" % w, hawk_body(w), (0, 0), HAWK_NOZZLE, (288, 144))
    for e in range(3):
        flight_sheet("vortex_engine_%i.bmp" % e, hawk_engine(e), (40, 60), HAWK_NOZZLE, (288, 144))
        engine_fire(e)
    for n in range(5):
        flight_sheet("vortex_nose_%i.bmp" % n, hawk_nose(n), (200, 70), HAWK_NOZZLE, (288, 144))
    for w in range(2):
        flight_sheet("gnat_0_%i.bmp" % w, falcon_body(w), (0, 0), FALCON_NOZZLE, (240, 120))
    for n in range(3):
        falcon_nose(n)


if __name__ == "__main__":
    main()
