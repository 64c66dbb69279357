#!/usr/bin/python3
"""Draws the full-screen pictures (800 x 600) and the small start-up pictures:
data/menu/stats.jpg (statistics screen), data/menu/failed.jpg (failed screen),
data/menu/screen/loading1.jpg (start-up and loading picture), the levels'
loading pictures data/menu/screen/loading2.jpg (asteroid belt),
loading3.jpg (canyon run), loading4.jpg (the red giant, for the boss),
loading5.jpg (the hangar deck), loading6.jpg (a bonus run), loading7.jpg
(the snowy ridge) and loading8.jpg (the outpost's towers), vtx.bmp (the
window icon, read from the data directory, the folder that holds data/) and
data/gui/console.bmp (the debug console's and the editor's panel texture).

Run from anywhere: /usr/bin/python3 scripts/make_screens.py
"""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

import art_common as A

W, H = 800, 600


def save_screen_jpg(img, *parts):
    img.convert("RGB").save(A.data_path(*parts), "JPEG", quality=90, subsampling=0)


def hud_frame(img, box, title=None):
    """A dark glass panel with a metal rim and a glowing top edge."""
    x0, y0, x1, y1 = box
    A.panel(img, (x0 - 8, y0 - 8, x1 + 8, y1 + 8), base=(58, 64, 78), seed=x0 + y0)
    inner = A.vgradient(x1 - x0, y1 - y0, (10, 16, 30), (4, 6, 14))
    img.paste(inner, (x0, y0))
    A.sunken(img, box, 2)
    d = ImageDraw.Draw(img)
    d.line([(x0 + 2, y0 + 2), (x1 - 3, y0 + 2)], fill=(60, 140, 200))
    if title:
        A.text(d, ((x0 + x1) // 2, y0 - 8), title, 14, (230, 230, 200), anchor="mm", ow=1)


def stats():
    img = A.starfield(W, H, seed=21)
    A.rock_band(img, 560, seed=4, colour=(70, 58, 50), rough=18)
    d = ImageDraw.Draw(img)
    # the won planet on the horizon
    planet = Image.new("RGB", (W, H), (0, 0, 0))
    pd = ImageDraw.Draw(planet)
    pd.ellipse([560, 380, 900, 720], fill=(40, 80, 120))
    planet = planet.filter(ImageFilter.GaussianBlur(3))
    img.paste(planet, (0, 0), planet.convert("L").point(lambda v: 255 if v > 10 else 0))
    img = A.glow(img, (730, 550), 160, (40, 110, 200), 0.6)
    A.chrome_text(img, (W // 2, 46), "MISSION COMPLETE", 46, top=(255, 255, 230), bottom=(230, 150, 30))
    # the panel behind the nine lines: labels end at x 310, values start at 330
    hud_frame(img, (90, 88, 710, 396))
    d = ImageDraw.Draw(img)
    rows = [100, 130, 170, 200, 240, 270, 310, 340, 370]
    for i, y in enumerate(rows):
        shade = (22, 34, 56) if i in (0, 2, 4, 6, 7, 8) else (14, 20, 36)
        d.rectangle([100, y - 2, 700, y + 24], fill=shade)
        d.line([(320, y), (320, y + 22)], fill=(70, 110, 150))
    for y in (160, 230, 300):
        d.line([(100, y), (700, y)], fill=(60, 140, 200))
    # medal shelf: medals from (120, 442), rows of eight 42 pixels apart
    hud_frame(img, (100, 410, 460, 530))
    d = ImageDraw.Draw(img)
    for r in range(2):
        y = 442 + 42 * r
        d.rectangle([112, y - 6, 448, y + 16], fill=(12, 18, 32))
        d.line([(112, y + 17), (448, y + 17)], fill=(50, 80, 120))
    # the prompt row at y 570 stays dark
    d = ImageDraw.Draw(img)
    strip = A.vgradient(420, 30, (10, 14, 26), (4, 6, 12))
    img.paste(strip, (190, 556))
    d.rectangle([190, 556, 609, 585], outline=(50, 90, 140))
    save_screen_jpg(img, "menu", "stats.jpg")


def failed():
    img = A.starfield(W, H, seed=33, top=(18, 4, 4), bottom=(40, 8, 6))
    A.rock_band(img, 470, seed=9, colour=(90, 52, 36), rough=40)
    # the wreck, nose down in the rock, burning
    layer = Image.new("RGBA", (200, 100), (0, 0, 0, 0))
    ld = ImageDraw.Draw(layer)
    A.ship(ld, 100, 50, 1.3, hull=(80, 80, 90), trim=(120, 60, 30))
    layer = layer.rotate(-28, resample=Image.BICUBIC, expand=True)
    img.paste(layer, (300, 360), layer)
    img = A.fire(img, 420, 470, 90, seed=2)
    img = A.fire(img, 350, 430, 50, seed=5)
    smoke = Image.new("RGB", (W, H), (0, 0, 0))
    sd = ImageDraw.Draw(smoke)
    rnd = random.Random(8)
    for i in range(30):
        x = 400 + rnd.uniform(-40, 40) + i * 6
        y = 430 - i * 12
        r = 20 + i * 2
        sd.ellipse([x - r, y - r, x + r, y + r], fill=(70, 60, 55))
    smoke = smoke.filter(ImageFilter.GaussianBlur(14))
    img = Image.composite(smoke, img, smoke.convert("L").point(lambda v: min(170, v * 3)))
    A.chrome_text(img, (W // 2, 120), "MISSION FAILED", 64, top=(255, 220, 200), bottom=(200, 20, 10))
    d = ImageDraw.Draw(img)
    A.text(d, (W // 2, 185), "Your ship is lost.", 20, (230, 190, 170), anchor="mm")
    # the two prompts slide in at y 550 and 570
    d.rectangle([0, 540, W, 590], fill=(10, 4, 4))
    d.line([(0, 540), (W, 540)], fill=(120, 30, 20))
    save_screen_jpg(img, "menu", "failed.jpg")


def loading():
    """The start-up picture, also the loading picture of a level without one
    of its own: the title over the planet, no word of its own on loading or
    the key, which the briefing's prompt says below it."""
    img = A.starfield(W, H, seed=3)
    # a big ringed planet, lit from the upper left
    planet = Image.new("RGB", (W, H), (0, 0, 0))
    pd = ImageDraw.Draw(planet)
    for i in range(60):
        t = i / 60
        r = 200 * (1 - t)
        cx, cy = 520 - 80 * t, 140 - 80 * t
        pd.ellipse([cx - r, cy - r, cx + r, cy + r], fill=A.mix((50, 16, 26), (240, 170, 96), t ** 0.7))
    for k in range(9):
        y = 40 + k * 26
        pd.arc([330, y - 30, 710, y + 30], 0, 180, fill=(90, 40, 40), width=3)
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).ellipse([320, -60, 720, 340], fill=255)
    img.paste(planet.filter(ImageFilter.GaussianBlur(2)), (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.arc([200, 80, 840, 200], 160, 380, fill=(200, 170, 120), width=3)
    d.arc([215, 95, 825, 185], 160, 380, fill=(140, 110, 80), width=2)
    A.rock_band(img, 500, seed=12, colour=(80, 64, 56), rough=30)
    # the title
    A.chrome_text(img, (W // 2, 300), "VORTAXE", 120, top=(255, 255, 240), bottom=(40, 150, 255),
                  outline=(0, 10, 40))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 566, W, H], fill=(4, 4, 10))
    img.save(A.data_path("menu", "screen", "loading1.jpg"), "JPEG", quality=88)


def loading_scene(n, seed):
    """The loading pictures of the levels: the place, without the hero's
    ship, which may be any model; the bottom rows stay dark for the key
    prompt."""
    rnd = random.Random(seed)
    if n == 7:      # the northern ridge at first light: snow-capped peaks
        img = A.vgradient(W, H, (36, 44, 92), (236, 168, 128))
        img = A.glow(img, (620, 380), 180, (255, 214, 160), 0.7)
        d = ImageDraw.Draw(img)
        for row, (base, colour) in enumerate(((380, (86, 92, 120)), (450, (60, 64, 88)), (520, (40, 42, 60)))):
            x, pts = -40, [(-40, H)]
            while x < W + 80:
                peak = base - rnd.uniform(60, 170) + row * 20
                pts += [(x, base + rnd.uniform(-10, 20)), (x + rnd.uniform(50, 90), peak)]
                x += rnd.uniform(110, 180)
            pts += [(W + 80, base), (W + 80, H)]
            d.polygon(pts, fill=colour, outline=A.mix(colour, (0, 0, 0), 0.5))
            for i in range(2, len(pts) - 2, 2):
                px, py = pts[i]
                d.polygon([(px - 26, py + 30), (px, py), (px + 24, py + 28), (px + 6, py + 22), (px - 8, py + 26)],
                          fill=A.mix((245, 248, 255), colour, 0.15 * row))
        for k in range(160):
            fx, fy = rnd.uniform(0, W), rnd.uniform(0, 560)
            d.ellipse([fx, fy, fx + 2, fy + 2], fill=(240, 244, 255))
    elif n == 8:    # the outpost's towers at dusk
        img = A.vgradient(W, H, (28, 20, 52), (206, 112, 72))
        A.rock_band(img, 470, seed=seed, colour=(70, 58, 46), rough=24)
        d = ImageDraw.Draw(img)
        for k in range(6):
            x = 60 + k * 130 + rnd.uniform(-20, 20)
            h = rnd.uniform(140, 260)
            d.rectangle([x, 470 - h, x + 34, 480], fill=(48, 50, 62), outline=(16, 16, 22))
            d.polygon([(x - 8, 470 - h), (x + 17, 450 - h), (x + 42, 470 - h)], fill=(70, 72, 86),
                      outline=(16, 16, 22))
            for y in range(int(480 - h), 470, 22):
                d.rectangle([x + 12, y, x + 22, y + 8], fill=(255, 200, 90))
            img = A.glow(img, (int(x + 17), int(456 - h)), 14, (255, 60, 40), 0.9)
            d = ImageDraw.Draw(img)
    elif n == 2:    # asteroid belt
        img = A.starfield(W, H, seed=seed)
        for k in range(26):
            x, y, r = rnd.uniform(0, W), rnd.uniform(60, 520), rnd.uniform(8, 46)
            rock = Image.new("RGB", (W, H), (0, 0, 0))
            rd = ImageDraw.Draw(rock)
            pts = [(x + r * math.cos(a) * rnd.uniform(0.7, 1.1), y + r * math.sin(a) * rnd.uniform(0.7, 1.1))
                   for a in [i * math.pi / 5 for i in range(10)]]
            rd.polygon(pts, fill=(110, 90, 74))
            mask = rock.convert("L").point(lambda v: 255 if v else 0)
            shade = A.vgradient(W, H, (150, 126, 104), (50, 40, 34))
            img.paste(shade, (0, 0), mask)
            ImageDraw.Draw(img).line(pts + pts[:1], fill=(30, 24, 20), width=2)
    elif n == 3:    # canyon run
        img = A.vgradient(W, H, (60, 30, 60), (230, 120, 60))
        A.rock_band(img, 420, seed=seed, colour=(120, 70, 44), rough=60)
        A.rock_band(img, 120, seed=seed + 1, colour=(90, 50, 36), rough=50, bottom=False)
    elif n == 4:    # red giant and the boss's silhouette
        img = A.starfield(W, H, seed=seed, top=(20, 4, 6), bottom=(40, 8, 10))
        img = A.glow(img, (600, 260), 260, (255, 80, 30), 1.0)
        d = ImageDraw.Draw(img)
        d.ellipse([470, 130, 730, 390], fill=(230, 90, 40))
        img = A.glow(img, (600, 260), 140, (255, 200, 120), 0.5)
        d = ImageDraw.Draw(img)
        boss = [(300, 300), (420, 250), (520, 260), (600, 300), (520, 340), (420, 350)]
        d.polygon(boss, fill=(20, 10, 12), outline=(120, 40, 30))
        for k in range(5):
            d.line([(420 + k * 22, 250), (400 + k * 22, 200)], fill=(20, 10, 12), width=6)
            d.ellipse([350 + k * 40, 292, 362 + k * 40, 304], fill=(255, 60, 40))
    elif n == 5:    # hangar deck
        img = A.metal(W, H, (60, 64, 74), seed=seed)
        d = ImageDraw.Draw(img)
        for x in range(0, W, 100):
            d.rectangle([x, 0, x + 12, 420], fill=(40, 42, 50))
            A.bevel(img, (x, 0, x + 12, 420), 2)
        d.rectangle([0, 420, W, H], fill=(44, 46, 54))
        for x in range(-200, W, 60):
            d.line([(x + 200, 420), (x, H)], fill=(70, 74, 84))
        for k in range(6):
            img = A.glow(img, (70 + k * 132, 30), 40, (255, 230, 160), 0.6)
        d = ImageDraw.Draw(img)
        for x in range(0, W, 32):
            d.polygon([(x, 410), (x + 16, 410), (x + 8, 420), (x - 8, 420)], fill=(210, 170, 30))
    else:           # bonus run: a glowing vortex
        img = A.starfield(W, H, seed=seed, top=(4, 10, 30), bottom=(20, 6, 40))
        for k in range(14, 0, -1):
            img = A.glow(img, (400, 280), 20 * k, (60 + 10 * k, 40, 200 - 8 * k), 0.25)
        d = ImageDraw.Draw(img)
        for k in range(7):
            d.arc([400 - 40 * k, 280 - 26 * k, 400 + 40 * k, 280 + 26 * k], k * 40, k * 40 + 200,
                  fill=(160, 200, 255), width=2)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 566, W, H], fill=(4, 4, 10))
    A.text(d, (W - 16, 548), "VORTAXE", 18, (200, 220, 255), anchor="rs", ow=2)
    img.convert("RGB").save(A.data_path("menu", "screen", "loading%i.jpg" % n), "JPEG", quality=85)


def icon():
    """32 x 32 window icon: the fighter on a blue disc."""
    img = Image.new("RGB", (32, 32), (0, 0, 0))
    d = ImageDraw.Draw(img)
    for i in range(16, 0, -1):
        d.ellipse([16 - i, 16 - i, 15 + i, 15 + i], fill=A.mix((120, 190, 255), (10, 30, 80), i / 16))
    A.ship(d, 17, 17, 0.22, hull=(230, 230, 240), trim=(255, 170, 0), cockpit=(40, 90, 160))
    img.save(A.data_path("..", "vtx.bmp"), "BMP")


def console():
    """Light, almost even panel: the console tints it blue, the editor tints it
    per panel, and the console's cursor block is this picture too."""
    w, h = 128, 64
    img = A.vgradient(w, h, (250, 250, 252), (214, 218, 226))
    d = ImageDraw.Draw(img)
    for y in range(0, h, 4):
        d.line([(0, y), (w, y)], fill=(236, 238, 244))
    A.bevel(img, (0, 0, w, h), 2, strength=0.35)
    img.save(A.data_path("gui", "console.bmp"), "BMP")


def main():
    stats()
    failed()
    loading()
    for n in range(2, 9):
        loading_scene(n, 40 + n)
    icon()
    console()


if __name__ == "__main__":
    main()
