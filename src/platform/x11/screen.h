// The desktop's measures: the work area the window manager leaves free, the screen size, the pointer.
#pragma once

#include "platform/win_types.h"

namespace platform::x11 {

// _NET_WORKAREA of the current desktop, read when asked so it follows docks and panels as they change;
// the primary monitor's work area when the window manager publishes none.
RECT CurrentWorkArea();
SIZE CurrentScreenSize();
POINT CurrentPointerPosition();

} // namespace platform::x11
