#!/usr/bin/python3
"""Draws the hero's sample pictures under data/hero: the effect sheets, the
jet pack, and the part pictures of the two sample ship models (hull sheets per
frame and wing level, engine sheets, noses, engine fire and flare; the big
hangar pictures come from make_ship_pictures.py). Magenta (255, 0, 255) is the
colour key of the BMP files.

Run from anywhere: /usr/bin/python3 scripts/make_hero_pictures.py (Debian's PIL)
"""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "hero")
KEY = (255, 0, 255)


def out(*parts):
    path = os.path.join(ROOT, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def bmp(w, h):
    img = Image.new("RGB", (w, h), KEY)
    return img, ImageDraw.Draw(img)


def save_bmp(img, *parts):
    img.save(out(*parts), "BMP")


def save_tga(img, *parts):
    img.save(out(*parts), "TGA")


def strip(frames, fw, fh, draw_frame):
    img, d = bmp(frames * fw, fh)
    for i in range(frames):
        draw_frame(d, i * fw, fw, fh, i)
    return img


def effects():
    def nano(d, x, w, h, i):
        r = 6 + i * 2
        d.ellipse([x + w // 2 - r, h // 2 - r // 2, x + w // 2 + r, h // 2 + r // 2],
                  outline=(80, 255, 120))
    save_bmp(strip(6, 50, 32, nano), "special", "nanofx.bmp")

    def shield(d, x, w, h, i):
        c = 90 + 40 * i
        d.ellipse([x + 4, 4, x + w - 5, h - 5], outline=(60, c, 255), width=3)
    save_bmp(strip(4, 96, 64, shield), "special", "shieldfx.bmp")

    def prop(d, x, w, h, i):
        a = i * math.pi / 8
        cx, cy = x + w // 2, h // 2
        dx, dy = math.cos(a) * 7, math.sin(a) * 14
        d.line([cx - dx, cy - dy, cx + dx, cy + dy], fill=(200, 200, 210), width=3)
    save_bmp(strip(8, 16, 32, prop), "propeller.bmp")

    maul = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
    ImageDraw.Draw(maul).ellipse([2, 2, 21, 21], fill=(150, 150, 170, 255),
                                 outline=(230, 230, 255, 255))
    save_tga(maul, "special", "maul.tga")

    flare, d = bmp(32, 32)
    for r in range(14, 0, -2):
        v = 255 - r * 12
        d.ellipse([16 - r, 16 - r, 16 + r, 16 + r], fill=(v, v, 255))
    save_bmp(flare, "special", "maul_flare.bmp")

    line = Image.new("RGBA", (64, 4), (0, 0, 0, 0))
    ld = ImageDraw.Draw(line)
    for x in range(64):
        ld.line([x, 1, x, 2], fill=(255, 255, 255, 255 * x // 63))
    save_tga(line, "wingline.tga")

    pack, d = bmp(24, 24)
    d.rectangle([6, 4, 17, 19], fill=(90, 110, 90))
    d.ellipse([8, 0, 15, 7], fill=(230, 190, 150))
    save_bmp(pack, "jetpack.bmp")

    jflare, d = bmp(16, 16)
    d.ellipse([2, 2, 13, 13], fill=(255, 220, 120))
    save_bmp(jflare, "jetpackflare.bmp")

    def jfire(d, x, w, h, i):
        d.polygon([(x + 1, 0), (x + w - 2, 0), (x + w // 2, h - 1 - 2 * i)],
                  fill=(255, 150 + 30 * i, 40))
    save_bmp(strip(3, 8, 12, jfire), "jetpackfire.bmp")


def hull(d, x, w, h, tilt, wings, colour):
    """One tilt frame of a hull: frame 2 flies level."""
    lean = (tilt - 2) * h // 10
    cy = h // 2
    d.polygon([(x + 4, cy - 6 + lean), (x + w - 6, cy + lean // 2), (x + 4, cy + 6 + lean)],
              fill=colour)
    span = 6 + 4 * wings
    d.polygon([(x + w // 3, cy), (x + w // 2, cy - span + lean), (x + w // 2 + 6, cy)],
              fill=tuple(c // 2 for c in colour))
    d.polygon([(x + w // 3, cy), (x + w // 2, cy + span + lean), (x + w // 2 + 6, cy)],
              fill=tuple(c // 2 for c in colour))


def ship(name, fw, fh, wings_levels, colour, engine_levels=0, nose_levels=0):
    for frame_set in range(1):
        for wings in range(wings_levels):
            img, d = bmp(5 * fw, fh)
            for t in range(5):
                hull(d, t * fw, fw, fh, t, wings, colour)
            # The engine shows through where the hull leaves the key colour.
            if engine_levels:
                for t in range(5):
                    d.rectangle([t * fw, fh // 2 - 3, t * fw + 6, fh // 2 + 3], fill=KEY)
            save_bmp(img, "ships", "%s_%i_%i.bmp" % (name, frame_set, wings))
    for level in range(engine_levels):
        img, d = bmp(5 * fw, fh)
        for t in range(5):
            d.rectangle([t * fw, fh // 2 - 4, t * fw + 10, fh // 2 + 4],
                        fill=(120 + 40 * level, 120, 130))
        save_bmp(img, "ships", "%s_engine_%i.bmp" % (name, level))
        fire, fd = bmp(32, 16)
        fd.polygon([(31, 2), (31, 13), (31 - 10 - 6 * level, 8)], fill=(255, 160, 40))
        save_bmp(fire, "ships", "%s_fire_%i.bmp" % (name, level))
        flare, gd = bmp(32, 32)
        r = 6 + 3 * level
        gd.ellipse([16 - r, 16 - r, 16 + r, 16 + r], fill=(255, 230, 160))
        save_bmp(flare, "ships", "%s_flare_%i.bmp" % (name, level))
    for level in range(nose_levels):
        img, d = bmp(5 * fw, fh)
        for t in range(5):
            lean = (t - 2) * fh // 10
            d.ellipse([t * fw + fw - 16, fh // 2 - 3 + lean // 2, t * fw + fw - 8,
                       fh // 2 + 3 + lean // 2], fill=(200, 60 + 45 * level, 60))
        save_bmp(img, "ships", "%s_nose_%i.bmp" % (name, level))


def main():
    effects()
    ship("vortex", 96, 48, 3, (90, 130, 200), engine_levels=3, nose_levels=5)
    ship("gnat", 80, 40, 2, (200, 170, 60))


if __name__ == "__main__":
    main()
