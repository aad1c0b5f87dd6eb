#!/usr/bin/python3
"""The launcher's icon, drawn on a 64-unit grid at any size: the artwork's 64-pixel icon and the build's
hicolor icons come from the same drawing. Usage: icon.py <hicolor folder> <size>..., which writes
<folder>/<size>x<size>/apps/yunzhan.png for each size; needs only cairo."""

import os
import sys

import cairo

from palette import GOLD, GOLD_LIGHT, JADE_DARK, JADE_LIGHT, MIST, Hex, Peaks, RoundedRect, Rgb


def AppIcon(size=64):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    ctx.scale(size / 64, size / 64)
    RoundedRect(ctx, 2, 2, 60, 60, 12)
    ctx.save()
    ctx.clip_preserve()
    sky = cairo.LinearGradient(0, 2, 0, 62)
    sky.add_color_stop_rgb(0, *Hex("#2a3a4a"))
    sky.add_color_stop_rgb(1, *Hex("#121a22"))
    ctx.set_source(sky)
    ctx.fill()
    sun = cairo.RadialGradient(44, 18, 1, 44, 18, 9)
    sun.add_color_stop_rgba(0, *GOLD_LIGHT, 1)
    sun.add_color_stop_rgba(0.6, *GOLD, 0.9)
    sun.add_color_stop_rgba(1, *GOLD, 0)
    ctx.set_source(sun)
    ctx.paint()
    Peaks(ctx, [(0, 46), (12, 22), (20, 34), (30, 12), (42, 36), (50, 28), (64, 44)], JADE_LIGHT, JADE_DARK, 12, 66)
    Rgb(ctx, MIST, 0.55)
    ctx.rectangle(0, 40, 64, 4)
    ctx.fill()
    # The plank road across the cliff, gold.
    Rgb(ctx, GOLD)
    for i in range(7):
        ctx.rectangle(8 + i * 7, 50 - i * 1.6, 5, 2.4)
        ctx.fill()
    ctx.set_line_width(1)
    ctx.move_to(8, 46)
    ctx.line_to(56, 36.4)
    ctx.stroke()
    ctx.restore()
    RoundedRect(ctx, 2.5, 2.5, 59, 59, 11.5)
    Rgb(ctx, GOLD)
    ctx.set_line_width(2.2)
    ctx.stroke()
    return surface


def Main(folder, sizes):
    for size in sizes:
        path = os.path.join(folder, f"{size}x{size}", "apps", "yunzhan.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        AppIcon(size).write_to_png(path)


if __name__ == "__main__":
    Main(sys.argv[1], [int(size) for size in sys.argv[2:]])
