// The skin image and the window it is painted on: makes the window layered and either keys it by colour or
// paints it from the image with per-pixel alpha.
#pragma once

#include "skin/gdiplus_png.h"

struct LayeredWindowSkin {
    CGdiPlusPngResource png;
    HWND window = nullptr;

    void SetLayeredAttributes(COLORREF colorKey, BYTE alpha, DWORD flags);
    void PaintFromPng();

private:
    void EnsureLayeredStyle();
};
