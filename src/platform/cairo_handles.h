// Owning holders for cairo objects.
#pragma once

#include <cairo.h>

#include <memory>

namespace platform {

// These deleters drop one reference each; cairo frees the object when the last one goes. A
// unique_ptr does not call its deleter for null.
struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct CairoRegionRelease {
    void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};

using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;
using CairoRegion = std::unique_ptr<cairo_region_t, CairoRegionRelease>;

// Negative sizes become 0, which cairo accepts. On failure cairo returns a surface in an error
// state, not null, so check cairo_surface_status.
inline CairoSurface MakeImageSurface(int width, int height) {
    return CairoSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width > 0 ? width : 0, height > 0 ? height : 0));
}

// A second owner of a surface shared with another holder.
inline CairoSurface ShareSurface(cairo_surface_t* surface) {
    // The added reference balances the destroy this second holder will make.
    return CairoSurface(surface ? cairo_surface_reference(surface) : nullptr);
}

} // namespace platform
