/*
 * Turns a cairo picture's alpha channel into a region, scanning it from top to bottom. SolidRuns
 * cuts a row into runs of pixels that are not fully transparent, SolidRegion keeps one run list as
 * the open band while rows repeat it, and AddBand writes a finished band out as rectangles.
 */
#include "platform/x11/solid_region.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::x11 {

namespace {

using Runs = std::vector<std::pair<int, int>>; // [start, end) of solid pixels

// The top byte of an ARGB32 pixel is its alpha. Alphas 0, 255, 9, 0, 7 give the runs [1, 3) and
// [4, 5).
Runs SolidRuns(const std::uint32_t* row, int width) {
    Runs runs;
    int x = 0;
    while (x < width) {
        while (x < width && (row[x] >> 24) == 0)
            ++x;
        const int start = x;
        while (x < width && (row[x] >> 24) != 0)
            ++x;
        // Transparent pixels at the end of a row leave start at width, which must not become an
        // empty run.
        if (x > start)
            runs.emplace_back(start, x);
    }
    return runs;
}

void AddBand(std::vector<cairo_rectangle_int_t>& rectangles, const Runs& runs, int top, int bottom) {
    for (const auto& [start, end] : runs)
        rectangles.push_back({start, top, end - start, bottom - top});
}

} // namespace

CairoRegion SolidRegion(cairo_surface_t* picture) {
    if (!picture || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE)
        return CairoRegion(cairo_region_create());
    // Pending drawing has to reach the pixel memory before it is read directly.
    cairo_surface_flush(picture);
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    // Any other pixel format, or a picture without pixel data, counts as solid throughout.
    if (cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 || !data) {
        cairo_rectangle_int_t all{0, 0, width, height};
        return CairoRegion(cairo_region_create_rectangle(&all));
    }
    std::vector<cairo_rectangle_int_t> rectangles;
    Runs band;
    int bandTop = 0;
    std::vector<std::uint32_t> row(std::size_t(width > 0 ? width : 0));
    for (int y = 0; y < height; ++y) {
        // Rows lie stride bytes apart, which may be more than width pixels take, so only the
        // pixels are copied.
        std::memcpy(row.data(), data + std::ptrdiff_t(y) * stride, row.size() * sizeof(std::uint32_t));
        Runs runs = SolidRuns(row.data(), width);
        // The band starts out empty, so transparent rows add nothing. If only rows 2 to 4 hold the
        // run [3, 8), row 5 closes the band as one rectangle at (3, 2), 5 wide and 3 high.
        if (runs != band) {
            AddBand(rectangles, band, bandTop, y);
            band = std::move(runs);
            bandTop = y;
        }
    }
    // The last band is still open when the rows run out.
    AddBand(rectangles, band, bandTop, height);
    return CairoRegion(cairo_region_create_rectangles(rectangles.data(), int(rectangles.size())));
}

} // namespace platform::x11
