"""The palette of 云栈寒石录 and the cairo shapes that the artwork and the icon share; needs only cairo."""

import math

import cairo


# The palette, as 0..1 RGB.
def Hex(value):
    value = value.lstrip("#")
    return tuple(int(value[i : i + 2], 16) / 255 for i in (0, 2, 4))

INK = Hex("#141b24")
INK_MID = Hex("#243040")
STONE = Hex("#3a4858")
STONE_LIGHT = Hex("#5d6e80")
MIST = Hex("#d3dce0")
JADE = Hex("#4fb393")
JADE_DARK = Hex("#2b7a64")
JADE_LIGHT = Hex("#8fdcc0")
GOLD = Hex("#d4ad62")
GOLD_LIGHT = Hex("#f1d894")
GOLD_DARK = Hex("#8a6a30")
IVORY = Hex("#e8e2d0")
CINNABAR = Hex("#b8382c")
WOOD_TOP = Hex("#5a3b26")
WOOD_BOTTOM = Hex("#2e1d13")


def Rgb(ctx, colour, alpha=1.0):
    ctx.set_source_rgba(colour[0], colour[1], colour[2], alpha)


def RoundedRect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def Peaks(ctx, ridges, top_colour, base_colour, top, bottom, alpha=1.0, body=None):
    """Ink-wash peaks: dark at the crest, fading into mist at the base."""
    ctx.move_to(ridges[0][0], bottom)
    for x, y in ridges:
        ctx.line_to(x, y)
    ctx.line_to(ridges[-1][0], bottom)
    ctx.close_path()
    gradient = cairo.LinearGradient(0, top, 0, bottom)
    gradient.add_color_stop_rgba(0, *top_colour, alpha)
    if body is not None:
        gradient.add_color_stop_rgba(0.45, *body, alpha * 0.9)
    gradient.add_color_stop_rgba(1, *base_colour, alpha * 0.0)
    ctx.set_source(gradient)
    ctx.fill()
