#!/usr/bin/env python3
"""Draws the game page's small images (our own pixel art) as PNGs next to this script."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(png)


CLEAR = (0, 0, 0, 0)

# A traveller in a straw hat with a staff, two walking frames side by side (24 x 32 each).
TRAVELLER = [
    "..........ggggg.........",
    "........ggggggggg.......",
    "......yyyyyyyyyyyyy.....",
    "..........sssss.........",
    "..........sksks.........",
    "..........sssss.........",
    "...........sss..........",
    ".........bbbbbbb...w....",
    "........bbbbbbbbb..w....",
    ".......bbbbjbbbbbb.w....",
    ".......bb.bjjbb.bbsw....",
    ".......bb.bbbbb..ssw....",
    ".......ss.bbbbb....w....",
    "..........bbbbb....w....",
    "..........rrrrr....w....",
    "..........bbbbb....w....",
    "..........bbbbb....w....",
    ".........bbb.bbb...w....",
    ".........bb...bb...w....",
    ".........bb...bb...w....",
    ".........bb...bb...w....",
    "........kkk...kkk..w....",
]
COLOURS = {
    "g": (201, 163, 74, 255), "y": (150, 118, 52, 255), "s": (233, 205, 170, 255), "k": (30, 30, 34, 255),
    "b": (58, 84, 100, 255), "j": (96, 170, 140, 255), "r": (170, 60, 48, 255), "w": (120, 86, 48, 255),
}


def traveller(x, y):
    frame, x = divmod(x, 24)
    y -= 10
    if y < 0 or y >= len(TRAVELLER):
        return CLEAR
    if frame == 1 and y >= 17:
        # The second frame swings the legs apart.
        x = x - 1 if x < 12 else x + 1
        if not 0 <= x < 24:
            return CLEAR
    return COLOURS.get(TRAVELLER[y][x], CLEAR)


def jade(x, y):
    dx, dy = x - 7.5, y - 7.5
    r = math.hypot(dx, dy)
    if r > 7.5 or r < 2.5:
        return CLEAR
    shine = max(0.0, 1.0 - math.hypot(dx + 3, dy + 3) / 6)
    return (int(80 + 120 * shine), int(170 + 70 * shine), int(130 + 90 * shine), 255)


def stage(tint, seed):
    def ridge(x, base, amplitude, period, phase):
        return base + amplitude * math.sin(x / period + phase) + amplitude / 2 * math.sin(x / (period / 3) + seed)

    def pixel(x, y):
        far = ridge(x, 70, 22, 40, seed)
        near = ridge(x, 100, 16, 23, seed * 2)
        if y > near:
            return (tint[0] // 3, tint[1] // 3, tint[2] // 3, 255)
        if y > far:
            return (tint[0] * 2 // 3, tint[1] * 2 // 3, tint[2] * 2 // 3, 255)
        mist = max(0.0, 1.0 - abs(y - far + 8) / 18)
        return (int(tint[0] + (220 - tint[0]) * mist), int(tint[1] + (228 - tint[1]) * mist),
                int(tint[2] + (230 - tint[2]) * mist), 255)

    return pixel


write_png("traveller.png", 48, 32, traveller)
write_png("jade.png", 16, 16, jade)
for index, tint in enumerate([(84, 112, 124), (96, 122, 110), (110, 104, 120)], start=1):
    write_png("stage-%d.png" % index, 256, 128, stage(tint, index * 1.7))
