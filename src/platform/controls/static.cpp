// A static: text, a bitmap or a black frame, coloured by its parent's WM_CTLCOLORSTATIC answer. Without
// SS_NOTIFY it is transparent to the mouse.
#include "platform/controls/controls.h"

#include "platform/model/window_system.h"
#include "platform/win32/default_procedure.h"

namespace platform {

namespace {

class Static final : public WindowProcedure {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HWND window);
    // Borrowed: the static never deletes the bitmap, so whoever set it must keep it alive while it
    // is shown and free it afterwards.
    HBITMAP image = nullptr;
};

void Static::Paint(HWND window) {
    WindowRecord* record = Windows().Find(window);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client = Windows().ClientRect(window);
    // Any type other than the frame and the bitmap is drawn as text, including SS_LEFT, which is
    // 0.
    const DWORD type = record->style & SS_TYPEMASK;
    if (type == SS_BLACKFRAME) {
        HBRUSH black = CreateSolidBrush(0);
        // Four filled strips, each one pixel thick. In a client area of 100 by 20 the bottom one
        // is {0, 19, 100, 20}, as right and bottom are exclusive.
        for (RECT edge :
             {RECT{0, 0, client.right, 1}, RECT{0, client.bottom - 1, client.right, client.bottom},
              RECT{0, 0, 1, client.bottom}, RECT{client.right - 1, 0, client.right, client.bottom}})
            FillRect(dc, &edge, black);
        DeleteObject(black);
    } else if (type == SS_BITMAP) {
        BITMAP info;
        if (image && GetObjectW(image, &info)) {
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ previous = SelectObject(memory, image);
            int x = 0;
            int y = 0;
            if (record->style & SS_CENTERIMAGE) {
                // A bitmap 40 wide in a client area of 100 starts at x = 30. One 140 wide starts
                // at -20, so it loses 20 pixels on either side.
                x = (client.Width() - info.bmWidth) / 2;
                y = (client.Height() - info.bmHeight) / 2;
            }
            BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
            // The bitmap must leave the memory context before that is deleted, as a bitmap can be
            // selected into only one context at a time.
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
    } else {
        HGDIOBJ previousFont = record->font ? SelectObject(dc, record->font) : nullptr;
        HBRUSH brush = nullptr;
        // Asked before the text is drawn, because the handler gets the device context and may set
        // the text colours in it.
        if (record->parent)
            brush = reinterpret_cast<HBRUSH>(
                Windows().Send(record->parent, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(window)));
        if (brush)
            FillRect(dc, &client, brush);
        UINT format = DT_WORDBREAK;
        if (type == SS_CENTER)
            format |= DT_CENTER;
        // The parent's handler may have destroyed this window, so the record is looked up afresh
        // instead of using the pointer from before the Send.
        if (Windows().IsWindow(window))
            DrawTextW(dc, Windows().Find(window)->text, &client, format);
        if (previousFont)
            SelectObject(dc, previousFont);
    }
    EndPaint(window, &paint);
}

LRESULT Static::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erasing as done. The text form fills its background in Paint with the
        // parent's brush.
        return 1;
    case WM_NCHITTEST:
        return Windows().Find(window)->style & SS_NOTIFY ? HTCLIENT : HTTRANSPARENT;
    case STM_SETIMAGE: {
        HBITMAP previous = image;
        // A zero lParam removes the bitmap. Other image kinds leave it unchanged, and the answer
        // is the earlier handle either way, so the caller can free it.
        if (wParam == IMAGE_BITMAP)
            image = reinterpret_cast<HBITMAP>(lParam);
        Windows().Invalidate(window, true);
        return LRESULT(previous);
    }
    default:
        return DefaultWindowProcedure(window, message, wParam, lParam);
    }
}

} // namespace

std::unique_ptr<WindowProcedure> MakeStatic() {
    return std::make_unique<Static>();
}

} // namespace platform
