/*
 * Gives layered windows their look, either from a picture copied out of a device context or from a
 * colour key and a constant alpha. Both calls refuse a window without WS_EX_LAYERED, store the
 * result in the window's record and then mark the window present.
 */
#include "platform/win32/layered.h"

#include "platform/model/window_system.h"

BOOL UpdateLayeredWindow(HWND window, HDC, const POINT* destination, const SIZE* size, HDC source,
                         const POINT* sourcePoint, COLORREF, const BLENDFUNCTION*, DWORD) {
    platform::WindowSystem& windows = platform::Windows();
    platform::WindowRecord* record = windows.Find(window);
    cairo_surface_t* sourceSurface = platform::SurfaceOf(source);
    if (!record || !(record->exStyle & WS_EX_LAYERED) || !size || !sourceSurface)
        return FALSE;
    // The window keeps its own copy of the picture; the system shows it without asking the window to paint.
    platform::CairoSurface picture =
        platform::MakeImageSurface(size->cx, size->cy, platform::DeviceScaleOf(sourceSurface));
    platform::CairoContext context(cairo_create(picture.get()));
    cairo_surface_flush(sourceSurface);
    const POINT from = sourcePoint ? *sourcePoint : POINT{};
    cairo_set_source_surface(context.get(), sourceSurface, -from.x, -from.y);
    // Copies alpha along with colour, where the default operator would blend the source over the
    // new picture.
    cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(context.get());
    context.reset();
    record->layered.perPixel = std::move(picture);
    RECT rect = record->rect;
    if (destination)
        rect = {destination->x, destination->y, destination->x + rect.Width(),
                destination->y + rect.Height()};
    // The size given wins over the window's old one. A window moved to (300,200) with a size of
    // 400 x 250 gets the rectangle (300,200,700,450); without a destination it keeps its
    // upper-left corner.
    rect.right = rect.left + size->cx;
    rect.bottom = rect.top + size->cy;
    windows.SetPosition(window, nullptr, rect, SWP_NOZORDER | SWP_NOACTIVATE);
    windows.MarkPresent(window);
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
    platform::WindowRecord* record = platform::Windows().Find(window);
    if (!record || !(record->exStyle & WS_EX_LAYERED))
        return FALSE;
    record->layered.attributesSet = true;
    record->layered.colorKey = key;
    record->layered.alpha = alpha;
    record->layered.flags = flags;
    // Drops the picture of an earlier UpdateLayeredWindow, so that the key and alpha take its
    // place.
    record->layered.perPixel.reset();
    platform::Windows().MarkPresent(window);
    return TRUE;
}
