/*
 * Turns X screen contents and PNG files into cairo image surfaces and reads colours back from
 * them. GrabArea copies what XGetImage returns into an RGB24 surface and keeps the area's corner
 * as the origin, while LoadPng takes the surface cairo builds. PixelAt and AlphaAt read through
 * Word, which does the bounds check and the address arithmetic.
 */
#include "image.h"
#include "platform/support/c_handle.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <iomanip>

namespace desktop {
namespace {

// Xlib's XDestroyImage is a macro.
void DestroyImage(XImage* image) {
    XDestroyImage(image);
}

// Scales a pixel value under `mask` to 0..255.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // The count of trailing zeros is undefined for 0. For mask 0xf800 the shift is 11 and max 31,
    // so a field of 16 gives 16 * 255 / 31 = 131.
    if (mask == 0) {
        return 0;
    }
    int shift = __builtin_ctzl(mask);
    unsigned long max = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << "rgb(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

bool Near(Rgb a, Rgb b, int tolerance) {
    // The channels are promoted to int before the subtraction, so 3 - 5 is -2 and does not wrap.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::optional<Image> Image::LoadPng(const std::filesystem::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null, and it is still released.
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    return Image(surface, {0, 0});
}

int Image::Width() const {
    return cairo_image_surface_get_width(surface.get());
}

int Image::Height() const {
    return cairo_image_surface_get_height(surface.get());
}

uint32_t Image::Word(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

uint8_t Image::AlphaAt(int x, int y) const {
    // The top byte of an RGB24 word is undefined in cairo, so it is not read: inside the picture
    // counts as opaque.
    if (cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32) {
        return x >= 0 && y >= 0 && x < Width() && y < Height() ? 255 : 0;
    }
    return static_cast<uint8_t>(Word(x, y) >> 24);
}

Rgb Image::PixelAt(int x, int y) const {
    uint32_t word = Word(x, y);
    int alpha = AlphaAt(x, y);
    auto channel = [&](int shift) {
        int value = (word >> shift) & 0xff;
        // Cairo keeps ARGB32 premultiplied.
        if (cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32) {
            // Half of alpha is added to round to nearest: a stored 64 at alpha 128 gives (16320 +
            // 64) / 128 = 128. Alpha 0 would divide by zero.
            value = alpha == 0 ? 0 : (value * 255 + alpha / 2) / alpha;
        }
        return static_cast<uint8_t>(value);
    };
    return {channel(16), channel(8), channel(0)};
}

bool Image::SavePng(const std::filesystem::path& path) const {
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::optional<Image> GrabScreen(::Display* display) {
    return GrabArea(display, ScreenRect(display));
}

std::optional<Image> GrabArea(::Display* display, const Rect& area) {
    if (area.width <= 0 || area.height <= 0) {
        return std::nullopt;
    }
    // The area must lie within the root window, or the X server answers with a BadMatch error.
    platform::CHandle<XImage, DestroyImage> grabbed(
        XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap));
    if (!grabbed) {
        return std::nullopt;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // When the layout matches cairo's RGB24 on a little-endian machine, whole words can be copied;
    // other layouts go through XGetPixel and the masks.
    bool sameLayout = grabbed->bits_per_pixel == 32 && grabbed->byte_order == LSBFirst &&
                      grabbed->red_mask == 0xff0000 && grabbed->green_mask == 0xff00 &&
                      grabbed->blue_mask == 0xff;
    for (int y = 0; y < area.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        if (sameLayout) {
            const auto* source =
                reinterpret_cast<const uint32_t*>(grabbed->data + y * grabbed->bytes_per_line);
            for (int x = 0; x < area.width; ++x) {
                // The grab's top byte is padding, so it is set to full.
                row[x] = 0xff000000u | source[x];
            }
            continue;
        }
        for (int x = 0; x < area.width; ++x) {
            unsigned long pixel = XGetPixel(grabbed.get(), x, y);
            row[x] = 0xff000000u | uint32_t(Channel(pixel, grabbed->red_mask)) << 16 |
                     uint32_t(Channel(pixel, grabbed->green_mask)) << 8 | Channel(pixel, grabbed->blue_mask);
        }
    }
    // Cairo has to be told that its memory was written directly.
    cairo_surface_mark_dirty(surface);
    return Image(surface, {area.x, area.y});
}

} // namespace desktop
