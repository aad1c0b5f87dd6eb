// Owning holders for cairo objects.
#pragma once

#include "platform/support/c_handle.h"

#include <cairo.h>

#include <memory>

namespace platform {

using CairoSurface = CHandle<cairo_surface_t, cairo_surface_destroy>;
using CairoContext = CHandle<cairo_t, cairo_destroy>;
using CairoRegion = CHandle<cairo_region_t, cairo_region_destroy>;

// A surface of width x height logical pixels with `scale` device pixels to each, which drawing in logical
// coordinates fills at the device's resolution.
inline CairoSurface MakeImageSurface(int width, int height, int scale = 1) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width > 0 ? width * scale : 0,
                                                    height > 0 ? height * scale : 0));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    return surface;
}

// Device pixels to a logical pixel of a surface (1 for none).
inline int DeviceScaleOf(cairo_surface_t* surface) {
    double x = 1;
    double y = 1;
    if (surface)
        cairo_surface_get_device_scale(surface, &x, &y);
    return x >= 1 ? int(x) : 1;
}

// A second owner of a surface shared with another holder.
inline CairoSurface ShareSurface(cairo_surface_t* surface) {
    return CairoSurface(surface ? cairo_surface_reference(surface) : nullptr);
}

} // namespace platform
