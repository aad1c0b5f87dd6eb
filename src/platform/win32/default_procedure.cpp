/*
 * Answers the messages that windows and dialogs leave to the system. The dialog procedure treats
 * closing, activation and background in its own way and hands the rest to the window procedure.
 * Both paint with the brush from FaceBrush unless a dialog's own handler supplies another.
 * IsDialogMessage works on a key message instead and turns it into a command sent to the dialog.
 */
#include "platform/win32/default_procedure.h"

#include "platform/model/dialog_focus.h"
#include "platform/model/input.h"
#include "platform/model/model.h"
#include "platform/model/window_system.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_state.h"
#include "platform/win32/win32_state.h"

namespace platform {

HBRUSH FaceBrush() {
    // A reference into the shared state, so the brush made on first use is kept there. Callers
    // borrow it and must not delete it.
    HBRUSH& brush = Win32State::Current().gdi.faceBrush;
    if (!brush)
        brush = CreateSolidBrush(faceColor);
    return brush;
}

LRESULT DefaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowSystem& windows = Windows();
    WindowRecord* record = windows.Find(window);
    // The cases below use the record unchecked, so an unknown window has to leave here.
    if (!record)
        return 0;
    switch (message) {
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCLBUTTONDOWN:
        // The move follows the pointer from where it is now, whatever point the message carries (a window may
        // post its client point, as the game window's title strip does).
        if (wParam == WPARAM(HTCAPTION))
            CurrentDisplay().TopLevels().BeginMoveDrag(windows.TopLevelOf(window), LastPointerPosition());
        return 0;
    case WM_CLOSE:
        windows.Destroy(window);
        return 0;
    case WM_PAINT: {
        // Validating runs the erase the paint asked for, so a window without painting of its own shows its
        // background.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system, so 0xF063 still
        // counts as SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            windows.Send(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND: {
        RECT client = windows.ClientRect(window);
        // A child is not filled, yet 1 is still returned, which reports the background as erased.
        if (!record->IsChild())
            FillRect(reinterpret_cast<HDC>(wParam), &client, FaceBrush());
        return 1;
    }
    case WM_SETCURSOR:
        // The parent is asked first, and its own default asks the next one up, so an ancestor can
        // choose the cursor before the arrow is set.
        if (record->parent && windows.Send(record->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        CurrentDisplay().Shell().SetCursorShape(CursorShape::Arrow);
        return TRUE;
    case WM_SETICON: {
        HICON icon = reinterpret_cast<HICON>(lParam);
        // Read before the slot is overwritten, since the sender gets the old icon back.
        HICON previous = wParam == ICON_BIG ? record->bigIcon : record->smallIcon;
        (wParam == ICON_BIG ? record->bigIcon : record->smallIcon) = icon;
        if (!record->parent)
            CurrentDisplay().TopLevels().TopLevelChanged(window);
        return LRESULT(previous);
    }
    case WM_SETFONT:
        record->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            windows.Invalidate(window, true);
        return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Text is drawn on the same colour as the returned brush, so it shows no box of another
        // shade.
        SetBkColor(reinterpret_cast<HDC>(wParam), faceColor);
        return LRESULT(FaceBrush());
    default:
        return 0;
    }
}

LRESULT DefaultDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowSystem& windows = Windows();
    switch (message) {
    case WM_CLOSE:
        // The dialog is not destroyed here; whatever handles IDCANCEL decides whether it closes.
        windows.Send(window, WM_COMMAND, IDCANCEL, 0);
        return 0;
    case WM_ACTIVATE:
        // A minimised dialog gets the keyboard back when it is restored and activated again.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            FocusOnActivation(window);
        return 0;
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        // Sent to the dialog itself so that its handler can choose the brush. Left unhandled, the
        // message comes back through the default case below and yields the face brush.
        auto brush = reinterpret_cast<HBRUSH>(windows.Send(window, WM_CTLCOLORDLG, wParam, LPARAM(window)));
        RECT client = windows.ClientRect(window);
        FillRect(dc, &client, brush ? brush : FaceBrush());
        return 1;
    }
    default:
        return DefaultWindowProcedure(window, message, wParam, lParam);
    }
}

bool IsDialogMessage(HWND dialog, const MSG& message) {
    WindowSystem& windows = Windows();
    // The dialog must itself be a top-level window, or the comparison fails for every message.
    if (message.message != WM_KEYDOWN || windows.TopLevelOf(message.hwnd) != dialog)
        return false;
    if (message.wParam == VK_RETURN) {
        windows.Send(dialog, WM_COMMAND, IDOK, 0);
        return true;
    }
    if (message.wParam == VK_ESCAPE) {
        windows.Send(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    }
    return false;
}

} // namespace platform
