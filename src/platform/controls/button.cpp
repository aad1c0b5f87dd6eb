// A push button: pressed while the left button holds it, clicked when released over it; owner-drawn buttons
// ask their parent to draw them.
#include "platform/controls/controls.h"

#include "platform/model/input.h"
#include "platform/model/window_system.h"
#include "platform/win32/default_procedure.h"

namespace platform {

namespace {

// A press sets both flags and takes the mouse capture. Moves then change only pushed, and the
// release clears both and reports a click if pushed was still set.
class Button final : public WindowProcedure {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HWND window);
    void SetPushed(HWND window, bool value);
    bool ReportDoubleClick(HWND window);
    void EraseOwnerDrawn(HWND window, HDC dc);
    // The look, and whether a release would click: false while a held pointer is outside the
    // button.
    bool pushed = false;
    // True from a press on this button until its release, wherever the pointer goes in between.
    bool tracking = false;
};

void Button::SetPushed(HWND window, bool value) {
    // Moves during a press arrive far more often than the state changes. Without this test each
    // would repaint the button.
    if (pushed == value)
        return;
    pushed = value;
    Windows().Invalidate(window, true);
}

// Owner-drawn and notifying buttons report the second click of a double-click as such, not as a press.
bool Button::ReportDoubleClick(HWND window) {
    // False tells WindowProc to treat the message as an ordinary press. When true, tracking stays
    // off, so the release that follows sends no BN_CLICKED.
    WindowRecord* record = Windows().Find(window);
    if ((record->style & BS_TYPEMASK) != BS_OWNERDRAW && !(record->style & BS_NOTIFY))
        return false;
    if (record->parent)
        Windows().Send(record->parent, WM_COMMAND, MAKEWPARAM(record->controlId, BN_DOUBLECLICKED),
                       LPARAM(window));
    return true;
}

// An owner-drawn button is erased with its parent's button colour; a drawn push button paints its whole face.
void Button::EraseOwnerDrawn(HWND window, HDC dc) {
    WindowRecord* record = Windows().Find(window);
    if ((record->style & BS_TYPEMASK) != BS_OWNERDRAW || !record->parent)
        return;
    auto brush =
        reinterpret_cast<HBRUSH>(Windows().Send(record->parent, WM_CTLCOLORBTN, WPARAM(dc), LPARAM(window)));
    // The parent's brush is only borrowed here, so it isn't deleted after use.
    const RECT client = Windows().ClientRect(window);
    FillRect(dc, &client, brush ? brush : FaceBrush());
}

void Button::Paint(HWND window) {
    WindowRecord* record = Windows().Find(window);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const RECT client = Windows().ClientRect(window);
    if ((record->style & BS_TYPEMASK) == BS_OWNERDRAW) {
        // The record lives on this stack frame and is valid only during the Send, so the parent
        // must draw before it returns. A pressed button with the focus has itemState 0x0011.
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = UINT(record->controlId);
        item.itemState = (pushed ? ODS_SELECTED : 0) | (record->style & WS_DISABLED ? ODS_DISABLED : 0) |
                         (FocusWindow() == window ? ODS_FOCUS : 0);
        item.hwndItem = window;
        item.hDC = dc;
        item.rcItem = client;
        if (record->parent)
            Windows().Send(record->parent, WM_DRAWITEM, WPARAM(record->controlId), LPARAM(&item));
    } else {
        HBRUSH face = CreateSolidBrush(pushed ? 0x00D0D0D0 : faceColor);
        FillRect(dc, &client, face);
        DeleteObject(face);
        RECT text = client;
        SetBkMode(dc, TRANSPARENT);
        // Null when the window has no font of its own. The text then uses the font already in the
        // device context, and there is nothing to put back.
        HGDIOBJ previousFont = record->font ? SelectObject(dc, record->font) : nullptr;
        DrawTextW(dc, record->text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (previousFont)
            SelectObject(dc, previousFont);
    }
    EndPaint(window, &paint);
}

LRESULT Button::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowSystem& windows = Windows();
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        EraseOwnerDrawn(window, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_LBUTTONDBLCLK:
        if (ReportDoubleClick(window))
            return 0;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        tracking = true;
        // With the capture, moves and the release reach this button even outside it. Otherwise a
        // release elsewhere would leave it pressed.
        SetCaptureWindow(window);
        SetPushed(window, true);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging out lifts the button and dragging back presses it again. In a client area 80
        // wide, x = 79 is still inside and x = 80 is not.
        if (tracking)
            SetPushed(window,
                      windows.ClientRect(window).Contains({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
    case WM_LBUTTONUP: {
        if (!tracking)
            return 0;
        tracking = false;
        // Read before SetPushed clears it. All state is reset before the parent hears of the
        // click, because its handler may destroy this window, and no member is touched after the
        // Send.
        const bool clicked = pushed;
        ReleaseCaptureWindow();
        SetPushed(window, false);
        WindowRecord* record = windows.Find(window);
        if (clicked && record && record->parent)
            windows.Send(record->parent, WM_COMMAND, MAKEWPARAM(record->controlId, BN_CLICKED),
                         LPARAM(window));
        return 0;
    }
    case BM_GETSTATE:
        return pushed ? BST_PUSHED : 0;
    default:
        return DefaultWindowProcedure(window, message, wParam, lParam);
    }
}

} // namespace

std::unique_ptr<WindowProcedure> MakeButton() {
    return std::make_unique<Button>();
}

} // namespace platform
