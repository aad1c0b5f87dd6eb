// Asking the window manager to activate a launcher window the player called back (F10, the tray icon).
// mutter and KWin prevent focus stealing: an application's own request with a time older than the player's
// last input elsewhere only makes the window ask for attention. A request as the player's own, from a pager
// (source 2), with the window's user time set to now, is honoured by mutter, KWin and openbox alike.
#pragma once

#include <gdk/gdk.h>

namespace platform::x11 {

void AskToActivate(GdkWindow* window);

// Asks the window manager to move and size the window as the player would (_NET_MOVERESIZE_WINDOW from a
// pager): KWin keeps a window it has just taken out of its maximised state where it restored it, whatever
// the window's own requests say. At (x, y) on the X screen, width x height, in logical pixels.
void AskToPlace(GdkWindow* window, int x, int y, int width, int height);

} // namespace platform::x11
