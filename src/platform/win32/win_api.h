// The window system's calls by handle, as the launcher's code makes them.
#pragma once

#include "platform/contract/win_types.h"

// A mouse tracking request. _TrackMouseEvent refuses it unless cbSize equals the size of this
// struct; the default provides that, so code that zeroes the struct must set it again.
struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

inline constexpr UINT MOD_NONE = 0;

BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL ShowWindow(HWND window, int command);
// Takes a size, not a right and bottom edge, and returns FALSE for an unknown window.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ScreenToClient(HWND window, POINT* point);
LONG GetWindowLongW(HWND window, int index);
// Returns the previous value, so a caller can restore it later.
LONG SetWindowLongW(HWND window, int index, LONG value);
BOOL DestroyWindow(HWND window);
HWND SetActiveWindow(HWND window);
HWND GetDesktopWindow();
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns TRUE in every case, so the result can't serve as a check on the window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND window, int id);
// Pass null for callback, as it is never called.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void* callback);
BOOL KillTimer(HWND window, UINT_PTR id);
BOOL _TrackMouseEvent(TRACKMOUSEEVENT* track);
HWND SetFocus(HWND window);
HWND GetFocus();
