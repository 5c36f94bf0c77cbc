#!/usr/bin/env python3
"""Draws one light-map level as a PNG for a look by eye: land in a colour per 1936 owner, seas
and lakes blue, border codes dark, every pixel shaded by its leaf light.

    preview.py DATA_FOLDER OUT_FOLDER LEVEL(0-3) PICTURE.png [STEP [X0 Y0 X1 Y1]]

STEP takes every STEP-th pixel of the level (default 4); X0 .. Y1 cut a window of the level's
pixels (default the whole level)."""
import struct
import sys
import zlib


def read_rows(path):
    kinds = {}
    with open(path, encoding="latin-1") as f:
        next(f)
        for line in f:
            cells = line.rstrip("\n").split(";")
            kinds[int(cells[0])] = cells[6]
    return kinds


def read_owners(path):
    owner = {}
    with open(path) as f:
        for line in f:
            words = line.split()
            for w in words[1:]:
                owner[int(w)] = words[0]
    return owner


def decode(data, at):
    """Palette, and per leaf (x, y, size, index, light), of the block at `at`."""
    palette = []
    while True:
        v = data[at] | data[at + 1] << 8
        at += 2
        palette.append(v & 0x7FFF)
        if v & 0x8000:
            break
    bit = [0]
    start = at
    leaves = []

    def read_bit():
        b = (data[start + bit[0] // 8] >> (bit[0] % 8)) & 1
        bit[0] += 1
        return b

    def walk(level, x, y):
        if not read_bit():
            leaves.append((x, y, 1 << level))
            return
        if level == 1:
            for dx, dy in ((1, 1), (0, 1), (1, 0), (0, 0)):
                leaves.append((x + dx, y + dy, 1))
            return
        h = 1 << (level - 1)
        walk(level - 1, x + h, y + h)
        walk(level - 1, x, y + h)
        walk(level - 1, x + h, y)
        walk(level - 1, x, y)

    walk(5, 0, 0)
    at = start + (bit[0] + 7) // 8
    n = len(palette)
    width = 0 if n <= 1 else 1 if n == 2 else 2 if n <= 4 else 4 if n <= 16 else 8
    out = []
    for k, (x, y, s) in enumerate(leaves):
        index = 0
        if width:
            b = k * width
            index = (data[at + b // 8] >> (b % 8)) & ((1 << width) - 1)
        out.append([x, y, s, index, 0])
    at += (len(leaves) * width + 7) // 8
    for k in range(len(leaves)):
        g = at + 3 * (k // 4)
        b0, b1, b2 = data[g], data[g + 1], data[g + 2]
        out[k][4] = (b0 & 63, (b0 >> 6) | ((b1 << 2) & 63), (b1 >> 4) | ((b2 << 4) & 63), b2 >> 2)[k % 4]
    return palette, out


def colour(pid, kinds, owners):
    if pid == 0:
        return (225, 230, 235)
    kind = kinds.get(pid, "sea")
    if kind == "sea" or kind == "Ocean":
        return (40, 70, 130)
    if kind == "lake":
        return (70, 110, 190)
    tag = owners.get(pid)
    if tag is None:
        return (225, 230, 235)
    h = zlib.crc32(tag.encode())
    return (90 + h % 140, 90 + (h >> 8) % 140, 60 + (h >> 16) % 120)


def main():
    data_folder, out_folder, level, picture = sys.argv[1:5]
    step = int(sys.argv[5]) if len(sys.argv) > 5 else 4
    z = int(level)
    kinds = read_rows(data_folder + "/db/province.csv")
    owners = read_owners(out_folder + "/owners.txt")
    count = len(kinds)
    with open("%s/map/lightmap%d.tbl" % (data_folder, z + 1), "rb") as f:
        blob = f.read()
    columns, rows = 936 >> z, (360 + (1 << z) - 1) >> z
    entries = columns * rows
    offsets = struct.unpack_from("<%di" % entries, blob, 0)
    base = 4 * entries + 4
    x0, y0, x1, y1 = (int(v) for v in sys.argv[6:10]) if len(sys.argv) > 9 else (0, 0, columns * 32, rows * 32)
    width, height = (x1 - x0) // step, (y1 - y0) // step
    pixels = bytearray(width * height * 3)
    cache = {}
    for br in range(y0 // 32, (y1 + 31) // 32):
        for bc in range(x0 // 32, (x1 + 31) // 32):
            o = offsets[br * columns + bc]
            if o not in cache:
                cache[o] = decode(blob, base + o)
            palette, leaves = cache[o]
            for x, y, s, index, light in leaves:
                v = palette[index]
                border = v >= count
                pid = palette[((v >> 8) & 63) - 4] if border else v
                r, g, b = (20, 20, 20) if border else colour(pid, kinds, owners)
                shade = light / 46.0
                c = (min(255, int(r * shade)), min(255, int(g * shade)), min(255, int(b * shade)))
                for yy in range(y, y + s):
                    py = br * 32 + yy - y0
                    if py % step or py < 0 or py // step >= height:
                        continue
                    for xx in range(x, x + s):
                        px = bc * 32 + xx - x0
                        if px % step or px < 0 or px // step >= width:
                            continue
                        i = ((py // step) * width + px // step) * 3
                        pixels[i:i + 3] = bytes(c)
    raw = b"".join(b"\0" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(picture, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
