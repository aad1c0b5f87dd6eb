/*
 * Decodes a PNG held in memory by letting cairo pull the bytes through a callback that moves an
 * offset along the span.
 */
#include "platform/support/png_decode.h"

#include <cstring>

namespace platform {

CairoSurface DecodePng(std::span<const std::uint8_t> bytes) {
    struct Reader {
        std::span<const std::uint8_t> bytes;
        std::size_t offset = 0;
    } reader{bytes};
    CairoSurface surface(cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* state = static_cast<Reader*>(closure);
            // The offset never exceeds the size, so this subtraction cannot wrap.
            if (state->bytes.size() - state->offset < length)
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, state->bytes.data() + state->offset, length);
            state->offset += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader));
    // On failure cairo returns an error surface, not null.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return surface;
}

} // namespace platform
