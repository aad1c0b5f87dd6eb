/*
 * Turns an image surface's alpha into a cairo region: each logical row becomes a list of solid
 * runs, and a band of equal rows is written out as rectangles once a row differs. A null or
 * non-image picture gives an empty region; an image without readable ARGB32 data counts as solid
 * throughout.
 */
#include "platform/gtk/windows/solid_region.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::x11 {

namespace {

using Runs = std::vector<std::pair<int, int>>; // [start, end) of solid pixels

// Flags 0 1 1 0 1 give [1, 3) and [4, 5); a trailing gap leaves start at width and adds no run.
Runs SolidRuns(const std::vector<bool>& solid) {
    Runs runs;
    const int width = int(solid.size());
    int x = 0;
    while (x < width) {
        while (x < width && !solid[std::size_t(x)])
            ++x;
        const int start = x;
        while (x < width && solid[std::size_t(x)])
            ++x;
        if (x > start)
            runs.emplace_back(start, x);
    }
    return runs;
}

void AddBand(std::vector<cairo_rectangle_int_t>& rectangles, const Runs& runs, int top, int bottom) {
    for (const auto& [start, end] : runs)
        rectangles.push_back({start, top, end - start, bottom - top});
}

// Which logical pixels of one row have a device pixel that is not fully transparent.
std::vector<bool> SolidPixels(const unsigned char* data, int stride, int deviceWidth, int row, int scale) {
    std::vector<bool> solid(std::size_t(deviceWidth / scale));
    std::uint32_t pixel = 0;
    for (int dy = 0; dy < scale; ++dy) {
        const unsigned char* line = data + std::ptrdiff_t(row * scale + dy) * stride;
        for (int x = 0; x < int(solid.size()) * scale; ++x) {
            std::memcpy(&pixel, line + std::ptrdiff_t(x) * 4, sizeof pixel);
            // ARGB32 is a native-endian 32-bit word, so the shift leaves alpha on either byte
            // order.
            if (pixel >> 24)
                solid[std::size_t(x / scale)] = true;
        }
    }
    return solid;
}

} // namespace

CairoRegion SolidRegion(cairo_surface_t* picture) {
    if (!picture || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE)
        return CairoRegion(cairo_region_create());
    // Pending drawing must reach memory before the bytes are read directly.
    cairo_surface_flush(picture);
    const int scale = DeviceScaleOf(picture);
    const int deviceWidth = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture) / scale;
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    if (cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 || !data) {
        cairo_rectangle_int_t all{0, 0, deviceWidth / scale, height};
        return CairoRegion(cairo_region_create_rectangle(&all));
    }
    std::vector<cairo_rectangle_int_t> rectangles;
    Runs band;
    int bandTop = 0;
    for (int y = 0; y < height; ++y) {
        Runs runs = SolidRuns(SolidPixels(data, stride, deviceWidth, y, scale));
        if (runs != band) {
            // If only rows 2 to 4 hold [1, 3), row 2 closes an empty band that adds nothing and
            // row 5 writes {1, 2, 2, 3}.
            AddBand(rectangles, band, bandTop, y);
            band = std::move(runs);
            bandTop = y;
        }
    }
    // The loop writes a band only when a later row differs, so the last one is still open here.
    AddBand(rectangles, band, bandTop, height);
    return CairoRegion(cairo_region_create_rectangles(rectangles.data(), int(rectangles.size())));
}

} // namespace platform::x11
