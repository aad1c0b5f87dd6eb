// The default answers of the window system to messages a window does not handle itself.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/win32/gdi.h"

namespace platform {

LRESULT DefaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Dialogs: WM_CLOSE becomes the cancel command, the background is the WM_CTLCOLORDLG brush, and activation
// gives the keyboard to a control.
LRESULT DefaultDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Enter and Escape aimed at a dialog or its controls become its default and cancel commands.
bool IsDialogMessage(HWND dialog, const MSG& message);
// The brush of the system's dialog face colour.
HBRUSH FaceBrush();

inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr COLORREF faceColor = 0x00F0F0F0;

} // namespace platform
