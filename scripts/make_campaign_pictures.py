#!/usr/bin/env python3
"""Makes the pictures of the campaign levels under data/level/campaign/:

  ground_tiles.bmp  8 frames of 40x40: rock, grass on rock, crate, rubble,
                    lamp (two frames), riveted metal, metal girder
  sky_tiles.bmp     4 frames of 40x40 for the parallax back layer: night sky,
                    sky with stars, hill rock, mountain peak
  raider.bmp        2 frames of 56x32: the pirate raider
  beacon.bmp        2 frames of 32x32: the checkpoint beacon (light blinks)
  pod.bmp           1 frame of 32x24: the supply pod that hides a secret
  boss.bmp          2 frames of 192x96: the fortress gunship
  boss_gun.bmp      1 frame of 56x20: the gunship's cannon
  ember.bmp         2 frames of 8x8: glowing ash of the fortress
  ground_NAME.bmp   the ground of one mission in the frame order of
                    ground_tiles.bmp, then its variants (frames 8-12 of the
                    body: cracks, frost/moss/rust, stones, a light, damage;
                    frame 13 of the surface; frames 14 and 15 the body and
                    the surface in deep shadow) (NAME ridge, outpost, canyon, fortress):
                    the ridge's granite under snow, the outpost's earth,
                    plates and girders, the canyon's red sandstone, the
                    fortress's dark armour and hazard-striped decks
  sky_NAME.bmp      its back layer in the frame order of sky_tiles.bmp: the
                    ridge's dawn over snowy peaks, the outpost's dusk over
                    far towers, the canyon's glowing haze over rock spires,
                    the fortress's red night over battlements
  ground_NAME.txt, sky_NAME.txt  the tile sets naming them, with the tile
                    types of ground_tiles.txt and sky_tiles.txt

Shapes are hard-edged, shaded from the top left and outlined in a dark tone;
24-bit BMPs, magenta (255, 0, 255) is transparent. Run with Debian's
/usr/bin/python3 (PIL); the outputs are committed."""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_level_pictures as lp  # noqa: E402

KEY = lp.KEY


def tile_sheet(count, draw):
    img = lp.new_sheet(40 * count, 40)
    lp.FRAME[0], lp.FRAME[1] = 40, 40
    for f in range(count):
        draw(img, f * 40, f)
    return img


def rock(px, ox, oy, seed, base=(112, 92, 74), top=0):
    rnd = random.Random(seed)
    spots = [(rnd.randrange(40), rnd.randrange(40), rnd.uniform(3, 8)) for _ in range(7)]
    for y in range(top, 40):
        for x in range(40):
            n = 0.0
            for sx, sy, r in spots:
                d = math.hypot(x - sx, y - sy)
                if d < r:
                    n += (1 - d / r) * 0.18
            f = 1.05 - 0.35 * (y / 39) + n - 0.1 * ((x * 7 + y * 13) % 5 == 0)
            px[ox + x, oy + y] = lp.shade(base, f)
    # a crack
    x, y = rnd.randrange(8, 32), top + 2
    while y < 38:
        px[ox + x, oy + y] = lp.shade(base, 0.45)
        y += 1
        x = max(1, min(38, x + rnd.choice((-1, 0, 1))))


def ground_tiles(out):
    def draw(img, ox, f):
        px = img.load()
        if f == 0:  # rock
            rock(px, ox, 0, 11)
        elif f == 1:  # grass on rock
            rock(px, ox, 0, 12)
            for x in range(40):
                h = 7 + int(2 * math.sin(x * 0.9) + (x * 5 % 3))
                for y in range(h):
                    px[ox + x, y] = lp.shade((70, 150, 50), 1.25 - 0.5 * y / h)
                if x % 3 == 0:
                    px[ox + x, 0] = (150, 220, 110)
        elif f == 2:  # wooden crate
            lp.rect(img, ox, 0, 1, 1, 39, 39, (170, 110, 50))
            for y in (12, 26):
                lp.rect(img, ox, 0, 2, y, 38, y + 2, (110, 70, 30), bevel=False)
            for i in range(2, 38):
                px[ox + i, i] = (110, 70, 30)
                px[ox + i, min(39, i + 1)] = (110, 70, 30)
            lp.rect(img, ox, 0, 0, 0, 40, 2, (90, 60, 25), bevel=False)
            lp.rect(img, ox, 0, 0, 38, 40, 40, (70, 45, 20), bevel=False)
            lp.rect(img, ox, 0, 0, 0, 2, 40, (90, 60, 25), bevel=False)
            lp.rect(img, ox, 0, 38, 0, 40, 40, (70, 45, 20), bevel=False)
        elif f == 3:  # rubble of a crate
            rnd = random.Random(5)
            for _ in range(9):
                cx, cy = rnd.randrange(4, 36), rnd.randrange(24, 37)
                lp.ellipse(img, ox, 0, cx, cy, rnd.uniform(3, 6), rnd.uniform(2, 4), (140, 95, 45))
            lp.outline(img, (ox, 0, ox + 40, 40), (60, 40, 20))
        elif f in (4, 5):  # lamp post, light on and dimmed
            lp.rect(img, ox, 0, 17, 14, 23, 40, (90, 95, 105))
            lp.rect(img, ox, 0, 12, 36, 28, 40, (70, 75, 85))
            lp.rect(img, ox, 0, 11, 6, 29, 14, (120, 125, 135))
            inner = (255, 255, 210) if f == 4 else (230, 200, 120)
            outer = (255, 190, 60) if f == 4 else (150, 100, 40)
            lp.glow(img, ox, 0, 20, 5, 5 if f == 4 else 4, inner, outer)
            lp.outline(img, (ox, 0, ox + 40, 40), (30, 30, 35))
        elif f == 6:  # riveted metal
            lp.rect(img, ox, 0, 0, 0, 40, 40, (80, 100, 130))
            for y in range(40):
                for x in range(40):
                    if (x + y * 3) % 11 == 0:
                        px[ox + x, y] = lp.shade(px[ox + x, y], 1.08)
            for cx, cy in ((5, 5), (34, 5), (5, 34), (34, 34)):
                lp.ellipse(img, ox, 0, cx, cy, 2.5, 2.5, (170, 180, 200), shine=3.0)
            for i in range(40):
                px[ox + i, 39] = (30, 40, 55)
                px[ox + 39, i] = (30, 40, 55)
        elif f == 7:  # girder top
            rock(px, ox, 0, 17, base=(90, 80, 70), top=20)
            lp.rect(img, ox, 0, 0, 8, 40, 20, (150, 60, 40))
            for x in range(0, 40, 10):
                for i in range(10):
                    px[ox + x + i, 9 + i] = (100, 40, 25)
            lp.rect(img, ox, 0, 0, 6, 40, 9, (190, 190, 200))
            for x in range(40):
                for y in range(6):
                    px[ox + x, y] = KEY
    lp.save(tile_sheet(8, draw), os.path.join(out, "ground_tiles.bmp"))


def sky_tiles(out):
    def sky(px, ox, seed, stars):
        rnd = random.Random(seed)
        for y in range(40):
            for x in range(40):
                px[ox + x, y] = lp.mix((18, 24, 56), (30, 40, 84), (x + y) / 78)
        for _ in range(stars):
            x, y = rnd.randrange(1, 39), rnd.randrange(1, 39)
            px[ox + x, y] = (255, 255, 230)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px[ox + x + dx, y + dy] = (150, 160, 200)

    def draw(img, ox, f):
        px = img.load()
        if f == 0:
            sky(px, ox, 1, 0)
        elif f == 1:
            sky(px, ox, 2, 3)
        elif f == 2:  # distant hill rock, bluish
            rock(px, ox, 0, 21, base=(60, 66, 92))
        elif f == 3:  # mountain peak over the sky
            sky(px, ox, 3, 1)
            for y in range(40):
                half = y * 0.55
                for x in range(40):
                    if abs(x - 20) <= half:
                        lit = x < 20
                        c = (96, 102, 130) if lit else (62, 66, 92)
                        if y < 10:
                            c = (235, 240, 250) if lit else (180, 190, 215)
                        px[ox + x, y] = c
    lp.save(tile_sheet(4, draw), os.path.join(out, "sky_tiles.bmp"))


# The themes of the missions' tile sets. Ground: body rock, surface colour,
# crate, lamp light, block, girder; sky: two sky tones, far rock, peak cap.
THEMES = {
    "ridge": dict(rock=(104, 112, 128), top=(236, 242, 252), top_shadow=(170, 190, 220), snow=True,
                  crate=(150, 105, 60), lamp=((230, 245, 255), (90, 170, 255)), block=(150, 170, 195),
                  girder=(120, 84, 52), sky=((150, 170, 220), (226, 190, 206)), far=(96, 106, 140),
                  cap=(222, 228, 242), stars=0),
    "outpost": dict(rock=(112, 92, 74), top=(96, 136, 60), top_shadow=(60, 90, 40), snow=False,
                    crate=(170, 110, 50), lamp=((255, 255, 210), (255, 190, 60)), block=(80, 100, 130),
                    girder=(150, 60, 40), sky=((34, 52, 78), (196, 112, 70)), far=(48, 58, 74),
                    cap=(255, 210, 120), stars=2, towers=True),
    "canyon": dict(rock=(150, 78, 46), top=(214, 140, 84), top_shadow=(160, 92, 52), snow=False,
                   crate=(176, 104, 62), lamp=((255, 230, 170), (255, 140, 50)), block=(92, 58, 48),
                   girder=(128, 70, 44), sky=((120, 60, 64), (236, 128, 72)), far=(120, 66, 52),
                   cap=(200, 110, 70), stars=0, strata=True),
    "fortress": dict(rock=(58, 60, 70), top=(92, 96, 108), top_shadow=(60, 62, 72), snow=False,
                     crate=(90, 100, 60), lamp=((255, 220, 200), (230, 40, 30)), block=(74, 78, 92),
                     girder=(110, 112, 124), sky=((20, 8, 18), (90, 24, 28)), far=(34, 30, 40),
                     cap=(200, 40, 30), stars=4, plates=True, towers=True),
}


def bevel(px, ox, oy, x0, y0, x1, y1, light, dark):
    """A one-pixel light top-left and dark bottom-right edge."""
    for x in range(x0, x1):
        px[ox + x, oy + y0] = lp.mix(px[ox + x, oy + y0], light, 0.55)
        px[ox + x, oy + y1 - 1] = dark
    for y in range(y0, y1):
        px[ox + x0, oy + y] = lp.mix(px[ox + x0, oy + y], light, 0.55)
        px[ox + x1 - 1, oy + y] = dark


def body(px, ox, t, seed, top=0):
    """The mission's solid ground: rock with spots and a crack, sandstone in
    strata, or riveted armour plates."""
    base = t["rock"]
    if t.get("plates"):
        for y in range(top, 40):
            for x in range(40):
                f = 1.0 - 0.25 * (y / 39) + (0.06 if (x // 20 + y // 20) % 2 else 0.0)
                px[ox + x, y] = lp.shade(base, f)
        for y in range(top, 40):
            px[ox + 19, y] = lp.shade(base, 0.55)
            px[ox + 20, y] = lp.shade(base, 1.3)
        for x in range(40):
            if 19 >= top:
                px[ox + x, 19] = lp.shade(base, 0.55)
                px[ox + x, 20] = lp.shade(base, 1.3)
        for cx, cy in ((4, 4), (15, 4), (24, 4), (35, 4), (4, 24), (15, 24), (24, 24), (35, 24)):
            if cy >= top:
                px[ox + cx, cy] = lp.shade(base, 1.6)
                px[ox + cx + 1, cy + 1] = lp.shade(base, 0.5)
        return
    if t.get("strata"):
        rnd = random.Random(seed)
        for y in range(top, 40):
            band = 0.9 + 0.18 * math.sin(y * 0.55 + 1.3) + 0.06 * math.sin(y * 1.7)
            for x in range(40):
                f = band - 0.2 * (y / 39) + rnd.uniform(-0.05, 0.05)
                px[ox + x, y] = lp.shade(base, f)
        for _ in range(5):
            x, y = rnd.randrange(2, 37), rnd.randrange(top + 2, 37)
            lp.ellipse(lp_img[0], ox, 0, x, y, rnd.uniform(1.5, 3), rnd.uniform(1, 2), lp.shade(base, 0.7))
        return
    rock(px, ox, 0, seed, base=base, top=top)


lp_img = [None]


def ground_set(name, out):
    t = THEMES[name]
    dark = lp.shade(t["rock"], 0.35)

    def draw(img, ox, f):
        lp_img[0] = img
        px = img.load()
        if f == 0:  # the ground's body
            body(px, ox, t, 11)
            bevel(px, ox, 0, 0, 0, 40, 40, lp.shade(t["rock"], 1.35), lp.shade(t["rock"], 0.6))
        elif f == 1:  # its surface: snow, turf, sand crust or a hazard-striped deck
            body(px, ox, t, 12)
            if t.get("plates"):
                for x in range(40):
                    for y in range(8):
                        stripe = ((x + y) // 5) % 2 == 0
                        px[ox + x, y] = (220, 180, 40) if stripe else (40, 38, 36)
                    px[ox + x, 8] = (20, 20, 24)
                    px[ox + x, 0] = (250, 220, 110)
            else:
                for x in range(40):
                    h = 7 + int(2 * math.sin(x * 0.9 + (3 if t["snow"] else 0)) + (x * 5 % 3))
                    for y in range(h):
                        px[ox + x, y] = lp.mix(t["top"], t["top_shadow"], y / h)
                    px[ox + x, h] = lp.shade(t["top_shadow"], 0.6)
                    if t["snow"]:
                        if x % 4 == 1:
                            px[ox + x, h + 1] = t["top_shadow"]
                    elif x % 3 == 0:
                        px[ox + x, 0] = lp.shade(t["top"], 1.35)
            bevel(px, ox, 0, 0, 0, 40, 40, (255, 255, 255), lp.shade(t["rock"], 0.6))
        elif f == 2:  # a crate or block that breaks
            c = t["crate"]
            if t.get("plates"):  # an ammunition box
                lp.rect(img, ox, 0, 1, 4, 39, 39, c)
                lp.rect(img, ox, 0, 1, 4, 39, 10, lp.shade(c, 0.8))
                lp.rect(img, ox, 0, 8, 16, 32, 28, (200, 190, 60), bevel=False)
                for x in range(10, 30, 6):
                    lp.rect(img, ox, 0, x, 18, x + 3, 26, (40, 40, 30), bevel=False)
            elif t.get("strata"):  # a loose sandstone boulder
                lp.ellipse(img, ox, 0, 20, 22, 18, 16, c, shine=0.8)
                for i in range(8, 32):
                    px[ox + i, 18 + (i % 5 == 0)] = lp.shade(c, 0.6)
            else:
                lp.rect(img, ox, 0, 1, 1, 39, 39, c)
                for y in (12, 26):
                    lp.rect(img, ox, 0, 2, y, 38, y + 2, lp.shade(c, 0.65), bevel=False)
                for i in range(2, 38):
                    px[ox + i, i] = lp.shade(c, 0.65)
                    px[ox + i, min(39, i + 1)] = lp.shade(c, 0.65)
                if t["snow"]:
                    for x in range(1, 39):
                        for y in range(0, 4 + (x * 7) % 3):
                            px[ox + x, y] = lp.mix(t["top"], t["top_shadow"], y / 6)
            lp.outline(img, (ox, 0, ox + 40, 40), lp.shade(c, 0.3))
        elif f == 3:  # its rubble
            rnd = random.Random(5)
            for _ in range(9):
                cx, cy = rnd.randrange(4, 36), rnd.randrange(24, 37)
                lp.ellipse(img, ox, 0, cx, cy, rnd.uniform(3, 6), rnd.uniform(2, 4), lp.shade(t["crate"], 0.85))
            lp.outline(img, (ox, 0, ox + 40, 40), lp.shade(t["crate"], 0.3))
        elif f in (4, 5):  # a lamp post, light on and dimmed
            post = lp.shade(t["block"], 1.1)
            lp.rect(img, ox, 0, 17, 14, 23, 40, post)
            lp.rect(img, ox, 0, 12, 36, 28, 40, lp.shade(post, 0.8))
            lp.rect(img, ox, 0, 11, 6, 29, 14, lp.shade(post, 1.2))
            inner, outer = t["lamp"]
            if f == 5:
                inner, outer = lp.shade(inner, 0.8), lp.shade(outer, 0.55)
            lp.glow(img, ox, 0, 20, 5, 5 if f == 4 else 4, inner, outer)
            lp.outline(img, (ox, 0, ox + 40, 40), (24, 24, 30))
        elif f == 6:  # the block that nothing breaks
            c = t["block"]
            lp.rect(img, ox, 0, 0, 0, 40, 40, c)
            for y in range(40):
                for x in range(40):
                    if (x + y * 3) % 11 == 0:
                        px[ox + x, y] = lp.shade(px[ox + x, y], 1.08)
            lp.rect(img, ox, 0, 8, 8, 32, 32, lp.shade(c, 0.9))
            for cx, cy in ((4, 4), (35, 4), (4, 35), (35, 35)):
                lp.ellipse(img, ox, 0, cx, cy, 2.5, 2.5, lp.shade(c, 1.7), shine=3.0)
            if t["snow"]:
                for x in range(40):
                    for y in range(3 + (x * 5) % 2):
                        px[ox + x, y] = t["top"]
            bevel(px, ox, 0, 0, 0, 40, 40, lp.shade(c, 1.6), lp.shade(c, 0.35))
        elif f == 7:  # a girder or ledge over the ground's body
            body(px, ox, t, 17, top=20)
            g = t["girder"]
            lp.rect(img, ox, 0, 0, 8, 40, 20, g)
            for x in range(0, 40, 10):
                for i in range(10):
                    px[ox + x + i, 9 + i] = lp.shade(g, 0.65)
            lp.rect(img, ox, 0, 0, 6, 40, 9, t["top"] if t["snow"] else (190, 190, 200))
            for x in range(40):
                px[ox + x, 20] = lp.shade(g, 0.4)
                for y in range(6):
                    px[ox + x, y] = KEY
        elif f in VARIANTS:  # the body or surface again, marked by weather and wear
            variant(img, px, ox, t, f)
        elif f in SHADED:  # the body or surface in deep shadow
            draw(img, ox, SHADED[f])
            for y in range(40):
                for x in range(ox, ox + 40):
                    if px[x, y] != KEY:
                        px[x, y] = lp.shade(px[x, y], SHADE)
    lp.save(tile_sheet(GROUND_FRAMES, draw), os.path.join(out, "ground_%s.bmp" % name))
    del dark


# The variants of the ground's body (frame 0) and surface (frame 1) that the
# maps scatter so that no stretch of ground repeats across the screen; each
# is its base tile's type (make_campaign_maps.py places them).
VARIANTS = {8: (0, "cracks"), 9: (0, "weather"), 10: (0, "stones"), 11: (0, "light"), 12: (0, "damage"),
            13: (1, "tufts")}
# The body (frame 14) and surface (frame 15) in deep shadow, each its base
# tile's type: the ground of a mission's first screens, behind the location
# lines that the level start types in white near the bottom left.
SHADED = {14: 0, 15: 1}
SHADE = 0.42
GROUND_FRAMES = 16


def variant(img, px, ox, t, f):
    base, kind = VARIANTS[f]
    rnd = random.Random(40 + f)
    if base == 1:
        # the surface with its crust shifted and stones or tufts along it
        body(px, ox, t, 31)
        if t.get("plates"):
            for x in range(40):
                for y in range(8):
                    stripe = ((x + y + 3) // 5) % 2 == 0
                    px[ox + x, y] = (220, 180, 40) if stripe else (40, 38, 36)
                px[ox + x, 8] = (20, 20, 24)
                px[ox + x, 0] = (250, 220, 110)
            for bx in (6, 30):  # bolts through the deck
                lp.ellipse(img, ox, 0, bx, 4, 2, 2, (150, 150, 160), shine=2.0)
        else:
            for x in range(40):
                h = 6 + int(2 * math.sin(x * 0.6 + 2.1) + (x * 3 % 2))
                for y in range(h):
                    px[ox + x, y] = lp.mix(t["top"], t["top_shadow"], y / h)
                px[ox + x, h] = lp.shade(t["top_shadow"], 0.6)
            for _ in range(3):
                cx = rnd.randrange(5, 35)
                lp.ellipse(img, ox, 0, cx, 10, rnd.uniform(2, 3.5), 2, lp.shade(t["rock"], 1.25))
        bevel(px, ox, 0, 0, 0, 40, 40, (255, 255, 255), lp.shade(t["rock"], 0.6))
        return
    body(px, ox, t, 20 + f)
    rock_c = t["rock"]
    if kind == "cracks":  # a branching crack across the tile
        x, y = rnd.randrange(6, 14), 1
        while y < 39 and 0 < x < 39:
            px[ox + x, y] = lp.shade(rock_c, 0.35)
            px[ox + x + 1, y] = lp.shade(rock_c, 1.25)
            if y == 18:
                bx, by = x, y
                while bx < 38 and by < 38:
                    px[ox + bx, by] = lp.shade(rock_c, 0.4)
                    bx, by = bx + 1, by + rnd.choice((0, 1))
            x += rnd.choice((0, 1, 1))
            y += 1
    elif kind == "weather":  # frost, moss, lichen or rust after the mission's look
        colour = ((225, 235, 250) if t["snow"] else (200, 110, 50) if t.get("plates")
                  else (200, 150, 70) if t.get("strata") else (80, 130, 50))
        for _ in range(5):
            cx, cy = rnd.randrange(4, 36), rnd.randrange(4, 36)
            r = rnd.uniform(2.5, 5)
            for y in range(max(0, int(cy - r)), min(40, int(cy + r) + 1)):
                for x in range(max(0, int(cx - r)), min(40, int(cx + r) + 1)):
                    if math.hypot(x - cx, y - cy) < r - rnd.random():
                        px[ox + x, y] = lp.mix(px[ox + x, y], colour, 0.7)
    elif kind == "stones":  # stones or bolted patches set into the body
        for _ in range(4):
            cx, cy = rnd.randrange(7, 33), rnd.randrange(7, 33)
            if t.get("plates"):
                lp.rect(img, ox, 0, cx - 4, cy - 3, cx + 4, cy + 3, lp.shade(t["block"], 1.2))
                lp.ellipse(img, ox, 0, cx, cy, 1.5, 1.5, lp.shade(t["block"], 1.8), shine=2.0)
            else:
                lp.ellipse(img, ox, 0, cx, cy, rnd.uniform(3, 5), rnd.uniform(2, 3.5), lp.shade(rock_c, 1.3))
    elif kind == "light":  # a small lamp, crystal or window glowing in the rock
        inner, outer = t["lamp"]
        cx, cy = rnd.randrange(12, 28), rnd.randrange(12, 28)
        lp.rect(img, ox, 0, cx - 4, cy - 4, cx + 4, cy + 4, lp.shade(rock_c, 0.5))
        lp.glow(img, ox, 0, cx, cy, 3, inner, outer)
    elif kind == "damage":  # a scorched dent with a torn rim
        cx, cy = rnd.randrange(14, 26), rnd.randrange(14, 26)
        lp.ellipse(img, ox, 0, cx, cy, 9, 7, lp.shade(rock_c, 1.2))
        lp.ellipse(img, ox, 0, cx, cy + 1, 7, 5, lp.shade(rock_c, 0.45))
        for _ in range(6):
            a = rnd.uniform(0, 2 * math.pi)
            px[ox + int(cx + 10 * math.cos(a)), int(cy + 8 * math.sin(a))] = lp.shade(rock_c, 0.3)
    bevel(px, ox, 0, 0, 0, 40, 40, lp.shade(rock_c, 1.35), lp.shade(rock_c, 0.6))


def sky_set(name, out):
    t = THEMES[name]
    high, low = t["sky"]

    def sky(px, ox, seed, stars):
        rnd = random.Random(seed)
        for y in range(40):
            for x in range(40):
                px[ox + x, y] = lp.shade(lp.mix(high, low, 0.35), 1.0 + rnd.uniform(-0.025, 0.025))
        for _ in range(stars):
            x, y = rnd.randrange(1, 39), rnd.randrange(1, 39)
            px[ox + x, y] = (255, 250, 230)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px[ox + x + dx, y + dy] = lp.mix((255, 250, 230), high, 0.5)

    def draw(img, ox, f):
        lp_img[0] = img
        px = img.load()
        if f == 0:
            sky(px, ox, 1, 0)
        elif f == 1:
            sky(px, ox, 2, t["stars"] + 1)
        elif f == 2:  # the far ground, darker and bluer than the near one
            if t.get("towers"):
                for y in range(40):
                    for x in range(40):
                        px[ox + x, y] = lp.shade(t["far"], 1.0 - 0.3 * y / 39)
                for wx, wy in ((6, 8), (26, 14), (14, 26), (32, 30)):
                    lp.rect(img, ox, 0, wx, wy, wx + 3, wy + 4, t["cap"], bevel=False)
            else:
                saved = t["rock"]
                t["rock"] = t["far"]
                body(px, ox, t, 21)
                t["rock"] = saved
        elif f == 3:  # a peak, spire or tower over the sky
            sky(px, ox, 3, 1)
            for y in range(40):
                for x in range(40):
                    if t.get("towers"):
                        inside = 12 <= x < 28 and (y >= 8 or (x - 12) % 6 < 3)
                        lit = x < 20
                    else:
                        half = y * (0.35 if t.get("strata") else 0.55)
                        inside = abs(x - 20) <= half
                        lit = x < 20
                    if not inside:
                        continue
                    c = lp.shade(t["far"], 1.3 if lit else 0.85)
                    if y < 10 and not t.get("towers"):
                        c = lp.shade(t["cap"], 1.0 if lit else 0.8)
                    px[ox + x, y] = c
            if t.get("towers"):
                lp.glow(img, ox, 0, 20, 14, 2.5, (255, 255, 220), t["cap"])
    lp.save(tile_sheet(4, draw), os.path.join(out, "sky_%s.bmp" % name))


def tile_files(name, out):
    """The mission's tile sets: the shared types over the mission's pictures."""
    for kind in ("ground", "sky"):
        with open(os.path.join(out, "%s_tiles.txt" % kind)) as f:
            lines = f.read().split("\n")
        start = next(i for i, line in enumerate(lines) if line.startswith("bitmap ="))
        head = {"ground": "Ground of the %s: the tile types of ground_tiles.txt over its own pictures.",
                "sky": "Back layer of the %s: the tile types of sky_tiles.txt over its own pictures."}[kind]
        text = [head % name] + ["bitmap = data/level/campaign/%s_%s.bmp" % (kind, name)] + lines[start + 1:]
        if kind == "ground":
            text = ground_variants(text)
        with open(os.path.join(out, "%s_%s.txt" % (kind, name)), "w") as f:
            f.write("\n".join(text))


def ground_variants(lines):
    """The ground set with its variant frames, each a copy of its base tile."""
    blocks, current = {}, None
    for line in lines:
        if line.startswith("[Tile = "):
            current = int(line[len("[Tile = "):-1])
            blocks[current] = []
        elif current is not None:
            blocks[current].append(line)
    out = [("tile_set = %i, 40, 40" % GROUND_FRAMES) if line.startswith("tile_set =") else line for line in lines]
    while out and out[-1] == "":
        out.pop()
    bases = sorted([(f, base) for f, (base, _) in VARIANTS.items()] + list(SHADED.items()))
    for f, base in bases:
        out += ["", "[Tile = %i]" % f]
        out += [("frames = %i" % f) if line.startswith("frames =") else line
                for line in blocks[base] if line != ""]
    return out + [""]


def actors(out):
    def raider(img, ox, oy, f):
        # a black and red raider facing left, twin fins, a skull-white nose stripe
        lp.ellipse(img, ox, oy, 30, 17, 24, 8, (60, 50, 55))
        lp.ellipse(img, ox, oy, 10, 17, 8, 5, (190, 40, 40))
        lp.rect(img, ox, oy, 34, 4, 46, 12, (170, 35, 35))
        lp.rect(img, ox, oy, 34, 22, 46, 29, (170, 35, 35))
        lp.ellipse(img, ox, oy, 22, 14, 6, 3.5, (250, 180, 90), shine=2.0)
        lp.rect(img, ox, oy, 4, 16, 16, 18, (240, 240, 230), bevel=False)
        lp.glow(img, ox, oy, 53, 17, 3 + f, (255, 255, 200), (255, 80, 40))
    lp.save(lp.frames(2, 56, 32, raider), os.path.join(out, "raider.bmp"))

    def beacon(img, ox, oy, f):
        lp.rect(img, ox, oy, 10, 12, 22, 30, (150, 155, 165))
        lp.ellipse(img, ox, oy, 16, 12, 9, 5, (110, 115, 125))
        lp.rect(img, ox, oy, 15, 2, 17, 8, (90, 90, 100))
        if f == 0:
            lp.glow(img, ox, oy, 16, 4, 4, (230, 255, 230), (40, 220, 80))
        else:
            lp.ellipse(img, ox, oy, 16, 4, 2.5, 2.5, (40, 120, 60))
        lp.rect(img, ox, oy, 12, 18, 20, 21, (60, 200, 90), bevel=False)
    lp.save(lp.frames(2, 32, 32, beacon), os.path.join(out, "beacon.bmp"))

    def pod(img, ox, oy, f):
        lp.ellipse(img, ox, oy, 16, 13, 14, 9, (90, 130, 90))
        lp.rect(img, ox, oy, 6, 11, 26, 14, (220, 190, 60), bevel=False)
        lp.ellipse(img, ox, oy, 16, 12, 3, 3, (255, 240, 150), shine=3.0)
    lp.save(lp.frames(1, 32, 24, pod), os.path.join(out, "pod.bmp"))

    def boss(img, ox, oy, f):
        # a heavy gunship facing left: armoured hull, bridge, engine pods
        lp.ellipse(img, ox, oy, 100, 52, 86, 26, (90, 96, 110))
        lp.rect(img, ox, oy, 40, 44, 170, 62, (110, 116, 130))
        for x in range(50, 165, 16):
            lp.rect(img, ox, oy, x, 46, x + 10, 50, (150, 60, 40), bevel=False)
        lp.ellipse(img, ox, oy, 118, 28, 30, 12, (80, 86, 100))
        lp.ellipse(img, ox, oy, 104, 26, 9, 5, (255, 120, 60), shine=2.0)
        lp.ellipse(img, ox, oy, 150, 74, 28, 10, (70, 74, 86))
        lp.ellipse(img, ox, oy, 150, 30, 24, 8, (70, 74, 86))
        lp.ellipse(img, ox, oy, 22, 54, 12, 8, (160, 50, 40))
        for ey in (30, 52, 74):
            lp.glow(img, ox, oy, 184, ey, 5 + 2 * f, (255, 255, 220), (255, 110, 30), noise=0.3, seed=f + ey)
    lp.save(lp.frames(2, 192, 96, boss), os.path.join(out, "boss.bmp"))

    def gun(img, ox, oy, f):
        lp.ellipse(img, ox, oy, 44, 10, 11, 8, (100, 104, 118))
        lp.rect(img, ox, oy, 2, 7, 40, 13, (70, 74, 86))
        lp.rect(img, ox, oy, 0, 6, 6, 14, (50, 52, 60))
    lp.save(lp.frames(1, 56, 20, gun), os.path.join(out, "boss_gun.bmp"))

    def ember(img, ox, oy, f):
        lp.glow(img, ox, oy, 4, 4, 3.2 - f, (255, 240, 160), (220, 70, 20))
    lp.save(lp.frames(2, 8, 8, ember, keep_outline=False), os.path.join(out, "ember.bmp"))


def main(root):
    out = os.path.join(root, "campaign")
    ground_tiles(out)
    sky_tiles(out)
    for name in THEMES:
        ground_set(name, out)
        sky_set(name, out)
        tile_files(name, out)
    actors(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "level"))
