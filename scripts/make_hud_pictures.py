#!/usr/bin/python3
"""Draws the HUD's 21 pictures under data/hud, in the sizes the HUD places them.

The instruments sit at the bottom left (base y = screen height - 52):
  clocks.bmp             2 frames of 48 x 48 (0 hull, 1 heat); drawn additively
                         at (4, y) and (53, y); the needles turn about the
                         dial centre (24, 24); the scale runs clockwise over the
                         top from lower left (empty) to lower right (full)
  arrow.tga              21 x 10 needle pointing left, turning about (19, 5)
  shine.bmp              28 x 16 glass highlight at (10, 10) of a clock
  warning_wave.bmp       128 x 128 ring, scaled about its centre, tinted red
  angle_circle.bmp       56 x 56 ring round the heat clock
  angle_arrow.tga        12 x 9 marker, turned about the hot spot (-25, 4)
  switchbgr.bmp          18 x 20 bezel of the weapon-set number
  switchnumbers.bmp      5 frames of 10 x 12: the digits 1 to 5 on the bezel's blue
  bomb_meter.bmp         24 x 50 case; bar slot at (2, 15), bomb slot at (7, 3)
  bomb_meter_bar.bmp     20 x 32 fill, shown from the bottom up
  bomb_meter_bomb.bmp    10 x 11 bomb
  hud_diode.tga          2 frames of 8 x 6 (0 hull, 1 heat)
  diodeflare.bmp         32 x 32 glow over a diode
  cheaticons.bmp         16 x 16 shield mark of the immortal cheat
  remconlock.bmp         2 frames of 16 x 16 brackets (top left, bottom right)
  remconmeter.bmp        64 x 5 take-over meter
  bossdetector.bmp       64 x 6 boss hit-point fill
  bossdetectorframe.bmp  66 x 8 frame round it
  pirate_bgr.bmp         4 frames of 64 x 64, pulsing target
  pirate_line.bmp        64 x 64 sweep line, turned about its centre
  pirate_circle.bmp      64 x 64 dashed ring, turned about its centre
Additive pictures are drawn on black; the others use the colour key magenta
(BMP) or an alpha channel (TGA).

Run from anywhere: /usr/bin/python3 scripts/make_hud_pictures.py
"""
import math

from PIL import Image, ImageDraw, ImageFilter

import art_common as A

KEY = A.KEY
BLACK = (0, 0, 0)


def save(img, name):
    if name.endswith(".tga"):
        A.save_tga(img, "hud", name)
    else:
        A.save_bmp(img, "hud", name)


def polar(cx, cy, r, deg):
    """Point at deg degrees: 0 points left, positive turns over the top."""
    a = math.radians(deg)
    return (cx - r * math.cos(a), cy - r * math.sin(a))


def dial(d, ox, hot_end):
    """A glowing dial face 48 x 48 at x offset ox. The scale spans 305 degrees,
    from lower left (-57) over the top to lower right (248)."""
    cx, cy = ox + 24, 24
    d.ellipse([ox + 1, 1, ox + 46, 46], outline=(70, 110, 150), width=2)
    d.ellipse([ox + 4, 4, ox + 43, 43], outline=(30, 50, 70))
    for k in range(0, 11):
        deg = -57 + 30.5 * k
        t = k / 10
        if hot_end == "low":
            c = A.mix((255, 60, 40), (80, 255, 120), min(1, t * 2.5))
        else:
            c = A.mix((80, 200, 255), (255, 60, 40), max(0, (t - 0.6) * 2.5))
        r0 = 15 if k % 5 == 0 else 17
        d.line([polar(cx, cy, r0, deg), polar(cx, cy, 20, deg)], fill=c, width=2 if k % 5 == 0 else 1)
    # the red zone: the first 60 degrees of the hull scale, the last 60 of the
    # heat scale (arc angles run clockwise from the right: the scale starts
    # at 123 and ends at 68)
    if hot_end == "low":
        d.arc([ox + 6, 6, ox + 41, 41], 123, 183, fill=(200, 40, 30), width=2)
    else:
        d.arc([ox + 6, 6, ox + 41, 41], 8, 68, fill=(220, 60, 20), width=2)
    d.ellipse([cx - 3, cy - 3, cx + 3, cy + 3], fill=(90, 100, 110))


def clocks():
    img = Image.new("RGB", (96, 48), BLACK)
    d = ImageDraw.Draw(img)
    dial(d, 0, "low")
    dial(d, 48, "high")
    # hull and heat symbols in the lower gap of each dial
    d.polygon([(20, 34), (28, 34), (30, 40), (18, 40)], outline=(120, 200, 255))
    d.polygon([(72, 41), (69, 38), (71, 35), (72, 31), (74, 34), (76, 33), (77, 38), (75, 41)], fill=(255, 130, 40))
    d.polygon([(72, 41), (71, 38), (73, 36), (74, 38), (74, 41)], fill=(255, 230, 120))
    save(img, "clocks.bmp")


def needle():
    img = Image.new("RGBA", (21, 10), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(0, 5), (17, 2), (20, 5), (17, 8)], fill=(255, 90, 40, 255), outline=(60, 10, 0, 255))
    d.line([(2, 5), (17, 4)], fill=(255, 220, 160, 255))
    d.ellipse([15, 3, 20, 8], fill=(200, 200, 210, 255), outline=(40, 40, 50, 255))
    save(img, "arrow.tga")


def shine():
    img = Image.new("RGB", (28, 16), BLACK)
    d = ImageDraw.Draw(img)
    for i in range(8, 0, -1):
        v = int(90 * (1 - i / 8) ** 0.5)
        d.ellipse([14 - 1.6 * i, 6 - i * 0.7, 14 + 1.6 * i, 6 + i * 0.7], fill=(v, v, v))
    save(img.filter(ImageFilter.GaussianBlur(1)), "shine.bmp")


def wave():
    img = Image.new("RGB", (128, 128), BLACK)
    d = ImageDraw.Draw(img)
    for r, v in ((60, 90), (58, 200), (56, 255), (54, 200), (52, 90), (48, 40)):
        d.ellipse([64 - r, 64 - r, 64 + r, 64 + r], outline=(v, v, v), width=2)
    save(img.filter(ImageFilter.GaussianBlur(1.2)), "warning_wave.bmp")


def angle_circle():
    img = Image.new("RGB", (56, 56), BLACK)
    d = ImageDraw.Draw(img)
    d.ellipse([1, 1, 54, 54], outline=(40, 120, 80), width=1)
    for k in range(-6, 7):
        deg = k * 15
        a = math.radians(deg)
        p0 = (28 + 22 * math.cos(a), 28 + 22 * math.sin(a))
        p1 = (28 + 27 * math.cos(a), 28 + 27 * math.sin(a))
        d.line([p0, p1], fill=(80, 255, 140) if k == 0 else (50, 170, 100), width=2 if k == 0 else 1)
    save(img, "angle_circle.bmp")


def angle_arrow():
    img = Image.new("RGBA", (12, 9), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(0, 1), (11, 4), (0, 7), (3, 4)], fill=(120, 255, 150, 255), outline=(10, 60, 20, 255))
    save(img, "angle_arrow.tga")


def switch_bgr():
    img = Image.new("RGB", (18, 20), BLACK)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 17, 19], 4, outline=(80, 140, 200), width=1)
    d.rounded_rectangle([2, 2, 15, 17], 3, fill=(16, 30, 50), outline=(40, 70, 110))
    save(img, "switchbgr.bmp")


def switch_numbers():
    img = Image.new("RGB", (50, 12), (16, 30, 50))
    d = ImageDraw.Draw(img)
    f = A.font(11)
    for i in range(5):
        d.text((i * 10 + 5, 6), str(i + 1), font=f, fill=(255, 230, 90), anchor="mm",
               stroke_width=1, stroke_fill=(60, 30, 0))
    save(img, "switchnumbers.bmp")


def bomb_meter():
    img = Image.new("RGB", (24, 50), BLACK)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 23, 49], 4, outline=(90, 130, 170))
    d.rectangle([1, 14, 22, 48], outline=(50, 80, 110))
    d.rectangle([6, 2, 18, 14], outline=(50, 80, 110))
    for y in range(18, 48, 6):
        d.line([(1, y), (3, y)], fill=(70, 110, 150))
    save(img, "bomb_meter.bmp")
    bar = Image.new("RGB", (20, 32), BLACK)
    bd = ImageDraw.Draw(bar)
    for y in range(32):
        c = A.mix((255, 230, 90), (200, 50, 0), y / 31)
        bd.line([(1, y), (18, y)], fill=c)
        if y % 4 == 3:
            bd.line([(1, y), (18, y)], fill=A.mix(c, BLACK, 0.6))
    save(bar, "bomb_meter_bar.bmp")
    bomb = Image.new("RGB", (10, 11), BLACK)
    bd = ImageDraw.Draw(bomb)
    bd.ellipse([1, 3, 9, 10], fill=(200, 120, 40), outline=(255, 200, 90))
    bd.line([(5, 3), (7, 0)], fill=(255, 240, 160))
    bd.point((3, 5), fill=(255, 255, 220))
    save(bomb, "bomb_meter_bomb.bmp")


def diode():
    img = Image.new("RGBA", (16, 6), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for i, c in enumerate(((220, 40, 30), (240, 150, 30))):
        x = i * 8
        d.rounded_rectangle([x, 0, x + 7, 5], 2, fill=c + (255,), outline=(40, 10, 0, 255))
        d.point((x + 2, 1), fill=(255, 240, 220, 255))
    save(img, "hud_diode.tga")
    flare = Image.new("RGB", (32, 32), BLACK)
    fd = ImageDraw.Draw(flare)
    for i in range(16, 0, -1):
        v = int(255 * (1 - i / 16) ** 1.6)
        fd.ellipse([16 - i, 16 - i, 16 + i, 16 + i], fill=(v, v, v))
    save(flare, "diodeflare.bmp")


def cheat_icon():
    img = Image.new("RGB", (16, 16), KEY)
    d = ImageDraw.Draw(img)
    d.polygon([(8, 0), (15, 3), (14, 10), (8, 15), (2, 10), (1, 3)], fill=(230, 190, 40), outline=(80, 40, 0))
    d.polygon([(8, 2), (13, 4), (12, 9), (8, 13)], fill=(255, 240, 150))
    d.line([(5, 7), (7, 10), (11, 4)], fill=(120, 20, 0), width=2)
    save(img, "cheaticons.bmp")


def remcon():
    img = Image.new("RGB", (32, 16), KEY)
    d = ImageDraw.Draw(img)
    c, dark = (120, 255, 120), (20, 80, 20)
    d.line([(1, 1), (12, 1)], fill=c, width=2)
    d.line([(1, 1), (1, 12)], fill=c, width=2)
    d.line([(3, 4), (8, 4)], fill=dark)
    d.line([(30, 14), (19, 14)], fill=c, width=2)
    d.line([(30, 14), (30, 3)], fill=c, width=2)
    d.line([(28, 11), (23, 11)], fill=dark)
    save(img, "remconlock.bmp")
    meter = Image.new("RGB", (64, 5), KEY)
    md = ImageDraw.Draw(meter)
    for x in range(64):
        md.line([(x, 0), (x, 4)], fill=A.mix((255, 255, 80), (60, 220, 60), x / 63))
    md.line([(0, 0), (63, 0)], fill=(230, 255, 200))
    save(meter, "remconmeter.bmp")


def boss():
    bar = Image.new("RGB", (64, 6), BLACK)
    d = ImageDraw.Draw(bar)
    for x in range(64):
        d.line([(x, 0), (x, 5)], fill=A.mix((255, 40, 20), (255, 220, 60), x / 63))
    d.line([(0, 1), (63, 1)], fill=(255, 240, 200))
    save(bar, "bossdetector.bmp")
    frame = Image.new("RGB", (66, 8), KEY)
    fd = ImageDraw.Draw(frame)
    fd.rectangle([0, 0, 65, 7], outline=(200, 200, 210))
    for x in (16, 32, 48):
        fd.point((x, 0), fill=(255, 255, 255))
        fd.point((x, 7), fill=(255, 255, 255))
    save(frame, "bossdetectorframe.bmp")


def pirate():
    sheet = Image.new("RGB", (256, 64), BLACK)
    for f in range(4):
        fr = Image.new("RGB", (64, 64), BLACK)
        d = ImageDraw.Draw(fr)
        r = 18 + f * 3
        v = 200 - f * 40
        d.ellipse([32 - r, 32 - r, 32 + r, 32 + r], outline=(v, v // 4, v // 5), width=2)
        d.ellipse([26, 26, 38, 38], fill=(90, 20, 10))
        # a skull in the middle
        d.ellipse([27, 24, 37, 34], fill=(230, 210, 180))
        d.rectangle([29, 33, 35, 37], fill=(230, 210, 180))
        d.ellipse([29, 27, 31, 30], fill=(40, 0, 0))
        d.ellipse([33, 27, 35, 30], fill=(40, 0, 0))
        sheet.paste(fr.filter(ImageFilter.GaussianBlur(0.6)), (f * 64, 0))
    save(sheet, "pirate_bgr.bmp")
    line = Image.new("RGB", (64, 64), BLACK)
    d = ImageDraw.Draw(line)
    d.line([(4, 32), (60, 32)], fill=(255, 80, 40), width=1)
    d.line([(32, 4), (32, 60)], fill=(120, 40, 20), width=1)
    for x in (6, 58):
        d.line([(x, 28), (x, 36)], fill=(255, 140, 60))
    save(line, "pirate_line.bmp")
    circle = Image.new("RGB", (64, 64), BLACK)
    d = ImageDraw.Draw(circle)
    for k in range(8):
        d.arc([4, 4, 59, 59], k * 45, k * 45 + 28, fill=(255, 120, 40), width=2)
    save(circle, "pirate_circle.bmp")


def main():
    clocks()
    needle()
    shine()
    wave()
    angle_circle()
    angle_arrow()
    switch_bgr()
    switch_numbers()
    bomb_meter()
    diode()
    cheat_icon()
    remcon()
    boss()
    pirate()


if __name__ == "__main__":
    main()
