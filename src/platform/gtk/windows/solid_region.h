// Where a presented picture is not fully transparent: the part of a layered window the mouse hits.
#pragma once

#include "platform/support/cairo_handles.h"

namespace platform::x11 {

// In logical pixels: a pixel whose device pixels all have alpha 0 is left out, every other pixel is in. Rows
// with the same runs become one band.
CairoRegion SolidRegion(cairo_surface_t* picture);

} // namespace platform::x11
