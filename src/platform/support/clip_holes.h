// Clips with holes: the whole area traced one way, each hole the other way, so the winding rule leaves the
// holes out, and where two holes overlap the area stays in.
#pragma once

#include <cairo.h>

namespace platform {

// Adds a hole to the path after the whole area's cairo_rectangle: the rectangle traced counter-clockwise.
inline void AddClipHole(cairo_t* context, double x, double y, double width, double height) {
    cairo_move_to(context, x, y);
    cairo_rel_line_to(context, 0, height);
    cairo_rel_line_to(context, width, 0);
    cairo_rel_line_to(context, 0, -height);
    cairo_close_path(context);
}

} // namespace platform
