// Asking the window manager to activate a launcher window the player called back (F10, the tray icon).
// mutter and KWin prevent focus stealing: an application's own request with a time older than the player's
// last input elsewhere only makes the window ask for attention. A request as the player's own, from a pager
// (source 2), with the window's user time set to now, is honoured by mutter, KWin and openbox alike.
#pragma once

#include <gdk/gdk.h>

namespace platform::x11 {

void AskToActivate(GdkWindow* window);

} // namespace platform::x11
