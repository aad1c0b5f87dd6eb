// Layered windows: a per-pixel-alpha picture, or a colour key with a constant alpha.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/win32/gdi.h"

struct BLENDFUNCTION {
    BYTE BlendOp = 0;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

inline constexpr BYTE AC_SRC_OVER = 0;
inline constexpr BYTE AC_SRC_ALPHA = 1;

BOOL UpdateLayeredWindow(HWND window, HDC screen, const POINT* destination, const SIZE* size, HDC source,
                         const POINT* sourcePoint, COLORREF key, const BLENDFUNCTION* blend, DWORD flags);
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
