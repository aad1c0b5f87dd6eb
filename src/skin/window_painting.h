// Two paintings several windows share: a bitmap stretched over the top of a window, and the application icon
// of a minimised window.
#pragma once

#include "framework/gdi_objects.h"
#include "framework/wnd.h"

// Stretches the bitmap's top `sourceHeight` rows (all of them when 0) over (0, 0, width, height) of the DC.
void StretchBitmap(CDC& dc, CBitmap& bitmap, int width, int height, int sourceHeight = 0);

// A minimised window's painting: its icon background erased, then the icon centred in the client area.
void PaintMinimizedIcon(CWnd& window, HICON icon);
