// weston's X window manager places the windows it manages itself: it takes the size from a client's
// configure request but never the place, and moves a window's frame without the synthetic ConfigureNotify
// that would tell the client. Other window managers (openbox, mutter, kwin) move a window where it asks.
#pragma once

#include <gdk/gdk.h>

namespace platform::x11 {

// Whether the running window manager, as it names itself through _NET_SUPPORTING_WM_CHECK, is one that
// places managed windows itself.
bool WindowManagerPlacesWindows(GdkDisplay* display);

} // namespace platform::x11
