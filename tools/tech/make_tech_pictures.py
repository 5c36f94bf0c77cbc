#!/usr/bin/env python3
"""Writes a picture for every application of tools/tech/tree.txt: gfx/interface/tech/<id>.bmp,
112 x 80, 8-bit in the colours of gfx/palette/leader_minister_palette.bmp (the technology window
gives its pictures that palette when it loads them).

    tools/tech/make_tech_pictures.py [DATA_FOLDER]

A picture is drawn from the application's area and name alone, no outside art: the area's ground
and its emblem (a rifle and helmet, a tank, a ship, an aeroplane, a works, a staff map, a rocket, an
anchor, wings), placed and tinted by the name, bars for how late the application comes, and the
initials of its name on a plate. Running the tool again gives the same bytes.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_tech import read_tree  # noqa: E402

WIDTH, HEIGHT = 112, 80
PALETTE = os.path.join("gfx", "palette", "leader_minister_palette.bmp")

# Per area: the ground's top and bottom colours, the emblem's colour and its shape.
AREAS = {
    "infantry": ((104, 118, 70), (52, 60, 34), (30, 30, 24), "infantry"),
    "armor": ((118, 124, 104), (58, 62, 50), (36, 40, 30), "tank"),
    "naval": ((70, 110, 160), (20, 40, 80), (210, 214, 220), "ship"),
    "aircraft": ((150, 190, 230), (70, 110, 170), (40, 44, 52), "plane"),
    "industry": ((170, 120, 80), (80, 50, 30), (36, 26, 20), "works"),
    "land_doctrines": ((190, 170, 120), (110, 90, 60), (120, 30, 24), "map"),
    "secret_weapons": ((80, 60, 110), (24, 16, 40), (220, 220, 230), "rocket"),
    "naval_doctrines": ((40, 64, 110), (10, 20, 50), (230, 210, 120), "anchor"),
    "air_doctrines": ((90, 110, 150), (30, 40, 70), (240, 240, 240), "wings"),
}

# The staff map's paper under its red arrow.
PAPER = (232, 222, 186)

# The emblems as polygons on a 64 x 40 field, y downwards.
EMBLEMS = {
    "infantry": [
        [(4, 30), (54, 10), (56, 14), (8, 34)],                       # rifle's barrel and stock
        [(4, 30), (14, 26), (16, 32), (6, 38)],
        [(30, 18), (34, 16), (36, 22), (32, 24)],                     # its grip
        [(36, 20), (40, 10), (48, 6), (58, 8), (62, 16), (62, 20)],   # the helmet
        [(34, 20), (64, 20), (64, 23), (34, 23)],
    ],
    "tank": [
        [(4, 26), (60, 26), (54, 36), (10, 36)],                      # tracks
        [(8, 18), (56, 18), (60, 26), (4, 26)],                       # hull
        [(20, 8), (42, 8), (46, 18), (18, 18)],                       # turret
        [(42, 11), (64, 10), (64, 13), (44, 14)],                     # gun
    ],
    "ship": [
        [(0, 26), (64, 26), (56, 36), (6, 36)],                       # hull
        [(16, 18), (44, 18), (46, 26), (14, 26)],                     # superstructure
        [(24, 8), (30, 8), (30, 18), (24, 18)],                       # funnel
        [(36, 2), (38, 2), (38, 18), (36, 18)],                       # mast
        [(46, 22), (60, 20), (60, 22), (46, 24)],                     # gun
    ],
    "plane": [
        [(4, 18), (56, 16), (64, 20), (56, 24), (4, 22)],             # fuselage
        [(26, 4), (34, 4), (40, 20), (34, 36), (26, 36), (30, 20)],   # wings
        [(2, 10), (8, 10), (12, 20), (8, 30), (2, 30), (6, 20)],      # tail
    ],
    "works": [
        [(2, 38), (62, 38), (62, 22), (50, 14), (50, 22), (38, 14), (38, 22), (26, 14), (26, 22), (2, 22)],
        [(6, 4), (12, 4), (12, 22), (6, 22)],                          # chimneys
        [(16, 10), (21, 10), (21, 22), (16, 22)],
    ],
    "map": [
        [(4, 6), (60, 6), (60, 36), (4, 36)],                          # the staff map
        [(10, 28), (34, 14), (32, 10), (46, 10), (42, 22), (38, 18), (14, 32)],  # an arrow across it
    ],
    "rocket": [
        [(8, 16), (44, 16), (60, 20), (44, 24), (8, 24)],              # body and nose
        [(4, 10), (14, 16), (14, 24), (4, 30)],                        # fins
        [(0, 18), (6, 18), (6, 22), (0, 22)],                          # flame
    ],
    "anchor": [
        [(30, 6), (34, 6), (34, 32), (30, 32)],                        # shank
        [(22, 10), (42, 10), (42, 13), (22, 13)],                      # stock
        [(12, 24), (16, 24), (24, 32), (40, 32), (48, 24), (52, 24), (42, 36), (22, 36)],  # arms
        [(28, 1), (36, 1), (36, 6), (28, 6)],                          # ring
    ],
    "wings": [
        [(32, 14), (4, 8), (10, 14), (6, 18), (14, 22), (32, 22)],     # left wing
        [(32, 14), (60, 8), (54, 14), (58, 18), (50, 22), (32, 22)],   # right wing
        [(28, 12), (36, 12), (38, 18), (32, 26), (26, 18)],            # the star between
    ],
}

# Capitals of 5 x 7 cells, one string of five marks per row.
LETTERS = {
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...##...#####.#...##...#####.",
    "C": ".#####....#....#....#....#.....####", "D": "####.#...##...##...##...##...#####.",
    "E": "######....#....####.#....#....#####", "F": "######....#....####.#....#....#....",
    "G": ".#####....#....#.####...##...#.####", "H": "#...##...##...#######...##...##...#",
    "I": "#####..#....#....#....#....#..#####", "J": "..###...#....#....#....##...#.###..",
    "K": "#...##..#.#.#..##...#.#..#..#.#...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##.#.##...##...##...#", "N": "#...###..##.#.##..###...##...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".#####....#.....###.....#....#####.", "T": "#####..#....#....#....#....#....#..",
    "U": "#...##...##...##...##...##...#.###.", "V": "#...##...##...##...#.#.#..#.#...#..",
    "W": "#...##...##...##.#.##.#.###.###...#", "X": "#...##...#.#.#...#...#.#.#...##...#",
    "Y": "#...##...#.#.#...#....#....#....#..", "Z": "#####....#...#...#...#...#....#####",
}


def read_palette(data):
    raw = open(os.path.join(data, PALETTE), "rb").read()
    table = 14 + struct.unpack_from("<I", raw, 14)[0]
    count = struct.unpack_from("<I", raw, 46)[0] or 256
    return [(raw[table + 4 * i + 2], raw[table + 4 * i + 1], raw[table + 4 * i]) for i in range(count)]


def name_hash(text):
    return zlib.crc32(text.encode("utf-8"))


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def tint(colour, amount):
    return tuple(max(0.0, min(255.0, c + amount)) for c in colour)


class Canvas:
    def __init__(self):
        self.pixels = [[(0.0, 0.0, 0.0)] * WIDTH for _ in range(HEIGHT)]

    def put(self, x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            for x in range(max(0, x0), min(WIDTH, x1)):
                self.pixels[y][x] = colour

    def polygon(self, points, colour):
        """Fills the polygon by the even-odd rule, sampling each pixel's centre."""
        top = max(0, int(min(p[1] for p in points)))
        bottom = min(HEIGHT - 1, int(max(p[1] for p in points)) + 1)
        for y in range(top, bottom + 1):
            cy = y + 0.5
            crossings = []
            for i, (ax, ay) in enumerate(points):
                bx, by = points[i - 1]
                if (ay > cy) != (by > cy):
                    crossings.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            crossings.sort()
            for left, right in zip(crossings[0::2], crossings[1::2]):
                for x in range(max(0, int(left + 0.5)), min(WIDTH, int(right + 0.5))):
                    self.pixels[y][x] = colour


def draw_picture(area, app):
    top, bottom, ink, emblem = AREAS[area["category"]]
    h = name_hash(app["name"])
    shade = (h % 41) - 20                       # the name tints the ground a little lighter or darker
    canvas = Canvas()
    for y in range(HEIGHT):
        colour = tint(mix(top, bottom, y / (HEIGHT - 1)), shade)
        for x in range(WIDTH):
            canvas.pixels[y][x] = colour
    # The emblem, moved and mirrored by the name, with a shadow one pixel down and right.
    scale = 1.25
    left = 6 + (h >> 8) % 9
    upper = 10 + (h >> 12) % 5
    mirror = (h >> 16) & 1 and emblem in ("infantry", "tank", "ship", "plane", "rocket")
    shadow = tint(bottom, -40)
    for offset, colour in ((1.5, shadow), (0.0, ink)):
        for n, poly in enumerate(EMBLEMS[emblem]):
            points = [((64 - px if mirror else px) * scale + left + offset, py * scale + upper + offset) for px, py in poly]
            canvas.polygon(points, PAPER if emblem == "map" and n == 0 and offset == 0 else colour)
    # One bar a period of three years from 1936: the later, the more.
    bars = min(5, max(1, (app["year"] - 1936) // 3 + 1))
    for b in range(bars):
        canvas.rect(4 + 6 * b, 4, 8 + 6 * b, 7, (236, 200, 80))
    # The initials of the name on a dark plate in the lower right corner, twice the cell size.
    initials = "".join(w[0] for w in app["name"].replace("-", " ").split() if w[0].isalpha()).upper()[:3]
    plate_w = 4 + 12 * len(initials)
    canvas.rect(WIDTH - plate_w - 3, HEIGHT - 21, WIDTH - 3, HEIGHT - 3, (16, 16, 20))
    for n, letter in enumerate(initials):
        cells = LETTERS.get(letter)
        if not cells:
            continue
        x0 = WIDTH - plate_w - 1 + 12 * n
        for row in range(7):
            for col in range(5):
                if cells[row * 5 + col] == "#":
                    canvas.rect(x0 + 2 * col, HEIGHT - 19 + 2 * row, x0 + 2 * col + 2, HEIGHT - 17 + 2 * row, (250, 250, 250))
    # A thin dark edge round the picture.
    for x in range(WIDTH):
        canvas.put(x, 0, (10, 10, 10))
        canvas.put(x, HEIGHT - 1, (10, 10, 10))
    for y in range(HEIGHT):
        canvas.put(0, y, (10, 10, 10))
        canvas.put(WIDTH - 1, y, (10, 10, 10))
    return canvas


# An ordered 4 x 4 dither, so that the palette's coarse colour cube shows the ground's slope.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def quantise(canvas, palette):
    usable = list(range(2, len(palette)))       # 0 is transparent, 1 the shadow's black
    cache = {}

    def nearest(colour):
        if colour not in cache:
            cache[colour] = min(usable, key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))
        return cache[colour]

    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            spread = (BAYER[y % 4][x % 4] / 16.0 - 0.5) * 40.0
            colour = tuple(int(max(0, min(255, c + spread))) for c in canvas.pixels[y][x])
            row.append(nearest(colour))
        rows.append(bytes(row))
    return rows


def write_bmp(path, rows, palette):
    stride = (WIDTH + 3) & ~3
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + b"\0" * 4 * (256 - len(palette))
    offset = 14 + 40 + len(table)
    image = b"".join(row + b"\0" * (stride - WIDTH) for row in reversed(rows))   # bottom-up
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(image), 2835, 2835, 256, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + table + image)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "data")
    palette = read_palette(data)
    areas = read_tree(os.path.join(HERE, "tree.txt"))
    for area in areas:
        if area["category"] not in AREAS:
            sys.exit("make_tech_pictures: no look for the area " + area["category"])
        for app in area["apps"]:
            canvas = draw_picture(area, app)
            write_bmp(os.path.join(data, "gfx", "interface", "tech", "%d.bmp" % app["id"]), quantise(canvas, palette), palette)


if __name__ == "__main__":
    main()
