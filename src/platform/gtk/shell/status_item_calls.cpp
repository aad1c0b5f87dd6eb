/*
 * Converts between what cairo and the tray's hosts supply and what the launcher and the protocol
 * expect. The functions are pure apart from flushing the surface; only ActivatePairing keeps
 * state, the time of the last Activate it let through.
 */
#include "platform/gtk/shell/status_item_calls.h"

namespace platform::x11 {

std::vector<std::uint8_t> StatusItemPixels(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return {};
    // Finishes pending drawing before the memory is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed width * 4, so each row is located by bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            const unsigned alpha = pixel >> 24;
            // Colour channels divided by alpha again, rounded; a transparent pixel has no colour left.
            const auto unpremultiply = [alpha](unsigned channel) -> std::uint8_t {
                // Half-transparent red 0x80400000 has alpha 128 and red 64: (64 * 255 + 64) / 128
                // = 128.
                return alpha ? std::uint8_t((channel * 255 + alpha / 2) / alpha) : 0;
            };
            pixels.push_back(std::uint8_t(alpha));
            pixels.push_back(unpremultiply((pixel >> 16) & 0xff));
            pixels.push_back(unpremultiply((pixel >> 8) & 0xff));
            pixels.push_back(unpremultiply(pixel & 0xff));
        }
    }
    return pixels;
}

UINT MouseMessageForCall(std::string_view method) {
    if (method == "Activate")
        return WM_LBUTTONDBLCLK;
    if (method == "ContextMenu")
        return WM_RBUTTONUP;
    return 0;
}

bool UseStatusItems(bool watcher, std::optional<bool> host, bool xembedTray) {
    return watcher && (host.value_or(true) || !xembedTray);
}

bool ActivatePairing::Take(Clock::time_point now, std::chrono::milliseconds doubleClickTime) {
    // A swallowed call clears the time, so a third starts afresh: with 400 ms, calls at 0, 200 and
    // 350 give true, false, true.
    if (reported && now - *reported <= doubleClickTime) {
        reported.reset();
        return false;
    }
    reported = now;
    return true;
}

} // namespace platform::x11
