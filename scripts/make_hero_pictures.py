#!/usr/bin/python3
"""Draws the hero's sample pictures under data/hero: the effect sheets and the
jet pack (the ships' flight sheets and hangar pictures come from
make_ship_pictures.py). Magenta (255, 0, 255) is the colour key of the BMP
files.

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


def main():
    effects()


if __name__ == "__main__":
    main()
