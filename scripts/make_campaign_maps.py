#!/usr/bin/env python3
"""Writes the tile maps of the campaign levels (plain Python, no packages):

  data/level/NAME/main_map.txt  the colliding main layer over the campaign's
                                ground tiles (data/level/campaign/ground_tiles.txt)
  data/level/NAME/back_map.txt  the parallax sky over the sky tiles

for NAME in ridge, outpost, canyon, fortress and vault, and the title's sky
data/level/title/back_map.txt: 40 columns that repeat after 20, so that its
loop jump of 800 pixels is seamless, and the hangar's floor, wall and the
plates behind its girder gallery (data/level/hangar/main_map.txt,
wall_map.txt, back_map.txt), one screen wide, with the
hangar's tile set (data/level/hangar/hangar_tiles.txt): the ground tiles' types
without their score, so that the weapon test's hits on crates and lamps score
nothing. Maps are 15 rows of
40 pixels (one screen high) and written in blocks of 20 columns, the form the
map reader and the editor's writer use. Ground tiles: 0 rock, 1 grass on rock,
2 crate, 3 rubble, 4 lamp, 6 metal, 7 girder; in the missions 8-12 rock and 13
surface variants, 14 rock and 15 surface in shadow; -1 is empty. Sky tiles: 0 sky,
1 stars, 2 hill rock, 3 peak.
Usage: make_campaign_maps.py [source tree]"""
import math
import os
import random
import sys

ROWS = 15
BLOCK = 20

ROCK, GRASS, CRATE, RUBBLE, LAMP, METAL, GIRDER = 0, 1, 2, 3, 4, 6, 7
SKY, STARS, HILL, PEAK = 0, 1, 2, 3


def write_map(path, grid):
    width = len(grid[0])
    lines = ["map_size = %i, %i" % (width, ROWS), "offset = 0, 0", "base = 0", "", "[MAP = begin]"]
    for start in range(0, width, BLOCK):
        if start:
            lines.append("")
        for r in range(ROWS):
            cells = grid[r][start:start + BLOCK]
            cells += [-1] * (BLOCK - len(cells))
            lines.append(",".join("%3i" % v for v in cells))
    lines.append("[MAP = end]")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines))


def sky_map(width, seed):
    rnd = random.Random(seed)
    grid = [[SKY] * width for _ in range(ROWS)]
    for c in range(width):
        top = 9 + int(round(1.5 * math.sin(c * 0.35 + seed) + 0.8 * math.sin(c * 0.9)))
        for r in range(ROWS):
            if r < top:
                grid[r][c] = STARS if rnd.random() < 0.12 and r < 8 else SKY
            elif r == top:
                grid[r][c] = PEAK
            else:
                grid[r][c] = HILL
    return grid


def ground_map(width, seed, floor=13, crates=(), lamps=(), metal=(), girders=(), pits=(),
               ceiling=False):
    """floor: the top row of the ground; crates, lamps: columns with one on the
    ground; metal: (column, height) pillars of metal blocks; girders:
    (column, row, length) platforms; pits: (column, length) lower ground;
    ceiling: a rock roof on row 0 that hangs a row lower here and there."""
    grid = [[-1] * width for _ in range(ROWS)]
    if ceiling:
        for c in range(width):
            grid[0][c] = ROCK
            if (c // 7) % 5 == 2:
                grid[1][c] = GRASS
    for c in range(width):
        top = floor
        for pc, length in pits:
            if pc <= c < pc + length:
                top = floor + 1
        grid[top][c] = GRASS
        for r in range(top + 1, ROWS):
            grid[r][c] = ROCK
    def surface(c):
        return next(r for r in range(ROWS) if grid[r][c] != -1)
    for c in crates:
        grid[surface(c) - 1][c] = CRATE
    for c in lamps:
        grid[surface(c) - 1][c] = LAMP
    for c, height in metal:
        s = surface(c)
        for r in range(s - height, s):
            grid[r][c] = METAL
    for c, row, length in girders:
        for i in range(length):
            grid[row][c + i] = GIRDER
    return grid


def calm_stretch(grid, column, count, floor, ceiling=False):
    """Inserts count columns of plain ground (the roof too, with a ceiling) at
    column: the map from there on moves right by as many columns."""
    for r in range(ROWS):
        cell = ROCK if r > floor or (ceiling and r == 0) else GRASS if r == floor else -1
        grid[r][column:column] = [cell] * count
    return grid


def spread(width, every, offset=0, count=1):
    """Columns every `every` columns from `offset`, `count` side by side."""
    return tuple(c + i for c in range(offset, width - 22, every) for i in range(count))


# Each mission's checkpoint beacon stands before a calm stretch of plain
# ground without a starter: a restart from the beacon starts the view's right
# edge where the beacon was touched and fires every starter from there on, so
# no starter may fire while the beacon is on the screen (it crosses the screen
# in some 14.3 s). calm: (first column, columns), the column right of the
# checkpoint's starter and the starters' shift in the starter file, which
# moves every starter after the checkpoint's by the stretch's width.
LEVELS = {
    # Mission 1: a snowy ridge, nothing in the flight line; about 2 minutes
    # at 60 px/s (the mission's end starter stands at 9120).
    "ridge": dict(width=230, seed=1, crates=spread(230, 23, 14, 2), lamps=spread(230, 19, 8),
                  pits=tuple((c, 4 + c % 3) for c in range(50, 210, 26)), calm=(94, 19)),
    # Mission 2: an outpost of metal towers and girders, 70 px/s.
    "outpost": dict(width=260, seed=2, floor=12, crates=spread(260, 35, 20, 2), lamps=spread(260, 30, 10),
                    metal=tuple((c, 2 + c % 2) for c in spread(260, 34, 30, 2)),
                    girders=tuple((c, 8 + c % 2, 5) for c in range(44, 240, 36)), calm=(97, 22)),
    # The canyon run between high rock walls, 80 px/s.
    "canyon": dict(width=290, seed=3, floor=12, crates=spread(290, 31, 12), lamps=spread(290, 28, 22),
                   pits=tuple((c, 5) for c in range(16, 270, 20)), ceiling=True, calm=(116, 25)),
    # Mission 3: the fortress, its gunship waits at the end (the scroll
    # stops at 7360, the view then ends inside the map).
    "fortress": dict(width=185, seed=4, floor=12, crates=spread(185, 29, 18), lamps=spread(185, 24, 9),
                     metal=tuple((c, 2 + c % 2) for c in spread(185, 25, 26, 2)),
                     girders=tuple((c, 8 + c % 2, 4) for c in range(62, 170, 38)), calm=(79, 20)),
}

# Bonus level: the vault, the raiders' metal halls, 50 px/s; 110 columns, its
# end starter at 4300. Hall by hall from the left: (first column, floor row,
# roof rows). A roof of metal plates hangs from row 0, 0 is open sky.
VAULT_WIDTH, VAULT_SEED = 110, 5
VAULT_HALLS = (
    (0, 12, 0),    # the open ground before the vault
    (10, 12, 2),   # the gate: its lintel
    (12, 12, 1),   # the entrance hall
    (26, 12, 0),   # a skylight over the loading bay's edge
    (27, 13, 0),   # the loading bay, a step lower
    (32, 13, 1),
    (35, 12, 1),
    (38, 11, 0),   # the raised deck under open sky
    (49, 12, 1),
    (52, 14, 1),   # the shaft under the bridge
    (61, 12, 1),   # the strongroom
    (76, 13, 0),   # the trench under a second skylight
    (82, 12, 1),   # the machine hall
    (91, 12, 1),   # the treasure chamber
    (105, 12, 2),  # the far gate
    (108, 12, 0),
)
# What stands in the halls, as (column, row, tile). The drones sweep as low as
# row 9 in the first half and row 11 in the second: nothing stands above row 10
# left of column 52, nor above row 11 right of it; the roof and its beams keep
# to rows 0 to 2.
VAULT_THINGS = (
    # the open ground and the entrance hall: a crate stack, lamps, a strongbox
    (3, 11, CRATE), (7, 11, LAMP), (15, 11, CRATE), (16, 11, CRATE), (17, 11, CRATE),
    (16, 10, CRATE), (21, 11, LAMP), (24, 11, METAL), (24, 10, METAL),
    # the loading bay: crates down in it, lamps at its edges
    (28, 12, CRATE), (29, 12, CRATE), (31, 12, CRATE), (28, 11, CRATE), (33, 12, LAMP),
    (36, 11, LAMP),
    # the raised deck: lamps either side of two strongboxes
    (41, 10, LAMP), (43, 10, METAL), (44, 10, METAL), (47, 10, LAMP), (50, 11, CRATE),
    # the bridge over the shaft, its pier and the lamps below
    *((c, 12, GIRDER) for c in range(52, 61)), (56, 13, METAL), (54, 13, LAMP), (58, 13, LAMP),
    # the strongroom: a row of crates and two strongboxes between lamps
    (64, 11, LAMP), (66, 11, CRATE), (67, 11, CRATE), (68, 11, CRATE), (70, 11, METAL),
    (72, 11, METAL), (74, 11, LAMP),
    # the trench and the machine hall
    (78, 12, CRATE), (80, 12, CRATE), (80, 11, CRATE), (83, 11, METAL), (84, 11, METAL),
    (87, 11, LAMP), (89, 11, CRATE),
    # the treasure chamber
    (93, 11, LAMP), (96, 11, CRATE), (97, 11, CRATE), (98, 11, CRATE), (99, 11, CRATE),
    (101, 11, METAL), (102, 11, METAL), (103, 11, LAMP),
)
# Beams under the roof: (first column, length, lowest row) of metal.
VAULT_BEAMS = ((10, 2, 2), (14, 3, 1), (33, 3, 1), (67, 2, 1), (85, 3, 1), (105, 3, 2))


def vault_map():
    """The vault's halls: floor and roof heights by hall, the things that stand
    in them and the beams under the roof."""
    grid = [[-1] * VAULT_WIDTH for _ in range(ROWS)]
    starts = [h[0] for h in VAULT_HALLS] + [VAULT_WIDTH]
    for (first, floor, roof), end in zip(VAULT_HALLS, starts[1:]):
        for c in range(first, end):
            grid[floor][c] = GRASS
            for r in range(floor + 1, ROWS):
                grid[r][c] = ROCK
            for r in range(roof):
                grid[r][c] = METAL
    for c, length, row in VAULT_BEAMS:
        for i in range(length):
            for r in range(row + 1):
                if grid[r][c + i] == -1:
                    grid[r][c + i] = METAL
    for c, r, tile in VAULT_THINGS:
        grid[r][c] = tile
    return grid


# The mission ground sets' variants (make_campaign_pictures.py): tiles of the
# body's type (ROCK) and of the surface's (GRASS) drawn with cracks, frost or
# moss, stones, a light, damage, or another crust.
ROCK_VARIANTS = (8, 9, 10, 11, 12)
GRASS_VARIANTS = (13,)
SHADED_ROCK, SHADED_GRASS = 14, 15

# The level start types the location lines in white at the bottom left, on
# rows 494 to 545 of the screen and some 270 pixels wide, while the map
# scrolls by for nine seconds (at most 80 px/s): over the first 26 columns the
# ground on rows 12 and 13 lies in shadow, with nothing on it, so that the
# lines read against it.
SHADED_COLUMNS = 26
SHADED_ROWS = (12, 13, 14)
THINGS = (CRATE, RUBBLE, LAMP, METAL, GIRDER)


def shade_start(grid):
    for c in range(min(SHADED_COLUMNS, len(grid[0]))):
        for r in SHADED_ROWS:
            cell = grid[r][c]
            if cell in THINGS:
                grid[r][c] = -1
            elif cell == ROCK or cell in ROCK_VARIANTS:
                grid[r][c] = SHADED_ROCK
            elif cell == GRASS or cell in GRASS_VARIANTS:
                grid[r][c] = SHADED_GRASS
    return grid


def vary(grid, seed):
    """Scatters the variants over the body and surface cells, so that no
    stretch of ground repeats across a screen: about half the cells become a
    variant, never the same one as the cell left of or above it."""
    rnd = random.Random(seed * 97 + 5)
    for r in range(ROWS):
        for c in range(len(grid[r])):
            cell = grid[r][c]
            choices = ROCK_VARIANTS if cell == ROCK else GRASS_VARIANTS if cell == GRASS else ()
            if not choices or rnd.random() < 0.45:
                continue
            near = {grid[r][c - 1] if c else None, grid[r - 1][c] if r else None}
            free = [v for v in choices if v not in near]
            if free:
                grid[r][c] = rnd.choice(free)
    return grid


def hangar_tiles(root):
    """The ground tiles' types without their score lines, over the same sheet."""
    with open(os.path.join(root, "data", "level", "campaign", "ground_tiles.txt")) as f:
        lines = f.read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("bitmap ="))
    head = ["Hangar floor and wall: the tile types of ground_tiles.txt, which score nothing here."]
    body = [line for line in lines[start:] if not line.startswith("score =")]
    with open(os.path.join(root, "data", "level", "hangar", "hangar_tiles.txt"), "w") as f:
        f.write("\n".join(head + body))


def write_level(folder, grid, seed):
    write_map(os.path.join(folder, "main_map.txt"), grid)
    # The back layer scrolls at half speed: half the width and a screen.
    write_map(os.path.join(folder, "back_map.txt"), sky_map(len(grid[0]) // 2 + 21, seed))


def main(root):
    for name, spec in LEVELS.items():
        spec = dict(spec)
        width, seed = spec.pop("width"), spec.pop("seed")
        calm = spec.pop("calm")
        folder = os.path.join(root, "data", "level", name)
        grid = calm_stretch(ground_map(width, seed, **spec), *calm, spec.get("floor", 13),
                            spec.get("ceiling", False))
        write_level(folder, shade_start(vary(grid, seed)), seed)
    write_level(os.path.join(root, "data", "level", "vault"),
                shade_start(vary(vault_map(), VAULT_SEED)), VAULT_SEED)
    # The hangar: a metal floor with crates and lamps before a wall of plates
    # with a girder gallery.
    floor = ground_map(20, 7, floor=13, crates=(2, 3, 15), lamps=(7, 12))
    for c in range(20):
        floor[13][c] = GIRDER
        floor[14][c] = METAL
    write_map(os.path.join(root, "data", "level", "hangar", "main_map.txt"), floor)
    wall = [[METAL] * 20 for _ in range(ROWS)]
    for c in range(20):
        wall[4][c] = GIRDER
    write_map(os.path.join(root, "data", "level", "hangar", "wall_map.txt"), wall)
    # The girders let the layer behind show through their top rows: plates
    # behind the gallery, so that every pixel of the hangar is drawn.
    back = [[-1] * 20 for _ in range(ROWS)]
    back[4] = [METAL] * 20
    write_map(os.path.join(root, "data", "level", "hangar", "back_map.txt"), back)
    hangar_tiles(root)
    sky = sky_map(20, 6)
    write_map(os.path.join(root, "data", "level", "title", "back_map.txt"), [row + row for row in sky])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
