// The notification area, pop-up menus, message boxes, cursors, icons and system parameters.
#pragma once

#include "platform/contract/win_types.h"

#include <string>

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

struct NOTIFYICONDATAW {
    DWORD cbSize = 0;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    char16_t szTip[128] = {};
    char16_t szInfo[256] = {};
    char16_t szInfoTitle[64] = {};
};

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;
inline constexpr UINT NIF_INFO = 0x10;
inline constexpr UINT MF_STRING = 0x0;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_HAND = 32649;

BOOL Shell_NotifyIconW(DWORD action, NOTIFYICONDATAW* data);
// Ours: whether a tray shows the icon now, so that the player can click it.
bool TrayIconShown(HWND window, UINT id);
HMENU CreatePopupMenu();
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const char16_t* text);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL DestroyMenu(HMENU menu);
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
BOOL GetCursorPos(POINT* point);
HCURSOR LoadCursorW(HINSTANCE module, int id);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIconW(HINSTANCE module, int number);
BOOL SystemParametersInfoW(UINT action, UINT, void* value, UINT);

namespace platform {

// A destroyed window's icons leave the notification area with it.
void ForgetTrayIcons(HWND window);
// Menus alive now; each tracked menu is destroyed by its owner.
std::size_t LiveMenuCount();

} // namespace platform
