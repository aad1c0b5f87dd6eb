/*
 * Draws the ratios of a report as horizontal bars on an in-memory Cairo surface and saves it as a
 * PNG. Each shown figure gets a group of bars, and a peer's place in the report's peer list
 * decides its slot in the group, its colour and its legend entry, so the three agree without a
 * separate table. The image height is worked out from the number of groups and peers before
 * anything is drawn.
 */
#include "chart.h"
#include "platform/support/cairo_handles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace bench {

namespace {

struct Colour {
    double r, g, b;
};
// Enough colours that no two peers share one: three floors, surf, chromium, earlier builds and rm -rf.
constexpr Colour palette[] = {{0.30, 0.45, 0.60}, {0.55, 0.70, 0.82}, {0.20, 0.55, 0.45}, {0.85, 0.65, 0.25},
                              {0.75, 0.35, 0.30}, {0.50, 0.40, 0.65}, {0.55, 0.55, 0.55}, {0.85, 0.45, 0.65},
                              {0.45, 0.70, 0.30}, {0.15, 0.15, 0.15}};

// Pixel measures of the layout. Between the left and right margins 980 - 330 - 40 = 610 pixels
// remain for the bars, and the left margin holds the figure labels.
constexpr int width = 980;
constexpr int left = 330;
constexpr int right = 40;
constexpr int top = 70;
constexpr int barHeight = 9;
constexpr int groupGap = 14;
constexpr double maxRatio = 3.0;

// Draws in the context's current colour, so the caller has to set that first. y is the baseline of
// the text, not its top.
void Text(cairo_t* cr, double x, double y, const std::string& text, double size = 12, bool bold = false) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

} // namespace

bool DrawRatioChart(const Report& report, const std::filesystem::path& png) {
    std::vector<std::string> peers = report.Peers();
    std::vector<Ratio> ratios = report.Ratios();
    // A figure no peer has a ratio for (one the run left out) gets no empty row.
    std::vector<const MetricInfo*> shown;
    for (const MetricInfo& info : Metrics())
        if (std::any_of(ratios.begin(), ratios.end(),
                        [&](const Ratio& r) { return r.metric == info.metric; }))
            shown.push_back(&info);
    int groups = int(shown.size());
    // The gap is part of the group: with six peers a group is 6 * 9 + 14 = 68 pixels high.
    int groupHeight = int(peers.size()) * barHeight + groupGap;
    // Below the groups come 50 pixels for the axis and its numbers, then 22 for each legend row.
    // Adding 2 before dividing by 3 rounds up, so seven peers get three rows.
    int height = top + groups * groupHeight + 50 + 22 * int((peers.size() + 2) / 3);
    platform::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    platform::CairoContext context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    // A new image surface starts out black, so it is painted white before any text is drawn.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Text(cr, 20, 28, report.Subject() + " over each peer (medians); at 1 they are equal", 16, true);
    Text(cr, 20, 50,
         "Figures marked (higher is better) are frame rates; for the others lower is better. "
         "Bars are cut at 3.");
    double plotWidth = width - left - right;
    // Maps a ratio to a horizontal position and holds it at the right end of the plot: 1.5 gives
    // 330 + 305 = 635, while 3 and 7 both give 940.
    auto xOf = [&](double ratio) { return left + plotWidth * std::min(ratio, maxRatio) / maxRatio; };

    for (int g = 0; g < groups; ++g) {
        const MetricInfo& info = *shown[std::size_t(g)];
        double y = top + g * groupHeight;
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        std::string label = std::to_string(info.figure) + ". " + info.label;
        if (info.higherIsBetter)
            label += " (higher is better)";
        Text(cr, 20, y + groupHeight / 2.0, label, 11);
        for (std::size_t p = 0; p < peers.size(); ++p) {
            auto found = std::find_if(ratios.begin(), ratios.end(), [&](const Ratio& r) {
                return r.metric == info.metric && r.peer == peers[p];
            });
            // A peer without a ratio for this figure leaves its slot empty. The bars after it do
            // not move up, so position keeps matching the legend's order.
            if (found == ratios.end())
                continue;
            const Colour& colour = palette[p % std::size(palette)];
            cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
            double barY = y + double(p) * barHeight;
            // One pixel less than the slot height leaves a thin gap between neighbouring bars.
            cairo_rectangle(cr, left, barY, xOf(found->value) - left, barHeight - 1);
            cairo_fill(cr);
            char value[32];
            // Prints the real ratio, not the cut one, so a bar stopped at 3 can still be read as
            // 4.20.
            std::snprintf(value, sizeof value, "%.2f", found->value);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            Text(cr, xOf(found->value) + 4, barY + barHeight - 1, value, 9);
        }
    }
    // The axis and the line of equality.
    double axisY = top + groups * groupHeight;
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, left, top - 6);
    cairo_line_to(cr, left, axisY);
    cairo_line_to(cr, left + plotWidth, axisY);
    cairo_stroke(cr);
    // Halves are exact in binary, so the sum reaches 3.0 without rounding and the last tick is
    // drawn.
    for (double tick = 0; tick <= maxRatio; tick += 0.5) {
        Text(
            cr, xOf(tick) - 8, axisY + 16,
            [&] {
                char text[16];
                std::snprintf(text, sizeof text, "%.1f", tick);
                return std::string(text);
            }(),
            10);
    }
    // Drawn after the bars so that the line at 1 stays visible across them.
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, xOf(1), top - 6);
    cairo_line_to(cr, xOf(1), axisY);
    cairo_stroke(cr);

    // Legend.
    for (std::size_t p = 0; p < peers.size(); ++p) {
        // The fifth peer has index 4, so it lands in column 1 of row 1: x = 330 and 22 pixels
        // below the first row.
        double x = 20 + double(p % 3) * 310;
        const std::size_t row = p / 3; // three peers to a row
        double y = axisY + 36 + double(row) * 22;
        const Colour& colour = palette[p % std::size(palette)];
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_rectangle(cr, x, y - 10, 14, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        Text(cr, x + 20, y, "over " + peers[p]);
    }
    // Pending drawing is finished before the pixels are written. The result is false when the PNG
    // could not be saved.
    cairo_surface_flush(surface.get());
    return cairo_surface_write_to_png(surface.get(), png.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace bench
