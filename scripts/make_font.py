#!/usr/bin/env python3
"""Renders the game's bitmap fonts from DejaVu TrueType fonts.

Each font is a picture of 16 x 14 equal cells holding the glyph codes 32 to
255 (left-aligned, white with coverage as alpha) and a definition file with
the grid, the default advance, the blank's advance and one Delta_W line per
glyph whose advance differs from the default.

Glyph codes 128 to 192 carry the accented letters that the fonts' language
mapping sends there: Central European letters (code page 1250) for the
default language and French ones (code page 1252) for language 1.

Usage: make_font.py [output data directory]   (default: data/ of the checkout)
Needs python3-pil and fonts-dejavu-core.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FIRST_CHAR = 32
COLUMNS = 16
ROWS = 14

# Character code -> glyph code, by language (the fonts' MapChar tables).
DEFAULT_MAP = {
    138: 138, 140: 152, 141: 142, 142: 137, 143: 153, 154: 170, 156: 184, 157: 174,
    158: 169, 159: 185, 163: 150, 165: 147, 175: 154, 179: 182, 185: 179, 191: 186,
    193: 129, 196: 144, 198: 148, 200: 139, 201: 130, 202: 149, 204: 131, 205: 132,
    207: 141, 209: 151, 210: 143, 211: 133, 214: 145, 216: 140, 217: 135, 218: 134,
    220: 146, 221: 136, 223: 91, 225: 161, 228: 176, 230: 180, 232: 171, 233: 162,
    234: 181, 236: 163, 237: 164, 239: 173, 241: 183, 242: 175, 243: 165, 246: 177,
    248: 172, 249: 167, 250: 166, 252: 178, 253: 168,
}
FRENCH_MAP = {
    192: 155, 194: 96, 199: 156, 200: 157, 201: 130, 202: 158, 206: 159, 219: 160,
    224: 187, 226: 128, 231: 188, 232: 189, 233: 162, 234: 190, 238: 191, 251: 192,
}

# name, TrueType file, pixel size, blank pixels after each glyph. The bold
# small font is condensed and set tight and the monospaced one tight: the
# terminal's and the online page's lines must fit their screens. The big
# font's cells (ascent + descent + 1) fit the menu's back buttons between
# their row and the help line, drawn larger when selected.
FONTS = [
    ("font_sml", "DejaVuSans.ttf", 11, 1),
    ("font_sml_a", "DejaVuSansCondensed-Bold.ttf", 10, 0),
    ("font_big", "DejaVuSans-Bold.ttf", 14, 1),
    ("font_shop", "DejaVuSansMono.ttf", 12, 0),
    ("font_mgb", "DejaVuSans-Bold.ttf", 28, 1),
]

# Fonts laid out otherwise than their TrueType metrics: rows the glyphs are
# drawn higher in their cells, the cell's rows and the least advance. The
# monospaced font prints the help line 14 rows above the screen's edge, on
# a bar of 16 rows: its ink, descenders and all, lies in rows 1 to 13 of its
# cells, which keep the height and the pitch of its lines of 13 pixels.
LAYOUTS = {
    "font_shop": {"lift": 1, "rows": 18, "pitch": 8},
}


# The bar is the blank that joins a label and a number ("Buy for|1.500|$"):
# the bundle keeps no blank at a text's end, so the bar stands for one, as
# wide as the space.
MONEY_GAP = ord("|")


def glyph_chars():
    """The character drawn in each glyph cell, by glyph code."""
    chars = {code: chr(code) for code in range(FIRST_CHAR, 127)}
    for code, glyph in FRENCH_MAP.items():
        chars[glyph] = bytes([code]).decode("cp1252")
    for code, glyph in DEFAULT_MAP.items():
        if glyph >= 128:  # the ASCII cells keep their own characters
            chars[glyph] = bytes([code]).decode("cp1250")
    return chars


def glyph_cell(font, char, shift, lift, cell_w, cell_h):
    """One glyph in its cell, its first and last rows left blank: a text drawn
    scaled samples one row beyond its cells, and ink there would show as
    specks at the edge of the glyph above or below. A glyph that reaches one
    of them (accents, descenders) moves a row into the cell's free space."""
    cell = Image.new("RGBA", (cell_w, cell_h), (255, 255, 255, 0))
    ImageDraw.Draw(cell).text((shift, -lift), char, font=font, fill=(255, 255, 255, 255))
    alpha = cell.getchannel("A")

    def inked(row):
        return any(alpha.getpixel((x, row)) for x in range(cell_w))

    rows = [r for r in range(cell_h) if inked(r)]
    if not rows:
        return cell
    top, bottom = rows[0], rows[-1]
    move = 0
    if top == 0 and bottom < cell_h - 2:
        move = 1
    elif bottom == cell_h - 1 and top > 1:
        move = -1
    if move:
        moved = Image.new("RGBA", (cell_w, cell_h), (255, 255, 255, 0))
        moved.paste(cell, (0, move))
        cell = moved
    return cell


def ink_rows(cell):
    alpha = cell.getchannel("A")
    w, h = cell.size
    return [r for r in range(h) if any(alpha.getpixel((x, r)) for x in range(w))]


def distinct_comma(comma, period):
    """A comma whose tail ends less than two rows below the period's dot
    reads as a period at small sizes ("," among the key names): it is drawn
    anew as the period's dot with a tail of two rows down to the left."""
    dot = ink_rows(period)
    if not dot or ink_rows(comma)[-1] >= dot[-1] + 2:
        return comma
    alpha = period.getchannel("A")
    w, _ = period.size
    cols = [x for x in range(w) if any(alpha.getpixel((x, r)) for r in dot)]
    left = cols[0]
    cell = period.copy()
    px = cell.load()
    bottom = dot[-1]
    if len(dot) < 2:  # a dot of one row gets a second, so the tail hangs from a blob
        bottom += 1
        for x in cols:
            px[x, bottom] = px[x, dot[-1]]
    px[left + (1 if len(cols) > 1 else 0), bottom + 1] = (255, 255, 255, 255)
    px[max(0, left - (0 if len(cols) > 1 else 1)), bottom + 2] = (255, 255, 255, 150)
    return cell


def make_font(out_dir, name, ttf, size, spacing):
    font = ImageFont.truetype(os.path.join(FONT_DIR, ttf), size)
    ascent, descent = font.getmetrics()
    chars = glyph_chars()
    # Ink that starts left of the pen is moved right, so no glyph leaves its cell
    # on the left and the advance covers the whole ink.
    shifts = {g: max(0, -font.getbbox(c)[0]) for g, c in chars.items()}
    layout = LAYOUTS.get(name, {})
    advances = {
        g: max(layout.get("pitch", 1),
               max(1, round(font.getlength(c)), font.getbbox(c)[2] + shifts[g]) + spacing)
        for g, c in chars.items()
    }
    advances[MONEY_GAP] = advances[ord(" ")]
    cell_w = max(advances.values()) + 1
    cell_h = layout.get("rows", ascent + descent + 1)
    lift = layout.get("lift", 0)

    image = Image.new("RGBA", (cell_w * COLUMNS, cell_h * ROWS), (255, 255, 255, 0))
    cells = {g: glyph_cell(font, c, shifts[g], lift, cell_w, cell_h) for g, c in chars.items()}
    cells[ord(",")] = distinct_comma(cells[ord(",")], cells[ord(".")])
    for glyph in chars:
        if glyph == MONEY_GAP:
            continue
        index = glyph - FIRST_CHAR
        x = (index % COLUMNS) * cell_w
        y = (index // COLUMNS) * cell_h
        image.paste(cells[glyph], (x, y))
    picture = name + ".png"
    image.save(os.path.join(out_dir, "fonts", picture))

    default_width = advances[ord("n")]
    lines = [
        "bitmap = DATA\\FONTS\\%s" % picture,
        "char_set = %d, %d, %d" % (FIRST_CHAR, COLUMNS, ROWS),
        "default_width = %d" % default_width,
        "space_width = %d" % advances[ord(" ")],
    ]
    for glyph in sorted(advances):
        if glyph != ord(" ") and advances[glyph] != default_width:
            lines.append("delta_w = %d, %d" % (glyph, advances[glyph] - default_width))
    with open(os.path.join(out_dir, "fonts", name + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    os.makedirs(os.path.join(out_dir, "fonts"), exist_ok=True)
    for name, ttf, size, spacing in FONTS:
        make_font(out_dir, name, ttf, size, spacing)


if __name__ == "__main__":
    main()
