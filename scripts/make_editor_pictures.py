#!/usr/bin/python3
"""Draws the level editor's pictures under data/gui (the panel texture, the
console's console.bmp, is made by scripts/make_screens.py):
  buttons.bmp  16 frames of 16 x 16 in a row, light grey on a dark face so the
               editor's tint colours them: 0 close, 1 vertical thumb,
               2 horizontal thumb, 3 resize, 4 tile set window, 5 tile info,
               6 show all tiles, 7 show tile group, 8 save, 9 reload,
               10 place trigger, 11 collision rectangles, 12 side explosion
               arrows, 13 add, 14 remove, 15 plain button
  sideex.bmp   3 frames of 32 x 32 drawn over a palette tile: 0 a side
               explosion arrow at the right edge (turned for the other sides),
               1 the total_up mark, 2 the ignore_up mark
Magenta (255, 0, 255) is the colour key.

Run from anywhere: /usr/bin/python3 scripts/make_editor_pictures.py
"""
from PIL import Image, ImageDraw

import art_common as A

KEY = A.KEY
FACE = (70, 70, 74)
INK = (240, 240, 240)
DARK = (20, 20, 22)


def button_face(d, x):
    d.rounded_rectangle([x, 0, x + 15, 15], 3, fill=FACE, outline=DARK)
    d.line([(x + 2, 1), (x + 13, 1)], fill=(150, 150, 156))
    d.line([(x + 2, 14), (x + 13, 14)], fill=(44, 44, 48))


def buttons():
    img = Image.new("RGB", (256, 16), KEY)
    d = ImageDraw.Draw(img)
    for i in range(16):
        x = i * 16
        button_face(d, x)
        if i == 0:
            d.line([(x + 4, 4), (x + 11, 11)], fill=INK, width=2)
            d.line([(x + 11, 4), (x + 4, 11)], fill=INK, width=2)
        elif i == 1:
            for y in (5, 8, 11):
                d.line([(x + 4, y), (x + 11, y)], fill=INK)
        elif i == 2:
            for k in (5, 8, 11):
                d.line([(x + k, 4), (x + k, 11)], fill=INK)
        elif i == 3:
            for k in (4, 8, 12):
                d.line([(x + k, 13), (x + 13, k)], fill=INK)
        elif i == 4:
            for k in range(3):
                for j in range(3):
                    d.rectangle([x + 3 + k * 4, 3 + j * 4, x + 5 + k * 4, 5 + j * 4], fill=INK)
        elif i == 5:
            d.rectangle([x + 7, 3, x + 8, 4], fill=INK)
            d.rectangle([x + 7, 6, x + 8, 12], fill=INK)
            d.line([(x + 6, 12), (x + 9, 12)], fill=INK)
        elif i == 6:
            for k in range(2):
                for j in range(2):
                    d.rectangle([x + 3 + k * 6, 3 + j * 6, x + 6 + k * 6, 6 + j * 6], outline=INK)
        elif i == 7:
            d.rectangle([x + 3, 3, x + 6, 6], fill=INK)
            d.rectangle([x + 9, 3, x + 12, 6], outline=INK)
            d.rectangle([x + 3, 9, x + 6, 12], outline=INK)
            d.rectangle([x + 9, 9, x + 12, 12], fill=INK)
        elif i == 8:
            d.rectangle([x + 3, 3, x + 12, 12], outline=INK)
            d.rectangle([x + 5, 3, x + 10, 6], fill=INK)
            d.rectangle([x + 5, 9, x + 10, 12], fill=(150, 150, 150))
        elif i == 9:
            d.arc([x + 3, 3, x + 12, 12], 30, 330, fill=INK, width=2)
            d.polygon([(x + 12, 2), (x + 13, 8), (x + 8, 6)], fill=INK)
        elif i == 10:
            d.line([(x + 5, 3), (x + 5, 13)], fill=INK, width=2)
            d.polygon([(x + 6, 3), (x + 12, 5), (x + 6, 8)], fill=(255, 120, 120))
        elif i == 11:
            for k in range(3, 13, 3):
                d.point((x + k, 3), fill=INK)
                d.point((x + k, 12), fill=INK)
                d.point((x + 3, k), fill=INK)
                d.point((x + 12, k), fill=INK)
            d.rectangle([x + 6, 6, x + 9, 9], fill=INK)
        elif i == 12:
            d.line([(x + 3, 8), (x + 12, 8)], fill=INK, width=2)
            d.polygon([(x + 13, 8), (x + 9, 4), (x + 9, 12)], fill=INK)
        elif i == 13:
            d.line([(x + 4, 8), (x + 11, 8)], fill=INK, width=2)
            d.line([(x + 8, 4), (x + 8, 11)], fill=INK, width=2)
        elif i == 14:
            d.line([(x + 4, 8), (x + 11, 8)], fill=INK, width=2)
    A.save_bmp(img, "gui", "buttons.bmp")


def sideex():
    img = Image.new("RGB", (96, 32), KEY)
    d = ImageDraw.Draw(img)
    # 0: an arrow at the right edge pointing out of the tile
    d.polygon([(31, 16), (23, 9), (23, 13), (17, 13), (17, 19), (23, 19), (23, 23)],
              fill=(255, 200, 40), outline=(90, 40, 0))
    # 1: total_up, an up arrow under a bar
    x = 32
    d.rectangle([x + 8, 2, x + 23, 4], fill=(80, 255, 120), outline=(0, 60, 20))
    d.polygon([(x + 16, 6), (x + 23, 13), (x + 19, 13), (x + 19, 20), (x + 13, 20), (x + 13, 13), (x + 9, 13)],
              fill=(80, 255, 120), outline=(0, 60, 20))
    # 2: ignore_up, a crossed-out up arrow
    x = 64
    d.polygon([(x + 16, 4), (x + 23, 11), (x + 19, 11), (x + 19, 18), (x + 13, 18), (x + 13, 11), (x + 9, 11)],
              fill=(120, 180, 255), outline=(0, 30, 80))
    d.line([(x + 8, 20), (x + 24, 4)], fill=(255, 60, 60), width=2)
    A.save_bmp(img, "gui", "sideex.bmp")


def main():
    buttons()
    sideex()


if __name__ == "__main__":
    main()
