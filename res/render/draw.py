#!/usr/bin/python3
"""Draws every image of 云栈寒石录 at its size and at twice its size (<number>@2x.png, <number>@2x.bmp, for
screens at a scale of 2): misty peaks, a plank road on the cliffs, cold stone, ink blue-grey with jade and gold
trim. Usage: draw.py <res folder>."""

import math
import os
import random
import struct
import sys

import cairo
import numpy as np
from PIL import Image, ImageFilter

from icon import AppIcon
from palette import (
    CINNABAR, GOLD, GOLD_DARK, GOLD_LIGHT, INK, INK_MID, IVORY, JADE, JADE_DARK, JADE_LIGHT, MIST, STONE,
    STONE_LIGHT, WOOD_BOTTOM, WOOD_TOP, Hex, Peaks, RoundedRect, Rgb,
)

SANS = "Noto Sans CJK SC"
SERIF = "Noto Serif CJK SC"

TITLE = "云栈寒石录"

# Device pixels to the image's own unit: every drawing is in units, so one drawing gives every size.
SCALE = 1


# ---------------------------------------------------------------- surfaces and pixels

def DeviceSurface(pixel_width, pixel_height, alpha=True):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32 if alpha else cairo.FORMAT_RGB24, pixel_width, pixel_height)
    surface.set_device_scale(SCALE, SCALE)
    return surface


def Surface(width, height, alpha=True):
    """A surface of width x height units."""
    return DeviceSurface(round(width * SCALE), round(height * SCALE), alpha)


def Enlarge(array):
    """A unit-sized float array at device size, smoothly, so a larger image keeps the same grain."""
    if SCALE == 1:
        return array
    height, width = array.shape
    image = Image.fromarray(np.float32(array), "F").resize((width * SCALE, height * SCALE), Image.BICUBIC)
    return np.asarray(image, dtype=np.float64)


def Pixels(surface):
    """The surface's BGRA bytes (premultiplied) as a writable array."""
    surface.flush()
    return np.ndarray(
        shape=(surface.get_height(), surface.get_stride() // 4, 4), dtype=np.uint8, buffer=surface.get_data()
    )[:, : surface.get_width(), :]


def SurfaceFromRgba(rgba):
    """A premultiplied cairo surface from a straight-alpha float RGBA array (0..1) of device pixels."""
    height, width, _ = rgba.shape
    surface = DeviceSurface(width, height)
    pixels = Pixels(surface)
    alpha = np.clip(rgba[..., 3], 0, 1)
    for channel, index in ((0, 2), (1, 1), (2, 0)):
        pixels[..., index] = np.round(np.clip(rgba[..., channel], 0, 1) * alpha * 255)
    pixels[..., 3] = np.round(alpha * 255)
    surface.mark_dirty()
    return surface


def Blur(array, radius):
    """Gaussian blur of a 2-D float array in 0..1."""
    image = Image.fromarray(np.uint8(np.clip(array, 0, 1) * 255), "L")
    return np.asarray(image.filter(ImageFilter.GaussianBlur(radius)), dtype=np.float64) / 255


def Noise(width, height, radius, seed):
    """Smooth noise in 0..1 over width x height units, at device size."""
    rng = np.random.default_rng(seed)
    noise = Blur(rng.random((height, width)), radius)
    noise -= noise.min()
    return Enlarge(noise / max(noise.max(), 1e-6))


def StoneTexture(width, height, dark, light, seed):
    """Cold stone: two scales of noise with a few fine veins."""
    coarse = Noise(width, height, 14, seed)
    fine = Noise(width, height, 1.2, seed + 1)
    veins = np.abs(Noise(width, height, 6, seed + 2) - 0.5) < 0.018
    mix = 0.65 * coarse + 0.35 * fine
    mix = np.where(veins, mix * 0.7, mix)
    rgba = np.zeros(mix.shape + (4,))
    for c in range(3):
        rgba[..., c] = dark[c] + (light[c] - dark[c]) * mix
    rgba[..., 3] = 1
    return SurfaceFromRgba(rgba)


def Ridge(x0, x1, base, peak, roughness, seed, steps=7):
    """A mountain ridge line by midpoint displacement: list of (x, y)."""
    rng = random.Random(seed)
    points = [(x0, base), (x1, base)]
    span = peak
    for _ in range(steps):
        refined = []
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            refined.append((ax, ay))
            refined.append(((ax + bx) / 2, (ay + by) / 2 + rng.uniform(-span, span)))
        refined.append(points[-1])
        points = refined
        span *= roughness
    return points


def Mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# A small filled diamond, 8 pixels across, centred on (x, y): the ornament at the ends of rules.
def Diamond(ctx, x, y, colour):
    ctx.move_to(x, y - 4)
    ctx.line_to(x + 4, y)
    ctx.line_to(x, y + 4)
    ctx.line_to(x - 4, y)
    ctx.close_path()
    Rgb(ctx, colour)
    ctx.fill()


def SetFont(ctx, face, size, bold=True):
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    ctx.set_font_options(options)


def TextWidth(ctx, text):
    return ctx.text_extents(text).x_advance


def DrawText(ctx, text, x, y, colour, outline=None, outline_width=2.0, alpha=1.0):
    """Text with its baseline at y; an optional dark outline keeps it legible on any ground."""
    ctx.move_to(x, y)
    ctx.text_path(text)
    if outline is not None:
        Rgb(ctx, outline, alpha)
        ctx.set_line_width(outline_width)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke_preserve()
    Rgb(ctx, colour, alpha)
    ctx.fill()


# ---------------------------------------------------------------- files

def WritePng(surface, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surface.write_to_png(path)


def WriteBmp24(surface, path):
    """A bottom-up 24-bit BMP with a BITMAPINFOHEADER."""
    width, height = surface.get_width(), surface.get_height()
    pixels = Pixels(surface)
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = pixels[y, :, :3].tobytes()
        rows.append(row + b"\0" * (row_size - width * 3))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


def WriteBmp8(indices, palette, path):
    """A bottom-up 8-bit BMP with a full 256-entry colour table."""
    height, width = indices.shape
    row_size = (width + 3) & ~3
    data = b"".join(
        indices[y].astype(np.uint8).tobytes() + b"\0" * (row_size - width) for y in range(height - 1, -1, -1)
    )
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def Opaque(surface):
    """An RGB24 copy: strips and faces without alpha."""
    result = DeviceSurface(surface.get_width(), surface.get_height(), alpha=False)
    ctx = cairo.Context(result)
    ctx.set_source_surface(surface)
    ctx.paint()
    return result


# ---------------------------------------------------------------- the login artwork, PNG 155

def MistBand(width, height, y, thickness, strength, seed):
    """A horizontal drift of mist as an alpha array."""
    rows = np.arange(height * SCALE)[:, None] / SCALE
    band = np.exp(-(((rows - y) / thickness) ** 2))
    wisps = Noise(width, height, 18, seed)
    return np.clip(band * (0.55 + 0.9 * wisps) * strength, 0, 1)


def PaintMist(ctx, alpha, colour=MIST):
    height, width = alpha.shape
    rgba = np.zeros((height, width, 4))
    rgba[..., 0], rgba[..., 1], rgba[..., 2] = colour
    rgba[..., 3] = alpha
    ctx.set_source_surface(SurfaceFromRgba(rgba))
    ctx.paint()


def PlankRoad(ctx, points, plank=5.0):
    """Planks on posts along a cliff path, with a thin rail."""
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        length = math.hypot(bx - ax, by - ay)
        count = max(1, int(length / plank))
        for i in range(count):
            t = (i + 0.5) / count
            x, y = ax + (bx - ax) * t, ay + (by - ay) * t
            Rgb(ctx, Hex("#6b4a2e"))
            ctx.rectangle(x - plank * 0.42, y - 1.4, plank * 0.84, 2.8)
            ctx.fill()
            if i % 3 == 0:
                # A post driven into the rock beneath, and a rail post above.
                Rgb(ctx, Hex("#3d2a1b"))
                ctx.set_line_width(1.1)
                ctx.move_to(x, y + 1.4)
                ctx.line_to(x - 3, y + 9)
                ctx.stroke()
                ctx.move_to(x, y - 1.4)
                ctx.line_to(x, y - 6)
                ctx.stroke()
        Rgb(ctx, Hex("#8a6a45"), 0.9)
        ctx.set_line_width(0.8)
        ctx.move_to(ax, ay - 6)
        ctx.line_to(bx, by - 6)
        ctx.stroke()


def Pine(ctx, x, y, size, colour):
    Rgb(ctx, colour)
    ctx.set_line_width(max(1.0, size * 0.08))
    ctx.move_to(x, y)
    ctx.curve_to(x + size * 0.1, y - size * 0.4, x - size * 0.1, y - size * 0.7, x + size * 0.05, y - size)
    ctx.stroke()
    for i in range(4):
        ty = y - size * (0.35 + i * 0.18)
        spread = size * (0.55 - i * 0.1)
        ctx.move_to(x, ty)
        ctx.curve_to(x - spread * 0.5, ty - 3, x - spread, ty + 1, x - spread * 1.1, ty + 2)
        ctx.line_to(x + spread * 0.9, ty + 2)
        ctx.curve_to(x + spread * 0.6, ty - 2, x + spread * 0.3, ty - 4, x, ty)
        ctx.fill()


def Cloud(ctx, cx, cy, scale, colour, alpha):
    """A stylised auspicious cloud: overlapping lobes with a curl."""
    Rgb(ctx, colour, alpha)
    for dx, dy, r in ((-1.6, 0.2, 0.9), (-0.6, -0.5, 1.1), (0.6, -0.3, 1.0), (1.6, 0.3, 0.8), (0, 0.4, 1.0)):
        ctx.arc(cx + dx * scale, cy + dy * scale, r * scale, 0, 2 * math.pi)
        ctx.fill()


def PeakRidge(x0, x1, base, peaks, seed, jitter=4.0, steepness=1.5):
    """A ridge line through pointed peaks [(x, top_y, half_width)], roughened a little: list of (x, y)."""
    rng = random.Random(seed)
    points = []
    wobble = 0.0
    x = x0
    while x <= x1:
        height = 0.0
        for px, top, half in peaks:
            t = abs(x - px) / half
            if t < 1:
                height = max(height, (base - top) * (1 - t) ** steepness)
        wobble = 0.7 * wobble + rng.uniform(-jitter, jitter)
        points.append((x, base - height + (wobble if height > 2 else 0)))
        x += 2
    return points


def SceneSurface(width, height):
    """The mountain painting in the login artwork's coordinates: sky, far peaks, mist, the cliff with its
    plank road, pines."""
    surface = Surface(width, height)
    ctx = cairo.Context(surface)
    sky = cairo.LinearGradient(0, 86, 0, 624)
    sky.add_color_stop_rgb(0, *Hex("#8c9eab"))
    sky.add_color_stop_rgb(0.5, *Hex("#c3ced4"))
    sky.add_color_stop_rgb(1, *Hex("#6f808e"))
    ctx.set_source(sky)
    ctx.paint()
    sun = cairo.RadialGradient(214, 190, 4, 214, 190, 50)
    sun.add_color_stop_rgba(0, *Hex("#f6efd9"), 0.95)
    sun.add_color_stop_rgba(1, *Hex("#f6efd9"), 0.0)
    ctx.set_source(sun)
    ctx.paint()
    far = PeakRidge(20, 280, 420, [(70, 250, 60), (130, 290, 50), (200, 240, 70), (250, 300, 40)], 11)
    Peaks(ctx, far, Hex("#8193a2"), MIST, 240, 420)
    PaintMist(ctx, MistBand(width, height, 400, 30, 0.8, 5))

    # The near cliff, its face carrying the plank road.
    ctx.move_to(96, 640)
    ctx.curve_to(92, 560, 120, 520, 108, 470)
    ctx.curve_to(98, 420, 130, 380, 146, 330)
    ctx.curve_to(160, 300, 190, 300, 214, 318)
    ctx.curve_to(230, 300, 250, 300, 270, 310)
    ctx.line_to(270, 640)
    ctx.close_path()
    cliff = cairo.LinearGradient(100, 0, 260, 0)
    cliff.add_color_stop_rgb(0, *Hex("#344352"))
    cliff.add_color_stop_rgb(1, *Hex("#19222c"))
    ctx.set_source(cliff)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    rng = random.Random(21)
    for _ in range(60):
        x = rng.uniform(100, 260)
        y = rng.uniform(320, 640)
        Rgb(ctx, Hex("#5a6b7c"), rng.uniform(0.2, 0.55))
        ctx.set_line_width(rng.uniform(0.6, 1.6))
        ctx.move_to(x, y)
        ctx.curve_to(x - 3, y + 8, x + 2, y + 16, x - 4, y + rng.uniform(18, 40))
        ctx.stroke()
    ctx.restore()
    PlankRoad(ctx, [(112, 540), (168, 500), (262, 478)], plank=7)
    PlankRoad(ctx, [(150, 420), (200, 392), (262, 380)], plank=7)
    # A lone traveller on the lower road.
    Rgb(ctx, Hex("#120d09"))
    ctx.arc(180, 484, 2.6, 0, 2 * math.pi)
    ctx.fill()
    ctx.move_to(176.5, 487)
    ctx.line_to(183.5, 487)
    ctx.line_to(185, 497)
    ctx.line_to(175, 497)
    ctx.close_path()
    ctx.fill()
    Rgb(ctx, CINNABAR)
    ctx.rectangle(176.5, 488, 7, 2)
    ctx.fill()

    Pine(ctx, 170, 312, 30, Hex("#1d2a26"))
    Pine(ctx, 232, 308, 22, Hex("#1d2a26"))
    # Foreground rocks in dark ink with a pine, and mist rising from the gorge.
    rocks = PeakRidge(20, 120, 640, [(50, 560, 50), (95, 590, 40)], 31)
    Peaks(ctx, rocks, Hex("#1a232d"), Hex("#1a232d"), 560, 900)
    PaintMist(ctx, MistBand(width, height, 600, 36, 0.9, 7))
    PaintMist(ctx, MistBand(width, height, 455, 22, 0.5, 8))
    return surface


def CrestSurface(width, height):
    """The tallest peaks: they rise out of the painting and break through the tablet's top edge."""
    surface = Surface(width, height)
    ctx = cairo.Context(surface)
    back = PeakRidge(0, 320, 330, [(150, 36, 95), (232, 84, 80), (290, 140, 50)], 61, steepness=1.15)
    Peaks(ctx, back, Hex("#4d5f71"), MIST, 36, 380, body=Hex("#7b8d9c"))
    front = PeakRidge(8, 276, 340, [(98, 6, 120), (36, 66, 70), (176, 52, 96)], 62, steepness=1.2)
    Peaks(ctx, front, Hex("#1a242e"), MIST, 6, 420, body=Hex("#3b4a59"))
    # Pale rock faces catching the light on the left of each crest.
    for px, top in ((98, 6), (168, 60)):
        ctx.move_to(px, top + 2)
        ctx.curve_to(px - 8, top + 40, px - 18, top + 80, px - 30, top + 130)
        ctx.line_to(px - 8, top + 120)
        ctx.curve_to(px - 6, top + 70, px - 2, top + 40, px, top + 2)
        Rgb(ctx, Hex("#8a9aa8"), 0.35)
        ctx.fill()
    return surface


def LoginArtwork():
    width, height = 980, 668
    panel = (26, 64, 930, 578)  # x, y, w, h of the stone tablet
    pane = (46, 86, 208, 538)  # the painting's window on the left
    browser = (270, 141, 631, 444)

    canvas = Surface(width, height)
    ctx = cairo.Context(canvas)

    # The stone tablet with a bevel.
    ctx.save()
    RoundedRect(ctx, *panel, 22)
    ctx.clip()
    ctx.set_source_surface(StoneTexture(width, height, Hex("#1c2530"), Hex("#3d4b5b"), 1))
    ctx.paint()
    bevel = cairo.LinearGradient(0, panel[1], 0, panel[1] + panel[3])
    bevel.add_color_stop_rgba(0, 1, 1, 1, 0.10)
    bevel.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    bevel.add_color_stop_rgba(1, 0, 0, 0, 0.25)
    ctx.set_source(bevel)
    ctx.paint()
    ctx.restore()
    RoundedRect(ctx, panel[0] + 1.5, panel[1] + 1.5, panel[2] - 3, panel[3] - 3, 21)
    Rgb(ctx, INK)
    ctx.set_line_width(3)
    ctx.stroke()
    RoundedRect(ctx, panel[0] + 7.5, panel[1] + 7.5, panel[2] - 15, panel[3] - 15, 16)
    Rgb(ctx, GOLD)
    ctx.set_line_width(1.6)
    ctx.stroke()
    RoundedRect(ctx, panel[0] + 11.5, panel[1] + 11.5, panel[2] - 23, panel[3] - 23, 13)
    Rgb(ctx, JADE_DARK, 0.8)
    ctx.set_line_width(1)
    ctx.stroke()

    # The painting in its recessed window, and its tallest peaks rising through the frame above it.
    ctx.save()
    RoundedRect(ctx, *pane, 8)
    ctx.clip()
    ctx.set_source_surface(SceneSurface(width, height))
    ctx.paint()
    ctx.restore()
    RoundedRect(ctx, pane[0] - 0.5, pane[1] - 0.5, pane[2] + 1, pane[3] + 1, 8)
    Rgb(ctx, GOLD)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.save()
    RoundedRect(ctx, pane[0], pane[1], pane[2], pane[3], 8)
    ctx.rectangle(0, 0, 330, pane[1] + 4)
    ctx.clip()
    ctx.set_source_surface(CrestSurface(width, height))
    ctx.paint()
    ctx.restore()

    # The browser's bed: a calm dusk backdrop that shows until the page loads, framed in gold and jade.
    bx, by, bw, bh = browser
    for inset, colour, line in ((-9, INK, 6), (-4.5, GOLD, 1.6), (-2, JADE, 1.2)):
        ctx.rectangle(bx + inset, by + inset, bw - 2 * inset, bh - 2 * inset)
        Rgb(ctx, colour, 0.9 if colour is INK else 1)
        ctx.set_line_width(line)
        ctx.stroke()
    calm = Surface(bw, bh)
    cctx = cairo.Context(calm)
    dusk = cairo.LinearGradient(0, 0, 0, bh)
    dusk.add_color_stop_rgb(0, *Hex("#1b2531"))
    dusk.add_color_stop_rgb(1, *Hex("#2c3a48"))
    cctx.set_source(dusk)
    cctx.paint()
    Peaks(cctx, Ridge(-20, bw + 20, bh - 40, 90, 0.55, 41), Hex("#35475a"), Hex("#2c3a48"), bh - 200, bh + 40, 0.8)
    Peaks(cctx, Ridge(-20, bw + 20, bh, 60, 0.55, 42), Hex("#3e5266"), Hex("#2c3a48"), bh - 110, bh + 60, 0.7)
    PaintMist(cctx, MistBand(bw, bh, bh - 60, 50, 0.14, 43))
    ctx.set_source_surface(calm, bx, by)
    ctx.paint()

    # The title in the top band, gold over the stone, with a cinnabar seal.
    SetFont(ctx, SERIF, 40)
    title_width = TextWidth(ctx, TITLE) + 4 * 10
    tx = bx + (bw - title_width) / 2 - 40
    for i, ch in enumerate(TITLE):
        x = tx + i * (40 + 10)
        ctx.save()
        ctx.translate(1.5, 2)
        DrawText(ctx, ch, x, 122, INK, alpha=0.7)
        ctx.restore()
        glyph = cairo.LinearGradient(0, 88, 0, 126)
        glyph.add_color_stop_rgb(0, *GOLD_LIGHT)
        glyph.add_color_stop_rgb(1, *GOLD)
        ctx.move_to(x, 122)
        ctx.text_path(ch)
        Rgb(ctx, GOLD_DARK)
        ctx.set_line_width(1.5)
        ctx.stroke_preserve()
        ctx.set_source(glyph)
        ctx.fill()
    # Jade rules either side of the title.
    for x0, x1 in ((bx + 10, tx - 18), (tx + title_width + 14, tx + title_width + 110)):
        ctx.move_to(x0, 107)
        ctx.line_to(x1, 107)
        Rgb(ctx, JADE, 0.8)
        ctx.set_line_width(1.2)
        ctx.stroke()
        for x in (x0, x1):
            Diamond(ctx, x, 107, GOLD)
    seal_x, seal_y = tx + title_width + 124, 90
    RoundedRect(ctx, seal_x, seal_y, 30, 30, 3)
    Rgb(ctx, CINNABAR)
    ctx.fill()
    SetFont(ctx, SERIF, 12)
    for i, ch in enumerate("寒石"):
        DrawText(ctx, ch, seal_x + 9, seal_y + 13 + i * 13, Hex("#f4e6d8"))

    # Button wells at the top right, so the two round buttons sit in carved hollows.
    for cx, cy, r in ((871, 102, 15), (915, 96, 17)):
        well = cairo.RadialGradient(cx, cy - 2, r * 0.3, cx, cy, r)
        well.add_color_stop_rgba(0, 0, 0, 0, 0.55)
        well.add_color_stop_rgba(1, 0, 0, 0, 0.0)
        ctx.set_source(well)
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.fill()

    # A band of cloud scrolls along the bottom of the tablet.
    for i in range(12):
        x = 300 + i * 50
        ctx.move_to(x, 614)
        ctx.curve_to(x + 8, 602, x + 22, 602, x + 22, 612)
        ctx.curve_to(x + 22, 618, x + 14, 619, x + 13, 613)
        Rgb(ctx, GOLD, 0.55)
        ctx.set_line_width(1.3)
        ctx.stroke()

    # Soft mist drifting over the crests' feet and the tablet's top edge.
    mist = MistBand(width, height, 84, 10, 0.8, 81)
    columns = np.arange(width * SCALE)[None, :] / SCALE
    mist *= np.clip((360 - columns) / 120.0, 0, 1) * np.clip((columns - 20) / 30.0, 0, 1)
    PaintMist(ctx, mist)

    # Clouds spilling over the lower-left corner and the right edge.
    clouds = Surface(width, height)
    cl = cairo.Context(clouds)
    for cx, cy, s in ((40, 630, 22), (110, 648, 18), (170, 640, 14), (20, 590, 16), (958, 330, 14), (964, 360, 11)):
        Cloud(cl, cx, cy, s, Hex("#e4eaec"), 0.92)
    cloud_alpha = Blur(Pixels(clouds)[..., 3] / 255.0, 2.2 * SCALE)
    shade = Noise(width, height, 10, 90)
    rgba = np.zeros(shade.shape + (4,))
    for c in range(3):
        rgba[..., c] = Hex("#dde5e8")[c] - 0.12 * shade
    rgba[..., 3] = cloud_alpha * 0.95
    ctx.set_source_surface(SurfaceFromRgba(rgba))
    ctx.paint()
    # Curls traced in gold on the two big clouds.
    for cx, cy, s in ((40, 630, 22), (958, 330, 14)):
        ctx.arc(cx - 0.6 * s, cy - 0.5 * s, 0.55 * s, math.pi * 0.9, math.pi * 2.2)
        Rgb(ctx, GOLD, 0.6)
        ctx.set_line_width(1.2)
        ctx.stroke()

    # The outline's alpha: a whisper of softening so every edge is anti-aliased smoothly.
    pixels = Pixels(canvas)
    alpha = pixels[..., 3].astype(np.float64) / 255
    soft = Blur(alpha, 0.7 * SCALE)
    scale = np.where(alpha > 0, np.minimum(soft / np.maximum(alpha, 1e-6), 1.0), 0)
    pixels[...] = np.uint8(np.round(pixels.astype(np.float64) * scale[..., None]))
    canvas.mark_dirty()
    return canvas


# ---------------------------------------------------------------- the title bar and its buttons

def WoodGradient(ctx, width, top=0, height=30):
    """The title bar's ground: dark plank wood, lighter at the top edge, a gold rule at the foot."""
    gradient = cairo.LinearGradient(0, top, 0, top + height)
    gradient.add_color_stop_rgb(0, *Hex("#6a4630"))
    gradient.add_color_stop_rgb(0.08, *WOOD_TOP)
    gradient.add_color_stop_rgb(0.9, *WOOD_BOTTOM)
    gradient.add_color_stop_rgb(1, *Hex("#24160e"))
    ctx.set_source(gradient)
    ctx.rectangle(0, top, width, height)
    ctx.fill()
    Rgb(ctx, GOLD_DARK)
    ctx.rectangle(0, top + height - 2, width, 1)
    ctx.fill()


def TitleBarBackground():
    surface = Surface(66, 30, alpha=False)
    WoodGradient(cairo.Context(surface), 66)
    return surface


def TitleImage():
    surface = Surface(144, 30, alpha=False)
    ctx = cairo.Context(surface)
    WoodGradient(ctx, 144)
    # A small emblem: a jade peak in a gold ring.
    ctx.arc(16, 14.5, 10, 0, 2 * math.pi)
    Rgb(ctx, INK_MID)
    ctx.fill_preserve()
    Rgb(ctx, GOLD)
    ctx.set_line_width(1.3)
    ctx.stroke()
    ctx.move_to(8, 19)
    ctx.line_to(13, 9)
    ctx.line_to(16, 14)
    ctx.line_to(19, 10)
    ctx.line_to(24, 19)
    ctx.close_path()
    Rgb(ctx, JADE_LIGHT)
    ctx.fill()
    ctx.move_to(9, 17)
    ctx.line_to(23, 16)
    Rgb(ctx, GOLD_LIGHT)
    ctx.set_line_width(0.9)
    ctx.stroke()
    SetFont(ctx, SERIF, 19)
    x = 31
    for ch in TITLE:
        DrawText(ctx, ch, x, 22, GOLD_LIGHT, outline=Hex("#1a0f08"), outline_width=2.2)
        x += 21.5
    return surface


def IconCross(ctx, cx, cy, size, colour, width):
    Rgb(ctx, colour)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for dx in (-1, 1):
        ctx.move_to(cx - size, cy - dx * size)
        ctx.line_to(cx + size, cy + dx * size)
        ctx.stroke()


def IconFrame(ctx, x, y, w, h, colour, fill=None):
    ctx.rectangle(x + 0.5, y + 0.5, w, h)
    if fill is not None:
        Rgb(ctx, fill)
        ctx.fill_preserve()
    Rgb(ctx, colour)
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.rectangle(x, y, w + 1, 2.5)
    ctx.fill()


def IconRestore(ctx, cx, cy, colour, ground):
    IconFrame(ctx, cx - 3, cy - 7, 9, 8, colour)
    IconFrame(ctx, cx - 7, cy - 3, 9, 8, colour, fill=ground)


def IconMaximize(ctx, cx, cy, colour, ground):
    IconFrame(ctx, cx - 6, cy - 6, 12, 11, colour)


def IconMinimize(ctx, cx, cy, colour, ground):
    Rgb(ctx, colour)
    ctx.rectangle(cx - 6, cy + 3, 12, 2.2)
    ctx.fill()


def IconArrows(ctx, cx, cy, colour):
    """Four arrows pointing out to the corners: full screen."""
    Rgb(ctx, colour)
    ctx.set_line_width(1.5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        tip_x, tip_y = cx + sx * 6.5, cy + sy * 6.5
        ctx.move_to(cx + sx * 1.8, cy + sy * 1.8)
        ctx.line_to(tip_x, tip_y)
        ctx.stroke()
        ctx.move_to(tip_x, tip_y)
        ctx.line_to(tip_x - sx * 4.2, tip_y)
        ctx.line_to(tip_x, tip_y - sy * 4.2)
        ctx.close_path()
        ctx.fill()


def IconBoss(ctx, cx, cy, colour):
    """A key: the boss key."""
    Rgb(ctx, colour)
    ctx.set_line_width(1.6)
    ctx.arc(cx - 3.5, cy - 2.5, 3.6, 0, 2 * math.pi)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - 1, cy)
    ctx.line_to(cx + 6.5, cy + 7.5)
    ctx.stroke()
    for t in (3.2, 5.6):
        ctx.move_to(cx - 1 + t, cy + t)
        ctx.line_to(cx - 1 + t + 2.6, cy + t - 2.6)
        ctx.stroke()


def IconRefresh(ctx, cx, cy, colour):
    Rgb(ctx, colour)
    ctx.set_line_width(1.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.arc(cx, cy, 6, math.radians(-60), math.radians(250))
    ctx.stroke()
    angle = math.radians(-60)
    tip_x, tip_y = cx + 6 * math.cos(angle), cy + 6 * math.sin(angle)
    ctx.move_to(tip_x + 3.6, tip_y + 1.2)
    ctx.line_to(tip_x - 1.6, tip_y - 3.4)
    ctx.line_to(tip_x - 1.2, tip_y + 3.6)
    ctx.close_path()
    ctx.fill()


def IconBook(ctx, cx, cy, colour, ground):
    Rgb(ctx, colour)
    ctx.set_line_width(1.2)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for side in (-1, 1):
        ctx.move_to(cx, cy - 4)
        ctx.curve_to(cx + side * 3, cy - 6.5, cx + side * 6, cy - 6.5, cx + side * 7.5, cy - 5.5)
        ctx.line_to(cx + side * 7.5, cy + 5.5)
        ctx.curve_to(cx + side * 6, cy + 4.5, cx + side * 3, cy + 4.5, cx, cy + 6.5)
        ctx.close_path()
        ctx.stroke()
    ctx.move_to(cx, cy - 4)
    ctx.line_to(cx, cy + 6.5)
    ctx.stroke()
    for i in range(2):
        ctx.move_to(cx - 5.5, cy - 2 + i * 3)
        ctx.line_to(cx - 2, cy - 1.5 + i * 3)
        ctx.move_to(cx + 2, cy - 1.5 + i * 3)
        ctx.line_to(cx + 5.5, cy - 2 + i * 3)
        ctx.set_line_width(0.8)
        ctx.stroke()


def IconBroom(ctx, cx, cy, colour):
    Rgb(ctx, colour)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(1.6)
    ctx.move_to(cx + 6, cy - 8)
    ctx.line_to(cx - 0.5, cy + 0.5)
    ctx.stroke()
    ctx.move_to(cx - 1.5, cy - 1.5)
    ctx.line_to(cx + 2.5, cy + 1.5)
    ctx.line_to(cx - 1, cy + 8)
    ctx.line_to(cx - 8.5, cy + 4.5)
    ctx.close_path()
    ctx.fill()
    Rgb(ctx, WOOD_BOTTOM)
    ctx.set_line_width(0.7)
    for i in range(3):
        ctx.move_to(cx - 0.5 - i * 1.2, cy + 0.8 + i * 0.4)
        ctx.line_to(cx - 3.5 - i * 1.6, cy + 6.5 - i * 0.6)
        ctx.stroke()


# Slice looks: (ground fill or None, ground alpha, glyph colour, y offset, gold rim)
NORMAL, HOVER, PRESSED, UNUSED = range(4)


def TitleSlice(ctx, width, state, draw, danger=False):
    """One 30-pixel slice of a title-bar button over the wooden bar."""
    WoodGradient(ctx, width, 0, 30)
    if state == HOVER:
        RoundedRect(ctx, 1.5, 2.5, width - 3, 24, 4)
        glow = cairo.LinearGradient(0, 2, 0, 27)
        if danger:
            glow.add_color_stop_rgba(0, *Hex("#d8584a"), 0.95)
            glow.add_color_stop_rgba(1, *Hex("#8e2a20"), 0.95)
        else:
            glow.add_color_stop_rgba(0, *Hex("#3f8f78"), 0.9)
            glow.add_color_stop_rgba(1, *Hex("#1d4d42"), 0.9)
        ctx.set_source(glow)
        ctx.fill_preserve()
        Rgb(ctx, GOLD, 0.9)
        ctx.set_line_width(1)
        ctx.stroke()
        colour, dy = GOLD_LIGHT if not danger else Hex("#fff2e4"), 0
    elif state == PRESSED:
        RoundedRect(ctx, 1.5, 2.5, width - 3, 24, 4)
        Rgb(ctx, Hex("#120c08") if not danger else Hex("#5e1a14"), 0.85)
        ctx.fill_preserve()
        Rgb(ctx, GOLD_DARK)
        ctx.set_line_width(1)
        ctx.stroke()
        colour, dy = GOLD, 1
    elif state == UNUSED:
        colour, dy = Hex("#7d6e60"), 0
    else:
        colour, dy = IVORY, 0
    ground = Hex("#1d4d42") if state == HOVER else (Hex("#120c08") if state == PRESSED else WOOD_BOTTOM)
    ctx.save()
    ctx.translate(0, dy)
    draw(ctx, colour, ground)
    ctx.restore()


def Strip(slice_width, slice_height, paint_slice, alpha):
    surface = Surface(slice_width, slice_height * 4)
    for state in range(4):
        ctx = cairo.Context(surface)
        ctx.rectangle(0, state * slice_height, slice_width, slice_height)
        ctx.clip()
        ctx.translate(0, state * slice_height)
        paint_slice(ctx, state)
    return surface if alpha else Opaque(surface)


def CaptionButton(width, icon, caption, key=None, right_margin=0):
    """A title-bar button with an icon, a Chinese caption and, maybe, its key in small type."""

    def Draw(ctx, colour, ground):
        SetFont(ctx, SANS, 12.5)
        text_width = TextWidth(ctx, caption)
        key_width = 0
        if key:
            SetFont(ctx, SANS, 9, bold=False)
            key_width = TextWidth(ctx, key) + 3
        total = 16 + 3 + text_width + key_width
        x = (width - right_margin - total) / 2
        icon(ctx, x + 8, 14.5, colour, ground)
        SetFont(ctx, SANS, 12.5)
        DrawText(ctx, caption, x + 19, 19.5, colour)
        if key:
            SetFont(ctx, SANS, 9, bold=False)
            DrawText(ctx, key, x + 19 + text_width + 3, 19.5, Mix(colour, JADE_LIGHT, 0.5))

    return Strip(width, 30, lambda ctx, state: TitleSlice(ctx, width, state, Draw), alpha=False)


def GlyphButton(width, icon, danger=False):
    def Draw(ctx, colour, ground):
        icon(ctx, width / 2, 15, colour, ground)

    return Strip(width, 30, lambda ctx, state: TitleSlice(ctx, width, state, Draw, danger), alpha=False)


# ---------------------------------------------------------------- the login panel's round buttons

def RoundButton(size, glyph):
    """A stone disc ringed in gold, on transparent ground: the login panel's minimise and close."""

    def Paint(ctx, state):
        c = size / 2
        r = c - 1.2
        dy = 1 if state == PRESSED else 0
        face = {
            NORMAL: (Hex("#4a5a6b"), Hex("#1f2832")),
            HOVER: (Hex("#5fbf9f"), Hex("#1f5e4e")),
            PRESSED: (Hex("#1a232c"), Hex("#2c3a48")),
            UNUSED: (Hex("#555555"), Hex("#333333")),
        }[state]
        ctx.arc(c, c + 0.6, r, 0, 2 * math.pi)
        Rgb(ctx, INK, 0.5)
        ctx.fill()
        gradient = cairo.LinearGradient(0, 0, 0, size)
        gradient.add_color_stop_rgb(0, *face[0])
        gradient.add_color_stop_rgb(1, *face[1])
        ctx.arc(c, c, r - 0.6, 0, 2 * math.pi)
        ctx.set_source(gradient)
        ctx.fill_preserve()
        Rgb(ctx, GOLD_LIGHT if state == HOVER else GOLD)
        ctx.set_line_width(1.4)
        ctx.stroke()
        colour = {NORMAL: IVORY, HOVER: Hex("#ffffff"), PRESSED: GOLD, UNUSED: Hex("#999999")}[state]
        glyph(ctx, c, c + dy, size, colour)

    return Strip(size, size, Paint, alpha=True)


def RoundCross(ctx, cx, cy, size, colour):
    IconCross(ctx, cx, cy, size * 0.19, colour, max(1.8, size * 0.085))


def RoundMinus(ctx, cx, cy, size, colour):
    Rgb(ctx, colour)
    ctx.set_line_width(max(2.0, size * 0.1))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - size * 0.22, cy)
    ctx.line_to(cx + size * 0.22, cy)
    ctx.stroke()


# ---------------------------------------------------------------- the confirmation dialog

def DialogFace():
    width, height = 256, 110
    surface = Surface(width, height, alpha=False)
    ctx = cairo.Context(surface)
    ctx.set_source_surface(StoneTexture(width, height, Hex("#161d26"), Hex("#2e3a48"), 200))
    ctx.paint()
    # Far peaks low on the face, faint, below the message.
    Peaks(ctx, Ridge(-10, width + 10, 108, 26, 0.55, 201), Hex("#3a4a5a"), Hex("#222c37"), 70, 118, 0.7)
    # The title band: a darker ink plaque with gold ends.
    ctx.rectangle(6, 9, width - 12, 30)
    band = cairo.LinearGradient(0, 9, 0, 39)
    band.add_color_stop_rgba(0, *Hex("#0d1218"), 0.75)
    band.add_color_stop_rgba(1, *Hex("#0d1218"), 0.35)
    ctx.set_source(band)
    ctx.fill()
    for y in (9.5, 38.5):
        ctx.move_to(12, y)
        ctx.line_to(width - 12, y)
        Rgb(ctx, GOLD, 0.8)
        ctx.set_line_width(1)
        ctx.stroke()
    for x in (12, width - 12):
        Diamond(ctx, x, 24, JADE)
    # The border: ink, gold, jade.
    ctx.rectangle(0.5, 0.5, width - 1, height - 1)
    Rgb(ctx, INK)
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.rectangle(2.5, 2.5, width - 5, height - 5)
    Rgb(ctx, GOLD)
    ctx.stroke()
    ctx.rectangle(4.5, 4.5, width - 9, height - 9)
    Rgb(ctx, JADE_DARK, 0.8)
    ctx.stroke()
    return surface


def PlaqueButton(face, left, top, caption, primary):
    """OK and Cancel: a plaque on the dialog's own face, so the opaque strip sits seamlessly."""
    width, height = 74, 26

    def Paint(ctx, state):
        ctx.set_source_surface(face, -left, -top)
        ctx.paint()
        dy = 1 if state == PRESSED else 0
        top_colour, bottom_colour = {
            (NORMAL, True): (Hex("#3c8f76"), Hex("#1d5446")),
            (HOVER, True): (Hex("#5fc4a2"), Hex("#2a7561")),
            (PRESSED, True): (Hex("#0c231d"), Hex("#1a4438")),
            (NORMAL, False): (Hex("#56677a"), Hex("#2c3846")),
            (HOVER, False): (Hex("#7a8ea3"), Hex("#405062")),
            (PRESSED, False): (Hex("#0f141a"), Hex("#222c37")),
        }.get((state, primary), (Hex("#555555"), Hex("#444444")))
        RoundedRect(ctx, 1, 1.5 + dy, width - 2, height - 3, 5)
        gradient = cairo.LinearGradient(0, 1, 0, height - 1)
        gradient.add_color_stop_rgb(0, *top_colour)
        gradient.add_color_stop_rgb(1, *bottom_colour)
        ctx.set_source(gradient)
        ctx.fill_preserve()
        Rgb(ctx, GOLD_LIGHT if state == HOVER else GOLD)
        ctx.set_line_width(1.2)
        ctx.stroke()
        SetFont(ctx, SANS, 13.5)
        text_width = TextWidth(ctx, caption)
        colour = {NORMAL: IVORY, HOVER: Hex("#fffbe8"), PRESSED: GOLD_LIGHT}.get(state, Hex("#aaaaaa"))
        DrawText(ctx, caption, (width - text_width) / 2, 18 + dy, colour, outline=Hex("#0d1218"), outline_width=1.6)

    return Strip(width, height, Paint, alpha=False)


# ---------------------------------------------------------------- the contact sheet

def Checkerboard(ctx, width, height, cell=8):
    Rgb(ctx, Hex("#cfcfcf"))
    ctx.paint()
    Rgb(ctx, Hex("#9a9a9a"))
    for y in range(0, height, cell):
        for x in range((y // cell) % 2 * cell, width, cell * 2):
            ctx.rectangle(x, y, cell, cell)
    ctx.fill()


def ContactSheet(entries, strips):
    """Every image on a checkerboard; each strip's slices side by side at twice their size."""
    margin, scale = 16, 2
    width = 1500
    label_height = 18
    y = margin
    placements = []
    x = margin
    row_height = 0
    for name, surface in entries:
        w, h = surface.get_width(), surface.get_height()
        if x + w > width - margin:
            x, y = margin, y + row_height + margin
            row_height = 0
        placements.append((name, surface, x, y + label_height, 1))
        x += max(w, 120) + margin
        row_height = max(row_height, h + label_height)
    y += row_height + margin
    x = margin
    row_height = 0
    strip_places = []
    for name, surface, slice_height in strips:
        w = surface.get_width() * scale
        block = 4 * (w + 6) + 10
        if x + block > width - margin:
            x, y = margin, y + row_height + margin
            row_height = 0
        strip_places.append((name, surface, slice_height, x, y + label_height))
        x += max(block, 200) + margin
        row_height = max(row_height, slice_height * scale + 2 * label_height)
    height = y + row_height + margin

    sheet = Surface(width, height)
    ctx = cairo.Context(sheet)
    Rgb(ctx, Hex("#20242a"))
    ctx.paint()
    for name, surface, px, py, _ in placements:
        w, h = surface.get_width(), surface.get_height()
        ctx.save()
        ctx.rectangle(px, py, w, h)
        ctx.clip()
        ctx.translate(px, py)
        Checkerboard(ctx, w, h)
        ctx.restore()
        ctx.set_source_surface(surface, px, py)
        ctx.paint()
        SetFont(ctx, SANS, 12, bold=False)
        DrawText(ctx, f"{name}  {w}x{h}", px, py - 5, Hex("#ffffff"))
    names = ("normal", "hover", "pressed", "unused")
    for name, surface, slice_height, px, py in strip_places:
        w = surface.get_width()
        SetFont(ctx, SANS, 12, bold=False)
        DrawText(ctx, f"{name}  {w}x{surface.get_height()}", px, py - 5, Hex("#ffffff"))
        for k in range(4):
            sx = px + k * (w * scale + 6)
            ctx.save()
            ctx.rectangle(sx, py, w * scale, slice_height * scale)
            ctx.clip()
            ctx.translate(sx, py)
            Checkerboard(ctx, w * scale, slice_height * scale)
            ctx.scale(scale, scale)
            ctx.set_source_surface(surface, 0, -k * slice_height)
            ctx.get_source().set_filter(cairo.FILTER_NEAREST)
            ctx.paint()
            ctx.restore()
            SetFont(ctx, SANS, 10, bold=False)
            DrawText(ctx, names[k], sx, py + slice_height * scale + 13, Hex("#b8c4cc"))
    return sheet


# ---------------------------------------------------------------- main

def WriteImages(root, scale):
    """Draws and writes every image with `scale` device pixels to its unit, the files of scale 1 under their
    numbers and the others as <number>@<scale>x; returns what the contact sheet shows."""
    global SCALE
    SCALE = scale
    suffix = "" if scale == 1 else f"@{scale}x"
    login = LoginArtwork()
    face = DialogFace()
    strips = {
        160: (RoundButton(28, RoundCross), 28),
        162: (RoundButton(24, RoundMinus), 24),
        166: (GlyphButton(30, lambda c, x, y, col, g: IconCross(c, x, y, 5, col, 1.8), danger=True), 30),
        189: (GlyphButton(29, IconRestore), 30),
        168: (GlyphButton(29, IconMaximize), 30),
        169: (GlyphButton(29, IconMinimize), 30),
        167: (CaptionButton(64, lambda c, x, y, col, g: IconArrows(c, x, y, col), "全屏"), 30),
        164: (CaptionButton(106, lambda c, x, y, col, g: IconBoss(c, x, y, col), "老板键", "F10", 2), 30),
        170: (CaptionButton(82, lambda c, x, y, col, g: IconRefresh(c, x, y, col), "刷新", "F5", 2), 30),
        171: (CaptionButton(61, IconBook, "选服"), 30),
        1000: (CaptionButton(87, lambda c, x, y, col, g: IconBroom(c, x, y, col), "清除缓存", None, 2), 30),
        175: (PlaqueButton(face, 40, 72, "确定", True), 26),
        176: (PlaqueButton(face, 140, 72, "取消", False), 26),
    }
    WritePng(login, os.path.join(root, "png", f"155{suffix}.png"))
    for number, (surface, _) in strips.items():
        WritePng(surface, os.path.join(root, "png", f"{number}{suffix}.png"))
    icon = AppIcon(64 * scale)
    WritePng(icon, os.path.join(root, "icon", f"128{suffix}.png"))
    bar = TitleBarBackground()
    title = TitleImage()
    WriteBmp24(bar, os.path.join(root, "bmp", f"136{suffix}.bmp"))
    WriteBmp24(title, os.path.join(root, "bmp", f"141{suffix}.bmp"))
    WriteBmp24(face, os.path.join(root, "bmp", f"177{suffix}.bmp"))
    palette = [(i, i, i) for i in range(256)]
    WriteBmp8(np.zeros((40 * scale, 57 * scale), dtype=np.uint8), palette, os.path.join(root, "bmp", f"187{suffix}.bmp"))
    return login, icon, bar, title, face, strips


def Main(root):
    WriteImages(root, 2)
    login, icon, bar, title, face, strips = WriteImages(root, 1)
    veil = Surface(57, 40, alpha=False)
    cairo.Context(veil).paint()

    # A preview of the game window's title bar and of the dialog with its buttons, as they are assembled.
    preview = Surface(900, 30, alpha=False)
    pctx = cairo.Context(preview)
    pattern = cairo.SurfacePattern(bar)
    pattern.set_extend(cairo.EXTEND_PAD)
    pctx.scale(900 / 66, 1)
    pctx.set_source(pattern)
    pctx.paint()
    pctx = cairo.Context(preview)
    pctx.set_source_surface(title, 0, 0)
    pctx.paint()
    x = 900
    for number, laid in ((166, 30), (189, 29), (169, 29), (167, 64), (164, 104), (1000, 85), (170, 80), (171, 61)):
        x -= laid
        pctx.set_source_surface(strips[number][0], x, 0)
        pctx.rectangle(x, 0, strips[number][0].get_width(), 30)
        pctx.fill()
    dialog = Surface(256, 110, alpha=False)
    dctx = cairo.Context(dialog)
    dctx.set_source_surface(face)
    dctx.paint()
    for number, bx in ((175, 40), (176, 140)):
        dctx.set_source_surface(strips[number][0], bx, 72)
        dctx.rectangle(bx, 72, 74, 26)
        dctx.fill()
    SetFont(dctx, SANS, 16)
    DrawText(dctx, "关闭游戏", 129 - TextWidth(dctx, "关闭游戏") / 2, 30, Hex("#ffffff"))
    SetFont(dctx, SANS, 13, bold=False)
    DrawText(dctx, "确定要退出游戏吗?", 128 - TextWidth(dctx, "确定要退出游戏吗?") / 2, 56, Hex("#ffffff"))

    entries = [
        ("PNG 155", login),
        ("icon 128", icon),
        ("bitmap 136", bar),
        ("bitmap 141", title),
        ("bitmap 177", face),
        ("bitmap 187", veil),
        ("preview: title bar (136 stretched, 141, strips)", preview),
        ("preview: dialog 177 + 175/176 + texts", dialog),
    ]
    sheet = ContactSheet(entries, [(f"PNG {n}", s, h) for n, (s, h) in strips.items()])
    WritePng(sheet, os.path.join(root, "contact-sheet.png"))


if __name__ == "__main__":
    Main(sys.argv[1])
