#!/usr/bin/env python3
"""Draws the project's folders and the includes between them, and checks that
every include points down the layers.

Usage: include_map.py [--root DIR] [--png FILE]

Each folder of the game's layers (and each program beside the game) is a box;
an arrow from one box to another stands for the includes of the first's files
that name a header of the second, with their count. The layers, from the top:
shell, tools, frontend, game/level, game/actors, game/state, engine, platform;
vtxscores and vtxpack are programs of their own that use the platform layer.
The arrows are printed, and drawn into FILE with --png. The exit status is 1
when an include points at a higher layer or at a program beside the game, or
names a header that does not exist; else 0.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # --root changes it
# Top first; a folder may include its own headers and those of the rows below.
LAYERS = ["shell", "tools", "frontend", "game/level", "game/actors", "game/state",
          "engine", "platform"]
# Programs beside the game: each may include itself and the layers listed.
PROGRAMS = {"vtxscores": ["platform"], "vtxpack": ["platform"]}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = (".h", ".cpp", ".c")


def folder_of(rel):
    """The box a repository path belongs to, or None."""
    for folder in LAYERS + list(PROGRAMS):
        if rel == folder or rel.startswith(folder + "/"):
            return folder
    return None


def allowed(src, dst):
    if src == dst:
        return True
    if src in PROGRAMS:
        return dst in PROGRAMS[src]
    if dst in PROGRAMS:
        return False
    return LAYERS.index(dst) > LAYERS.index(src)


def read_arrows():
    """{(from, to): count} and the faults found."""
    arrows, faults = {}, []
    for folder in LAYERS + list(PROGRAMS):
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, ROOT)
                src = folder_of(rel)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if os.path.exists(os.path.join(dirpath, target)):
                        target = os.path.relpath(os.path.join(dirpath, target), ROOT)
                    elif not os.path.exists(os.path.join(ROOT, target)):
                        faults.append(f"{rel}: no header {target}")
                        continue
                    dst = folder_of(target)
                    if dst is None:
                        faults.append(f"{rel}: {target} is outside the layers")
                        continue
                    if not allowed(src, dst):
                        faults.append(f"{rel}: {target} points up ({src} -> {dst})")
                    if src != dst:
                        arrows[(src, dst)] = arrows.get((src, dst), 0) + 1
    return arrows, faults


def draw(arrows, path):
    from PIL import Image, ImageDraw, ImageFont
    row_h, box_w, box_h, margin, lane = 84, 400, 40, 24, 11
    order = LAYERS + list(PROGRAMS)
    long_arrows = sorted((a for a in arrows if a[0] in LAYERS and a[1] in LAYERS
                          and LAYERS.index(a[1]) - LAYERS.index(a[0]) > 1),
                         key=lambda a: (LAYERS.index(a[0]), -LAYERS.index(a[1])))
    left = margin + lane * (len(long_arrows) + 1)
    width = left + box_w + 220
    height = margin * 2 + row_h * len(LAYERS) + 10
    img = Image.new("RGB", (width, height), (250, 250, 246))
    g = ImageDraw.Draw(img)
    font = ImageFont.load_default()
    boxes = {}
    for i, folder in enumerate(LAYERS):
        y = margin + i * row_h
        boxes[folder] = (left, y, left + box_w, y + box_h)
    for j, prog in enumerate(PROGRAMS):
        x = left + box_w + 50
        y = margin + (len(LAYERS) - 3 + j) * row_h
        boxes[prog] = (x, y, x + 150, y + box_h)
    # Each arrow leaves its source's bottom and reaches its target's top at
    # points of its own; arrows past a row run down a lane of their own on
    # the left.
    def spread(box, items, item):
        x0, _, x1, _ = box
        return x0 + (items.index(item) + 1) * (x1 - x0) // (len(items) + 1)
    out = {f: sorted((a for a in arrows if a[0] == f), key=lambda a: order.index(a[1]))
           for f in order}
    into = {f: sorted((a for a in arrows if a[1] == f), key=lambda a: order.index(a[0]))
            for f in order}
    for a in sorted(arrows):
        src, dst = a
        fx, fy = spread(boxes[src], out[src], a), boxes[src][3]
        tx, ty = spread(boxes[dst], into[dst], a), boxes[dst][1]
        colour = (40, 90, 160) if allowed(src, dst) else (200, 30, 30)
        if a in long_arrows:
            k = long_arrows.index(a)
            lx = left - lane * (k + 1)
            drop = fy + 6 + 3 * (out[src].index(a) % 4)
            rise = ty - 8 - 3 * (into[dst].index(a) % 4)
            points = [(fx, fy), (fx, drop), (lx, drop), (lx, rise), (tx, rise), (tx, ty)]
        else:
            points = [(fx, fy), (tx, ty)]
        g.line(points, fill=colour, width=1)
        g.polygon([(tx, ty), (tx - 3, ty - 6), (tx + 3, ty - 6)], fill=colour)
    for folder, (x0, y0, x1, y1) in boxes.items():
        fill = (226, 236, 250) if folder in LAYERS else (236, 246, 228)
        g.rectangle([x0, y0, x1, y1], fill=fill, outline=(30, 30, 30))
        g.text((x0 + 8, y0 + 6), folder + "/", fill=(0, 0, 0), font=font)
        counts = "  ".join(f"{d.split('/')[-1]} {arrows[(folder, d)]}" for _, d in out[folder])
        g.text((x0 + 8, y0 + 22), ("-> " + counts) if counts else "", fill=(70, 70, 70),
               font=font)
    g.text((margin, height - 16),
           "arrows: a folder's files include another's headers (count beside the folder)",
           fill=(60, 60, 60), font=font)
    img.save(path)


def main(argv):
    global ROOT
    png, args = None, argv[1:]
    while args:
        if len(args) >= 2 and args[0] in ("--png", "--root"):
            if args[0] == "--png":
                png = args[1]
            else:
                ROOT = os.path.abspath(args[1])
            args = args[2:]
        else:
            print(__doc__.strip().splitlines()[3], file=sys.stderr)
            return 2
    arrows, faults = read_arrows()
    for (src, dst), count in sorted(arrows.items(),
                                    key=lambda a: (LAYERS + list(PROGRAMS)).index(a[0][0])):
        print(f"{src}/ -> {dst}/  {count}")
    for fault in faults:
        print("fault:", fault)
    if png:
        draw(arrows, png)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
