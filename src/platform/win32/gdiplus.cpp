/*
 * Decodes PNG images from streams into cairo surfaces and paints them onto device contexts. An
 * Image reads its stream to the end when constructed and learns there whether its bytes are one of
 * the program's resources. Each draw of a Graphics takes its cairo context, asks the image for the
 * picture that suits the target's device scale, paints it, and then tells the image that the
 * drawing is done. Large pixels of a resource image are dropped at that point and decoded again
 * from the embedded file at the next draw.
 */
#include "platform/win32/gdiplus.h"

#include "platform/model/model.h"
#include "platform/resources/resource_table.h"
#include "platform/support/png_decode.h"
#include "platform/win32/win32_state.h"

#include <vector>

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
    if (!token || !input || input->GdiplusVersion != 1)
        return InvalidParameter;
    platform::ModuleState& module = platform::Win32State::Current().module;
    // Tested before the token is written, so a refused start leaves the caller's token alone and
    // uses up no number.
    if (module.gdiplusStartupFails)
        return GenericError;
    *token = ULONG_PTR(module.nextGdiplusToken++);
    return Ok;
}

namespace {

// Pixels of an embedded image above this size are not kept between drawings: the login artwork (2.5 MB, 10 MB
// at twice the size) is drawn once into its window's picture and would otherwise stay for the program's life.
constexpr std::size_t keptPixelBytes = 1 << 20;

bool Large(const platform::CairoSurface& pixels) {
    // Stride times height is the size in bytes. At 4 bytes a pixel, 512 x 512 gives 2048 * 512 =
    // 1,048,576, which already counts as large; a null surface does not.
    return pixels && std::size_t(cairo_image_surface_get_stride(pixels.get())) *
                             std::size_t(cairo_image_surface_get_height(pixels.get())) >=
                         keptPixelBytes;
}

} // namespace

Image::Image(IStream* source) : stream(source) {
    if (!stream) {
        lastStatus = InvalidParameter;
        return;
    }
    stream->AddRef();
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    ULONG read = 0;
    // The count read steers the loop: a chunk that is not full ends it. A stream of exactly 32768
    // bytes therefore takes a third read, which gives 0 bytes.
    do {
        stream->Read(chunk, sizeof chunk, &read);
        bytes.insert(bytes.end(), chunk, chunk + read);
    } while (read == sizeof chunk);
    surface = platform::DecodePng(bytes);
    if (!surface) {
        lastStatus = UnknownImageFormat;
        return;
    }
    // The size is stored apart from the surface, since DrawingDone may drop the surface while
    // GetWidth and GetHeight must still answer.
    width = UINT(cairo_image_surface_get_width(surface.get()));
    height = UINT(cairo_image_surface_get_height(surface.get()));
    // An image of the program's own resources knows its file there and its larger drawing by its bytes.
    if (std::optional<int> number = platform::EmbeddedImageNumber(platform::ResourceType::Png, bytes)) {
        embeddedFile = platform::FindResourceBytes(platform::ResourceType::Png, *number, 1)
                           .value_or(std::span<const std::uint8_t>{});
        doubleSizeFile = platform::FindResourceBytes(platform::ResourceType::Png, *number, 2)
                             .value_or(std::span<const std::uint8_t>{});
    }
}

cairo_surface_t* Image::Surface() {
    // Decodes again what DrawingDone dropped. An image that failed to decode has no embedded file
    // and stays null.
    if (!surface && !embeddedFile.empty())
        surface = platform::DecodePng(embeddedFile);
    return surface.get();
}

cairo_surface_t* Image::SurfaceFor(int scale) {
    if (scale < 2 || doubleSizeFile.empty())
        return Surface();
    if (!doubleSize) {
        doubleSize = platform::DecodePng(doubleSizeFile);
        // Only a drawing of exactly twice the size stands in for the image.
        if (!doubleSize || cairo_image_surface_get_width(doubleSize.get()) != 2 * int(GetWidth()) ||
            cairo_image_surface_get_height(doubleSize.get()) != 2 * int(GetHeight())) {
            // Forgetting the file as well sends later calls straight to Surface(), instead of
            // decoding the unfit drawing each time.
            doubleSize.reset();
            doubleSizeFile = {};
            return Surface();
        }
        // With a device scale of 2, cairo treats a 200 x 100 pixel drawing as 100 x 50 units, so
        // both DrawImage calls use the same coordinates for either picture.
        cairo_surface_set_device_scale(doubleSize.get(), 2, 2);
    }
    return doubleSize.get();
}

void Image::DrawingDone() {
    // Without an embedded file there is nothing to decode again from, so such an image keeps its
    // pixels whatever their size.
    if (embeddedFile.empty())
        return;
    if (Large(surface))
        surface.reset();
    if (Large(doubleSize))
        doubleSize.reset();
}

Image::~Image() {
    if (stream)
        stream->Release();
}

UINT Image::GetWidth() const {
    return width;
}

UINT Image::GetHeight() const {
    return height;
}

Status Image::GetLastStatus() {
    Status status = lastStatus;
    lastStatus = Ok;
    return status;
}

Graphics::Graphics(HDC drawOn) : dc(drawOn) {}

Graphics::~Graphics() = default;

cairo_t* Graphics::Context() {
    // The context is kept for the life of the drawing surface, so repeated draws make no new one.
    cairo_surface_t* surface = platform::SurfaceOf(dc);
    // A device context may come to draw on another surface; a changed pointer is the sign to fetch
    // the context anew.
    if (surface != target) {
        target = surface;
        context = platform::ContextFor(dc);
    }
    return context.get();
}

Status Graphics::DrawImage(Image* image, const Point* points, int count) {
    cairo_t* cr = Context();
    if (!cr || !image || !image->Surface() || !points || count != 3)
        return InvalidParameter;
    const double width = image->GetWidth();
    const double height = image->GetHeight();
    cairo_save(cr);
    cairo_matrix_t matrix;
    // Maps image units to the three points. For a 100 x 50 image and the points (10,20), (210,20),
    // (10,120), both scales are 2, so the corner (100,50) lands on (210,120).
    cairo_matrix_init(&matrix, (points[1].X - points[0].X) / width, (points[1].Y - points[0].Y) / width,
                      (points[2].X - points[0].X) / height, (points[2].Y - points[0].Y) / height, points[0].X,
                      points[0].Y);
    cairo_transform(cr, &matrix);
    // Set after the transform, because cairo ties a source to the matrix in force when it is set.
    cairo_set_source_surface(cr, image->SurfaceFor(platform::DeviceScaleOf(target)), 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    // Restoring lets go of the source, which holds a reference to the image's surface; DrawingDone
    // can free the pixels after that.
    cairo_restore(cr);
    image->DrawingDone();
    platform::DrawingDone(dc);
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& destination, int sourceX, int sourceY, int sourceWidth,
                           int sourceHeight, Unit, const void*) {
    cairo_t* cr = Context();
    if (!cr || !image || !image->Surface() || sourceWidth <= 0 || sourceHeight <= 0)
        return InvalidParameter;
    cairo_save(cr);
    // The clip is given in destination coordinates, so it has to come before the translation and
    // the scaling.
    cairo_rectangle(cr, destination.X, destination.Y, destination.Width, destination.Height);
    cairo_clip(cr);
    cairo_translate(cr, destination.X, destination.Y);
    cairo_scale(cr, double(destination.Width) / sourceWidth, double(destination.Height) / sourceHeight);
    // Shifts the picture so that the source corner meets the destination corner. With sourceX 10,
    // sourceWidth 50 and a destination 200 wide, the scale is 4: column 10 falls on the left edge
    // and column 60 on the right edge of the clip.
    cairo_set_source_surface(cr, image->SurfaceFor(platform::DeviceScaleOf(target)), -sourceX, -sourceY);
    cairo_paint(cr);
    cairo_restore(cr);
    image->DrawingDone();
    platform::DrawingDone(dc);
    return Ok;
}

} // namespace Gdiplus

namespace platform {

void SetGdiplusStartupFails(bool fails) {
    platform::Win32State::Current().module.gdiplusStartupFails = fails;
}

} // namespace platform
