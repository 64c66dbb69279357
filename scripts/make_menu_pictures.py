#!/usr/bin/python3
"""Draws the menu's pictures under data/menu, in the geometry the menu cuts.

The menu panel (menubgr.jpg, 250 x 600) stands at the right edge of the 800 x
600 screen when open, so its page offset S is 550; the cargo bay lies along the
bottom left. Sizes and frames:
  menubgr.jpg 250 x 600 (a plain plate: separators are its rows over the shade)
  bgr.tga 32 x 16 GUI sheet: (0,0)-(16,16) help bar pattern, (16,0)-(32,16) white
  tabs.bmp 4 x 2 cells of 50 x 30 (cells 0-3 hangar and shop tabs, 4 end cap)
  logo_top.jpg 250 x 180, cargobay1.jpg 510 x 70, cargobay2.jpg 40 x 70
  cargoarr.bmp 2 frames of 28 x 40, remove.bmp 2 frames of 36 x 36
  wset.bmp 10 frames of 34 x 30 (sets 1-5, then their glows)
  itemframe.bmp 42 x 42, active_frame.tga 44 x 44, iconlevel.bmp 5 x 38
  icon_0.jpg, icon_1.jpg, icon_2.jpg: 144 frames of 40 x 40 (12 x 12)
  item_top.jpg 250 x 26, levelmeter.bmp 10 x 96, levelbutts.bmp 4 frames of 29 x 26
  arrows.bmp 2 frames of 20 x 22, shopslider.bmp 6 x 14, new.tga 24 x 11
  tvframe.tga 104 x 106, tv2.bmp 128 x 100, tvnoise.tga 62 x 80, noface.bmp 62 x 80
  shopface_0.bmp 62 x 80, the hangar keeper's face (a level's shop_face)
  diode.bmp 8 x 8, test_button.tga 32 x 32
  power.bmp 12 x 16, power_flare.bmp 16 x 16, heat.bmp 15 frames of 16 x 22,
  speed.bmp 18 x 10, medals.bmp 3 x 48 cells of 24 x 8 (medals in 0-23, 120-143)
  checkbox.bmp 2 frames of 20 x 20, sliderbgr.bmp 156 x 16, slider.bmp 12 x 16
  face_busta.tga 50 x 56, face_arrows.tga 2 frames of 23 x 21
  hero_faces.jpg 35 frames of 47 x 73 (7 x 5)
  atarix/atarix.bmp 204 x 166 (screen from (66, 8), keypad keys of 17 x 17 at
  (7 + 18c, 79 + 18r), crack lamp at (174, 3)), atarix/tetris_brick.bmp 7 x 7
Item pictures (the TV of the item page, 190 x 160, "NAME_LEVEL.jpg") are made
by scripts/make_item_pictures.py.

Run from anywhere: /usr/bin/python3 scripts/make_menu_pictures.py
"""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

import art_common as A

KEY = A.KEY
BLACK = (0, 0, 0)


def save(img, name):
    if name.endswith(".tga"):
        A.save_tga(img, "menu", *name.split("/"))
    elif name.endswith(".jpg"):
        img.convert("RGB").save(A.data_path("menu", *name.split("/")), "JPEG", quality=88)
    else:
        A.save_bmp(img, "menu", *name.split("/"))


# ---------------------------------------------------------------- panels

def menubgr():
    w, h = 250, 600
    img = A.metal(w, h, (54, 60, 74), seed=4)
    A.bevel(img, (0, 0, w, h), 3)
    # the plate reaches to 6 pixels from the right edge: item descriptions
    # (230 pixels from 14) end on it, not on the rail
    right = w - 6
    inner = A.vgradient(right - 10, h - 20, (22, 28, 42), (12, 14, 24))
    img.paste(inner, (10, 10))
    A.sunken(img, (10, 10, right, h - 10), 2)
    d = ImageDraw.Draw(img)
    # a soft light band down the middle
    for x in range(12, right - 2):
        t = 1 - abs(x - w / 2) / (w / 2)
        for y in range(12, h - 12, 2):
            c = img.getpixel((x, y))
            d.point((x, y), fill=tuple(A.clamp(v + 10 * t) for v in c))
    # faint diagonal ribs on the inner plate
    for x in range(-h, w, 14):
        d.line([(x, h - 12), (x + h, 12)], fill=(26, 32, 48))
    A.sunken(img, (10, 10, right, h - 10), 2)
    # No lines of its own on the plate: the pages print on any row of it. A
    # page's separator is the plate's two rows copied over its shade.
    for y in range(40, h - 20, 120):
        A.rivet(d, 5, y)
        A.rivet(d, w - 3, y)
    img = A.add_noise(img, 12, 5)
    save(img, "menubgr.jpg")


def gui_sheet():
    img = Image.new("RGBA", (32, 16), (255, 255, 255, 255))
    d = ImageDraw.Draw(img)
    for y in range(16):
        v = 200 + int(55 * (1 - abs(y - 7.5) / 8))
        d.line([(0, y), (15, y)], fill=(v, v, v, 255))
    d.line([(0, 0), (15, 0)], fill=(255, 255, 255, 255))
    save(img, "bgr.tga")


def tabs():
    fw, fh = 50, 30
    img = Image.new("RGB", (fw * 4, fh * 2), (20, 24, 34))
    labels = ["HANGAR", "GUNS", "ORDN.", "SHIPS", ""]
    colours = [(60, 120, 80), (80, 90, 130), (120, 90, 60), (70, 110, 140), (50, 56, 70)]
    f = A.font(10, condensed=True)
    for i in range(8):
        x, y = (i % 4) * fw, (i // 4) * fh
        if i == 4:
            end_cap(img, x, y, fw, fh)
            continue
        base = colours[i] if i < 5 else (40, 44, 54)
        cell = A.metal(fw, fh, base, seed=i + 30)
        img.paste(cell, (x, y))
        A.bevel(img, (x, y, x + fw, y + fh), 2)
        d = ImageDraw.Draw(img)
        d.rectangle([x, y, x + fw - 1, y + fh - 1], outline=(8, 10, 14))
        if i < 4:
            d.text((x + fw // 2, y + fh // 2), labels[i], font=f, fill=(240, 240, 210), anchor="mm",
                   stroke_width=1, stroke_fill=(0, 0, 0))
            d.text((x + 4, y + 3), "F%i" % (i + 1), font=A.font(7), fill=(200, 220, 255))
    save(img, "tabs.bmp")


def end_cap(img, x, y, fw, fh):
    """The strip's end after the last tab: the panel's steel rail bent down to
    meet the tabs, a slanted edge and bolts, nothing that reads as a tab."""
    d = ImageDraw.Draw(img)
    d.rectangle([x, y, x + fw - 1, y + fh - 1], fill=(14, 16, 22))
    # a shadowed groove where the last tab ends
    for k in range(4):
        d.line([(x + k, y), (x + k, y + fh - 1)], fill=A.mix((14, 16, 22), (60, 66, 80), k / 4))
    plate = A.metal(fw, fh, (96, 100, 108), seed=77)
    mask = Image.new("L", (fw, fh), 0)
    md = ImageDraw.Draw(mask)
    shape = [(18, 0), (fw - 1, 0), (fw - 1, fh - 1), (6, fh - 1)]
    md.polygon(shape, fill=255)
    img.paste(plate, (x, y), mask)
    d = ImageDraw.Draw(img)
    d.line([(x + 18, y), (x + 6, y + fh - 1)], fill=(200, 205, 215), width=1)
    d.line([(x + 19, y + 1), (x + 7, y + fh - 1)], fill=(150, 154, 162), width=1)
    d.line([(x + 18, y), (x + fw - 1, y)], fill=(190, 194, 204))
    d.line([(x + 6, y + fh - 1), (x + fw - 1, y + fh - 1)], fill=(24, 26, 32))
    # diagonal grip lines across the plate
    for k in range(4):
        gx = x + 24 + 5 * k
        d.line([(gx + 4, y + 6), (gx - 2, y + 24)], fill=(60, 62, 70), width=1)
        d.line([(gx + 5, y + 6), (gx - 1, y + 24)], fill=(150, 154, 164), width=1)
    A.rivet(d, x + fw - 6, y + 6)
    A.rivet(d, x + fw - 6, y + fh - 7)


def logo_top():
    w, h = 250, 180
    img = A.starfield(w, h, seed=17)
    d = ImageDraw.Draw(img)
    A.ship(d, 150, 128, 0.9)
    img = A.flame(img, 92, 128, 50, 9)
    A.chrome_text(img, (w // 2, 62), "VORTAXE", 46, top=(255, 255, 240), bottom=(40, 150, 255), outline=(0, 10, 40))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=(60, 110, 160))
    d.line([(8, 168), (w - 8, 168)], fill=(60, 140, 200))
    img.convert("RGB").save(A.data_path("menu", "logo_top.jpg"), "JPEG", quality=92, subsampling=0)


def cargo_bay():
    h = 70
    bay = A.metal(510, h, (56, 60, 70), seed=8)
    A.bevel(bay, (0, 0, 510, h), 2)
    d = ImageDraw.Draw(bay)
    # hazard stripes along the top edge
    for x in range(0, 510, 16):
        d.polygon([(x, 2), (x + 8, 2), (x + 4, 10), (x - 4, 10)], fill=(210, 170, 30))
        d.polygon([(x + 8, 2), (x + 16, 2), (x + 12, 10), (x + 4, 10)], fill=(30, 30, 30))
    d.line([(0, 11), (510, 11)], fill=(10, 10, 12))
    A.text(d, (44, 14), "CARGO BAY", 10, (220, 220, 190), ow=1)
    # the eleven cells, rows at x 43 + 42n, y 24 (screen height - 60)
    for n in range(11):
        x = 43 + 42 * n
        d.rectangle([x - 1, 23, x + 41, 65], fill=(18, 22, 30))
        A.sunken(bay, (x - 1, 23, x + 42, 66), 1)
    cap = A.metal(40, h, (56, 60, 70), seed=9)
    A.bevel(cap, (0, 0, 40, h), 2)
    d = ImageDraw.Draw(cap)
    for x in range(-8, 40, 16):
        d.polygon([(x, 2), (x + 8, 2), (x + 4, 10), (x - 4, 10)], fill=(210, 170, 30))
    A.rivet(d, 32, 60)
    # Where the scroll arrows light up under the pointer (cargoarr.bmp at the
    # bay's x 10 and the cap's x 0, 20 rows down), their marks are pressed in.
    cargo_arrow_mark(ImageDraw.Draw(bay), 10, 20, 0)
    cargo_arrow_mark(d, 0, 20, 1)
    save(bay, "cargobay1.jpg")
    save(cap, "cargobay2.jpg")


def cargo_arrow_points(x, y, i):
    """The scroll arrow of frame i (0 left, 1 right) in a 28 x 40 cell at x, y."""
    if i == 0:
        return [(x + 22, y + 6), (x + 22, y + 34), (x + 5, y + 20)]
    return [(x + 6, y + 6), (x + 6, y + 34), (x + 23, y + 20)]


def cargo_arrow_mark(d, x, y, i):
    d.polygon(cargo_arrow_points(x, y, i), fill=(104, 92, 52), outline=(26, 24, 16))


def arrow_sheet(frames, fw, fh, draw):
    img = Image.new("RGB", (frames * fw, fh), KEY)
    d = ImageDraw.Draw(img)
    for i in range(frames):
        draw(d, img, i * fw, i)
    return img


def cargo_arrows():
    def draw(d, img, x, i):
        pts = cargo_arrow_points(x, 0, i)
        d.polygon(pts, fill=(250, 220, 90), outline=(90, 50, 0))
        inner = [(p[0] + (2 if i == 0 else -2), p[1] + (3 if p[1] < 20 else -3 if p[1] > 20 else 0)) for p in pts]
        d.polygon(inner, fill=(255, 250, 190))
    save(arrow_sheet(2, 28, 40, draw), "cargoarr.bmp")


def remove_button():
    img = Image.new("RGB", (72, 36), KEY)
    d = ImageDraw.Draw(img)
    for i in range(2):
        x = i * 36
        if i == 0:
            d.rounded_rectangle([x + 1, 1, x + 34, 34], 6, fill=(60, 66, 80), outline=(12, 14, 20))
            d.rounded_rectangle([x + 3, 3, x + 32, 20], 5, fill=(80, 88, 104))
            c = (250, 210, 80)
        else:
            d.rounded_rectangle([x + 1, 1, x + 34, 34], 6, fill=(120, 140, 60), outline=(250, 250, 160))
            c = (255, 255, 210)
        # arrow down into a crate
        d.rectangle([x + 10, 22, x + 26, 31], outline=c)
        d.polygon([(x + 18, 22), (x + 11, 13), (x + 15, 13), (x + 15, 5), (x + 21, 5), (x + 21, 13), (x + 25, 13)],
                  fill=c)
    save(img, "remove.bmp")


def weapon_sets():
    img = Image.new("RGB", (340, 30), KEY)
    d = ImageDraw.Draw(img)
    f = A.font(15)
    for i in range(10):
        x = i * 34
        n = i % 5 + 1
        if i < 5:
            d.rounded_rectangle([x + 1, 1, x + 32, 28], 5, fill=(46, 54, 72), outline=(10, 12, 18))
            d.rounded_rectangle([x + 3, 3, x + 30, 14], 4, fill=(66, 76, 98))
            d.text((x + 17, 15), str(n), font=f, fill=(230, 230, 200), anchor="mm",
                   stroke_width=1, stroke_fill=(0, 0, 0))
        else:
            d.rounded_rectangle([x + 1, 1, x + 32, 28], 5, fill=(200, 170, 60), outline=(255, 250, 200))
            d.text((x + 17, 15), str(n), font=f, fill=(255, 255, 240), anchor="mm",
                   stroke_width=1, stroke_fill=(90, 60, 0))
    save(img, "wset.bmp")


def frames_and_gauges():
    fr = Image.new("RGB", (42, 42), (18, 22, 32))
    d = ImageDraw.Draw(fr)
    d.rectangle([0, 0, 41, 41], outline=(120, 150, 190))
    d.rectangle([1, 1, 40, 40], outline=(40, 50, 70))
    for cx, cy in ((0, 0), (41, 0), (0, 41), (41, 41)):
        d.point((cx, cy), fill=(230, 240, 255))
    save(fr, "itemframe.bmp")
    af = Image.new("RGBA", (44, 44), (0, 0, 0, 0))
    d = ImageDraw.Draw(af)
    for i, a in enumerate((255, 160, 80)):
        d.rectangle([i, i, 43 - i, 43 - i], outline=(255, 255, 255, a))
    save(af, "active_frame.tga")
    lv = Image.new("RGB", (5, 38), BLACK)
    d = ImageDraw.Draw(lv)
    for y in range(38):
        if y % 4 != 3:
            d.line([(0, y), (4, y)], fill=A.mix((255, 80, 40), (80, 255, 90), y / 37))
    save(lv, "iconlevel.bmp")
    lm = Image.new("RGB", (10, 96), KEY)
    d = ImageDraw.Draw(lm)
    for y in range(96):
        if y % 3 != 2:
            d.line([(1, y), (8, y)], fill=A.mix((255, 250, 120), (230, 80, 20), y / 95))
    d.rectangle([0, 0, 9, 95], outline=(20, 20, 20))
    save(lm, "levelmeter.bmp")
    lb = Image.new("RGB", (116, 26), KEY)
    d = ImageDraw.Draw(lb)
    for i in range(4):
        x = i * 29
        on = i < 2
        d.rounded_rectangle([x + 1, 1, x + 27, 24], 4, fill=(70, 80, 100) if on else (50, 50, 54),
                            outline=(12, 14, 18))
        c = (255, 230, 90) if on else (110, 110, 110)
        if i % 2 == 0:
            d.polygon([(x + 14, 5), (x + 23, 18), (x + 5, 18)], fill=c)
        else:
            d.polygon([(x + 14, 20), (x + 23, 7), (x + 5, 7)], fill=c)
    save(lb, "levelbutts.bmp")
    top = A.metal(250, 26, (50, 58, 78), seed=12)
    A.bevel(top, (0, 0, 250, 26), 2)
    d = ImageDraw.Draw(top)
    d.line([(12, 24), (238, 24)], fill=(80, 160, 220))
    save(top, "item_top.jpg")


def scroll_parts():
    img = Image.new("RGB", (40, 22), KEY)
    d = ImageDraw.Draw(img)
    d.polygon([(10, 2), (19, 19), (1, 19)], fill=(200, 210, 230), outline=(30, 40, 60))
    d.polygon([(10, 7), (15, 17), (5, 17)], fill=(120, 140, 170))
    d.polygon([(30, 1), (39, 20), (21, 20)], fill=(255, 250, 180), outline=(255, 255, 255))
    save(img, "arrows.bmp")
    knob = Image.new("RGB", (6, 14), BLACK)
    d = ImageDraw.Draw(knob)
    d.rectangle([0, 0, 5, 13], fill=(170, 190, 230))
    d.line([(0, 0), (0, 13)], fill=(255, 255, 255))
    save(knob, "shopslider.bmp")
    new = Image.new("RGBA", (24, 11), (0, 0, 0, 0))
    d = ImageDraw.Draw(new)
    d.rounded_rectangle([0, 0, 23, 10], 3, fill=(220, 30, 30, 230), outline=(255, 220, 200, 255))
    d.text((12, 5), "NEW", font=A.font(8), fill=(255, 255, 220, 255), anchor="mm")
    save(new, "new.tga")


def shop_keeper():
    rnd = random.Random(4)
    noise = Image.new("RGBA", (62, 80))
    noise.putdata([(v, v, v, 255) for v in (rnd.randint(0, 255) for _ in range(62 * 80))])
    save(noise, "tvnoise.tga")
    blank = A.vgradient(62, 80, (30, 40, 44), (10, 14, 16))
    d = ImageDraw.Draw(blank)
    for y in range(0, 80, 2):
        d.line([(0, y), (61, y)], fill=(20, 28, 30))
    A.text(d, (31, 34), "NO", 9, (120, 160, 150), anchor="mm", ow=0)
    A.text(d, (31, 46), "SIGNAL", 9, (120, 160, 150), anchor="mm", ow=0)
    save(blank, "noface.bmp")
    frame = Image.new("RGBA", (104, 106), (0, 0, 0, 0))
    plate = A.metal(104, 106, (60, 66, 80), seed=22).convert("RGBA")
    mask = Image.new("L", (104, 106), 255)
    md = ImageDraw.Draw(mask)
    md.rectangle([18, 12, 79, 91], fill=0)      # the face, from (22, 22) of the page offset
    md.rectangle([82, 30, 89, 62], fill=0)      # the three diodes
    frame.paste(plate, (0, 0), mask)
    d = ImageDraw.Draw(frame)
    d.rectangle([0, 0, 103, 105], outline=(10, 12, 16, 255))
    d.rectangle([17, 11, 80, 92], outline=(10, 12, 16, 255))
    d.rectangle([81, 29, 90, 63], outline=(10, 12, 16, 255))
    for cx, cy in ((6, 6), (97, 6), (6, 99), (97, 99)):
        A.rivet(d, cx, cy)
    for x in range(24, 76, 6):
        d.line([(x, 97), (x, 102)], fill=(20, 22, 28, 255))
    save(frame, "tvframe.tga")
    tv2 = A.metal(128, 100, (60, 66, 80), seed=23)
    A.bevel(tv2, (0, 0, 128, 100), 2)
    screen = A.vgradient(118, 88, (6, 26, 10), (2, 12, 4))
    sd = ImageDraw.Draw(screen)
    for y in range(0, 88, 2):
        sd.line([(0, y), (117, y)], fill=(4, 18, 6))
    tv2.paste(screen, (5, 6))
    A.sunken(tv2, (5, 6, 123, 94), 1)
    save(tv2, "tv2.bmp")
    di = Image.new("RGB", (8, 8), BLACK)
    d = ImageDraw.Draw(di)
    for r, v in ((4, 90), (3, 180), (2, 255)):
        d.ellipse([4 - r, 4 - r, 3 + r, 3 + r], fill=(v, v, v))
    save(di, "diode.bmp")
    tb = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(tb)
    d.ellipse([1, 1, 30, 30], fill=(150, 40, 30, 255), outline=(40, 0, 0, 255))
    d.ellipse([4, 3, 27, 20], fill=(200, 80, 60, 255))
    for r in (10, 6):
        d.ellipse([16 - r, 16 - r, 16 + r, 16 + r], outline=(255, 240, 200, 255), width=2)
    d.line([(16, 3), (16, 29)], fill=(255, 240, 200, 255))
    d.line([(3, 16), (29, 16)], fill=(255, 240, 200, 255))
    save(tb, "test_button.tga")


def keeper_face():
    """The hangar's shop keeper on his screen: cap, eye patch, stubble."""
    img = A.vgradient(62, 80, (40, 70, 60), (10, 24, 20))
    d = ImageDraw.Draw(img)
    d.pieslice([-6, 56, 68, 110], 180, 360, fill=(80, 70, 50), outline=(10, 10, 10))
    d.polygon([(24, 58), (31, 70), (38, 58)], fill=(200, 190, 160))
    d.rectangle([25, 48, 37, 60], fill=(170, 120, 90))
    d.ellipse([13, 16, 49, 56], fill=(200, 150, 115), outline=(60, 30, 20))
    d.chord([16, 38, 46, 58], 0, 180, fill=(120, 100, 90))          # stubble
    d.arc([24, 44, 38, 52], 20, 160, fill=(80, 30, 20), width=2)     # grin
    d.chord([11, 8, 51, 34], 180, 360, fill=(50, 80, 140), outline=(10, 20, 40))  # cap
    d.rectangle([8, 20, 40, 25], fill=(40, 60, 110))                 # its peak
    d.ellipse([36, 30, 44, 37], fill=(255, 255, 255))
    d.point((40, 33), fill=(30, 60, 30))
    d.ellipse([18, 29, 28, 38], fill=(20, 20, 20))                   # eye patch
    d.line([(12, 26), (50, 40)], fill=(20, 20, 20), width=2)
    d.line([(31, 36), (30, 44)], fill=(130, 80, 60))
    px = img.load()
    for y in range(0, 80, 3):
        for x in range(62):
            px[x, y] = tuple(v * 3 // 4 for v in px[x, y])
    img = Image.blend(img, A.vgradient(62, 80, (60, 110, 90), (20, 40, 30)), 0.15)
    save(img, "shopface_0.bmp")


def weapon_units():
    p = Image.new("RGB", (12, 16), KEY)
    d = ImageDraw.Draw(p)
    d.polygon([(7, 0), (1, 9), (5, 9), (3, 15), (11, 5), (7, 5), (9, 0)], fill=(255, 220, 60), outline=(120, 60, 0))
    save(p, "power.bmp")
    fl = Image.new("RGB", (16, 16), BLACK)
    d = ImageDraw.Draw(fl)
    for r in range(8, 0, -1):
        v = int(200 * (1 - r / 8) ** 1.5)
        d.ellipse([8 - r, 8 - r, 7 + r, 7 + r], fill=(v, v, v))
    save(fl, "power_flare.bmp")
    heat = Image.new("RGB", (15 * 16, 22), BLACK)
    for i in range(15):
        fr = Image.new("RGB", (16, 22), BLACK)
        fd = ImageDraw.Draw(fr)
        rnd = random.Random(i)
        for k in range(6, 0, -1):
            t = k / 6
            sway = math.sin(i * 0.9 + k) * 2
            top = 2 + rnd.uniform(0, 4) + (1 - t) * 6
            c = A.mix((255, 250, 200), (220, 50, 0), t)
            fd.polygon([(8 + sway, top), (8 + 6 * t, 21), (8 - 6 * t, 21)], fill=c)
        heat.paste(fr.filter(ImageFilter.GaussianBlur(0.7)), (i * 16, 0))
    save(heat, "heat.bmp")
    sp = Image.new("RGB", (18, 10), BLACK)
    d = ImageDraw.Draw(sp)
    for x, v in ((0, 120), (6, 190), (12, 255)):
        d.polygon([(x, 0), (x + 3, 0), (x + 6, 5), (x + 3, 9), (x, 9), (x + 3, 5)], fill=(v // 3, v, 255))
    save(sp, "speed.bmp")


def medals():
    # 144 cells, 3 to a row: the profile draws medal m as cell m, the
    # statistics screen as cell 120 + m; the cells between are never drawn
    # and stay transparent.
    img = Image.new("RGB", (72, 384), KEY)
    d = ImageDraw.Draw(img)
    # each medal's ribbon (its kind) and disc (its metal), as the icons show them
    for cell in list(range(24)) + list(range(120, 144)):
        m = cell % 120
        x, y = (cell % 3) * 24, (cell // 3) * 8
        kind, tier = A.MEDALS[m]
        r, stripe = A.MEDAL_RIBBONS[kind]
        d.rectangle([x + 1, y + 1, x + 16, y + 6], fill=r, outline=(20, 10, 10))
        d.line([(x + 6, y + 1), (x + 6, y + 6)], fill=stripe)
        d.line([(x + 10, y + 1), (x + 10, y + 6)], fill=stripe)
        mc = A.MEDAL_METALS[tier]
        d.ellipse([x + 16, y, x + 23, y + 7], fill=mc, outline=A.mix(mc, BLACK, 0.6))
        d.point((x + 18, y + 2), fill=(255, 255, 240))
    save(img, "medals.bmp")


def widgets():
    cb = Image.new("RGB", (40, 20), KEY)
    d = ImageDraw.Draw(cb)
    for i in range(2):
        x = i * 20
        d.rounded_rectangle([x + 1, 1, x + 18, 18], 3, fill=(20, 26, 40), outline=(140, 160, 200))
        d.rectangle([x + 3, 3, x + 16, 5], fill=(40, 50, 70))
        if i:
            d.line([(x + 5, 10), (x + 9, 14), (x + 15, 5)], fill=(120, 255, 120), width=3)
    save(cb, "checkbox.bmp")
    track = Image.new("RGB", (156, 16), KEY)
    d = ImageDraw.Draw(track)
    d.rounded_rectangle([0, 5, 155, 10], 2, fill=(16, 20, 30), outline=(100, 120, 160))
    for k in range(11):
        x = 9 + k * 139 // 10
        d.line([(x, 12), (x, 15)], fill=(100, 120, 160))
    save(track, "sliderbgr.bmp")
    knob = Image.new("RGB", (12, 16), KEY)
    d = ImageDraw.Draw(knob)
    d.rounded_rectangle([0, 0, 11, 15], 3, fill=(200, 205, 215), outline=(40, 44, 52))
    d.line([(2, 2), (9, 2)], fill=(255, 255, 255))
    for y in (6, 9):
        d.line([(3, y), (8, y)], fill=(90, 96, 110))
    save(knob, "slider.bmp")
    save(face_picker(), "face_busta.tga")
    fa = Image.new("RGBA", (46, 21), (0, 0, 0, 0))
    d = ImageDraw.Draw(fa)
    d.polygon([(20, 1), (20, 19), (3, 10)], fill=(255, 220, 90, 255), outline=(80, 40, 0, 255))
    d.polygon([(26, 1), (26, 19), (43, 10)], fill=(255, 220, 90, 255), outline=(80, 40, 0, 255))
    save(fa, "face_arrows.tga")


def face_picker():
    """The face picker's frame between the arrows: the arrows change the face
    on the pilot's card above, so the frame shows no face of its own but a
    card with a blank portrait and an arrow pointing up to the card."""
    w, h = 50, 56
    big = 4
    img = Image.new("RGBA", (w * big, h * big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def B(*v):
        return [c * big for c in v]

    d.rounded_rectangle(B(1, 1, 48, 54), 6 * big, fill=(24, 34, 54, 255), outline=(10, 12, 18, 255),
                        width=big)
    d.rounded_rectangle(B(3, 3, 46, 52), 5 * big, outline=(170, 190, 220, 255), width=big)
    # the arrow up to the card
    d.polygon(B(25, 7, 33, 16, 28, 16, 28, 22, 22, 22, 22, 16, 17, 16), fill=(255, 220, 90, 255),
              outline=(80, 40, 0, 255))
    # the card: a blank portrait beside three lines
    d.rounded_rectangle(B(8, 26, 41, 47), 2 * big, fill=(210, 214, 200, 255), outline=(40, 44, 52, 255),
                        width=big)
    d.rectangle(B(11, 29, 21, 44), fill=(120, 130, 150, 255), outline=(60, 66, 80, 255), width=big // 2)
    d.ellipse(B(13, 31, 19, 37), fill=(170, 178, 194, 255))
    d.pieslice(B(12, 37, 20, 47), 180, 360, fill=(170, 178, 194, 255))
    for y in (32, 37, 42):
        d.line(B(24, y, 38, y), fill=(90, 96, 110, 255), width=big)
    img = img.resize((w, h), Image.LANCZOS)
    return img


def hero_faces():
    """35 pilots: skin, hair, helmet and visor vary from face to face."""
    fw, fh = 47, 73
    img = Image.new("RGB", (fw * 7, fh * 5))
    rnd = random.Random(35)
    skins = [(240, 200, 170), (220, 170, 130), (180, 130, 95), (130, 90, 60), (250, 215, 190)]
    hairs = [(40, 30, 20), (120, 70, 30), (220, 190, 100), (20, 20, 20), (150, 40, 20), (200, 200, 200)]
    suits = [(60, 80, 120), (90, 60, 40), (50, 90, 60), (110, 40, 40), (80, 80, 90)]
    for i in range(35):
        x0, y0 = (i % 7) * fw, (i // 7) * fh
        face = A.vgradient(fw, fh, (40, 60, 90), (12, 16, 28))
        d = ImageDraw.Draw(face)
        skin, hair, suit = skins[i % 5], hairs[(i * 3) % 6], suits[(i * 2) % 5]
        # shoulders and suit collar
        d.pieslice([-4, 50, 50, 100], 180, 360, fill=suit, outline=(10, 10, 14))
        d.polygon([(17, 52), (23, 62), (29, 52)], fill=A.mix(suit, (255, 255, 255), 0.3))
        # neck and head
        d.rectangle([19, 44, 27, 54], fill=A.mix(skin, BLACK, 0.2))
        hw = 14 + rnd.randint(-1, 2)
        d.ellipse([23 - hw // 1.4, 16, 23 + hw // 1.4, 50], fill=skin, outline=A.mix(skin, BLACK, 0.5))
        # hair or helmet (its visor up, the eyes under it)
        if i % 4 == 3:
            d.chord([9, 8, 37, 36], 180, 360, fill=(200, 200, 210), outline=(30, 30, 40))
            d.rectangle([11, 21, 35, 24], fill=(60, 160, 220), outline=(20, 50, 80))
            d.ellipse([16, 30, 20, 33], fill=(255, 255, 255))
            d.ellipse([26, 30, 30, 33], fill=(255, 255, 255))
            eye = rnd.choice([(40, 80, 140), (60, 40, 20), (40, 110, 60)])
            d.point((18, 31), fill=eye)
            d.point((28, 31), fill=eye)
        else:
            style = i % 3
            if style == 0:
                d.chord([11, 12, 35, 34], 180, 360, fill=hair)
            elif style == 1:
                d.chord([10, 11, 36, 36], 170, 370, fill=hair)
                d.rectangle([11, 22, 14, 40], fill=hair)
                d.rectangle([32, 22, 35, 40], fill=hair)
            else:
                d.chord([12, 14, 34, 30], 180, 360, fill=hair)
            # eyes, brows, mouth
            d.ellipse([16, 30, 20, 33], fill=(255, 255, 255))
            d.ellipse([26, 30, 30, 33], fill=(255, 255, 255))
            eye = rnd.choice([(40, 80, 140), (60, 40, 20), (40, 110, 60)])
            d.point((18, 31), fill=eye)
            d.point((28, 31), fill=eye)
            d.line([(15, 28), (21, 27)], fill=A.mix(hair, BLACK, 0.3), width=1)
            d.line([(25, 27), (31, 28)], fill=A.mix(hair, BLACK, 0.3), width=1)
        d.line([(23, 33), (22, 38)], fill=A.mix(skin, BLACK, 0.35))
        d.arc([18, 37, 28, 44], 20, 160, fill=(140, 60, 50))
        if i % 5 == 2:
            d.line([(14, 36), (17, 42)], fill=(160, 80, 70))  # a scar
        if i % 6 == 4:
            d.chord([16, 38, 30, 50], 0, 180, fill=A.mix(hair, skin, 0.3))  # a beard
        d.rectangle([0, 0, fw - 1, fh - 1], outline=(90, 110, 140))
        img.paste(face, (x0, y0))
    save(img, "hero_faces.jpg")


# ---------------------------------------------------------------- icons

def icon_base(seed, tint=(40, 50, 70)):
    img = A.vgradient(40, 40, A.mix(tint, (255, 255, 255), 0.15), A.mix(tint, BLACK, 0.5))
    A.bevel(img, (0, 0, 40, 40), 2, strength=0.4)
    return img


def pips(d, level, count=5, colour=(255, 220, 80)):
    for k in range(count):
        c = colour if k <= level else (50, 50, 60)
        d.rectangle([4 + k * 4, 34, 6 + k * 4, 36], fill=c)


def draw_weapon(d, kind, level):
    hot = A.mix((200, 200, 210), (255, 200, 80), level / 4)
    if kind == 0:      # spread gun: barrels fanning out
        for k in range(-1 - level // 2, 2 + level // 2):
            d.line([(10, 20), (32, 20 + k * 4)], fill=hot, width=2)
        d.rectangle([5, 15, 14, 25], fill=(90, 100, 120), outline=(10, 10, 14))
    elif kind == 1:    # laser emitter with a beam
        d.rectangle([5, 16, 20, 24], fill=(80, 90, 110), outline=(10, 10, 14))
        d.rectangle([20, 18, 24, 22], fill=(120, 130, 150))
        d.line([(24, 20), (37, 20)], fill=(255, 80 + 40 * level, 60), width=2 + level // 2)
        d.line([(24, 20), (37, 20)], fill=(255, 240, 220), width=1)
    elif kind == 2:    # tail gun: barrel pointing back
        d.rectangle([18, 15, 34, 25], fill=(90, 100, 120), outline=(10, 10, 14))
        d.line([(4, 20), (18, 20)], fill=hot, width=3)
        d.polygon([(30, 15), (34, 10), (36, 15)], fill=(150, 160, 180))
    elif kind == 3:    # bombs
        for k in range(1 + level // 2):
            x = 10 + k * 8
            d.ellipse([x, 12 + k * 3, x + 12, 24 + k * 3], fill=(70, 80, 60), outline=(10, 10, 10))
            d.polygon([(x + 2, 12 + k * 3), (x - 2, 8 + k * 3), (x + 5, 12 + k * 3)], fill=(160, 160, 150))
    else:              # missile with a flame
        d.polygon([(8, 17), (30, 17), (36, 20), (30, 23), (8, 23)], fill=(210, 210, 220), outline=(20, 20, 30))
        d.polygon([(8, 17), (12, 11), (14, 17)], fill=(200, 50, 40))
        d.polygon([(8, 23), (12, 29), (14, 23)], fill=(200, 50, 40))
        d.polygon([(8, 18), (2 - level, 20), (8, 22)], fill=(255, 180, 40))


DEVICE_DRAW = {}


def device(n):
    def reg(f):
        DEVICE_DRAW[n] = f
        return f
    return reg


def draw_device(d, n, level):
    c = A.mix((150, 200, 255), (255, 230, 120), level / 4)
    if n == 0:      # frame: a pilot badge
        d.ellipse([12, 6, 28, 22], fill=(230, 200, 170), outline=(20, 10, 0))
        d.pieslice([6, 20, 34, 44], 180, 360, fill=(70, 90, 130))
    elif n == 1:    # hull plates
        for k in range(3):
            d.rectangle([6 + k * 4, 6 + k * 7, 34 - k * 4, 12 + k * 7], fill=c, outline=(20, 20, 30))
    elif n == 2:    # heat sink fins
        for k in range(6):
            d.rectangle([7 + k * 5, 8, 9 + k * 5, 30], fill=(120, 190, 255), outline=(10, 30, 60))
        d.rectangle([6, 26, 35, 31], fill=(90, 100, 120))
    elif n == 3:    # engine nozzle and flame
        d.polygon([(6, 12), (20, 14), (20, 26), (6, 28)], fill=(120, 130, 150), outline=(10, 10, 14))
        d.polygon([(20, 15), (36, 20), (20, 25)], fill=(255, 160, 40))
    elif n == 4:    # wings
        d.polygon([(6, 22), (34, 10), (30, 22), (34, 30)], fill=c, outline=(10, 10, 20))
    elif n == 5:    # shield bubble
        d.ellipse([5, 5, 35, 33], outline=(90, 200, 255), width=2)
        d.ellipse([10, 10, 30, 28], outline=(160, 230, 255))
    elif n == 6:    # nano repair: a wrench
        d.line([(10, 30), (28, 10)], fill=(200, 210, 220), width=4)
        d.ellipse([24, 5, 34, 15], outline=(200, 210, 220), width=3)
    elif n == 7:    # maul: spiked ram
        d.polygon([(6, 14), (26, 14), (36, 20), (26, 26), (6, 26)], fill=(150, 150, 160), outline=(20, 20, 20))
        for k in range(3):
            d.polygon([(12 + k * 6, 14), (15 + k * 6, 8), (18 + k * 6, 14)], fill=(220, 220, 230))
    elif n == 8:    # magneto
        d.arc([8, 6, 32, 30], 180, 360, fill=(220, 40, 40), width=5)
        d.rectangle([8, 18, 13, 30], fill=(220, 40, 40))
        d.rectangle([27, 18, 32, 30], fill=(220, 40, 40))
        d.rectangle([8, 26, 13, 30], fill=(230, 230, 230))
        d.rectangle([27, 26, 32, 30], fill=(230, 230, 230))
    elif n == 9:    # spare bay: crate
        d.rectangle([8, 10, 32, 30], fill=(150, 110, 60), outline=(40, 20, 0))
        d.line([(8, 10), (32, 30)], fill=(90, 60, 20))
        d.line([(32, 10), (8, 30)], fill=(90, 60, 20))
    elif n == 10:   # ejection seat
        d.rectangle([14, 8, 24, 30], fill=(90, 90, 100), outline=(10, 10, 14))
        d.rectangle([14, 22, 32, 28], fill=(90, 90, 100), outline=(10, 10, 14))
        d.polygon([(16, 30), (19, 38), (22, 30)], fill=(255, 170, 40))
    elif n == 11:   # weapon sets: stacked cards
        for k in range(3):
            d.rectangle([6 + k * 5, 6 + k * 5, 26 + k * 5, 22 + k * 5], fill=(60, 80, 120), outline=c)
        d.text((26, 24), "%i" % min(5, level + 2), font=A.font(9), fill=(255, 255, 200), anchor="mm")
    elif n == 12:   # fire angle: a fan of arrows
        for a in (-30, 0, 30):
            r = math.radians(a)
            d.line([(8, 20), (8 + 26 * math.cos(r), 20 + 26 * math.sin(r))], fill=c, width=2)
    elif n == 13:   # remote control: antenna
        d.line([(20, 30), (20, 10)], fill=(200, 200, 210), width=2)
        for r in (6, 11):
            d.arc([20 - r, 10 - r, 20 + r, 10 + r], 200, 340, fill=(120, 255, 120))
        d.rectangle([13, 28, 27, 33], fill=(90, 90, 100))
    elif n == 14:   # boss detector: skull on a bar
        d.rectangle([6, 26, 34, 30], fill=(255, 80, 40))
        d.ellipse([13, 6, 27, 20], fill=(230, 220, 200))
        d.rectangle([16, 18, 24, 24], fill=(230, 220, 200))
        d.ellipse([15, 10, 19, 14], fill=(20, 0, 0))
        d.ellipse([21, 10, 25, 14], fill=(20, 0, 0))
    elif n == 15:   # mission meter: a flag on a track
        d.line([(6, 28), (34, 28)], fill=(200, 200, 210), width=2)
        d.line([(26, 28), (26, 8)], fill=(200, 200, 210), width=2)
        d.polygon([(26, 8), (36, 12), (26, 16)], fill=(80, 220, 90))
    elif n == 16:   # slow time: hourglass
        d.polygon([(10, 6), (30, 6), (20, 20), (30, 32), (10, 32), (20, 20)], fill=(230, 200, 120),
                  outline=(60, 40, 10))
    elif n == 17:   # HUD display: a screen with a graph
        d.rectangle([6, 8, 34, 28], fill=(10, 30, 20), outline=(120, 200, 255))
        d.line([(9, 24), (15, 18), (21, 22), (31, 12)], fill=(80, 255, 120), width=2)
    elif n == 18:   # bounty hunter: cross-hair
        d.ellipse([8, 6, 32, 30], outline=(255, 120, 40), width=2)
        d.line([(20, 3), (20, 33)], fill=(255, 120, 40))
        d.line([(5, 18), (35, 18)], fill=(255, 120, 40))
    elif n == 19:   # decoder: a small keypad
        for r in range(3):
            for k in range(3):
                d.rectangle([9 + k * 8, 6 + r * 8, 14 + k * 8, 11 + r * 8], fill=(150, 200, 140), outline=(20, 40, 20))
    else:           # paint: a spray can
        d.rectangle([14, 12, 26, 32], fill=[(200, 40, 40), (40, 120, 220), (40, 170, 60), (230, 190, 40),
                                             (160, 70, 190)][level % 5], outline=(10, 10, 10))
        d.rectangle([17, 7, 23, 12], fill=(200, 200, 200))
        for k in range(4):
            d.point((28 + k, 6 + k), fill=(255, 255, 255))


# The save and load lists' slot icon (the second sheet's frame 86, which no
# device level uses): a cartridge whose dark label takes the slot's key, printed
# on the icon's middle.
SAVE_SLOT_ICON = 86


def save_slot_icon(d):
    d.rounded_rectangle([6, 4, 33, 36], 3, fill=(70, 80, 100), outline=(170, 180, 200))
    d.rectangle([11, 4, 28, 9], fill=(40, 46, 60))
    d.rounded_rectangle([10, 14, 29, 33], 2, fill=(12, 14, 20), outline=(110, 120, 140))


def empty_icon(d):
    d.rectangle([10, 10, 29, 29], outline=(70, 80, 100))
    d.line([(10, 10), (29, 29)], fill=(70, 80, 100))


def icon_sheet(index):
    img = Image.new("RGB", (480, 480))
    for frame in range(144):
        x, y = (frame % 12) * 40, (frame // 12) * 40
        cell = icon_base(frame)
        d = ImageDraw.Draw(cell)
        if index == 0:
            kind, level = frame // 10, frame % 10
            if kind < 5 and level < 5:
                draw_weapon(d, kind, level)
                pips(d, level)
            else:
                empty_icon(d)
        elif index == 1:
            n, level = frame // 5, frame % 5
            if frame == SAVE_SLOT_ICON:
                save_slot_icon(d)
            elif n <= 20:
                cell = icon_base(frame, (50, 60, 56))
                d = ImageDraw.Draw(cell)
                draw_device(d, n, level)
                if n not in (0, 7, 8, 9, 10, 14, 15, 16, 17, 18, 19):
                    pips(d, level)
            else:
                empty_icon(d)
        else:
            cell = icon_base(frame, (64, 50, 40))
            d = ImageDraw.Draw(cell)
            if frame in (0, 1):          # the two ships
                sd = ImageDraw.Draw(cell)
                A.ship(sd, 21, 21, 0.28, hull=[(150, 170, 200), (200, 80, 60)][frame],
                       trim=[(240, 200, 60), (240, 240, 235)][frame])
            elif frame == 10:            # a drone's black box
                A.black_box(d)
            elif frame == 11:            # stolen gold
                d.polygon([(6, 28), (12, 16), (30, 16), (34, 28)], fill=(230, 180, 40), outline=(90, 60, 0))
                d.polygon([(12, 16), (16, 12), (28, 12), (30, 16)], fill=(255, 230, 120))
            elif 20 <= frame < 23:       # save, load, new game
                d.rectangle([9, 8, 31, 32], fill=(60, 70, 100), outline=(200, 210, 230))
                d.rectangle([13, 8, 27, 16], fill=(200, 210, 230))
                d.text((20, 25), "SLN"[frame - 20], font=A.font(10), fill=(255, 255, 200), anchor="mm")
            elif 120 <= frame < 144:     # medals
                A.medal(d, frame - 120)
            else:
                empty_icon(d)
        img.paste(cell, (x, y))
    save(img, "icon_%i.jpg" % index)


# ---------------------------------------------------------------- ATARIX

def atarix():
    w, h = 204, 166
    img = A.vgradient(w, h, (70, 78, 70), (34, 38, 34))
    img = A.add_noise(img, 14, 3)
    A.bevel(img, (0, 0, w, h), 3)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=(8, 10, 8))
    # the screen: texts from x 78, the well from (73, 12), 63 x 140
    scr = A.vgradient(136, 150, (168, 190, 130), (130, 152, 96))
    sd = ImageDraw.Draw(scr)
    for y in range(0, 150, 3):
        sd.line([(0, y), (135, y)], fill=(150, 172, 112))
    img.paste(scr, (66, 8))
    A.sunken(img, (64, 6, 204, 160), 2)
    d.rectangle([72, 11, 136, 152], outline=(140, 162, 104))
    # badge and speaker
    A.text(d, (34, 14), "ATARIX", 11, (220, 230, 200), anchor="mm", ow=1)
    d.text((34, 26), "crack terminal", font=A.font(6, bold=False), fill=(170, 180, 160), anchor="mm")
    for k in range(5):
        d.line([(10, 38 + k * 5), (58, 38 + k * 5)], fill=(20, 24, 20), width=2)
    d.ellipse([50, 64, 56, 70], fill=(200, 30, 20), outline=(40, 0, 0))
    # the crack lamp on the bezel, under the flare of a running manual crack
    d.ellipse([170, 0, 178, 5], fill=(110, 22, 16), outline=(36, 4, 4))
    # the keypad: 4 rows of 3 keys of 17 x 17 at (7 + 18c, 79 + 18r)
    labels = [["7", "8", "9"], ["4", "5", "6"], ["1", "2", "3"], ["0", "<", "OK"]]
    f = A.font(9)
    for r in range(4):
        for c in range(3):
            x, y = 7 + 18 * c, 79 + 18 * r
            key = A.vgradient(17, 17, (200, 204, 196), (140, 146, 136))
            img.paste(key, (x, y))
            A.bevel(img, (x, y, x + 17, y + 17), 2)
            d.rectangle([x, y, x + 16, y + 16], outline=(20, 24, 20))
            d.text((x + 8, y + 8), labels[r][c], font=f if len(labels[r][c]) == 1 else A.font(7),
                   fill=(20, 30, 20), anchor="mm")
    save(img, "atarix/atarix.bmp")
    br = Image.new("RGB", (7, 7), (20, 34, 18))
    d = ImageDraw.Draw(br)
    d.rectangle([1, 1, 5, 5], fill=(40, 60, 34))
    d.line([(1, 1), (5, 1)], fill=(70, 96, 60))
    save(br, "atarix/tetris_brick.bmp")


def main():
    menubgr()
    gui_sheet()
    tabs()
    logo_top()
    cargo_bay()
    cargo_arrows()
    remove_button()
    weapon_sets()
    frames_and_gauges()
    scroll_parts()
    shop_keeper()
    keeper_face()
    weapon_units()
    medals()
    widgets()
    hero_faces()
    for i in range(3):
        icon_sheet(i)
    atarix()


if __name__ == "__main__":
    main()
