// What the user does with mouse and keyboard, as the display reports it, turned into the window messages the
// model's windows expect: hit testing, capture, double-clicks, hover and leave tracking, focus, hot keys.
#pragma once

#include "platform/win_types.h"

#include <cstdint>

namespace platform {

enum class MouseButton { Left, Right };

// Points are in the top-level window's client coordinates; times in milliseconds.
void PointerMoved(HWND topLevel, POINT point);
void PointerLeft(HWND topLevel);
void ButtonPressed(HWND topLevel, POINT point, MouseButton button, std::uint32_t time);
void ButtonReleased(HWND topLevel, POINT point, MouseButton button);
void KeyPressed(HWND topLevel, UINT virtualKey);
void HotKeyPressed(UINT modifiers, UINT virtualKey);
// Where the pointer was last seen over one of our windows, in screen coordinates.
POINT LastPointerPosition();

// The window under a point of a top-level window, asking each candidate's WM_NCHITTEST.
HWND WindowFromPoint(HWND topLevel, POINT point, LRESULT* hitTest = nullptr);

HWND SetCaptureWindow(HWND window);
void ReleaseCaptureWindow();
HWND CaptureWindow();
HWND SetFocusWindow(HWND window);
HWND FocusWindow();

bool TrackMouse(HWND window, DWORD flags, UINT hoverMilliseconds);

bool RegisterHotKeyFor(HWND window, int id, UINT modifiers, UINT virtualKey);
bool UnregisterHotKeyFor(HWND window, int id);
bool HotKeyHeld(HWND window, int id);

void ForgetInputState(HWND window);

} // namespace platform
