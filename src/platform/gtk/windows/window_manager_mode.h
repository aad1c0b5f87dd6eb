// The launcher's modes are places: full screen covers the primary monitor, maximised fills its work area.
// Desktops with panels keep them above a window that only moves there, and KWin marks a window that fills the
// work area maximised by itself and then refuses smaller sizes, so such places are asked of the window
// manager as its own states.
#pragma once

#include "platform/gtk/windows/screen_frame.h"

namespace platform::x11 {

enum class WindowManagerMode { Normal, Maximized, FullScreen };

// The state a top-level window of its own (no owner, no tool window) asks for at a place of the model. A
// maximised place is the work area's size, at its corner or at the monitor's.
WindowManagerMode ModeForPlace(const RECT& place, const ScreenFrame& frame);

} // namespace platform::x11
