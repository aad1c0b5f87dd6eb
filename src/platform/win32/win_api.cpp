/*
 * Translates handle-based window calls into calls on the platform's window model, message loop and
 * input code. Nothing is stored here: window calls go through Windows(), while posted messages,
 * timers, hot keys, mouse tracking and focus go to free functions in platform. Several calls check
 * the handle first and return FALSE for an unknown window; others pass it straight on. The desktop
 * has a reserved handle that only the two rectangle queries treat specially.
 */
#include "platform/win32/win_api.h"

#include "platform/model/input.h"
#include "platform/model/message_loop.h"
#include "platform/model/model.h"
#include "platform/model/window_system.h"
#include "platform/win32/win32_state.h"

using platform::Windows;

namespace {

// The desktop window stands for the whole primary screen.
HWND DesktopHandle() {
    // A marker value to compare with; it points at no object and must not be dereferenced.
    return reinterpret_cast<HWND>(std::uintptr_t(0x10));
}

} // namespace

// No window outlives the platform.
BOOL IsWindow(HWND window) {
    // The model is checked first, so that Windows() isn't reached once the platform is gone.
    return platform::Model::Exists() && Windows().IsWindow(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    return Windows().ReallyVisible(window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    const platform::WindowRecord* record = Windows().Find(window);
    // An unknown window has no record and counts as not minimized.
    return record && record->minimized ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    return Windows().Show(window, command) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    if (!Windows().IsWindow(window))
        return FALSE;
    // The model takes edges, not sizes: x 10 with width 200 gives a right edge of 210.
    // SWP_NOZORDER goes with the null insertAfter, so the move leaves the stacking order alone.
    Windows().SetPosition(window, nullptr, {x, y, x + width, y + height}, SWP_NOZORDER);
    if (repaint)
        Windows().Invalidate(window, true);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    if (!Windows().IsWindow(window))
        return FALSE;
    Windows().SetPosition(window, insertAfter, {x, y, x + width, y + height}, flags);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (window == DesktopHandle()) {
        // The screen size is read at each call, and the rectangle starts at 0, 0.
        SIZE screen = platform::CurrentDisplay().TopLevels().ScreenSize();
        *rect = {0, 0, screen.cx, screen.cy};
        return TRUE;
    }
    if (!Windows().IsWindow(window) || !rect)
        return FALSE;
    *rect = Windows().WindowRect(window);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    // The desktop has no frame, so both of its rectangles are the same.
    if (window == DesktopHandle())
        return GetWindowRect(window, rect);
    if (!Windows().IsWindow(window) || !rect)
        return FALSE;
    *rect = Windows().ClientRect(window);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!Windows().IsWindow(window) || !point)
        return FALSE;
    // Client coordinates are counted from the corner of the window rectangle: with left at 100, a
    // screen x of 130 becomes 30.
    RECT rect = Windows().WindowRect(window);
    point->x -= rect.left;
    point->y -= rect.top;
    return TRUE;
}

LONG GetWindowLongW(HWND window, int index) {
    return LONG(Windows().Style(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    // Read before the change, because the caller is given the old value.
    LONG previous = GetWindowLongW(window, index);
    Windows().SetStyle(window, index, DWORD(value));
    return previous;
}

BOOL DestroyWindow(HWND window) {
    if (!Windows().IsWindow(window))
        return FALSE;
    Windows().Destroy(window);
    return TRUE;
}

HWND SetActiveWindow(HWND window) {
    return Windows().SetActive(window);
}

HWND GetDesktopWindow() {
    return DesktopHandle();
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Windows().Send(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The post reports no result, so TRUE doesn't tell the caller that the window exists.
    platform::PostMessageToWindow(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    platform::PostQuit(exitCode);
}

// The rectangle is ignored: the whole window is invalidated, whichever part was asked for.
BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
    if (!Windows().IsWindow(window))
        return FALSE;
    Windows().Invalidate(window, erase != FALSE);
    return TRUE;
}

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey) {
    return platform::RegisterHotKeyFor(window, id, modifiers, virtualKey) ? TRUE : FALSE;
}

BOOL UnregisterHotKey(HWND window, int id) {
    return platform::UnregisterHotKeyFor(window, id) ? TRUE : FALSE;
}

// The callback argument is ignored; only the window, id and interval reach the timer.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void*) {
    return platform::StartTimer(window, id, milliseconds);
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    return platform::StopTimer(window, id) ? TRUE : FALSE;
}

BOOL _TrackMouseEvent(TRACKMOUSEEVENT* track) {
    // A size that doesn't match is refused before any other field is read.
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    return platform::TrackMouse(track->hwndTrack, track->dwFlags, track->dwHoverTime) ? TRUE : FALSE;
}

HWND SetFocus(HWND window) {
    return platform::SetFocusWindow(window);
}

HWND GetFocus() {
    return platform::FocusWindow();
}
