#pragma once

#include "x_windows.h"

#include "x_display.h"
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace desktop {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);
// Each channel within `tolerance` (scaling and blending round differently in different programs).
bool Near(Rgb a, Rgb b, int tolerance = 2);

// A picture held in a cairo image surface: a screen grab (opaque RGB24) or a loaded PNG (ARGB32).
class Image {
public:
    static std::optional<Image> LoadPng(const std::filesystem::path& path);

    int Width() const;
    int Height() const;
    // Where the picture's top-left pixel was on the screen (0, 0 for a loaded file).
    Point Origin() const { return origin; }
    // Colour at (x, y) of the picture, un-premultiplied; {0,0,0} outside.
    Rgb PixelAt(int x, int y) const;
    uint8_t AlphaAt(int x, int y) const;
    // The same, addressed in root coordinates.
    Rgb PixelAtRoot(Point root) const { return PixelAt(root.x - origin.x, root.y - origin.y); }
    bool SavePng(const std::filesystem::path& path) const;
    cairo_surface_t* Surface() const { return surface.get(); }

private:
    friend std::optional<Image> GrabArea(::Display* display, const Rect& area);
    // Grabs are never changed after they are made, so copies share one surface.
    Image(cairo_surface_t* owned, Point at) : surface(owned, cairo_surface_destroy), origin(at) {}
    uint32_t Word(int x, int y) const;

    std::shared_ptr<cairo_surface_t> surface;
    Point origin;
};

// What the screen shows (the compositor's output when one runs), as XGetImage of the root reads it.
std::optional<Image> GrabScreen(::Display* display);
std::optional<Image> GrabArea(::Display* display, const Rect& area);

} // namespace desktop
