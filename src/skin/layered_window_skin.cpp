/*
 * Shows a window as a layered one, through system calls held by UpdateLayeredTool and skipped when
 * they are null. SetLayeredAttributes passes on a colour key and alpha for the whole window, while
 * PaintFromPng draws the image into a memory bitmap and hands that over. Both set the layered
 * style first, since the calls fail without it.
 */
#include "skin/layered_window_skin.h"

#include "platform/win32/win_api.h"
#include "skin/update_layered_tool.h"

void LayeredWindowSkin::EnsureLayeredStyle() {
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    if (!(DWORD(exStyle) & WS_EX_LAYERED))
        SetWindowLongW(window, GWL_EXSTYLE, LONG(DWORD(exStyle) | WS_EX_LAYERED));
}

void LayeredWindowSkin::SetLayeredAttributes(COLORREF colorKey, BYTE alpha, DWORD flags) {
    EnsureLayeredStyle();
    if (auto set = UpdateLayeredTool::Instance()->setLayeredWindowAttributes)
        set(window, colorKey, alpha, flags);
}

void LayeredWindowSkin::PaintFromPng() {
    if (!png.image || !IsWindow(window))
        return;
    HDC windowDC = GetDC(window);
    RECT rect;
    GetWindowRect(window, &rect);
    // Passing the current corner back keeps the window in place while it takes the image's size.
    const POINT destination{rect.left, rect.top};
    HDC memoryDC = CreateCompatibleDC(windowDC);
    const int width = int(png.Width());
    const int height = int(png.Height());
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, width, height);
    HGDIOBJ previous = SelectObject(memoryDC, bitmap);
    {
        Gdiplus::Graphics graphics(memoryDC);
        // Upper left, upper right and lower left corners of the target. Giving them draws the
        // image at its exact pixel size, whatever resolution it records.
        const Gdiplus::Point corners[3] = {{0, 0}, {width, 0}, {0, height}};
        graphics.DrawImage(png.image, corners, 3);
    }
    EnsureLayeredStyle();
    // A constant alpha of 255 leaves the strength to the pixels: one with alpha 128 shows at about
    // half.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const SIZE size{width, height};
    const POINT source{0, 0};
    if (auto update = UpdateLayeredTool::Instance()->updateLayeredWindow)
        update(window, windowDC, &destination, &size, memoryDC, &source, 0, &blend, ULW_ALPHA);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(memoryDC, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDC);
    ReleaseDC(window, windowDC);
}
