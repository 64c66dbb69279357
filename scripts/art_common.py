"""Drawing helpers shared by the picture scripts: shaded metal panels with
bevels, glows, star fields, rock, fire, lettering and a side-view ship.

Imported by the make_*_pictures.py scripts; run those with Debian's
/usr/bin/python3 (PIL).
"""
import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
KEY = (255, 0, 255)
FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def data_path(*parts):
    path = os.path.join(ROOT, "data", *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def font(size, bold=True, condensed=False):
    name = "DejaVuSans"
    if condensed:
        name += "Condensed"
    if bold:
        name += "-Bold"
    return ImageFont.truetype(os.path.join(FONT_DIR, name + ".ttf"), size)


def clamp(v, lo=0, hi=255):
    return max(lo, min(hi, int(v)))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def vgradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(top, bottom, y / max(1, h - 1)))
    return img


def noise_layer(w, h, amount, seed, blur=0):
    rnd = random.Random(seed)
    img = Image.new("L", (w, h))
    img.putdata([clamp(128 + rnd.uniform(-amount, amount)) for _ in range(w * h)])
    if blur:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    return img


def add_noise(img, amount, seed, blur=0):
    """Adds grain (amount 0..128) to an RGB picture."""
    n = noise_layer(img.size[0], img.size[1], amount, seed, blur).convert("RGB")
    return Image.blend(img, ImageChops.overlay(img, n), 0.6)


def metal(w, h, base=(70, 78, 92), seed=1, brushed=True):
    """A brushed metal plate with light from the top."""
    img = vgradient(w, h, mix(base, (255, 255, 255), 0.25), mix(base, (0, 0, 0), 0.35))
    rnd = random.Random(seed)
    d = ImageDraw.Draw(img)
    if brushed:
        for y in range(h):
            v = rnd.uniform(-10, 10)
            c = img.getpixel((0, y))
            d.line([(0, y), (w, y)], fill=tuple(clamp(k + v) for k in c))
    return img


def bevel(img, box, width=2, light=(255, 255, 255), dark=(0, 0, 0), strength=0.55):
    """Draws a raised bevel: light on the top and left, dark on the bottom and right."""
    x0, y0, x1, y1 = box
    px = img.load()
    for i in range(width):
        t = strength * (1 - i / width)
        for x in range(x0 + i, x1 - i):
            px[x, y0 + i] = mix(px[x, y0 + i][:3], light, t) + px[x, y0 + i][3:]
            px[x, y1 - 1 - i] = mix(px[x, y1 - 1 - i][:3], dark, t) + px[x, y1 - 1 - i][3:]
        for y in range(y0 + i, y1 - i):
            px[x0 + i, y] = mix(px[x0 + i, y][:3], light, t) + px[x0 + i, y][3:]
            px[x1 - 1 - i, y] = mix(px[x1 - 1 - i, y][:3], dark, t) + px[x1 - 1 - i, y][3:]


def sunken(img, box, width=2):
    bevel(img, box, width, light=(0, 0, 0), dark=(255, 255, 255), strength=0.45)


def panel(img, box, base=(60, 68, 84), seed=3, rivets=True, edge=2):
    """A raised metal panel pasted into img with bevel and corner rivets."""
    x0, y0, x1, y1 = box
    plate = metal(x1 - x0, y1 - y0, base, seed)
    img.paste(plate, (x0, y0))
    bevel(img, box, edge)
    d = ImageDraw.Draw(img)
    d.rectangle([x0, y0, x1 - 1, y1 - 1], outline=(10, 12, 16))
    if rivets and x1 - x0 > 24 and y1 - y0 > 24:
        for cx, cy in ((x0 + 7, y0 + 7), (x1 - 8, y0 + 7), (x0 + 7, y1 - 8), (x1 - 8, y1 - 8)):
            rivet(d, cx, cy)


def rivet(d, cx, cy, r=2):
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(150, 158, 170), outline=(25, 28, 34))
    d.point((cx - 1, cy - 1), fill=(235, 240, 245))


def glow(img, xy, radius, colour, strength=1.0):
    """Adds a soft round glow (additive) centred on xy."""
    w, h = img.size
    layer = Image.new("RGB", (w, h), (0, 0, 0))
    d = ImageDraw.Draw(layer)
    cx, cy = xy
    steps = max(4, int(radius))
    for i in range(steps, 0, -1):
        r = radius * i / steps
        t = (1 - i / steps) ** 2 * strength
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=tuple(clamp(c * t) for c in colour))
    layer = layer.filter(ImageFilter.GaussianBlur(max(1, radius / 6)))
    base = img.convert("RGB")
    out = ImageChops.add(base, layer)
    if img.mode == "RGBA":
        out = out.convert("RGBA")
        out.putalpha(img.getchannel("A"))
    return out


def starfield(w, h, seed=7, count=None, top=(4, 6, 18), bottom=(14, 10, 34)):
    img = vgradient(w, h, top, bottom)
    rnd = random.Random(seed)
    d = ImageDraw.Draw(img)
    # faint nebula clouds
    neb = Image.new("RGB", (w, h), (0, 0, 0))
    nd = ImageDraw.Draw(neb)
    for _ in range(7):
        cx, cy = rnd.uniform(0, w), rnd.uniform(0, h)
        r = rnd.uniform(w / 8, w / 3)
        c = rnd.choice([(60, 20, 80), (20, 40, 90), (80, 30, 40), (20, 60, 70)])
        nd.ellipse([cx - r, cy - r * 0.6, cx + r, cy + r * 0.6], fill=c)
    neb = neb.filter(ImageFilter.GaussianBlur(w / 14))
    img = ImageChops.add(img, neb)
    d = ImageDraw.Draw(img)
    for _ in range(count or (w * h // 900)):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        b = rnd.randint(90, 255)
        tint = rnd.choice([(1, 1, 1), (0.8, 0.9, 1), (1, 0.9, 0.75)])
        c = tuple(clamp(b * t) for t in tint)
        if rnd.random() < 0.06:
            d.ellipse([x - 1, y - 1, x + 1, y + 1], fill=c)
        else:
            d.point((x, y), fill=c)
    return img


def rock_band(img, y_top, seed=5, colour=(92, 70, 52), rough=30, bottom=True):
    """A rugged rock surface along the bottom (or top) of the picture."""
    w, h = img.size
    rnd = random.Random(seed)
    pts = []
    y = y_top
    for x in range(0, w + 12, 12):
        y += rnd.uniform(-rough / 3, rough / 3)
        y = max(y_top - rough, min(y_top + rough, y))
        pts.append((x, y))
    poly = pts + ([(w, h), (0, h)] if bottom else [(w, 0), (0, 0)])
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).polygon(poly, fill=255)
    tex = vgradient(w, h, mix(colour, (255, 230, 200), 0.2), mix(colour, (0, 0, 0), 0.6))
    tex = Image.blend(tex, ImageChops.multiply(tex, noise_layer(w, h, 90, seed, 1.2).convert("RGB")), 0.5)
    d = ImageDraw.Draw(tex)
    for _ in range(w // 6):
        x, yy = rnd.uniform(0, w), rnd.uniform(y_top - rough, h)
        r = rnd.uniform(2, 9)
        d.ellipse([x - r, yy - r * 0.6, x + r, yy + r * 0.6], fill=mix(colour, (0, 0, 0), rnd.uniform(0.3, 0.7)))
        d.arc([x - r, yy - r * 0.6, x + r, yy + r * 0.6], 180, 300, fill=mix(colour, (255, 240, 220), 0.35))
    img.paste(tex, (0, 0), mask)
    ImageDraw.Draw(img).line(pts, fill=mix(colour, (255, 240, 220), 0.45), width=2)


def fire(img, cx, cy, size, seed=11):
    """A burst of fire and smoke centred on (cx, cy)."""
    rnd = random.Random(seed)
    w, h = img.size
    layer = Image.new("RGB", (w, h), (0, 0, 0))
    d = ImageDraw.Draw(layer)
    for i in range(40):
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(0, size * 0.6)
        x, y = cx + math.cos(a) * r, cy + math.sin(a) * r * 0.7 - rnd.uniform(0, size * 0.3)
        s = rnd.uniform(size * 0.15, size * 0.4)
        t = 1 - r / (size * 0.6)
        c = mix((200, 40, 0), (255, 230, 120), t)
        d.ellipse([x - s, y - s, x + s, y + s], fill=c)
    layer = layer.filter(ImageFilter.GaussianBlur(size / 10))
    return ImageChops.add(img.convert("RGB"), layer)


def text(d, xy, s, size, fill, anchor="la", outline=(0, 0, 0), ow=2, bold=True, condensed=False):
    f = font(size, bold, condensed)
    d.text(xy, s, font=f, fill=fill, anchor=anchor, stroke_width=ow, stroke_fill=outline)


def chrome_text(img, xy, s, size, anchor="mm", top=(255, 250, 220), bottom=(200, 90, 20), outline=(30, 10, 0)):
    """Large shaded lettering: a vertical gradient inside a dark outline."""
    f = font(size)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).text(xy, s, font=f, fill=255, anchor=anchor)
    bbox = mask.getbbox()
    if not bbox:
        return
    grad = Image.new("RGB", img.size, (0, 0, 0))
    gd = ImageDraw.Draw(grad)
    for y in range(bbox[1], bbox[3] + 1):
        t = (y - bbox[1]) / max(1, bbox[3] - bbox[1])
        c = mix(top, bottom, t) if t < 0.55 else mix(bottom, top, (t - 0.55) * 0.8)
        gd.line([(bbox[0], y), (bbox[2], y)], fill=c)
    shadow = Image.new("L", img.size, 0)
    ImageDraw.Draw(shadow).text((xy[0] + 3, xy[1] + 4), s, font=f, fill=200, anchor=anchor,
                                stroke_width=3, stroke_fill=200)
    img.paste((0, 0, 0), (0, 0), shadow.filter(ImageFilter.GaussianBlur(3)))
    ImageDraw.Draw(img).text(xy, s, font=f, fill=outline, anchor=anchor, stroke_width=3, stroke_fill=outline)
    img.paste(grad, (0, 0), mask)


def ship(d, x, y, scale=1.0, hull=(70, 110, 170), trim=(230, 200, 60), facing=1, cockpit=(120, 220, 255)):
    """A side view of the player's fighter, nose to the right (facing 1) or left (-1).
    (x, y) is the ship's centre; the ship is about 120 x 40 pixels at scale 1."""
    def P(px, py):
        return (x + facing * px * scale, y + py * scale)
    dark = mix(hull, (0, 0, 0), 0.5)
    light = mix(hull, (255, 255, 255), 0.45)
    # rear wing
    d.polygon([P(-40, 2), P(-10, 2), P(-30, 22), P(-52, 22)], fill=dark, outline=(10, 12, 20))
    # fuselage
    body = [P(-58, -6), P(-30, -12), P(20, -10), P(60, -2), P(62, 2), P(20, 10), P(-30, 12), P(-58, 8)]
    d.polygon(body, fill=hull, outline=(10, 12, 20))
    d.polygon([P(-56, -4), P(-30, -10), P(20, -8), P(58, -1), P(20, -3), P(-30, -4)], fill=light)
    # tail fin
    d.polygon([P(-56, -6), P(-40, -8), P(-28, -26), P(-40, -26)], fill=hull, outline=(10, 12, 20))
    d.line([P(-40, -24), P(-50, -7)], fill=light)
    # cockpit canopy
    d.polygon([P(0, -9), P(14, -17), P(34, -10), P(26, -7)], fill=cockpit, outline=(10, 30, 50))
    d.line([P(8, -12), P(22, -15)], fill=(235, 250, 255))
    # trim stripe and front wing
    d.line([P(-50, 3), P(40, 3)], fill=trim, width=max(1, int(2 * scale)))
    d.polygon([P(-16, 6), P(18, 6), P(-2, 20), P(-28, 20)], fill=mix(hull, (0, 0, 0), 0.3), outline=(10, 12, 20))
    # engine nozzle
    d.rectangle([min(P(-66, -5)[0], P(-58, -5)[0]), P(-66, -5)[1], max(P(-66, 6)[0], P(-58, 6)[0]), P(-58, 6)[1]],
                fill=(60, 60, 66), outline=(10, 10, 14))


def flame(img, x, y, length, height, facing=1):
    """An engine flame pointing away from the ship (to the left for facing 1)."""
    w, h = img.size
    layer = Image.new("RGB", (w, h), (0, 0, 0))
    d = ImageDraw.Draw(layer)
    for i in range(10, 0, -1):
        t = i / 10
        L = length * t
        c = mix((255, 250, 220), (255, 90, 0), t)
        d.polygon([(x, y - height * t / 2), (x - facing * L, y), (x, y + height * t / 2)], fill=c)
    layer = layer.filter(ImageFilter.GaussianBlur(2))
    return ImageChops.add(img.convert("RGB"), layer)


def save_jpg(img, *parts, quality=88):
    img.convert("RGB").save(data_path(*parts), "JPEG", quality=quality)


def save_bmp(img, *parts):
    img.convert("RGB").save(data_path(*parts), "BMP")


def save_tga(img, *parts):
    img.save(data_path(*parts), "TGA")


def black_box(d):
    """A drone's flight recorder in the icons' 40 x 40 coordinates: an orange
    case with reflective stripes, a carrying handle and a data socket."""
    d.polygon([(14, 8), (26, 8), (26, 12), (14, 12)], fill=(70, 70, 76), outline=(20, 20, 24))
    d.polygon([(7, 12), (33, 12), (33, 33), (7, 33)], fill=(240, 120, 30), outline=(60, 24, 0))
    d.polygon([(7, 12), (33, 12), (31, 15), (9, 15)], fill=(255, 170, 80))
    d.polygon([(31, 15), (33, 12), (33, 33), (31, 31)], fill=(190, 80, 10))
    d.polygon([(9, 19), (31, 19), (31, 22), (9, 22)], fill=(235, 235, 225), outline=(60, 24, 0))
    d.polygon([(9, 25), (31, 25), (31, 28), (9, 28)], fill=(235, 235, 225), outline=(60, 24, 0))
    d.polygon([(17, 29), (23, 29), (23, 32), (17, 32)], fill=(30, 30, 34), outline=(10, 10, 12))


# The 24 medals: the emblem each shows, its metal (0 bronze, 1 silver,
# 2 gold) and the ribbon of its kind; medal m is the item MEDAL_m.
MEDAL_METALS = [(205, 130, 60), (200, 200, 210), (250, 210, 70)]
MEDALS = [("wings", 0), ("wings", 1), ("wings", 2), ("coin", 2),
          ("skull", 0), ("skull", 1), ("skull", 2),
          ("compass", 0), ("compass", 1), ("compass", 2),
          ("shield", 1), ("laurel", 2),
          ("cross", 0), ("cross", 1), ("cross", 2),
          ("star", 0), ("star", 1), ("star", 2),
          ("plane", 0), ("plane", 1), ("plane", 2),
          ("tank", 0), ("tank", 1), ("tank", 2)]
MEDAL_RIBBONS = {"wings": ((40, 90, 200), (240, 240, 230)), "coin": ((40, 150, 70), (250, 220, 90)),
                 "skull": ((30, 30, 34), (200, 40, 40)), "compass": ((130, 60, 170), (240, 240, 230)),
                 "shield": ((230, 230, 230), (40, 80, 190)), "laurel": ((40, 130, 60), (250, 210, 70)),
                 "cross": ((190, 40, 40), (240, 240, 230)), "star": ((30, 50, 120), (250, 210, 70)),
                 "plane": ((90, 170, 230), (255, 255, 255)), "tank": ((110, 110, 50), (230, 150, 40))}


def medal(d, m):
    """Medal m in the icons' 40 x 40 coordinates: its ribbon, the disc in its
    metal and its emblem struck into the disc."""
    kind, tier = MEDALS[m]
    metal = MEDAL_METALS[tier]
    ribbon, stripe = MEDAL_RIBBONS[kind]
    dark = mix(metal, (0, 0, 0), 0.55)
    d.polygon([(13, 1), (27, 1), (25, 15), (15, 15)], fill=ribbon, outline=(20, 14, 14))
    d.line([(18, 2), (19, 14)], fill=stripe, width=1)
    d.line([(22, 2), (21, 14)], fill=stripe, width=1)
    d.ellipse([8, 12, 32, 36], fill=metal, outline=mix(metal, (0, 0, 0), 0.65), width=1)
    d.ellipse([11, 15, 29, 33], outline=mix(metal, (255, 255, 255), 0.5), width=1)
    if kind == "wings":
        d.polygon([(19, 22), (10, 19), (12, 23), (19, 26)], fill=dark)
        d.polygon([(21, 22), (30, 19), (28, 23), (21, 26)], fill=dark)
        d.ellipse([18, 21, 22, 27], fill=dark)
    elif kind == "coin":
        d.ellipse([15, 19, 25, 29], fill=mix(metal, (255, 255, 255), 0.3), outline=dark)
        d.line([(20, 20), (20, 28)], fill=dark, width=1)
        d.line([(18, 22), (22, 22)], fill=dark, width=1)
        d.line([(18, 26), (22, 26)], fill=dark, width=1)
    elif kind == "skull":
        d.ellipse([15, 18, 25, 27], fill=dark)
        d.rectangle([17, 26, 23, 30], fill=dark)
        d.ellipse([16, 21, 19, 24], fill=metal)
        d.ellipse([21, 21, 24, 24], fill=metal)
    elif kind == "compass":
        d.polygon([(20, 16), (22, 22), (28, 24), (22, 26), (20, 32), (18, 26), (12, 24), (18, 22)], fill=dark)
    elif kind == "shield":
        d.polygon([(14, 18), (26, 18), (26, 24), (20, 31), (14, 24)], fill=dark)
        d.line([(20, 19), (20, 29)], fill=metal, width=1)
    elif kind == "laurel":
        for k in range(5):
            d.ellipse([12 + k, 28 - 3 * k, 15 + k, 31 - 3 * k], fill=dark)
            d.ellipse([25 - k, 28 - 3 * k, 28 - k, 31 - 3 * k], fill=dark)
    elif kind == "cross":
        d.polygon([(18, 17), (22, 17), (22, 22), (27, 22), (27, 26), (22, 26), (22, 31), (18, 31), (18, 26),
                   (13, 26), (13, 22), (18, 22)], fill=dark)
    elif kind == "star":
        pts = []
        for k in range(10):
            r = 8 if k % 2 == 0 else 3.5
            a = math.pi * (k / 5 - 0.5)
            pts.append((20 + r * math.cos(a), 24.5 + r * math.sin(a)))
        d.polygon(pts, fill=dark)
    elif kind == "plane":
        d.polygon([(12, 24), (27, 22), (29, 24), (27, 26)], fill=dark)
        d.polygon([(18, 23), (22, 17), (24, 17), (23, 23)], fill=dark)
        d.polygon([(18, 25), (22, 31), (24, 31), (23, 25)], fill=dark)
        d.polygon([(12, 24), (13, 20), (15, 20), (15, 24)], fill=dark)
    elif kind == "tank":
        d.rectangle([12, 25, 28, 29], fill=dark)
        d.rectangle([16, 21, 24, 25], fill=dark)
        d.line([(24, 22), (30, 20)], fill=dark, width=2)

