// The image library the skins draw with: start-up tokens, images decoded from streams, and drawing with alpha
// onto device contexts.
#pragma once

#include "platform/support/cairo_handles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/global_memory.h"

namespace Gdiplus {

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, UnknownImageFormat = 13 };
enum Unit { UnitPixel = 2 };

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);

struct Point {
    int X = 0;
    int Y = 0;
};

struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

class Image {
public:
    // Reads the whole stream and keeps a reference to it while the image lives.
    explicit Image(IStream* stream);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    UINT GetWidth() const;
    UINT GetHeight() const;
    // The status of the last operation, reset by reading it.
    Status GetLastStatus();
    // The decoded pixels; null for an image that could not be read.
    cairo_surface_t* Surface();
    // The picture to draw onto a surface of `scale` device pixels to a logical pixel: an embedded image's
    // drawing at twice its size for 2 and more, else Surface(). Either measures GetWidth x GetHeight.
    cairo_surface_t* SurfaceFor(int scale);
    // After a drawing: large pixels of an embedded image go, as its file is in the program to decode again.
    void DrawingDone();

private:
    IStream* stream;
    UINT width = 0;
    UINT height = 0;
    platform::CairoSurface surface;
    std::span<const std::uint8_t> embeddedFile;   // the program's own copy of the image's file, if it has one
    std::span<const std::uint8_t> doubleSizeFile; // decoded into doubleSize when first drawn at scale 2
    platform::CairoSurface doubleSize;
    Status lastStatus = Ok;
};

class Graphics {
public:
    explicit Graphics(HDC dc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Draws the whole image into the parallelogram of three points (upper-left, upper-right, lower-left).
    Status DrawImage(Image* image, const Point* points, int count);
    Status DrawImage(Image* image, const Rect& destination, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, Unit unit, const void* attributes = nullptr);

private:
    cairo_t* Context();
    HDC dc;
    cairo_surface_t* target = nullptr;
    platform::CairoContext context;
};

} // namespace Gdiplus

namespace platform {

// Tests make the image library refuse to start.
void SetGdiplusStartupFails(bool fails);

} // namespace platform
