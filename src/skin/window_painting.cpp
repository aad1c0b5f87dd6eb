/*
 * Two GDI helpers that draw on a caller's DC or window and keep no state between calls.
 */
#include "skin/window_painting.h"

void StretchBitmap(CDC& dc, CBitmap& bitmap, int width, int height, int sourceHeight) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    memory.SelectObject(&bitmap);
    BITMAP info;
    bitmap.GetBitmap(&info);
    dc.StretchBlt(0, 0, width, height, &memory, 0, 0, info.bmWidth,
                  sourceHeight ? sourceHeight : info.bmHeight, SRCCOPY);
}

void PaintMinimizedIcon(CWnd& window, HICON icon) {
    CPaintDC dc(&window);
    window.SendMessage(WM_ICONERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
    RECT client;
    window.GetClientRect(&client);
    // The + 1 rounds odd leftover space up: 101 pixels less a 32-pixel icon leaves 69, so x is 35.
    const int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, icon);
}
