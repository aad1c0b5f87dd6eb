// Where a presented picture is not fully transparent: the part of a layered window the mouse hits.
#pragma once

#include "platform/cairo_handles.h"

namespace platform::x11 {

// Pixels with alpha 0 are left out; every other pixel is in. Rows with the same runs become one band.
CairoRegion SolidRegion(cairo_surface_t* picture);

} // namespace platform::x11
