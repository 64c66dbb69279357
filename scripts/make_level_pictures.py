#!/usr/bin/env python3
"""Makes the sprite pictures of the sample levels under data/level/:
common/ the hero's muzzle flash, shots, sparks, smoke, shells and explosion
fire that every level names; sample/ the drone, tank and turret sheets, snow
and debris of the sample mission; hangar/ the shop keeper's face. Shapes are
hard-edged (no blending into the colour key), shaded from the top left and
outlined in a dark tone. 24-bit BMPs; magenta (255, 0, 255) is transparent."""
import math
import os
import sys

from PIL import Image

KEY = (255, 0, 255)
FRAME = [10000, 10000]  # size of the frame being drawn; pixels outside it are dropped


def put(px, ox, oy, x, y, c):
    if 0 <= x < FRAME[0] and 0 <= y < FRAME[1]:
        px[ox + x, oy + y] = c


def clamp(v):
    return max(0, min(255, int(v)))


def shade(colour, f):
    return tuple(clamp(c * f) for c in colour)


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def new_sheet(w, h):
    return Image.new("RGB", (w, h), KEY)


def outline(img, box, colour):
    """Darkens every shape pixel that touches the key inside box."""
    x0, y0, x1, y1 = box
    px = img.load()
    edge = []
    for y in range(y0, y1):
        for x in range(x0, x1):
            if px[x, y] == KEY:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if nx < x0 or ny < y0 or nx >= x1 or ny >= y1 or px[nx, ny] == KEY:
                    edge.append((x, y))
                    break
    for x, y in edge:
        px[x, y] = shade(colour, 0.35)


def ellipse(img, ox, oy, cx, cy, rx, ry, colour, light=(-0.5, -0.6), shine=0.6):
    """A shaded ellipse: lit from light, darker at the rim, a small highlight."""
    px = img.load()
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            nx, ny = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            d = nx * nx + ny * ny
            if d > 1.0:
                continue
            nz = math.sqrt(1.0 - d)
            lum = 0.45 + 0.75 * max(0.0, -(nx * light[0] + ny * light[1]) * 0.7 + nz * 0.6)
            c = shade(colour, lum)
            hx, hy = nx - light[0] * 0.5, ny - light[1] * 0.5
            if hx * hx + hy * hy < 0.04 * shine:
                c = mix(c, (255, 255, 255), 0.7)
            put(px, ox, oy, x, y, c)


def rect(img, ox, oy, x0, y0, x1, y1, colour, bevel=True):
    px = img.load()
    for y in range(y0, y1):
        for x in range(x0, x1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = shade(colour, 1.25 - 0.6 * t) if bevel else colour
            if bevel and (x == x0 or y == y0):
                c = mix(c, (255, 255, 255), 0.35)
            put(px, ox, oy, x, y, c)


def glow(img, ox, oy, cx, cy, r, inner, outer, noise=0.0, seed=1):
    """A hot round blob: white-yellow core to a darker rim, ragged when noise > 0."""
    px = img.load()
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            a = math.atan2(y - cy, x - cx)
            rr = r * (1.0 - noise * (0.5 + 0.5 * math.sin(a * 7 + seed * 1.7)))
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / max(rr, 0.5)
            if d > 1.0:
                continue
            put(px, ox, oy, x, y, mix(inner, outer, d ** 1.5))


def save(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "BMP")


def frames(count, w, h, draw, keep_outline=True, rim=(40, 40, 40)):
    img = new_sheet(w * count, h)
    FRAME[0], FRAME[1] = w, h
    for f in range(count):
        draw(img, f * w, 0, f)
        if keep_outline:
            outline(img, (f * w, 0, f * w + w, h), rim)
    return img


def common(out):
    # Muzzle flash: four frames of a star burst that shrinks.
    def flash(img, ox, oy, f):
        r = 9 - 2 * f
        glow(img, ox, oy, 12, 8, r, (255, 255, 220), (255, 120, 20), noise=0.35, seed=f)
        glow(img, ox, oy, 14 - f, 8, r * 0.5, (255, 255, 255), (255, 220, 120))
    save(frames(4, 24, 16, flash, keep_outline=False), os.path.join(out, "muzzle_flash.bmp"))

    # Shots: bullet, laser bolt, missile (two frames of exhaust), bomb, remote-control probe.
    def bullet(img, ox, oy, f):
        ellipse(img, ox, oy, 7, 3, 6, 2.2, (255, 220, 90))
    save(frames(1, 14, 6, bullet), os.path.join(out, "shot_bullet.bmp"))

    def laser(img, ox, oy, f):
        px = img.load()
        for x in range(1, 23):
            for y in range(1, 5):
                core = 1 - abs(y - 2.5) / 2.5
                put(px, ox, oy, x, y, mix((40, 120, 255), (230, 250, 255), core))
    save(frames(2, 24, 6, laser, keep_outline=False), os.path.join(out, "shot_laser.bmp"))

    def missile(img, ox, oy, f):
        rect(img, ox, oy, 6, 3, 20, 7, (170, 175, 185))
        ellipse(img, ox, oy, 21, 5, 4, 2, (200, 60, 40))
        rect(img, ox, oy, 7, 1, 10, 3, (110, 110, 120))
        rect(img, ox, oy, 7, 7, 10, 9, (110, 110, 120))
        glow(img, ox, oy, 3, 5, 3 - f, (255, 255, 200), (255, 110, 10), noise=0.3, seed=f)
    save(frames(2, 26, 10, missile), os.path.join(out, "shot_missile.bmp"))

    def bomb(img, ox, oy, f):
        ellipse(img, ox, oy, 8, 8, 6, 6, (70, 80, 70))
        rect(img, ox, oy, 6, 0, 10, 3, (130, 130, 120))
    save(frames(1, 16, 16, bomb), os.path.join(out, "shot_bomb.bmp"))

    def remcon(img, ox, oy, f):
        ellipse(img, ox, oy, 8, 8, 6, 4, (120, 200, 120))
        glow(img, ox, oy, 8, 8, 2 + f, (255, 255, 255), (120, 255, 120))
    save(frames(2, 16, 16, remcon), os.path.join(out, "shot_remcon.bmp"))

    # Sparks: four frames that cool from yellow to red and shrink.
    def spark(img, ox, oy, f):
        glow(img, ox, oy, 4, 4, 3.8 - 0.6 * f, (255, 255, 200), mix((255, 200, 40), (200, 40, 10), f / 3))
    save(frames(4, 8, 8, spark, keep_outline=False), os.path.join(out, "spark.bmp"))

    # Smoke: four puffs, grey and ragged.
    def smoke(img, ox, oy, f):
        glow(img, ox, oy, 8, 8, 7.5 - f * 0.5, (200, 200, 200), (90, 90, 95), noise=0.15, seed=f + 3)
    save(frames(4, 16, 16, smoke, keep_outline=False), os.path.join(out, "smoke.bmp"))

    # Shell casing: four frames of a brass cylinder turning.
    def shell(img, ox, oy, f):
        w = [5, 4, 2, 4][f]
        ellipse(img, ox, oy, 4, 4, max(1.2, w / 2), 2.2, (220, 170, 60))
    save(frames(4, 8, 8, shell), os.path.join(out, "shell.bmp"))

    # Explosion fire: six frames of a fireball that grows and darkens.
    def fire(img, ox, oy, f):
        r = 8 + 3 * f
        outer = mix((255, 120, 20), (90, 40, 30), f / 5)
        inner = mix((255, 255, 210), (255, 150, 40), f / 5)
        glow(img, ox, oy, 24, 24, r, inner, outer, noise=0.25, seed=f)
    save(frames(6, 48, 48, fire, keep_outline=False), os.path.join(out, "fire.bmp"))

    # Jet-pack exhaust: two small flames.
    def jet(img, ox, oy, f):
        glow(img, ox, oy, 4, 6, 3.5 - f, (255, 255, 230), (80, 160, 255), noise=0.2, seed=f)
    save(frames(2, 8, 12, jet, keep_outline=False), os.path.join(out, "jet.bmp"))


def sample(out):
    def drone(img, ox, oy, f):
        ellipse(img, ox, oy, 24, 16, 20, 9, (150, 60, 60))
        rect(img, ox, oy, 10, 22, 38, 26, (90, 90, 100))
        ellipse(img, ox, oy, 17, 13, 6, 4, (120, 220, 255), shine=2.0)
        glow(img, ox, oy, 44, 16, 3 + f, (255, 255, 200), (255, 120, 30))
    save(frames(2, 48, 32, drone), os.path.join(out, "drone.bmp"))

    def tank(img, ox, oy, f):
        rect(img, ox, oy, 6, 10, 58, 24, (100, 120, 70))
        rect(img, ox, oy, 2, 24, 62, 34, (60, 60, 60))
        for i in range(6):
            ellipse(img, ox, oy, 8 + i * 10 + (f * 2), 29, 4, 4, (130, 130, 130))
    save(frames(2, 64, 36, tank), os.path.join(out, "tank.bmp"))

    def turret(img, ox, oy, f):
        ellipse(img, ox, oy, 12, 14, 10, 8, (110, 130, 80))
        rect(img, ox, oy, 18, 11, 38, 16, (80, 80, 90))
    save(frames(1, 40, 28, turret), os.path.join(out, "turret.bmp"))

    def snow(img, ox, oy, f):
        glow(img, ox, oy, 4, 4, 2.5 + f * 0.5, (255, 255, 255), (180, 200, 230))
    save(frames(2, 8, 8, snow, keep_outline=False), os.path.join(out, "snow.bmp"))

    def debris(img, ox, oy, f):
        px = img.load()
        for y in range(14):
            for x in range(14):
                a = math.atan2(y - 7, x - 7) + f * 0.8
                r = 5.5 + 1.5 * math.sin(a * 3)
                if math.hypot(x - 7, y - 7) <= r:
                    put(px, ox, oy, x, y, shade((120, 100, 80), 1.2 - (x + y) / 30))
    save(frames(4, 14, 14, debris), os.path.join(out, "debris.bmp"))


def hangar(out):
    img = new_sheet(160, 200)
    FRAME[0], FRAME[1] = 160, 200
    ellipse(img, 0, 0, 80, 190, 70, 50, (60, 70, 90))       # shoulders
    rect(img, 0, 0, 66, 120, 94, 150, (200, 150, 120))       # neck
    ellipse(img, 0, 0, 80, 90, 42, 52, (220, 170, 130))      # face
    ellipse(img, 0, 0, 80, 52, 46, 26, (70, 80, 60))          # cap
    rect(img, 0, 0, 36, 56, 124, 64, (50, 60, 45))            # visor
    ellipse(img, 0, 0, 64, 88, 6, 4, (40, 60, 90), shine=3.0)  # eyes
    ellipse(img, 0, 0, 96, 88, 6, 4, (40, 60, 90), shine=3.0)
    rect(img, 0, 0, 66, 120, 94, 124, (140, 70, 60), bevel=False)  # mouth
    # The shop keeper's TV shows a face of 62 x 80 (as data/menu/noface.bmp).
    img = img.resize((62, 80), Image.NEAREST)
    outline(img, (0, 0, 62, 80), (40, 30, 30))
    save(img, os.path.join(out, "shop_face.bmp"))


def main(root):
    common(os.path.join(root, "common"))
    sample(os.path.join(root, "sample"))
    hangar(os.path.join(root, "hangar"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "level"))
