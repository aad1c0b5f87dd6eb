/*
 * Draws screenshots onto one cairo surface and saves it as a PNG. A first pass finds the tallest
 * thumbnail, which gives all cells one height; a second scales each shot to the common width and
 * writes its name beneath. Column and row follow from the shot's index, left to right and then
 * down.
 */
#include "contact_sheet.h"
#include "platform/support/cairo_handles.h"

#include <algorithm>
#include <memory>

namespace desktop {

namespace {

constexpr int columns = 4;
constexpr int thumbWidth = 320;
constexpr int margin = 12;
constexpr int labelHeight = 22;

} // namespace

bool WriteContactSheet(const std::vector<NamedShot>& shots, const std::filesystem::path& file) {
    if (shots.empty())
        return false;
    int thumbHeight = 0;
    // A 1280 x 800 shot gives 800 * 320 / 1280 = 200; the max keeps a zero width from dividing.
    for (const NamedShot& shot : shots)
        thumbHeight =
            std::max(thumbHeight, shot.image.Height() * thumbWidth / std::max(shot.image.Width(), 1));
    // Rounds up, so five shots take (5 + 3) / 4 = 2 rows.
    const int rows = (int(shots.size()) + columns - 1) / columns;
    const int cellHeight = thumbHeight + labelHeight;
    platform::CairoSurface sheet(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, margin + columns * (thumbWidth + margin), margin + rows * (cellHeight + margin)));
    platform::CairoContext cairo(cairo_create(sheet.get()));
    cairo_set_source_rgb(cairo.get(), 0.16, 0.17, 0.19);
    cairo_paint(cairo.get());
    cairo_select_font_face(cairo.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo.get(), 14);

    for (std::size_t index = 0; index < shots.size(); ++index) {
        const NamedShot& shot = shots[index];
        const double x = margin + int(index % columns) * (thumbWidth + margin);
        const double y = margin + int(index / columns) * (cellHeight + margin);
        const double scale = double(thumbWidth) / std::max(shot.image.Width(), 1);
        // Keeps this shot's shift and scale off its label and the next shot.
        cairo_save(cairo.get());
        cairo_translate(cairo.get(), x, y);
        cairo_scale(cairo.get(), scale, scale);
        cairo_set_source_surface(cairo.get(), shot.image.Surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cairo.get());
        cairo_restore(cairo.get());
        cairo_set_source_rgb(cairo.get(), 0.92, 0.9, 0.84);
        cairo_move_to(cairo.get(), x, y + thumbHeight + 16);
        cairo_show_text(cairo.get(), shot.name.c_str());
    }
    cairo_surface_flush(sheet.get());
    return cairo_surface_write_to_png(sheet.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace desktop
