// The desktop's measures as GDK reports them, in its logical pixels: the primary monitor and its work area,
// and the pointer.
#pragma once

#include "platform/gtk/windows/screen_frame.h"

namespace platform::x11 {

// Read when asked, so it follows docks, panels, monitors and the scale as they change. The primary monitor,
// or the first when none is marked primary.
ScreenFrame CurrentScreenFrame();
// The primary monitor's number among the display's monitors, as the window manager's full-screen state names
// monitors.
int PrimaryMonitorIndex();
// The pointer on the X screen, in logical pixels.
POINT CurrentPointerPosition();

} // namespace platform::x11
