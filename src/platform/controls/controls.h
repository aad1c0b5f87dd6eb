// The built-in window classes: push buttons, statics, tool tips, dialogs and the web-browser control.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/win32/gdi.h"

#include <string>

inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BST_PUSHED = 0x0004;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
inline constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_SUBCLASS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
};

struct TOOLINFOW {
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect;
    std::u16string text;
};

namespace platform {

inline constexpr char buttonClass[] = "Button";
inline constexpr char staticClass[] = "Static";
inline constexpr char dialogClass[] = "#32770";
inline constexpr char toolTipClass[] = "tooltips_class32";
inline constexpr char browserClass[] = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

// Registers the built-in classes with the window system; the program and the tests call it once.
void RegisterBuiltInClasses();

} // namespace platform
