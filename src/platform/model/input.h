// The model's side of the user's input: hit testing, capture, focus, hover and leave tracking and hot keys.
// What the user does arrives through DisplayReports (input.cpp answers its user reports).
#pragma once

#include "platform/contract/display_reports.h"
#include "platform/contract/win_types.h"

namespace platform {

// Where the pointer was last seen over one of our windows, in screen coordinates.
POINT LastPointerPosition();

HWND SetCaptureWindow(HWND window);
void ReleaseCaptureWindow();
HWND SetFocusWindow(HWND window);
HWND FocusWindow();

bool TrackMouse(HWND window, DWORD flags, UINT hoverMilliseconds);

bool RegisterHotKeyFor(HWND window, int id, UINT modifiers, UINT virtualKey);
bool UnregisterHotKeyFor(HWND window, int id);
bool HotKeyHeld(HWND window, int id);
// Held, and the desktop fires it whatever window has the keyboard.
bool HotKeyHeldSystemWide(HWND window, int id);

void ForgetInputState(HWND window);

} // namespace platform
