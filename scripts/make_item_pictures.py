#!/usr/bin/python3
"""Draws the item pictures the shop's TV and the item page show, 190 x 160
JPEG files "NAME_N.jpg" under data/menu/tv (the item file's big_name is
"DATA\\MENU\\TV\\NAME", N the level's big picture number):
  item_daisycutter, item_laser, item_tail_gun, item_bombs, item_missiles
                              levels 0 to 4
  device_d0 .. device_d20     levels 0 to max_level - 1 of each device
  ship_hawk, ship_falcon      0
  bounty_scrap, bounty_gold   0
  medal_0 ... medal_23                    0 (each medal with its emblem and name)
  menu_save, menu_load, menu_new_game  0 (the save, load and new-game pages;
                              the new-game picture is the backdrop of the
                              pilot's profile)
The items are the menu icons' drawings (scripts/make_menu_pictures.py) at
four times the size, shaded and outlined, on a lit hangar backdrop.

Run from anywhere: /usr/bin/python3 scripts/make_item_pictures.py
"""
import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import art_common as A
import make_menu_pictures as M

W, H = 190, 160
DEVICE_LEVELS = [1, 5, 5, 5, 5, 5, 5, 3, 1, 1, 1, 5, 5, 5, 1, 1, 1, 1, 1, 1, 5]
ROMAN = ["I", "II", "III", "IV", "V"]


class Scaled:
    """An ImageDraw that takes the icons' 40 x 40 coordinates and draws them
    k times larger, offset by (ox, oy)."""

    def __init__(self, draw, k, ox=0, oy=0):
        self.d, self.k, self.ox, self.oy = draw, k, ox, oy

    def _p(self, pts):
        if pts and isinstance(pts[0], (int, float)):
            pts = [(pts[i], pts[i + 1]) for i in range(0, len(pts), 2)]
        return [(self.ox + x * self.k, self.oy + y * self.k) for x, y in pts]

    def _box(self, box):
        (x0, y0), (x1, y1) = self._p([(box[0], box[1]), (box[2], box[3])])
        return [x0, y0, x1, y1]

    def _w(self, kw):
        if "width" in kw:
            kw["width"] = max(1, int(kw["width"] * self.k))
        return kw

    def polygon(self, pts, **kw):
        kw.pop("width", None)
        self.d.polygon(self._p(pts), **kw)
        if kw.get("outline"):
            self.d.line(self._p(pts) + self._p(pts)[:1], fill=kw["outline"], width=max(1, self.k // 2))

    def line(self, pts, **kw):
        self.d.line(self._p(pts), **self._w(dict(kw, width=kw.get("width", 1))))

    def rectangle(self, box, **kw):
        self.d.rectangle(self._box(box), **self._w(dict(kw, width=kw.get("width", 1))))

    def rounded_rectangle(self, box, r, **kw):
        self.d.rounded_rectangle(self._box(box), r * self.k, **self._w(dict(kw, width=kw.get("width", 1))))

    def ellipse(self, box, **kw):
        self.d.ellipse(self._box(box), **self._w(dict(kw, width=kw.get("width", 1))))

    def arc(self, box, a0, a1, **kw):
        self.d.arc(self._box(box), a0, a1, **self._w(dict(kw, width=kw.get("width", 1))))

    def chord(self, box, a0, a1, **kw):
        self.d.chord(self._box(box), a0, a1, **kw)

    def pieslice(self, box, a0, a1, **kw):
        self.d.pieslice(self._box(box), a0, a1, **kw)

    def point(self, xy, fill=None):
        x, y = self._p([xy])[0]
        self.d.ellipse([x - self.k / 2, y - self.k / 2, x + self.k / 2, y + self.k / 2], fill=fill)

    def text(self, xy, s, font=None, fill=None, anchor=None, **kw):
        size = int((font.size if font else 10) * self.k)
        self.d.text(self._p([xy])[0], s, font=A.font(size), fill=fill, anchor=anchor,
                    stroke_width=self.k // 2, stroke_fill=(0, 0, 0))


def backdrop(seed, tint=(30, 50, 80)):
    img = A.vgradient(W, H, A.mix(tint, (255, 255, 255), 0.1), A.mix(tint, (0, 0, 0), 0.7))
    d = ImageDraw.Draw(img)
    # hangar floor grid in perspective
    for k in range(9):
        x = W / 2 + (k - 4) * 12
        d.line([(x, 112), (W / 2 + (k - 4) * 40, H)], fill=A.mix(tint, (255, 255, 255), 0.25))
    for y in (112, 120, 131, 145):
        d.line([(0, y), (W, y)], fill=A.mix(tint, (255, 255, 255), 0.2))
    img = A.glow(img, (W // 2, 70), 70, A.mix(tint, (255, 255, 255), 0.5), 0.5)
    return img


def shade(icon):
    """Gives a flat RGBA drawing volume: light from the top left (a rim light
    on its upper left edges, a shadow on its lower right ones, a sheen falling
    off downwards) and a dark outline around the whole shape."""
    w, h = icon.size
    alpha = icon.split()[3]
    rgb = icon.convert("RGB")
    fall = Image.linear_gradient("L").resize((w, h)).point(lambda v: 255 - v * 95 // 255)
    rgb = ImageChops.multiply(rgb, Image.merge("RGB", (fall, fall, fall)))
    sheen = Image.linear_gradient("L").resize((w, h)).point(lambda v: max(0, 70 - v * 140 // 255))
    rgb = ImageChops.screen(rgb, Image.merge("RGB", (sheen, sheen, sheen)))
    d = max(2, w // 80)
    lit = ImageChops.subtract(alpha, ImageChops.offset(alpha, d, d))
    dark = ImageChops.subtract(alpha, ImageChops.offset(alpha, -d, -d))
    rgb = Image.composite(ImageChops.screen(rgb, Image.new("RGB", (w, h), (90, 90, 90))), rgb,
                          lit.filter(ImageFilter.GaussianBlur(d / 2)))
    rgb = Image.composite(ImageChops.multiply(rgb, Image.new("RGB", (w, h), (150, 150, 150))), rgb,
                          dark.filter(ImageFilter.GaussianBlur(d / 2)))
    out = Image.new("RGBA", (w, h), (12, 14, 20, 0))
    out.putalpha(alpha.filter(ImageFilter.MaxFilter(2 * d + 1)))
    body = rgb.convert("RGBA")
    body.putalpha(alpha)
    out.alpha_composite(body)
    return out


def render(draw_fn, tint, label, level=None, seed=0):
    """The icon drawing at four times the size (drawn at 8x, then halved)."""
    img = backdrop(seed, tint)
    big = Image.new("RGBA", (320, 320), (0, 0, 0, 0))
    draw_fn(Scaled(ImageDraw.Draw(big), 8))
    big = shade(big).resize((160, 160), Image.LANCZOS)
    shadow = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    sh = Image.new("RGBA", (160, 40), (0, 0, 0, 0))
    ImageDraw.Draw(sh).ellipse([20, 8, 140, 32], fill=(0, 0, 0, 150))
    shadow.paste(sh.filter(ImageFilter.GaussianBlur(5)), (15, 112))
    img = img.convert("RGBA")
    img.alpha_composite(shadow)
    img.alpha_composite(big, (15, -10))
    d = ImageDraw.Draw(img)
    A.text(d, (6, 146), label, 11, (240, 240, 210), ow=2, condensed=True)
    if level is not None:
        A.text(d, (184, 146), "MK " + ROMAN[level], 12, (255, 210, 80), anchor="ra", ow=2)
    d.rectangle([0, 0, W - 1, H - 1], outline=(10, 12, 16))
    return img.convert("RGB")


def save(img, name):
    img.save(A.data_path("menu", "tv", name), "JPEG", quality=85)


WEAPONS = [("item_daisycutter", "DAISYCUTTER"), ("item_laser", "PULSE LASER"), ("item_tail_gun", "TAIL GUN"),
           ("item_bombs", "CLUSTER BOMBS"), ("item_missiles", "HOMING MISSILES")]
DEVICES = ["PILOT", "HULL", "HEAT SINK", "ENGINE", "WINGS", "SHIELD", "NANO REPAIR", "MAUL", "MAGNETO",
           "SPARE BAY", "EJECTION SEAT", "WEAPON SETS", "FIRE ANGLE", "REMOTE CONTROL", "BOSS DETECTOR",
           "MISSION METER", "SLOW TIME", "HUD DISPLAY", "BOUNTY HUNTER", "DECODER", "PAINT"]


def weapons():
    for kind, (name, label) in enumerate(WEAPONS):
        for level in range(5):
            img = render(lambda d: M.draw_weapon(d, kind, level), (40, 50, 80), label, level, kind)
            save(img, "%s_%i.jpg" % (name, level))


def devices():
    for n, label in enumerate(DEVICES):
        if n == 0:
            save(pilot_file(label), "device_d0_0.jpg")
            continue
        for level in range(DEVICE_LEVELS[n]):
            img = render(lambda d: M.draw_device(d, n, level), (30, 70, 60), label,
                         level if DEVICE_LEVELS[n] > 1 else None, n)
            save(img, "device_d%i_%i.jpg" % (n, level))


def ships():
    # The hull and trim colours of the ships that fly (make_ship_pictures.py).
    for name, label, hull, trim in (("ship_hawk", "HAWK", (150, 170, 200), (240, 200, 60)),
                                    ("ship_falcon", "FALCON", (200, 80, 60), (240, 240, 235))):
        img = backdrop(1, (40, 50, 80))
        d = ImageDraw.Draw(img)
        A.ship(d, 100, 78, 1.3, hull=hull, trim=trim)
        img = A.flame(img, 14, 78, 14, 10)
        d = ImageDraw.Draw(img)
        A.text(d, (6, 146), label, 12, (240, 240, 210), ow=2)
        d.rectangle([0, 0, W - 1, H - 1], outline=(10, 12, 16))
        save(img, "%s_0.jpg" % name)


def bounties():
    def gold(d):
        d.polygon([(6, 28), (12, 16), (30, 16), (34, 28)], fill=(230, 180, 40), outline=(90, 60, 0))
        d.polygon([(12, 16), (16, 12), (28, 12), (30, 16)], fill=(255, 230, 120), outline=(90, 60, 0))
    save(render(A.black_box, (60, 50, 40), "DRONE BLACK BOX"), "bounty_scrap_0.jpg")
    save(render(gold, (60, 50, 40), "STOLEN GOLD"), "bounty_gold_0.jpg")


def medals():
    """One picture per medal, named on the TV as the item page names items."""
    names = medal_names()
    for m in range(24):
        save(render(lambda d, m=m: A.medal(d, m), (50, 40, 60), names[m].upper()), "medal_%i_0.jpg" % m)


def medal_names():
    """The medals' names from the text bundle (ITEM_MEDAL_m)."""
    names = {}
    with open(A.data_path("defs", "text_en.txt"), encoding="latin-1") as f:
        for line in f:
            if line.startswith("t.ITEM_MEDAL_"):
                key, _, text = line.partition(" = ")
                names[int(key[len("t.ITEM_MEDAL_"):])] = text.strip()
    return [names[m] for m in range(24)]


def pilot_file(label):
    """The pilot's file: a quiet panel the profile draws over (the face at the
    left, the medals at the right, rank, name and difficulty on a plate under
    the face). The new-game page and the base device's page show it."""
    img = A.vgradient(W, H, (40, 52, 70), (14, 18, 28))
    d = ImageDraw.Draw(img)
    for y in range(0, H, 3):
        d.line([(0, y), (W, y)], fill=(30, 40, 56))
    d.rectangle([30, 18, 82, 96], outline=(110, 140, 180))
    d.rectangle([118, 18, 184, 110], outline=(70, 90, 120))
    # the name plate under the face: the profile prints rank, name and
    # difficulty centred on x 57 in dark olive, which reads on pale metal
    plate = A.vgradient(100, 46, (226, 224, 196), (176, 172, 140))
    img.paste(plate, (8, 98))
    A.bevel(img, (8, 98, 108, 144), 2)
    d.rectangle([8, 98, 107, 143], outline=(60, 64, 50))
    A.text(d, (6, 146), label, 11, (240, 240, 210), ow=2)
    d.rectangle([0, 0, W - 1, H - 1], outline=(10, 12, 16))
    return img


def menu_items():
    def disk(letter, colour):
        def f(d):
            d.rectangle([8, 6, 32, 32], fill=(60, 70, 100), outline=(200, 210, 230), width=1)
            d.rectangle([13, 6, 27, 15], fill=(200, 210, 230))
            d.rectangle([12, 20, 28, 32], fill=(230, 230, 220))
            d.text((20, 26), letter, font=A.font(8), fill=colour, anchor="mm")
        return f
    save(render(disk("S", (60, 140, 60)), (40, 50, 80), "SAVE GAME"), "menu_save_0.jpg")
    save(render(disk("L", (60, 90, 180)), (40, 50, 80), "LOAD GAME"), "menu_load_0.jpg")
    save(pilot_file("NEW PILOT"), "menu_new_game_0.jpg")


def main():
    weapons()
    devices()
    ships()
    bounties()
    medals()
    menu_items()


if __name__ == "__main__":
    main()
